// Links where the workbench and matsel open files to write: a symbolic link (a reparse point on
// Windows) planted in a work directory would send a write to a file elsewhere, so such a path
// is refused with what it points to, never followed (see LinkProblem in workbench.h).
#include <filesystem>
#include <system_error>

#include "workbench.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace wb {

std::string LinkProblem(const std::string& path) {
    if (path.empty()) return {};
#if defined(_WIN32)
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    return "a link (reparse point), which is not followed: remove it or put the file itself "
           "there";
#else
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return {};
    const fs::path target = fs::read_symlink(path, ec);
    return "a symbolic link" + (ec ? std::string() : " (to " + target.string() + ")") +
           ", which is not followed: remove it or put the file itself there";
#endif
}

std::string SqliteFileLinkProblem(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        if (std::string why = LinkProblem(file); !why.empty())
            return *suffix ? fs::path(file).filename().string() + " is " + why : why;
    }
    return {};
}

}  // namespace wb
