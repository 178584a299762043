// Loading databases all or nothing, and finding or building a knowledge base (databases.h).
#include "databases.h"
#include "tools/kb_folder.h"

#include <filesystem>
#include <map>

#include "common.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace cli {

namespace {
// Removes the staging folder on every way out.
struct StagingDir {
    fs::path path;
    ~StagingDir() {
        // The error_code overload reports a failed removal in ec instead of throwing; a throw from
        // this destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

std::vector<std::string> LoadDatabases(const std::vector<std::string>& yaml_files,
                                       const std::string& out_dir) {
    std::map<std::string, std::string> seen;  // database name -> file
    for (const std::string& file : yaml_files) {
        std::string name = fs::path(file).stem().string();
        // emplace leaves an existing entry alone, so on a clash it->second still names the earlier
        // file: a/STD.yaml followed by b/STD.yaml is refused for b, naming a. This runs before any
        // folder is made.
        auto [it, fresh] = seen.emplace(name, file);
        if (!fresh)
            throw wb::InputError(file, 0,
                                 "names the database " + name + " as " + it->second + " does");
    }
    NewFolder folder(out_dir);
    // Inside out_dir, so the renames below stay within one folder tree, with a random part to keep
    // loads running side by side apart. Declared after folder, so it is destroyed before it.
    StagingDir staging{fs::path(out_dir) / (".odb-load-" + RandomToken())};
    std::vector<std::string> staged;
    for (const std::string& file : yaml_files)
        staged.push_back(wb::LoadObjectDatabaseFile(file, staging.path.string()));

    std::vector<std::string> paths;
    std::error_code ec;
    // Reached only when every file was built, since a refused one throws in the loop above.
    folder.Keep();
    for (const std::string& built : staged) {
        fs::path target = fs::path(out_dir) / fs::path(built).filename();
        fs::rename(built, target, ec);
        if (ec)
            throw wb::InputError(target.string(), 0, "cannot replace the database: " + ec.message());
        paths.push_back(target.string());
    }
    return paths;
}

std::string PrepareKnowledgeBase(const std::string& kb, const std::string& workdir) {
    std::error_code ec;
    if (kb.empty()) return tools::KnowledgeBaseSource(kb, workdir);
    if (!fs::is_directory(kb, ec)) throw wb::InputError(kb, 0, "--kb: not a folder");
    const tools::KnowledgeBaseContents contents = tools::ReadKnowledgeBaseFolder(kb);
    // Databases, or nothing the run can use: it then names the database it misses.
    if (contents.yaml.empty()) return kb;
    fs::path built = fs::path(workdir) / "kb";
    RefuseLink(built.string());
    // When --kb is WORKDIR/kb itself, building would replace the very folder that holds the YAML
    // files, so it is returned as it stands.
    if (fs::equivalent(built, kb, ec)) return kb;
    BuildDatabaseFolder(contents.yaml, built.string());
    return built.string();
}

}  // namespace cli
