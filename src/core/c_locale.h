// Number conversions in the C locale, whatever locale the host process has set: the reading
// rules of knowledge-base texts and the module's printed numbers must read "3.5" as three and
// a half and print 0.254 with a point everywhere. Here in core so that matsel and matsel-tools
// read a number exactly as the module does.
#pragma once

#include <string>

namespace core {

// strtod in the C locale: leading blanks skipped, as much as forms a number, 0 and *end ==
// text when nothing does (a null text too). end may be null.
double StrToDouble(const char* text, const char** end);
// As StrToDouble, but only a decimal number is read: leading blanks, an optional sign, digits
// with an optional point and fraction, an optional exponent. Hexadecimal ("0x28A" reads as
// 0, *end after the "0"), "inf" and "nan" are not numbers here.
double DecimalToDouble(const char* text, const char** end);
// printf-style formatting in the C locale, into a string of any length.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace core
