// Number conversions in the C locale, whatever locale the host process has set: the module's
// numbers must read "3.5" as three and a half and print 0.254 with a point everywhere. POSIX
// switches the calling thread to a C locale object for the call. Windows' C runtime (msvcrt)
// has no locale per thread, and its own _l conversions differ from C99 (no hexadecimal or
// "inf" input, three-digit exponents): there the C99 conversions of mingw-w64 run with the
// process put in the C locale for the call, only when it is in another one.
#include <charconv>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/c_locale.h"

#include <clocale>
#include <locale.h>
#include <string>
#if defined(_WIN32)
#include <cstring>
#endif

namespace core {

namespace {

#if defined(_WIN32)
// Puts the process in the C locale for the scope's lifetime, when it is in another one.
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

// Puts the calling thread in the C locale for its lifetime.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};
#endif

}  // namespace

#if !defined(_WIN32)
// The plain decimal form "-?D+(.D+)?" followed by a character that cannot continue a number,
// read without strtod and its locale switch: the rule texts hold thousands of such numbers a
// run. std::from_chars rounds correctly, as strtod does, so the value is the same. Gives false
// for anything else (blanks, a sign '+', an exponent, hexadecimal, inf, nan, "5." and ".5").
// With at most this many digits in all, the digits as an integer and the power of ten that
// scales them are both exact doubles (below 2^53), so one division rounds exactly as a correct
// conversion of the text does.
constexpr int kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool ReadPlainDecimal(const char* text, double& value, const char*& stop) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* digits = p;
    std::uint64_t mantissa = 0;
    while (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == digits) return false;
    int count = static_cast<int>(p - digits);
    int scale = 0;
    if (*p == '.') {
        const char* fraction = ++p;
        while (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        if (p == fraction) return false;
        scale = static_cast<int>(p - fraction);
        count += scale;
    }
    const char next = *p;
    if (next == '.' || next == 'e' || next == 'E' || next == 'x' || next == 'X' ||
        next == 'p' || next == 'P')
        return false;
    if (count <= kExactDigits) {  // the mantissa did not overflow either
        const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[scale];
        value = negative ? -magnitude : magnitude;
        stop = p;
        return true;
    }
    const auto result = std::from_chars(text, p, value);
    if (result.ec != std::errc() || result.ptr != p) return false;
    stop = p;
    return true;
}
#endif

double StrToDouble(const char* text, const char** end) {
    if (!text) {
        if (end) *end = text;
        return 0;
    }
#if !defined(_WIN32)
    {
        double value = 0;
        const char* stop = nullptr;
        if (ReadPlainDecimal(text, value, stop)) {
            if (end) *end = stop;
            return value;
        }
    }
#endif
    char* stop = nullptr;
    CLocaleScope scope;
    double value = std::strtod(text, &stop);
    if (end) *end = stop;
    return value;
}

double DecimalToDouble(const char* text, const char** end) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    bool any = p != digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (*p >= '0' && *p <= '9') ++p;
        any = any || p != fraction;
    }
    if (!any) return 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9') ++q;
            p = q;
        }
    }
    const std::string number(start, p);
    const double value = StrToDouble(number.c_str(), nullptr);
    if (end) *end = p;
    return value;
}

std::string Format(const char* format, ...) {
    if (!format) return std::string();
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    CLocaleScope scope;
    // Most texts are short: one pass into room for 255 characters (and the string's own
    // terminator), a second only for a longer text.
    std::string out(255, '\0');
    const int length = std::vsnprintf(out.data(), out.size() + 1, format, copy);
    va_end(copy);
    if (length < 0) {
        out.clear();
    } else if (static_cast<std::size_t>(length) <= out.size()) {
        out.resize(static_cast<std::size_t>(length));
    } else {
        out.resize(static_cast<std::size_t>(length));
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    va_end(args);
    return out;
}

}  // namespace core
