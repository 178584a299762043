// Terminal detection (see terminal.h).
#include "terminal.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define WB_ISATTY _isatty
#else
#include <unistd.h>
#define WB_ISATTY isatty
#endif

namespace wb::term {

bool StderrIsTerminal() { return WB_ISATTY(2) != 0; }
bool StdinIsTerminal() { return WB_ISATTY(0) != 0; }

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
