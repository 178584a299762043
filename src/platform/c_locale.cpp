// Number conversions in the C locale, whatever locale the host process has set: the module's
// numbers must read "3.5" as three and a half and print 0.254 with a point everywhere. POSIX
// switches the calling thread to a C locale object for the call; Windows uses the _l forms.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/os.h"

#if defined(_WIN32)
#include <locale.h>
#else
#include <clocale>
#include <locale.h>
#endif

namespace platform {

namespace {

#if defined(_WIN32)
_locale_t CLocale() {
    static _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}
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

double StrToDouble(const char* text, const char** end) {
    if (!text) {
        if (end) *end = text;
        return 0;
    }
    char* stop = nullptr;
#if defined(_WIN32)
    double value = _strtod_l(text, &stop, CLocale());
#else
    CLocaleScope scope;
    double value = std::strtod(text, &stop);
#endif
    if (end) *end = stop;
    return value;
}

std::string Format(const char* format, ...) {
    if (!format) return std::string();
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
#if defined(_WIN32)
    int length = _vscprintf_l(format, CLocale(), copy);
#else
    CLocaleScope scope;
    int length = std::vsnprintf(nullptr, 0, format, copy);
#endif
    va_end(copy);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length) + 1);
#if defined(_WIN32)
        _vsnprintf_l(out.data(), out.size(), format, CLocale(), args);
#else
        std::vsnprintf(out.data(), out.size(), format, args);
#endif
        out.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return out;
}

}  // namespace platform
