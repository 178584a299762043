// Number reading and printing in the C locale for the workbench. The host process may run
// with any locale (a decimal comma one included), yet every number the host stores, shows or
// hands over must read and print the same everywhere, so nothing here consults the locale.
// Host-internal: never included by the module. The printing functions serve the command line
// too, so they are exported from the workbench library.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "host/qv_api.h"

namespace wb::num {

// Reads a finite number written in C notation ("3.5", "-2e3", "+.5"). Blanks (spaces, tabs)
// around it are allowed; anything else, an empty text, "inf" or "nan" gives false and leaves
// value untouched.
bool Parse(std::string_view text, double& value);
// "%g" in the C locale (digits significant digits, six unless told): 0.254 gives "0.254", 1e-7
// gives "1e-07". NaN gives "nan" (or "-nan"), the infinities "inf" and "-inf".
QV_API std::string FormatG(double value, int digits = 6);
// The shortest text that reads back as exactly value (for the YAML and JSON text forms).
QV_API std::string FormatExact(double value);
// "%.*f" in the C locale: decimals digits after the point (12.5 with 2 gives "12.50").
QV_API std::string FormatFixed(double value, int decimals);
// printf-style formatting in the C locale, into a string of any length.
std::string VFormat(const char* format, std::va_list args);

}  // namespace wb::num
