// The corrosion rate of a grade: its slot of MATERIAL's "Corrosion Rates - Plate" holds a text
// whose rate is the number after the first "to " (any case of "to", one space after it), as in
// "0 to 2 mpy". The set-up reads allowances here and the knowledge-base check reports texts
// that give none.
#pragma once

#include <string>

namespace core {

inline constexpr const char* kCorrosionRatesObject = "Corrosion Rates - Plate";

// Position just past the first "to " (any case), or npos when the text has none.
std::size_t AfterRateMarker(const std::string& text);

// The rate of a grade's text: false without the marker; after the marker the C locale's
// string-to-double reads the rate (0, and number_read false, when no number follows).
bool ReadCorrosionRate(const std::string& text, double& rate, bool* number_read = nullptr);

}  // namespace core
