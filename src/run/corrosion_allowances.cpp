// The per-grade corrosion allowances of a run: for each grade, the rate that follows the first
// "to " (any case) in the grade's slot of "Corrosion Rates - Plate", times 25.4 / 1000, over
// the equipment life; printed with "%g" in the C locale.
#include <cstddef>

#include "core/corrosion_rate.h"
#include "core/run_status.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "platform/os.h"
#include "core/database_paths.h"

// 0 when the rates object cannot be opened. A grade whose slot is missing or has no marker
// keeps an empty allowance; a marker followed by no number gives 0.
int CSelectionJob::SetCorrosionAllowances() {
    status_write(8, 4, core::kStatusCorrosionRates);
    CqvGenericObject rates(0, databases_.material.c_str(), core::kCorrosionRatesObject, 0, nullptr,
                           0);
    if (!rates.IsValid() || !rates.Exists()) return 0;
    const int count = grade_count_ < kGradeCount ? grade_count_ : kGradeCount;
    for (int i = 0; i < count; ++i) {
        std::string text;
        rates.GetValue(kGradeScale[i], text);
        double rate = 0;
        if (!core::ReadCorrosionRate(text, rate)) continue;
        double allowance = static_cast<double>(equipment_life_) * ((rate * 25.4) / 1000);
        grade_allowance_[i] = platform::Format("%g", allowance);
    }
    status_write(8, 4, core::kStatusCorrosionRatesSet);
    return 1;
}
