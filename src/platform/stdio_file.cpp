// The buffered text file and its exception. Open reports failure by its result; writes, seeks
// and closes that fail throw CFileException naming the file and the operating system's reason,
// so a report writer can stop at the first fault instead of producing a silently cut file.
// A file opened to be written is never reached through a symbolic link (a reparse point on
// Windows): one planted where the report goes would send the write to a file elsewhere.
#include <cerrno>
#include <cstring>

#include "platform/afx.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if !defined(ELOOP)
#define ELOOP 114
#endif

namespace {

int CauseOf(int os_error) {
    switch (os_error) {
        case 0:
            return CFileException::generic;
        case ENOENT:
            return CFileException::fileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return CFileException::accessDenied;
        case ENOSPC:
            return CFileException::diskFull;
        case ELOOP:
            return CFileException::accessDenied;
        default:
            return CFileException::generic;
    }
}

const char* CauseText(int cause) {
    switch (cause) {
        case CFileException::none:
            return "no error";
        case CFileException::fileNotFound:
            return "file not found";
        case CFileException::accessDenied:
            return "access denied";
        case CFileException::diskFull:
            return "disk full";
        default:
            return "file error";
    }
}

// fopen for writing without following a link at the path: ELOOP for a link.
std::FILE* OpenToWrite(const std::string& name, unsigned flags, const char* mode) {
#if defined(_WIN32)
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        errno = ELOOP;
        return nullptr;
    }
    return std::fopen(name.c_str(), mode);
#else
    int open_flags = O_NOFOLLOW | O_CLOEXEC;
    open_flags |= (flags & CStdioFile::modeCreate) ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR;
    const int fd = ::open(name.c_str(), open_flags, 0666);
    if (fd < 0) {
        // Some systems say EMLINK or EFTYPE for a link under O_NOFOLLOW: name it alike.
        struct stat info;
        if (::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) errno = ELOOP;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
#endif
}

[[noreturn]] void Throw(const std::string& name, int os_error) {
    throw CFileException(CauseOf(os_error), name, os_error);
}

}  // namespace

std::string CFileException::Describe() const {
    if (m_lOsError == ELOOP)
        return m_strFileName + ": a symbolic link, which is not followed for writing";
    std::string reason = m_lOsError != 0 ? std::strerror(m_lOsError) : CauseText(m_cause);
    return m_strFileName + ": " + reason;
}

CStdioFile::CStdioFile() = default;

CStdioFile::~CStdioFile() {
    if (file_) std::fclose(file_);
}

bool CStdioFile::Open(const char* file_name, unsigned flags, CFileException* error) {
    std::string name = file_name ? file_name : "";
    if (file_ || name.empty()) {
        if (error) *error = CFileException(CFileException::generic, name, 0);
        return false;
    }
    // Text mode only means something on Windows (line feed written as CR LF); elsewhere the
    // two are the same.
    const bool text = (flags & typeText) != 0;
    const char* mode;
    if (flags & modeCreate)
        mode = text ? "w" : "wb";
    else if (flags & modeWrite)
        mode = text ? "r+" : "r+b";  // an existing file, not emptied: append with SeekToEnd
    else
        mode = text ? "r" : "rb";
    errno = 0;
    std::FILE* f = (flags & (modeCreate | modeWrite)) ? OpenToWrite(name, flags, mode)
                                                      : std::fopen(name.c_str(), mode);
    if (!f) {
        if (error) *error = CFileException(CauseOf(errno), name, errno);
        return false;
    }
    file_ = f;
    name_ = name;
    return true;
}

void CStdioFile::WriteString(const char* text) {
    if (!file_) Throw(name_, EBADF);
    if (!text || !*text) return;
    errno = 0;
    if (std::fputs(text, file_) == EOF || std::ferror(file_)) Throw(name_, errno ? errno : EIO);
}

void CStdioFile::Seek(long offset, SeekPosition from) {
    if (!file_) Throw(name_, EBADF);
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    errno = 0;
    if (std::fseek(file_, offset, whence) != 0) Throw(name_, errno ? errno : EIO);
}

void CStdioFile::SeekToEnd() { Seek(0, end); }

void CStdioFile::Close() {
    if (!file_) return;
    std::FILE* f = file_;
    file_ = nullptr;  // closed whatever happens: the destructor must not close it again
    errno = 0;
    if (std::fclose(f) != 0) Throw(name_, errno ? errno : EIO);
}
