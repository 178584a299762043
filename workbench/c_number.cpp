// C-locale number reading and printing (see c_number.h).
#include "c_number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#if defined(_WIN32)
#include <clocale>
#include <cstring>
#else
#include <locale.h>

#include <clocale>
#endif

namespace wb::num {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool Parse(std::string_view text, double& value) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (begin < end && text[begin] == '+') {
        ++begin;
        // "+-3" and "+ 3" are not numbers.
        if (begin == end || text[begin] == '-' || IsBlank(text[begin])) return false;
    }
    if (begin == end) return false;
    double parsed = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

namespace {

// std::to_chars into a string of any length: it starts with room for the usual forms and grows
// until the text fits (to_chars fails only for want of room).
template <class... Format>
std::string ToChars(double value, Format... format) {
    std::string text(32, '\0');
    for (;;) {
        auto [ptr, ec] = std::to_chars(text.data(), text.data() + text.size(), value, format...);
        if (ec == std::errc()) {
            text.resize(static_cast<std::size_t>(ptr - text.data()));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

}  // namespace

std::string FormatG(double value, int digits) {
    return ToChars(value, std::chars_format::general, digits);
}

std::string FormatExact(double value) { return ToChars(value); }

std::string FormatFixed(double value, int decimals) {
    return ToChars(value, std::chars_format::fixed, decimals);
}

namespace {
#if defined(_WIN32)
// Windows' C runtime (msvcrt) has no locale per thread and its _l printf writes three-digit
// exponents: mingw-w64's C99 printf runs with the process put in the C locale for the call,
// only when it is in another one.
class CLocaleScope {
public:
    CLocaleScope() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        if (!current || std::strcmp(current, "C") == 0) return;
        previous_ = current;
        switched_ = std::setlocale(LC_ALL, "C") != nullptr;
    }
    ~CLocaleScope() {
        if (switched_) std::setlocale(LC_ALL, previous_.c_str());
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    std::string previous_;
    bool switched_ = false;
};
#else
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}
#endif
}  // namespace

std::string VFormat(const char* format, std::va_list args) {
    if (!format) return {};
    std::va_list copy;
#if defined(_WIN32)
    CLocaleScope scope;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(out.data(), out.size(), format, copy);
    va_end(copy);
    out.resize(static_cast<std::size_t>(n));
    return out;
#else
    std::string out(256, '\0');
    for (;;) {
        va_copy(copy, args);
        locale_t previous = uselocale(CLocale());
        int n = std::vsnprintf(out.data(), out.size(), format, copy);
        uselocale(previous);
        va_end(copy);
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < out.size()) {
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
        out.assign(static_cast<std::size_t>(n) + 1, '\0');
    }
#endif
}

}  // namespace wb::num
