// Starting the report viewer. On Windows the command line goes to WinExec as it is; elsewhere
// the host starts the viewer it is set up with (without a shell).
#include "platform/os.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include "host/qv_services.h"
#endif

namespace platform {

unsigned WinExec(const char* command_line, int show) {
#if defined(_WIN32)
    return ::WinExec(command_line ? command_line : "", static_cast<UINT>(show));
#else
    constexpr unsigned kStarted = 33;      // WinExec's "above 31" success
    constexpr unsigned kFileNotFound = 2;  // WinExec's ERROR_FILE_NOT_FOUND
    return QvHostStartViewer(command_line ? command_line : "") ? kStarted : kFileNotFound;
#endif
}

}  // namespace platform
