// Building a knowledge base folder as a whole (databases.h): the new databases are built in a
// fresh folder beside the old one, which is then swapped in by renames, so the folder holds
// exactly the databases of the YAML given, never those of an earlier --kb, and a run killed
// half-way leaves the old folder or the new one whole.
#include <filesystem>

#include "common.h"
#include "databases.h"
#include "workbench.h"

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#endif

namespace fs = std::filesystem;

namespace cli {

namespace {

// Removes a folder on every way out unless it was moved into place.
struct Leftover {
    fs::path path;
    ~Leftover() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Swaps the folders fresh and dir in one step where the system can (Linux), so that dir is
// never missing; elsewhere dir is moved aside first. Afterwards fresh names the old folder.
void SwapIn(const fs::path& fresh, const fs::path& dir) {
    std::error_code ec;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, dir.c_str(), RENAME_EXCHANGE) == 0) return;
#endif
    const fs::path old = dir.parent_path() / ("." + dir.filename().string() + "-old-" + RandomToken());
    wb::CloseIdleDatabases();  // Windows renames no folder with a file open in it
    fs::rename(dir, old, ec);
    if (ec) throw wb::InputError(dir.string(), 0, "cannot replace the knowledge base: " + ec.message());
    fs::rename(fresh, dir, ec);
    if (ec) {
        std::error_code back;
        fs::rename(old, dir, back);
        throw wb::InputError(dir.string(), 0, "cannot replace the knowledge base: " + ec.message());
    }
    fs::rename(old, fresh, ec);  // so that the caller removes it
}

}  // namespace

void BuildDatabaseFolder(const std::vector<std::string>& yaml_files, const std::string& dir) {
    const fs::path target = fs::absolute(dir);
    NewFolder parent(target.parent_path().string());
    Leftover fresh{target.parent_path() / ("." + target.filename().string() + "-new-" + RandomToken())};
    LoadDatabases(yaml_files, fresh.path.string());
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        SwapIn(fresh.path, target);
    } else {
        fs::rename(fresh.path, target, ec);
        if (ec)
            throw wb::InputError(target.string(), 0,
                                 "cannot build the knowledge base: " + ec.message());
        fresh.path.clear();
    }
    parent.Keep();
}

}  // namespace cli
