// Small text tests shared by the run control: comparison without regard to (ASCII) case, and
// case-sensitive containment. Null texts count as empty.
#pragma once

#include <cstring>
#include <string_view>

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

inline bool EqualNoCase(const char* a, const char* b) {
    return EqualNoCase(std::string_view(a ? a : ""), std::string_view(b ? b : ""));
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
