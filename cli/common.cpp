// The shared helpers of the command line (see common.h).
#include "common.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "workbench.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace cli {

// Gives the commands their file, name and folder helpers. Both atomic writers fill a temporary
// file beside the target and hand it to Commit, so the target is replaced whole or left as it was.
// NewFolder and ScopedCurrentDir undo their effect on destruction, ignoring errors there. Absolute
// leaves an empty path empty and falls back to the given text when it cannot be resolved.
std::string Absolute(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

std::ifstream OpenTextFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw wb::InputError(path, 0, "is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw wb::InputError(path, 0, "cannot read the file (does it exist?)");
    return in;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in = OpenTextFile(path);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw wb::InputError(path, 0, "cannot read the file");
    return text.str();
}

std::string RandomToken() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string token;
    for (int i = 0; i < 8; ++i) token += "0123456789abcdef"[digit(device)];
    return token;
}

namespace {
std::string TempName(const fs::path& target) {
    return (target.parent_path() / ("." + target.filename().string() + ".tmp-" + RandomToken()))
        .string();
}

}  // namespace

// A new file at path (common.h), made here and now: never an existing file, nor one reached through a
// link planted under that name. null (errno set) when it cannot be made.
std::FILE* CreateNewFile(const std::string& path) {
#if defined(_WIN32)
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                           _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = ::_fdopen(fd, "wb");
    if (!f) ::_close(fd);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
#endif
    return f;
}

std::string Reason(int error) { return error ? std::string(": ") + std::strerror(error) : ""; }

namespace {


void Commit(const std::string& temp, const std::string& path) {
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}
}  // namespace

// Writes text to path through a new temporary file beside it, renamed over path once whole:
// a reader sees the old file or the new one, never half of one. The temporary file is created
// new (never through a link planted under its name). Throws with the system's reason.
void WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string temp = TempName(fs::path(path));
    std::FILE* out = CreateNewFile(temp);
    if (!out) throw std::runtime_error("cannot write " + path + Reason(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    errno = 0;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        const int error = errno;
        std::error_code ec;
        fs::remove(temp, ec);
        throw std::runtime_error("cannot write " + path + Reason(error));
    }
    Commit(temp, path);
}

void CopyFileAtomically(const std::string& from, const std::string& to) {
    const std::string temp = TempName(fs::path(to));
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot copy " + from + " to " + to + ": cannot read it");
    std::FILE* out = CreateNewFile(temp);
    if (!out) throw std::runtime_error("cannot copy " + from + " to " + to + Reason(errno));
    std::vector<char> block(1 << 16);
    bool ok = true;
    while (ok && in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        ok = std::fwrite(block.data(), 1, n, out) == n;
    }
    errno = 0;
    ok = std::fclose(out) == 0 && ok && !in.bad();
    if (!ok) {
        const int error = errno;
        std::error_code ec;
        fs::remove(temp, ec);
        throw std::runtime_error("cannot copy " + from + " to " + to + Reason(error));
    }
    Commit(temp, to);
}

StagedFile::StagedFile(const std::string& path)
    : path_(path), temp_(TempName(fs::path(path))) {
    std::FILE* made = CreateNewFile(temp_);
    if (!made) throw std::runtime_error("cannot write " + path + Reason(errno));
    std::fclose(made);
}

StagedFile::~StagedFile() {
    if (committed_) return;
    std::error_code ec;
    fs::remove(temp_, ec);
}

void StagedFile::Commit() {
    committed_ = true;  // Commit removes the temporary file itself when the rename fails
    cli::Commit(temp_, path_);
}

void CheckLogTarget(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);  // the file a link leads to
    if (!fs::exists(status)) return;
    if (fs::is_directory(status)) throw UsageError("--log " + path + ": is a folder, not a file");
    if (!fs::is_regular_file(status) && !fs::is_character_file(status) && !fs::is_fifo(status))
        throw UsageError("--log " + path +
                         ": not a file (a block device or a socket); name a file to write");
}

