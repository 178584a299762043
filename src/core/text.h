// The module's text rules, shared by the module, matsel and matsel-tools: what counts as a
// blank in knowledge-base texts, case-insensitive comparison, containment, and the line cutter
// that the rule, equivalents and list readers share. A null text is the empty text everywhere.
// Cursors are plain const char* into one zero-terminated string owned by the caller (a host
// text ends at its first zero byte).
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace core {

// Every byte outside the printable ASCII range "!" to "~" is a blank: space, tab, CR, other
// control characters and every byte above 127.
inline bool IsBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < '!' || u > '~';
}

// Equality of two whole texts without regard to ASCII case; bytes above 127 compare exactly.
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

// The same for zero-terminated texts; a null text equals the empty text.
inline bool EqualNoCase(const char* a, const char* b) {
    return EqualNoCase(std::string_view(a ? a : ""), std::string_view(b ? b : ""));
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The first non-blank character of text, or null when the text ends first (null text too).
const char* SkipBlanks(const char* text);

// Copies the characters from cursor up to delimiter or the end of the text into destination
// (replacing it) and moves cursor past the delimiter, or leaves it on the terminating zero.
// An empty line between two delimiters gives an empty destination; a text ending in the
// delimiter has no empty last line, since the caller's loop stops at the end.
void NextLine(const char*& cursor, std::string& destination, char delimiter);

}  // namespace core
