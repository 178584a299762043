// The work directory's advisory lock (workdir_lock.h).
#include "workdir_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace cli {

namespace {

// Called between the attempt that fails at once and the one that blocks, so the message is out
// before the process goes quiet. The folder is passed as an argument, which leaves a % in its name
// harmless.
void SayWaiting(const std::string& workdir, LockUse use) {
    const char* text = use == LockUse::kReadResults ? "matsel: waiting for the matsel run in %s to end\n"
                       : use == LockUse::kEditKb    ? "matsel: waiting for another matsel kb import in %s\n"
                                                    : "matsel: waiting for another matsel run in %s\n";
    std::fprintf(stderr, text, workdir.c_str());
    std::fflush(stderr);
}

// Used just where wait is false, which is why the text can speak of --no-wait.
std::string Busy(const std::string& workdir) {
    return "another matsel run is using " + workdir +
           " (--no-wait given; run again when it has ended, or use another --workdir)";
}

}  // namespace

#if defined(_WIN32)

namespace {
const char kLockFile[] = ".matsel.lock";

// Reads the code first, since later system calls may replace it. The system text "Access is
// denied.\r\n" is cut to "Access is denied" so it can end a longer message; without a system text,
// code 5 gives "error 5". FormatMessageA allocates the buffer, so it is released with LocalFree.
std::string LastError() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string why = text ? text : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.'))
        why.pop_back();
    return why;
}
}  // namespace

// A constructor that throws gets no destructor call, so each failure after the file is open closes
// the handle itself. handle_ is set last and stays null when the run goes on unlocked.
WorkdirLock::WorkdirLock(const std::string& workdir, bool wait, LockUse use)
    : path_((fs::path(workdir) / kLockFile).string()) {
    const std::wstring wide = fs::path(path_).wstring();
    // Must come before CreateFileW: OPEN_ALWAYS makes a missing file, and afterwards it would
    // exist either way.
    created_ = GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES;
    // Full sharing lets other processes open the file and meet at the byte lock instead of failing
    // at the open. Delete sharing is also what lets the destructor delete the file while handles
    // to it are open.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                OPEN_ALWAYS, flags, nullptr);
    // A reader of a folder it cannot write takes the lock file as it is, when there is one.
    if (handle == INVALID_HANDLE_VALUE && use == LockUse::kReadResults)
        handle = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags,
                             nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (use == LockUse::kReadResults) return;
        // A folder this run cannot write: the module will say so, and it cannot disturb
        // another run's files meanwhile.
        if (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_WRITE_PROTECT) return;
        throw std::runtime_error("cannot create the lock file " + path_ + ": " + LastError());
    }
    // Mode 0 asks for a shared lock, which readers can hold together.
    const DWORD mode = use == LockUse::kReadResults ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
    // The zeroed OVERLAPPED means offset 0, so the lock covers the first byte; the destructor must
    // unlock this same range. The byte need not exist, so an empty file will do.
    OVERLAPPED at{};
    if (!LockFileEx(handle, mode | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
            // The text is taken before CloseHandle, which could change the last error.
            std::string why = LastError();
            CloseHandle(handle);
            throw std::runtime_error("cannot lock " + path_ + ": " + why);
        }
        if (!wait) {
            CloseHandle(handle);
            throw BusyWorkdir(Busy(workdir));
        }
        SayWaiting(workdir, use);
        // Without LOCKFILE_FAIL_IMMEDIATELY this call blocks until the holder lets go.
        OVERLAPPED again{};
        if (!LockFileEx(handle, mode, 0, 1, 0, &again)) {
            std::string why = LastError();
            CloseHandle(handle);
            throw std::runtime_error("cannot lock " + path_ + ": " + why);
        }
    }
    handle_ = handle;
}

WorkdirLock::~WorkdirLock() {
    // No handle means no lock was taken, and then the file is not deleted either, even with
    // remove_ set.
    if (!handle_) return;
    if (remove_) DeleteFileW(fs::path(path_).wstring().c_str());  // goes with the last handle
    OVERLAPPED at{};
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
    CloseHandle(static_cast<HANDLE>(handle_));
}

#else

// O_CLOEXEC matters because a flock lock belongs to the open file description: a program started
// meanwhile would inherit the descriptor and could keep the folder locked after this process
// closed its own.
WorkdirLock::WorkdirLock(const std::string& workdir, bool wait, LockUse use) : path_(workdir) {
    // The folder itself is locked: no file is added to it, and a folder this run cannot
    // write (where the module will say so) can still be locked.
    const int fd = open(workdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // fd_ stays -1 here, so the destructor has nothing to close. Other errors, such as a missing
    // folder, throw for readers too.
    if (fd < 0 && use == LockUse::kReadResults && errno == EACCES) return;
    if (fd < 0)
        throw std::runtime_error("cannot open the folder " + workdir +
                                 " to lock it: " + std::strerror(errno));
    const int mode = use == LockUse::kReadResults ? LOCK_SH : LOCK_EX;
    int rc = flock(fd, mode | LOCK_NB);
    if (rc != 0 && errno == EWOULDBLOCK) {
        if (!wait) {
            close(fd);
            throw BusyWorkdir(Busy(workdir));
        }
        SayWaiting(workdir, use);
        // A signal handled during the wait ends flock with EINTR; without the loop that would be
        // reported as a failed lock.
        while ((rc = flock(fd, mode)) != 0 && errno == EINTR) {
        }
    }
    // Reached from both attempts. errno is saved first because close may overwrite it.
    if (rc != 0) {
        const int error = errno;
        close(fd);
        throw std::runtime_error("cannot lock the folder " + workdir + ": " +
                                 std::strerror(error));
    }
    fd_ = fd;
}

WorkdirLock::~WorkdirLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
}

#endif

// Waits for a run, so BusyWorkdir is not thrown from here, but other lock errors are. A non-null
// result does not prove a lock is held: a reader without access to the folder gets an object that
// holds none.
std::unique_ptr<WorkdirLock> LockForReading(const std::string& workdir) {
    std::error_code ec;
    if (!fs::is_directory(workdir, ec)) return nullptr;
    return std::make_unique<WorkdirLock>(workdir, true, LockUse::kReadResults);
}

}  // namespace cli
