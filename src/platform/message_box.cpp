// The message box goes to the host's user interface: the host decides how to ask (a window,
// the terminal, a preset answer) and records the question. On Windows a host that does not
// show it itself (HostShowsUserInterface) gets Windows' own message box.
#include "host/qv_services.h"
#include "platform/afx.h"
#include "platform/os.h"

int AfxMessageBox(const char* text, unsigned type, unsigned) {
    const bool ok_cancel = (type & 0xF) == MB_OKCANCEL;
#if defined(_WIN32)
    if (!platform::HostShowsUserInterface())
        return platform::NativeMessageBox(text, ok_cancel) || !ok_cancel ? IDOK : IDCANCEL;
#endif
    int answer = QvHostMessageBox(text ? text : "", ok_cancel ? 1 : 0);
    if (!ok_cancel) return IDOK;
    return answer == 1 ? IDOK : IDCANCEL;  // anything but a clear OK counts as Cancel
}
