// Windows only: the decision between the host's user interface and Windows' own, and Windows'
// message box. A host that shows message boxes and starts the report viewer itself (the
// workbench, so that tests and batch runs never wait for a person) says so with its
// installation setting "Host user interface" = "Yes"; any other host gets MessageBoxA and
// WinExec, as a plug-in of a Windows program does.
#if defined(_WIN32)
// Our headers first: <windows.h> defines SW_SHOW, MB_OK and the like as macros.
#include "core/text.h"
#include "host/qv_services.h"
#include "platform/os.h"

#include <string>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform {

bool HostShowsUserInterface() {
    std::string value;
    if (!QvRegGetInstallSetting("Host user interface", value, 255)) return false;
    return core::EqualNoCase(value, "Yes");
}

namespace {

// The title of the module's message boxes: the module's file name without its extension, as
// the framework titles an application that was given no name.
std::string ModuleTitle() {
    HMODULE self = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&ModuleTitle), &self))
        return "matsel";
    std::string path(MAX_PATH, '\0');
    DWORD length = ::GetModuleFileNameA(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return "matsel";
    path.resize(length);
    std::size_t start = path.find_last_of("\\/");
    std::string name = start == std::string::npos ? path : path.substr(start + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool NativeMessageBox(const char* text, bool ok_cancel) {
    UINT style = (ok_cancel ? MB_OKCANCEL : MB_OK) | MB_TASKMODAL | MB_SETFOREGROUND;
    return ::MessageBoxA(nullptr, text ? text : "", ModuleTitle().c_str(), style) == IDOK;
}

}  // namespace platform
#endif
