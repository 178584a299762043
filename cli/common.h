// What every command of the matsel program shares: the exit codes, the error that means "the
// command line itself is wrong", and the few file helpers the commands need (absolute paths
// taken before the work directory changes, whole-file writes that never leave half a file,
// file names made from component names, the --log file, links refused).
#pragma once

#include <stdexcept>
#include <cstdio>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// Exit codes of every command.
enum Exit : int {
    kExitOk = 0,      // done; for run, the module gave 1
    kExitFailed = 1,  // the module gave 0, results not found, knowledge-base findings
    kExitUsage = 2,   // the command line or its input cannot be used
    kExitWarnings = 3,  // done, with warnings or with entries left without candidates
};

// A command line that cannot be used (exit 2), beyond what the parser itself refuses.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A run that cannot be made where it was asked for (exit 1), found before anything is written.
class RunRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws RunRefused when WORKDIR/MSRESULT is there but this user cannot write it, or (POSIX)
// cannot write the folder it lies in: the module would open it read-only, fail its set-up and
// leave SQLite's -wal and -shm files beside it, and the project store would have been rebuilt
// for nothing.
void RefuseUnwritableResults(const std::string& workdir);

// path made absolute against the current directory (unchanged when it already is).
std::string Absolute(const std::string& path);

// The whole file; throws wb::InputError naming the file when it cannot be read.
std::string ReadTextFile(const std::string& path);
// The file opened to be read as a stream, at its start; throws as ReadTextFile does when it
// cannot be opened.
std::ifstream OpenTextFile(const std::string& path);

// Eight hex digits from the system's random device: the part of a temporary or staging name
// that no other process guesses.
std::string RandomToken();

// A new file at path, made here and now: never an existing file, nor one reached through a
// link planted under that name. null (errno set) when it cannot be made.
std::FILE* CreateNewFile(const std::string& path);
// Reason(errno) as ": <the system's text>", "" for 0.
std::string Reason(int error);
// Writes text to path whole or not at all (a temporary file renamed over it).
void WriteFileAtomically(const std::string& path, const std::string& text);
// Copies from to to (replacing to) through a new temporary file beside to that is renamed
// over it at the end, so that readers see the old file or the new one, never a part, and a
// link at to is replaced, not followed. Throws std::runtime_error naming the files.
void CopyFileAtomically(const std::string& from, const std::string& to);

// A file that a writer of its own (a library that opens it by name) fills in place of path:
// made new and empty beside path under a temporary name, renamed over path by Commit, and
// removed when dropped uncommitted, so a failed write leaves neither half a file at path nor
// the temporary one. Both throw std::runtime_error naming path, with the system's reason.
class StagedFile {
public:
    explicit StagedFile(const std::string& path);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    const std::string& TempPath() const { return temp_; }
    void Commit();

private:
    std::string path_;
    std::string temp_;
    bool committed_ = false;
};

// --log FILE: throws UsageError when path names something a log cannot be written to (a
// folder, a block device, a socket); a regular file, a character device (/dev/stdout, a
// terminal) or a pipe, reached through links or not, is fine, and so is a new file.
void CheckLogTarget(const std::string& path);
// Writes the log in place, after CheckLogTarget: the file itself is written (a link leads to
// it, a device stays a device), emptied first unless standard output or error already writes
// it. Throws std::runtime_error with the system's reason when it cannot be written.
void WriteLogFile(const std::string& path, const std::string& text);

// Throws wb::InputError naming path when it, or an SQLite file beside it (-journal, -wal,
// -shm), is a symbolic link: files of the work directory are never written through links.
void RefuseLink(const std::string& path);

// True when path is an SQLite file (a project store or an object database, not a text).
bool IsSqliteFile(const std::string& path);

// A file name for a component's own file: characters that could change the path (separators,
// drive colons, wildcards, controls) become '_', and a name of only dots gets a leading '_'.
std::string SafeFileName(const std::string& name);

// The YAML files (*.yaml, *.yml) directly in dir, sorted by name.

// text as a terminal may show it: each control character (C0, DEL, C1 in UTF-8) as \xHH (C1:
// \u00HH), so that a name from a crafted file can neither move the cursor, recolour or clear
// the screen nor hide behind a NUL. Any other byte is kept.
std::string PrintableText(const std::string& text);

// value as 16 lower-case hex digits, leading zeros kept.
std::string Hex64(std::uint64_t value);

// PrintableText line by line: the line feeds of a text made for a terminal are kept.
std::string PrintableLines(const std::string& text);

// "NAME=VALUE" split at the first '='; throws UsageError for a text without '=' or an empty NAME.
std::pair<std::string, std::string> SplitSetting(const std::string& text);

}  // namespace cli

namespace cli {

// Creates a folder and its missing parents now, and removes the folders it created again
// unless Keep() was called: input refused half-way leaves no empty folder behind. Throws
// wb::InputError naming the folder when it cannot be created.
class NewFolder {
public:
    explicit NewFolder(const std::string& dir);
    ~NewFolder();
    NewFolder(const NewFolder&) = delete;
    NewFolder& operator=(const NewFolder&) = delete;
    void Keep() { keep_ = true; }
    // True when the folder itself was made here.
    bool Created() const { return !created_.empty(); }

private:
    std::vector<std::string> created_;  // deepest first
    bool keep_ = false;
};

// Changes the current directory for the lifetime of the object (the module writes MSRESULT and
// MATL_SEL.MRP into the current directory). Throws std::runtime_error when dir cannot be entered.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& dir);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::string previous_;
};

}  // namespace cli
