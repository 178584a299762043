// The shared helpers of the command line (see common.h).
#include "common.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "workbench.h"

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

std::string ReadTextFile(const std::string& path) {
    std::error_code ec;
    // Opening a folder as a stream can succeed on Linux and fail only on reading, so it is refused
    // first with a clearer message.
    if (fs::is_directory(path, ec)) throw wb::InputError(path, 0, "is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw wb::InputError(path, 0, "cannot read the file (does it exist?)");
    std::ostringstream text;
    text << in.rdbuf();
    // Only the input's state is tested: an empty file sets the fail bit of text, yet is valid and
    // gives an empty string.
    if (in.bad()) throw wb::InputError(path, 0, "cannot read the file");
    return text.str();
}

namespace {
std::string TempName(const fs::path& target) {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string token;
    for (int i = 0; i < 8; ++i) token += "0123456789abcdef"[digit(device)];
    // The same folder keeps the rename within one file system, which it needs to be atomic:
    // out/a.txt becomes out/.a.txt.tmp- and eight hex digits.
    return (target.parent_path() / ("." + target.filename().string() + ".tmp-" + token)).string();
}

void Commit(const std::string& temp, const std::string& path) {
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot write " + path);
    }
}
}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string temp = TempName(fs::path(path));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Brings write errors out before the rename; the enclosing block then closes the file
        // before Commit moves it.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            throw std::runtime_error("cannot write " + path);
        }
    }
    Commit(temp, path);
}

void CopyFileAtomically(const std::string& from, const std::string& to) {
    const std::string temp = TempName(fs::path(to));
    std::error_code ec;
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot copy " + from + " to " + to);
    }
    Commit(temp, to);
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

std::vector<std::string> YamlFilesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, not an exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::string extension = path.extension().string();
        if ((extension == ".yaml" || extension == ".yml") && it->is_regular_file(ec))
            files.push_back(path.string());
    }
    std::sort(files.begin(), files.end());
    return files;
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
