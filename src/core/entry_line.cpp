/*
 * Works on the lines of a selection entry: EntryLine cuts out one line, EntrySide builds on it for
 * the second, and the two class tests judge a line the caller passes in.
 */
#include "core/entry_line.h"

#include "core/text.h"

namespace core {

int MaterialClassCode(const char* class_line) {
    if (!class_line) return -1;
    for (int i = 0; i < 4; ++i)
        if (EqualNoCase(class_line, kMaterialClasses[i])) return i;
    return -1;
}

// Skips n line feeds, then cuts at the next: in "Plate\nShell", n = 1 gives "Shell" and n = 2
// gives nothing. The view points into value.
std::optional<std::string_view> EntryLine(std::string_view value, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t end = value.find('\n', start);
        if (end == std::string_view::npos) return std::nullopt;
        start = end + 1;
    }
    const std::size_t end = value.find('\n', start);
    return value.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                             : end - start);
}

bool IsAllowanceEntry(std::string_view class_line) { return Contains(class_line, "Allowance"); }

std::string EntrySide(std::string_view value) {
    const auto side = EntryLine(value, 1);
    return side && !side->empty() ? std::string(*side) : std::string(kAllFluid);
}

}  // namespace core
