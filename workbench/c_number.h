// Number reading and printing in the C locale for the workbench. The host process may run
// with any locale (a decimal comma one included), yet every number the host stores, shows or
// hands over must read and print the same everywhere, so nothing here consults the locale.
// Host-internal: never included by the module.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace wb::num {

// Reads a finite number written in C notation ("3.5", "-2e3", "+.5"). Blanks (spaces, tabs)
// around it are allowed; anything else, an empty text, "inf" or "nan" gives false and leaves
// value untouched.
bool Parse(std::string_view text, double& value);
// "%g" in the C locale (six significant digits): 0.254 gives "0.254", 1e-7 gives "1e-07".
std::string FormatG(double value);
// The shortest text that reads back as exactly value (for the YAML text form).
std::string FormatExact(double value);
// printf-style formatting in the C locale, into a string of any length.
std::string VFormat(const char* format, std::va_list args);

}  // namespace wb::num