void WriteLogFile(const std::string& path, const std::string& text) {
    CheckLogTarget(path);
    bool append = false;
#if !defined(_WIN32)
    // The file standard output or standard error already writes (--log /dev/stdout with the
    // output sent to a file): added to, not emptied under what was written there.
    struct stat log_info;
    if (::stat(path.c_str(), &log_info) == 0 && S_ISREG(log_info.st_mode))
        for (int fd : {1, 2}) {
            struct stat std_info;
            if (::fstat(fd, &std_info) == 0 && std_info.st_dev == log_info.st_dev &&
                std_info.st_ino == log_info.st_ino)
                append = true;
        }
#endif
    errno = 0;
    std::FILE* out = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!out) throw std::runtime_error("cannot write the log " + path + Reason(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    errno = 0;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write the log " + path + Reason(errno));
}

void RefuseLink(const std::string& path) {
    if (std::string link = wb::SqliteFileLinkProblem(path); !link.empty())
        throw wb::InputError(path, 0, "is " + link);
}

bool IsSqliteFile(const std::string& path) {
    static const char kMagic[] = "SQLite format 3";  // followed by a zero byte
    std::ifstream in(path, std::ios::binary);
    // The array's size counts the literal's terminating zero, so 16 bytes are compared, including
    // the zero byte; a shorter file fails the read.
    char head[sizeof kMagic] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::equal(head, head + sizeof head, kMagic);
}

std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        // Unsigned, so bytes of 128 and above, as in UTF-8 names, are kept rather than taken for
        // control characters. Different names can give one result: a/b and a:b both become a_b.
        const auto u = static_cast<unsigned char>(c);
        bool bad = u < 32 || u == 127 || c == '/' || c == '\\' || c == ':' || c == '*' ||
                   c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        safe += bad ? '_' : c;
    }
    // Also true for an empty name, which becomes "_"; ".." becomes "_..", so the result never
    // means the current or parent folder.
    if (safe.find_first_not_of('.') == std::string::npos) safe.insert(0, "_");
    return safe;
}

std::string PrintableText(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            shown += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            const auto next = static_cast<unsigned char>(text[++i]);
            shown += std::string("\\u00") + kHex[next >> 4] + kHex[next & 15];
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string Hex64(std::uint64_t value) {
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 15];
    return text;
}

std::string PrintableLines(const std::string& text) {
    std::string shown;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        shown += PrintableText(text.substr(from, end - from)) + '\n';
    return shown + PrintableText(text.substr(from));
}

std::pair<std::string, std::string> SplitSetting(const std::string& text) {
    std::size_t eq = text.find('=');
    if (eq == std::string::npos)
        throw UsageError("--set " + text + ": expected NAME=VALUE");
    if (eq == 0) throw UsageError("--set " + text + ": the setting's name is empty");
    // Splits at the first equals sign, so a value may contain more or be empty: A=b=c gives A and
    // b=c.
    return {text.substr(0, eq), text.substr(eq + 1)};
}

}  // namespace cli

namespace cli {

NewFolder::NewFolder(const std::string& dir) {
    std::error_code ec;
    // Records the missing folders deepest first: with only /a present, /a/b/c records /a/b/c, then
    // /a/b. The destructor removes them in that order, so a child goes before its parent.
    for (fs::path p = fs::absolute(dir, ec); !p.empty() && !fs::exists(p, ec);
         p = p.parent_path()) {
        created_.push_back(p.string());
        // A root is its own parent; without this stop the walk would not end.
        if (p == p.parent_path()) break;
    }
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec))
        throw wb::InputError(dir, 0, "cannot create the folder" + (ec ? ": " + ec.message() : ""));
}

NewFolder::~NewFolder() {
    if (keep_) return;
    std::error_code ec;
    for (const std::string& dir : created_) fs::remove(dir, ec);  // only empty ones go
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) {
    std::error_code ec;
    previous_ = fs::current_path(ec).string();
    fs::current_path(dir, ec);
    if (ec) throw std::runtime_error("cannot enter " + dir + ": " + ec.message());
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ec;
    // The name is empty when the earlier folder could not be read; the process then stays where it
    // is.
    if (!previous_.empty()) fs::current_path(previous_, ec);
}

}  // namespace cli
