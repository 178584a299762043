// Exact arithmetic on numbers as they are written in decimal, for the unit conversions that
// must not pick up the rounding of binary arithmetic: a decimal text is a fraction of whole
// numbers, a linear map a * x + b with fractions a and b keeps it one, and only the result is
// rounded (once, to the nearest double or to a number of decimal places).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wb::exact {

// A small fraction (den > 0): 9/5, -229835/500.
struct Ratio {
    long long num;
    long long den;
};

// a * x + b for the decimal text x, rounded once to the nearest double. The text is a sign,
// digits with an optional point and an optional exponent, as strtod reads a decimal (no
// blanks, hex, inf or nan). Nothing for any other text, or when the exact numbers would take
// more than 38 digits (e.g. "1e300").
std::optional<double> Linear(std::string_view x, Ratio a, Ratio b);

// a * x + b for the decimal text x, written with exactly places digits after the point
// ("-45.556" for places 3; no point for 0), the last one rounded half away from zero.
// Nothing as for Linear.
std::optional<std::string> LinearText(std::string_view x, Ratio a, Ratio b, int places);

}  // namespace wb::exact
