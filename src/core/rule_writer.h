// Writing the corrosion rule grammar: rule lines "GRADE -[(T1,C1),(T2,C2)]" and default-range
// texts "N to M", as the engine's rule-text parser reads them back. Tables of corrosion data
// become rule texts through these functions alone, so that what is written is what a run
// reads: every number is written in the shortest decimal form that reads back as the same
// double, in the C locale's notation, whatever locale the process has set.
#pragma once

#include <string>

namespace core {

// A window of temperature (deg F) and concentration (per cent), low and high as written.
struct RuleWindow {
    double t_low = 0;
    double t_high = 0;
    double c_low = 0;
    double c_high = 0;
};

// value in the shortest decimal form that reads back as value ("140", "37.5", "-28",
// "1e+300"). A value that is not finite has no such form: "nan", "inf", "-inf" are written,
// which the parser does not read as numbers (callers refuse such values before writing).
std::string RuleNumber(double value);

// One rule line: "GRADE -[(T1,C1),(T2,C2)]", always with both points, so that the window
// reads back exactly (grade as given: callers check it is a grade of the scale).
std::string RuleLine(const std::string& grade, const RuleWindow& window);

// A default-range text: "N" when low equals high, else "N to M".
std::string DefaultRangeText(double low, double high);

}  // namespace core
