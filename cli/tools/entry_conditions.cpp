#include "entry_conditions.h"

#include <charconv>

#include "c_number.h"
#include "kb_findings.h"

namespace tools {

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(UnescapeTsvField(line.substr(start, tab == std::string::npos ? tab : tab - start)));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::string Number(double value) { return wb::num::FormatExact(value); }

// The numbers were written by FormatExact: C notation, read without the locale.
double ReadNumber(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::string ConditionsToTsv(const std::vector<EntryConditions>& entries) {
    std::string out;
    for (const EntryConditions& e : entries) {
        out += "E\t" + EscapeTsvField(e.component) + '\t' + EscapeTsvField(e.slot) + '\t' +
               EscapeTsvField(e.side) + '\t' + EscapeTsvField(e.fluid) + '\t' +
               Number(e.temperature_f) + '\t' + EscapeTsvField(e.corrosion_object) + '\t' +
               (e.tolerance_known ? "1" : "0") + '\t' + Number(e.temperature_tolerance) + '\t' +
               std::to_string(e.pass) + '\t' + std::to_string(e.sweep) + '\t' +
               (e.matches_run ? "1" : "0") + '\n';
        for (const RuleWindow& w : e.windows)
            out += "W\t" + EscapeTsvField(w.material) + '\t' + EscapeTsvField(w.grade) + '\t' +
                   Number(w.low_f) + '\t' + Number(w.high_f) + '\t' + (w.placed ? "1" : "0") + '\n';
    }
    return out;
}

std::vector<EntryConditions> ConditionsFromTsv(const std::string& tsv) {
    std::vector<EntryConditions> entries;
    std::size_t start = 0;
    while (start < tsv.size()) {
        std::size_t end = tsv.find('\n', start);
        if (end == std::string::npos) end = tsv.size();
        const std::vector<std::string> f = Fields(tsv.substr(start, end - start));
        start = end + 1;
        if (f[0] == "E" && f.size() == 12) {
            EntryConditions e;
            e.component = f[1];
            e.slot = f[2];
            e.side = f[3];
            e.fluid = f[4];
            e.temperature_f = ReadNumber(f[5]);
            e.corrosion_object = f[6];
            e.tolerance_known = f[7] == "1";
            e.temperature_tolerance = ReadNumber(f[8]);
            e.pass = static_cast<int>(ReadNumber(f[9]));
            e.sweep = static_cast<int>(ReadNumber(f[10]));
            e.matches_run = f[11] == "1";
            entries.push_back(std::move(e));
        } else if (f[0] == "W" && f.size() == 6 && !entries.empty()) {
            entries.back().windows.push_back(
                {f[1], f[2], ReadNumber(f[3]), ReadNumber(f[4]), f[5] == "1"});
        }
    }
    return entries;
}

}  // namespace tools
