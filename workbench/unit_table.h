// The one table of units the workbench knows, with the spellings engineers write for each
// ("DEG C", "degC", "°C", "° C", "C"; "MM", "mm"; "INCHES", "in", ...), matched in any case
// and with blanks around or doubled inside not mattering. The conversions (units_adjust) and the
// loaders' refusal of units they do not know both read it, so a spelling one accepts the
// other converts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wb::units {

enum class Quantity { kTemperature, kLength, kTime, kMass, kDensity, kMoney, kPricePerMass };

// A unit of the table: its quantity and the name it is stored and shown under ("DEG C").
struct Known {
    Quantity quantity;
    const char* canonical;
};

// The unit a text names, or nothing when the table has no such spelling (an empty text too).
std::optional<Known> Find(std::string_view text);

// value converted between two units of the table. Nothing when either is unknown or their
// quantities differ. Exact inputs give exact results wherever the true result is a double:
// 60 DEG C is 140 DEG F and 140 DEG F is 60 DEG C, 1 INCHES is 25.4 MM (temperatures between
// the Celsius and Fahrenheit scales go through C and F themselves, never through kelvin).
// A temperature converts the decimal it is written as (the shortest that reads back as it)
// exactly and rounds once, so 2.35 DEG C is 36.23 DEG F, not 36.230000000000004; one whose
// decimal has too many digits for that converts in double arithmetic.
// A temperature converts the decimal it is written as (the shortest that reads back as it)
// exactly and is rounded once: 2.35 DEG C is 36.23 DEG F, not 36.230000000000004 (a decimal
// too long for that converts in double arithmetic).
std::optional<double> Convert(double value, std::string_view from, std::string_view to);

// As Convert, for a number written as text ("2.35", "-40", "1e2", as strtod reads a decimal):
// a temperature converts the text exactly, however many digits it has that fit 38. Nothing
// also for a text that is not such a number.
std::optional<double> ConvertText(std::string_view number, std::string_view from,
                                  std::string_view to);

// value converted, as the decimal text with the fewest digits after the point that ConvertText
// reads back to value exactly: 140 DEG F is "60" DEG C, -50 DEG F is "-45.555555555555556".
// A value no such text gives (or that is not finite) is written as the shortest text of its
// Convert. Nothing when Convert gives nothing.
std::optional<std::string> ConvertedText(double value, std::string_view from,
                                         std::string_view to);

// The stored names of the table, for a message: "DEG F, DEG C, K, ...".
std::string Names();

// The units of one quantity, for a message: each stored name, with its shortest spelling
// after it when that is shorter: "DEG F (F), DEG C (C), K, DEG R (R)" for temperatures.
std::string Names(Quantity quantity);

}  // namespace wb::units
