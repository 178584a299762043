// Operating-system calls the module makes, behind one seam: the current directory, starting
// the report viewer, joining paths, and C-locale number conversions (the host process may run
// with any locale; the module's numbers must read and print the same everywhere).
#pragma once

#include <string>

#include "core/c_locale.h"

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

// The C-locale number conversions live with the reading rules that use them (core/c_locale.h).
using core::DecimalToDouble;
using core::Format;
using core::StrToDouble;

}  // namespace platform
