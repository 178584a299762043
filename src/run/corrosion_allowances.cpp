// The per-grade corrosion allowances of a run: for each grade, the rate that follows the first
// "to " (any case) in the grade's slot of "Corrosion Rates - Plate", times 25.4 / 1000, over
// the equipment life; printed with "%g" in the C locale.
#include <cstddef>

#include "core/run_status.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "platform/os.h"
#include "core/database_paths.h"

namespace {

// Position just past the first "to " (any case), or npos.
std::size_t AfterMarker(const std::string& text) {
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        char t = text[i], o = text[i + 1];
        if ((t == 't' || t == 'T') && (o == 'o' || o == 'O') && text[i + 2] == ' ') return i + 3;
    }
    return std::string::npos;
}

}  // namespace

// 0 when the rates object cannot be opened. A grade whose slot is missing or has no marker
// keeps an empty allowance; a marker followed by no number gives 0.
int CSelectionJob::SetCorrosionAllowances() {
    status_write(8, 4, core::kStatusCorrosionRates);
    CqvGenericObject rates(0, databases_.material.c_str(), "Corrosion Rates - Plate", 0, nullptr,
                           0);
    if (!rates.IsValid() || !rates.Exists()) return 0;
    const int count = grade_count_ < kGradeCount ? grade_count_ : kGradeCount;
    for (int i = 0; i < count; ++i) {
        std::string text;
        rates.GetValue(kGradeScale[i], text);
        std::size_t start = AfterMarker(text);
        if (start == std::string::npos) continue;
        double rate = platform::StrToDouble(text.c_str() + start, nullptr);
        double allowance = static_cast<double>(equipment_life_) * ((rate * 25.4) / 1000);
        grade_allowance_[i] = platform::Format("%g", allowance);
    }
    status_write(8, 4, core::kStatusCorrosionRatesSet);
    return 1;
}
