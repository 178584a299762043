/*
 * Walks zero-terminated texts by pointer; only the line NextLine cuts out is copied.
 */
#include "engine/text_scan.h"

namespace engine {

namespace {
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsNoCase(const char* a, const char* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    // At least one text has ended here, so only two ends match: "ab" against "abc" compares zero
    // with 'c' and gives false.
    return *a == *b;
}

}  // namespace engine

const char* SkipBlanks(const char* text) {
    if (!text) return nullptr;
    while (*text && engine::IsBlank(*text)) ++text;
    return *text ? text : nullptr;
}

void NextLine(const char*& cursor, std::string& destination, char delimiter) {
    const char* start = cursor;
    while (*cursor && *cursor != delimiter) ++cursor;
    destination.assign(start, cursor);
    if (*cursor == delimiter) ++cursor;
}
