// Operating-system calls the module makes, behind one seam: the current directory, starting
// the report viewer, joining paths, and C-locale number conversions (the host process may run
// with any locale; the module's numbers must read and print the same everywhere).
#pragma once

#include <string>

namespace platform {

enum : int { SW_SHOW = 5 };

// The process's current directory; false when it cannot be read.
bool GetCurrentDirectoryA(std::string& out);
// Starts a program from a command line ("Notepad.exe FILE") without waiting; on Windows the
// real WinExec, elsewhere the host's report viewer. Gives a value above 31 on success.
unsigned WinExec(const char* command_line, int show);
#if defined(_WIN32)
// Windows: true when the host shows message boxes and starts the report viewer itself (its
// installation setting "Host user interface" reads "Yes"); other hosts get Windows' own.
bool HostShowsUserInterface();
// Windows' message box with OK, or OK and Cancel, titled with the module's name; true for OK.
bool NativeMessageBox(const char* text, bool ok_cancel);
#endif
// dir + the platform's separator + name; no separator is added or removed otherwise.
std::string JoinPath(const std::string& dir, const std::string& name);

// strtod in the C locale: leading blanks skipped, as much as forms a number, 0 and *end ==
// text when nothing does. end may be null.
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

}  // namespace platform
