// Paths and the current directory. The module joins a directory and a database or file name
// with the platform's own separator and otherwise takes the host's directories as they come.
#include "platform/os.h"

#include "core/database_paths.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace platform {

std::string JoinPath(const std::string& dir, const std::string& name) {
    return core::JoinPath(dir, name);
}

bool GetCurrentDirectoryA(std::string& out) {
#if defined(_WIN32)
    DWORD size = ::GetCurrentDirectoryA(0, nullptr);
    if (size == 0) return false;
    std::string buffer(size, '\0');
    DWORD length = ::GetCurrentDirectoryA(size, buffer.data());
    if (length == 0 || length >= size) return false;
    buffer.resize(length);
    out = buffer;
    return true;
#else
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            out = buffer;
            return true;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
        buffer.resize(buffer.size() * 2);
    }
#endif
}

}  // namespace platform
