// Small text helpers of the selection engine: what counts as a blank in knowledge-base texts,
// the line cutter the rule and equivalents readers share, and ASCII case-insensitive compares.
// They work on zero-terminated texts (a host text ends at its first zero byte), so every
// cursor the parser moves is a plain const char* into one string owned by the caller.
#pragma once

#include <string>

namespace engine {

// Every byte outside the printable ASCII range "!" to "~" is a blank: space, tab, CR, other
// control characters and every byte above 127.
inline bool IsBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < '!' || u > '~';
}

// ASCII case-insensitive equality of two whole texts; bytes above 127 compare exactly.
bool EqualsNoCase(const char* a, const char* b);

}  // namespace engine

// The first non-blank character of text, or null when the text ends first (null text too).
const char* SkipBlanks(const char* text);

// Copies the characters from cursor up to delimiter or the end of the text into destination
// (replacing it) and moves cursor past the delimiter, or leaves it on the terminating zero.
// An empty line between two delimiters gives an empty destination; a text ending in the
// delimiter has no empty last line, since the caller's loop stops at the end.
void NextLine(const char*& cursor, std::string& destination, char delimiter);
