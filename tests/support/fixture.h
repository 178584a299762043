// Shared test helpers: a temporary directory removed afterwards, a scoped change of the
// current directory, file reading and writing, and building object databases from YAML
// texts with the workbench's own loader (real SQLite files, no mocks).
#pragma once

#include <map>
#include <string>

namespace fixture {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    // Path of name inside the directory.
    std::string operator/(const std::string& name) const;

private:
    std::string path_;
};

// Changes the current directory for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string previous_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// Loads each YAML text into the object database dir/<name>.
void WriteDatabases(const std::string& dir, const std::map<std::string, std::string>& yaml_by_name);

// A locale with a decimal comma that the system has, for the tests that numbers read and print
// the same in any locale: Debian's (locales-all) or, on Windows, the C runtime's name for it.
#if defined(_WIN32)
inline constexpr const char* kDecimalCommaLocale = "German_Germany.1252";
#else
inline constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";
#endif

// The source tree and the folder of built programs (matsel, libmatsel).
std::string SourceDir();
std::string BinDir();

}  // namespace fixture
