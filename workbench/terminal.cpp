// Terminal detection (see terminal.h).
#include "terminal.h"

#include <cstdio>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace wb::term {

#if defined(_WIN32)
namespace {
// A console, not merely a character device: _isatty is also true for NUL and serial ports.
bool IsConsole(DWORD which) {
    DWORD mode = 0;
    HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}
}  // namespace

bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }
bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
#else
bool StderrIsTerminal() { return isatty(2) != 0; }
bool StdinIsTerminal() { return isatty(0) != 0; }
#endif

namespace {
bool g_bar_drawn = false;
}

void SetBarDrawn() { g_bar_drawn = true; }

void EndBarLine() {
    if (!g_bar_drawn) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    g_bar_drawn = false;
}

}  // namespace wb::term
