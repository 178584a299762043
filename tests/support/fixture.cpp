/*
 * Puts tests on real files: a scratch directory and the current directory are tied to object
 * lifetimes, and databases are built by the workbench's own loader. A ScopedCwd inside a TempDir
 * must end first, so that the directory is not current when it is removed. Set-up failures throw,
 * while clean-up ignores file errors, because a throwing destructor would end the test program.
 */
#include "support/fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "workbench.h"

namespace fs = std::filesystem;

namespace fixture {

TempDir::TempDir() {
#if defined(_WIN32)
    // No mkdtemp: try random names until one is created here.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("matsel-test-" + std::to_string(random()));
        std::error_code ec;
        // create_directory returns false for a name already taken, so an existing directory is not
        // adopted and the next name is tried.
        if (fs::create_directory(candidate, ec)) path_ = candidate.string();
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary directory");
#else
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "matsel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ec;
#if defined(_WIN32)
    // Windows removes neither an open file nor a read-only one.
    wb::CloseIdleDatabases();
    for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    ec.clear();
#endif
    // A test may have taken rights away from the directory; without them its entries could not be
    // listed or removed.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& name) const {
    return (fs::path(path_) / name).string();
}

ScopedCwd::ScopedCwd(const std::string& dir) : previous_(fs::current_path().string()) {
    fs::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    fs::current_path(previous_, ec);
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as they are, which matters on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << text;
}

void WriteDatabases(const std::string& dir,
                    const std::map<std::string, std::string>& yaml_by_name) {
    // The .yaml name is only passed along with the text; no such file is written here.
    for (const auto& [name, yaml] : yaml_by_name)
        wb::LoadObjectDatabase(yaml, name + ".yaml", (fs::path(dir) / name).string());
}

std::string SourceDir() { return MATSEL_SOURCE_DIR; }
std::string BinDir() { return MATSEL_BIN_DIR; }

}  // namespace fixture
