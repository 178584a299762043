/*
 * Two cursor helpers for zero-terminated texts: one finds the next non-blank, the other cuts a
 * delimited piece and advances the cursor.
 */
#include "core/text.h"

namespace core {

const char* SkipBlanks(const char* text) {
    if (!text) return nullptr;
    while (*text && IsBlank(*text)) ++text;
    return *text ? text : nullptr;
}

void NextLine(const char*& cursor, std::string& destination, char delimiter) {
    const char* start = cursor;
    while (*cursor && *cursor != delimiter) ++cursor;
    destination.assign(start, cursor);
    if (*cursor == delimiter) ++cursor;
}

}  // namespace core
