/*
 * Finds rule lines of one grade whose temperature and concentration windows both overlap those of
 * a line passed earlier. An exact repeat is caught by a map key, and other lines are compared with
 * the windows already held for their grade. Both stores grow from call to call, so Clear() must
 * come before an unrelated set of lines.
 */
#include "duplicate_rule_lines.h"

#include <algorithm>

#include "explain_analysis.h"

namespace tools {

namespace {

// Windows that only meet do not overlap: 50 to 100 and 100 to 150 share just the point 100. A
// window that is itself a point does: 100 to 100 overlaps 50 to 100. A reversed window overlaps
// nothing.
bool Overlap(const engine::Range& a, const engine::Range& b) {
    if (a.low > a.high || b.low > b.high) return false;
    const double low = std::max(a.low, b.low);
    const double high = std::min(a.high, b.high);
    return low < high || (low == high && (a.low == a.high || b.low == b.high));
}

// The exact bytes of the numbers, so that only equal windows share a key.
std::string Key(const std::string& grade, const engine::Range& t, const engine::Range& c) {
    // The numbers take a fixed count of bytes, so the grade appended after them cannot blur into
    // them.
    const double numbers[] = {t.low, t.high, c.low, c.high};
    std::string key(reinterpret_cast<const char*>(numbers), sizeof numbers);
    return key + grade;
}

std::string Windows(const engine::Range& t, const engine::Range& c) {
    return "temperature " + Num(t.low) + " to " + Num(t.high) + " F, concentration " +
           Num(c.low) + " to " + Num(c.high);
}

}  // namespace

void DuplicateRuleLines::Clear() {
    windows_.clear();
    first_line_.clear();
}

std::optional<std::string> DuplicateRuleLines::Repeats(int line, const std::string& grade,
                                                       const engine::Range& temperature,
                                                       const engine::Range& concentration) {
    int earlier = 0;
    auto [same, added] = first_line_.emplace(Key(grade, temperature, concentration), line);
    if (!added) {
        // A window overlaps itself unless it is reversed, so a repeated reversed line is not
        // reported.
        if (Overlap(temperature, temperature) && Overlap(concentration, concentration))
            earlier = same->second;
    } else {
        std::vector<Window>& seen = windows_[grade];
        for (const Window& w : seen)
            if (Overlap(w.temperature, temperature) && Overlap(w.concentration, concentration)) {
                earlier = w.line;
                break;
            }
        // Exact repeats never get here; the first line of its kind stands for them in later scans.
        seen.push_back({line, temperature, concentration});
    }
    // 0 stands for no earlier line, so callers must number lines from 1.
    if (!earlier) return std::nullopt;
    return "repeats grade \"" + grade + "\" of line " + std::to_string(earlier) +
           " for an overlapping window (" + Windows(temperature, concentration) +
           "): a request in both windows lists the material twice in that grade and prices it "
           "twice; remove the line or make the windows meet without overlapping";
}

}  // namespace tools
