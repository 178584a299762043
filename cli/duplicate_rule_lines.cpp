/*
 * Finds rule lines that would place one material twice in a grade. Repeats looks a line up by its
 * exact grade and windows in a hash map, and compares only a new one with the distinct windows
 * kept for its grade. Both maps grow with each call, so lines come in text order and Clear runs
 * before another rule text, whose lines would otherwise be matched against the former one's.
 */
#include "duplicate_rule_lines.h"

#include <algorithm>
#include <cmath>

#include "c_number.h"

namespace cli {

std::string CheckNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return wb::num::FormatG(value);
}

bool WindowsOverlap(const core::Range& a, const core::Range& b) {
    if (a.low > a.high || b.low > b.high) return false;
    const double low = std::max(a.low, b.low);
    const double high = std::min(a.high, b.high);
    // Ranges 100 to 200 and 200 to 300 give low and high both 200 and share only an end; 200 to
    // 200 against 200 to 300 counts, being a single point.
    return low < high || (low == high && (a.low == a.high || b.low == b.high));
}

namespace {

// The exact bytes of the numbers, so that only equal windows share a key.
std::string Key(const std::string& grade, const core::Range& t, const core::Range& c) {
    const double numbers[] = {t.low, t.high, c.low, c.high};
    std::string key(reinterpret_cast<const char*>(numbers), sizeof numbers);
    return key + grade;
}

std::string Windows(const core::Range& t, const core::Range& c) {
    return "temperature " + CheckNumber(t.low) + " to " + CheckNumber(t.high) + " F, concentration " +
           CheckNumber(c.low) + " to " + CheckNumber(c.high);
}

}  // namespace

void DuplicateRuleLines::Clear() {
    windows_.clear();
    first_line_.clear();
}

std::optional<std::string> DuplicateRuleLines::Repeats(int line, const std::string& grade,
                                                       const core::Range& temperature,
                                                       const core::Range& concentration) {
    int earlier = 0;
    auto [same, added] = first_line_.emplace(Key(grade, temperature, concentration), line);
    if (!added) {
        // Compared with itself, a window overlaps unless it runs backwards or holds a NaN, so
        // exact copies of such a line give no warning.
        if (WindowsOverlap(temperature, temperature) && WindowsOverlap(concentration, concentration))
            earlier = same->second;
    } else {
        std::vector<Window>& seen = windows_[grade];
        for (const Window& w : seen)
            if (WindowsOverlap(w.temperature, temperature) && WindowsOverlap(w.concentration, concentration)) {
                earlier = w.line;
                break;
            }
        seen.push_back({line, temperature, concentration});
    }
    // Lines count from 1, so 0 means that no earlier line was found.
    if (!earlier) return std::nullopt;
    return "repeats grade \"" + grade + "\" of line " + std::to_string(earlier) +
           " for an overlapping window (" + Windows(temperature, concentration) +
           "): a request in both windows lists the material twice in that grade and prices it "
           "twice; remove the line or make the windows meet without overlapping";
}

}  // namespace cli
