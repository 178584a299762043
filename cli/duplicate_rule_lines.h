// Rule lines that repeat one another. Every line of a rule text that matches places its
// material once more in its grade, so two lines of one material's rule text with the same grade
// and overlapping windows put the material twice into that grade list for every request inside
// both windows: it is then listed, stored and priced twice. A run does that as its rules say;
// the knowledge-base check warns about it, since the author meant one placement.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/rule_text.h"

namespace cli {

// A number as the knowledge-base check's messages write it: "%g" in the C locale, "nan",
// "inf" or "-inf" for the numbers that are none.
std::string CheckNumber(double value);

// True when two windows share more than an end (or share an end that is the whole of one of
// them, a single point); a window running backwards overlaps nothing.
bool WindowsOverlap(const core::Range& a, const core::Range& b);

// Fed the lines of one rule text in order; the cost of each line does not grow with the number
// of lines that repeat it (a text may hold thousands of copies of one line).
class DuplicateRuleLines {
public:
    // Starts the rule text of another material.
    void Clear();
    // Line number (from 1) with the grade and windows the parser read. Gives the warning when
    // an earlier line of the same grade has a window that overlaps this one's in temperature
    // and in concentration (windows sharing only an end do not overlap unless one is a single
    // point; windows running backwards overlap nothing), naming the first line with the same
    // window, else the first line whose window overlaps.
    std::optional<std::string> Repeats(int line, const std::string& grade,
                                       const core::Range& temperature,
                                       const core::Range& concentration);

private:
    struct Window {
        int line;
        core::Range temperature;
        core::Range concentration;
    };
    // Per grade: the first line of each distinct window, in line order.
    std::map<std::string, std::vector<Window>> windows_;
    // Grade and window written out -> the first line with them.
    std::unordered_map<std::string, int> first_line_;
};

}  // namespace cli
