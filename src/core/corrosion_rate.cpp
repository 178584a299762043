/*
 * Finds the marker in a grade's text, then converts what follows it to a number.
 */
#include "core/corrosion_rate.h"

#include "core/c_locale.h"

namespace core {

std::size_t AfterRateMarker(const std::string& text) {
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        const char t = text[i], o = text[i + 1];
        // In "0 to 2 mpy" the match is at index 2, so 5 is returned, the index of the "2".
        if ((t == 't' || t == 'T') && (o == 'o' || o == 'O') && text[i + 2] == ' ') return i + 3;
    }
    return std::string::npos;
}

bool ReadCorrosionRate(const std::string& text, double& rate, bool* number_read) {
    rate = 0;
    if (number_read) *number_read = false;
    const std::size_t start = AfterRateMarker(text);
    if (start == std::string::npos) return false;
    const char* from = text.c_str() + start;
    const char* end = nullptr;
    rate = StrToDouble(from, &end);
    if (number_read) *number_read = end != from;
    return true;
}

}  // namespace core
