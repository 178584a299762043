// Windows only: which file a path names (volume serial number and file index, the Windows
// counterparts of st_dev and st_ino) and whether it may be written, so that the object-database
// connection cache can tell one file from another there too. Kept apart from odb_store.cpp so
// that <windows.h> and its macros meet no other code.
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace wb::odb {

// false when the path names no regular file (missing, a directory, or unreadable).
bool InspectWindowsFile(const std::string& path, unsigned long long& volume,
                        unsigned long long& index, bool& writable) {
    HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    volume = info.dwVolumeSerialNumber;
    index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    return true;
}

}  // namespace wb::odb
#endif
