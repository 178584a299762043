// wb::FlushFolder and FlushFolderEntries: fsync (FlushFileBuffers on Windows) of files written
// without flushes, and of the folder that holds them.
#include "durable_files.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace wb {

namespace {

#if defined(_WIN32)
// A handle closed when it goes.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

void FlushFile(const fs::path& file) {
    FileHandle file_handle{CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file_handle.handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(file_handle.handle))
        throw std::runtime_error("cannot flush " + file.string() + " to the disk (Windows error " +
                                 std::to_string(GetLastError()) + ")");
}
#else
// A descriptor closed when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// fsync of a file or folder opened read-only (enough for fsync on POSIX systems).
void Sync(const fs::path& path, int flags) {
    Descriptor d{::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags)};
    if (d.fd < 0 || ::fsync(d.fd) != 0)
        throw std::runtime_error("cannot flush " + path.string() + " to the disk (" +
                                 std::strerror(errno) + ")");
}

void FlushFile(const fs::path& file) { Sync(file, O_NOFOLLOW); }
#endif

}  // namespace

void FlushFolder(const fs::path& folder) {
#if defined(__linux__)
    // One flush of the file system that holds the folder: one journal commit for all the
    // files rather than one each.
    {
        Descriptor d{::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY)};
        if (d.fd >= 0 && ::syncfs(d.fd) == 0) return;
    }
#endif
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec)
        throw std::runtime_error("cannot list " + folder.string() + " to flush it to the disk (" +
                                 ec.message() + ")");
    for (; it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) FlushFile(it->path());
    }
    if (ec)
        throw std::runtime_error("cannot list " + folder.string() + " to flush it to the disk (" +
                                 ec.message() + ")");
    FlushFolderEntries(folder);
}

void FlushFolderEntries(const fs::path& folder) {
#if defined(_WIN32)
    (void)folder;
#else
    Sync(folder.empty() ? fs::path(".") : folder, O_DIRECTORY);
#endif
}

}  // namespace wb
