#include "core/rule_writer.h"

#include <charconv>
#include <cmath>

namespace core {

std::string RuleNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return "0";  // also -0, which reads back as 0 in every comparison
    // The shortest form of a double takes at most 24 characters; grown should it ever not fit.
    std::string text(24, '\0');
    for (;;) {
        const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
        if (result.ec == std::errc()) {
            text.resize(static_cast<std::size_t>(result.ptr - text.data()));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

std::string RuleLine(const std::string& grade, const RuleWindow& w) {
    return grade + " -[(" + RuleNumber(w.t_low) + "," + RuleNumber(w.c_low) + "),(" +
           RuleNumber(w.t_high) + "," + RuleNumber(w.c_high) + ")]";
}

std::string DefaultRangeText(double low, double high) {
    if (low == high) return RuleNumber(low);
    return RuleNumber(low) + " to " + RuleNumber(high);
}

}  // namespace core
