// The message box goes to the host's user interface on every platform: the host decides how
// to ask (a window, the terminal, a preset answer) and records the question.
#include "host/qv_services.h"
#include "platform/afx.h"

int AfxMessageBox(const char* text, unsigned type, unsigned) {
    const bool ok_cancel = (type & 0xF) == MB_OKCANCEL;
    int answer = QvHostMessageBox(text ? text : "", ok_cancel ? 1 : 0);
    if (!ok_cancel) return IDOK;
    return answer == 1 ? IDOK : IDCANCEL;  // anything but a clear OK counts as Cancel
}
