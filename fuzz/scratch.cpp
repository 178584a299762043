/*
 * Builds the on-disk state that database-backed targets work on, each piece on first use and kept
 * in a function-local static. Asking for the database paths loads the knowledge base, which in
 * turn creates the scratch directory, so callers need no set-up order among these. FastWrites
 * stands apart: it takes a database path and changes settings on a connection that it then keeps
 * open.
 */
#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "entries.h"
#include "odb_store.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {
std::string& Dir() {
    static std::string dir;
    return dir;
}

void RemoveScratch() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing out of an
    // exit handler.
    if (!Dir().empty()) fs::remove_all(Dir(), ec);
}
}  // namespace

const std::string& ScratchDir() {
    std::string& dir = Dir();
    if (dir.empty()) {
#if defined(_WIN32)
        // No mkdtemp: try random names until one is created here.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && dir.empty(); ++attempt) {
            fs::path candidate = fs::temp_directory_path() / ("matsel-fuzz-" + std::to_string(random()));
            std::error_code ec;
            // create_directory gives false for a directory that already exists, so one left by
            // another process is not adopted.
            if (fs::create_directory(candidate, ec)) dir = candidate.string();
        }
        if (dir.empty()) Fail("cannot make a scratch directory");
#else
        std::string pattern = (fs::temp_directory_path() / "matsel-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
        if (!mkdtemp(pattern.data())) Fail("cannot make a scratch directory");
        dir = pattern;
#endif
        // Registered after the static string in Dir() is constructed, so at exit the handler runs
        // before that string is destroyed.
        std::atexit(RemoveScratch);
    }
    return dir;
}

std::string ScratchPath(const std::string& name) { return (fs::path(ScratchDir()) / name).string(); }

const std::string& SampleKnowledgeBase() {
    static const std::string kb = [] {
        const fs::path dir = fs::path(ScratchDir()) / "kb";
        fs::create_directories(dir);
        for (const auto& file : fs::directory_iterator(fs::path(MATSEL_SOURCE_DIR) / "kb"))
            if (file.path().extension() == ".yaml")
                wb::LoadObjectDatabaseFile(file.path().string(), dir.string());
        // Not made the host's knowledge base: the host opens those folders read-only, and the
        // selection target rewrites its corrosion object in MATERIAL for every input.
        return dir.string();
    }();
    return kb;
}

const core::DatabasePaths& SampleDatabases() {
    static const core::DatabasePaths paths = [] {
        const fs::path dir(SampleKnowledgeBase());
        core::DatabasePaths placed;
        placed.descrip = (dir / "DESCRIP").string();
        placed.menutext = (dir / "MENUTEXT").string();
        placed.material = (dir / "MATERIAL").string();
        placed.pxprop = (dir / "PXPROP").string();
        placed.plate = (dir / "PLATE").string();
        placed.applica = (dir / "APPLICA").string();
        placed.tubematl = (dir / "TUBEMATL").string();
        placed.cladmatl = (dir / "CLADMATL").string();
        return placed;
    }();
    return paths;
}

void FastWrites(const std::string& db_path) {
    // Held for the process's life, so the host's handles keep reusing this connection.
    static std::vector<std::shared_ptr<wb::odb::Connection>> held;
    auto conn = wb::odb::Acquire(db_path, false);
    if (!conn) Fail("cannot open " + db_path);
    // SQLite keeps both settings per connection, not in the file, so closing this connection would
    // lose them.
    conn->Exec("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;");
    held.push_back(conn);
}

}  // namespace fuzz
