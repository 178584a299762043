// Starting the report viewer. On Windows the command line goes to WinExec as it is, unless the
// host starts the viewer itself (HostShowsUserInterface); elsewhere the host starts the viewer
// it is set up with (without a shell).
#include "platform/os.h"

#include "host/qv_services.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace platform {

unsigned WinExec(const char* command_line, int show) {
#if defined(_WIN32)
    if (!HostShowsUserInterface())
        return ::WinExec(command_line ? command_line : "", static_cast<UINT>(show));
#endif
    constexpr unsigned kStarted = 33;      // WinExec's "above 31" success
    constexpr unsigned kFileNotFound = 2;  // WinExec's ERROR_FILE_NOT_FOUND
    return QvHostStartViewer(command_line ? command_line : "") ? kStarted : kFileNotFound;
}

}  // namespace platform
