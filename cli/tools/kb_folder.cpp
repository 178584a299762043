/*
 * Finds the folder of knowledge-base databases and, when it holds only YAML files, has them built
 * into the caller's build folder. KnowledgeBaseFolder starts from the path KnowledgeBaseSource
 * picks, and the marker file decides between using that folder and building.
 */
#include "kb_folder.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "workbench.h"

namespace fs = std::filesystem;

namespace tools {

// A relative kb is resolved against the current directory, not against workdir; an empty workdir
// stands for the current directory.
std::string KnowledgeBaseSource(const std::string& kb, const std::string& workdir) {
    if (!kb.empty()) return fs::absolute(kb).lexically_normal().string();
    const fs::path base = fs::absolute(workdir.empty() ? "." : workdir);
    return (fs::is_directory(base / "kb") ? base / "kb" : base).lexically_normal().string();
}

std::string KnowledgeBaseFolder(const std::string& kb, const std::string& workdir,
                                const std::string& build_dir, const char* marker) {
    const fs::path folder = KnowledgeBaseSource(kb, workdir);
    if (!fs::is_directory(folder))
        throw wb::InputError(folder.string(), 0, "the knowledge base is not a folder");
    if (fs::is_regular_file(folder / marker)) return folder.string();

    std::vector<fs::path> yaml;
    for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
        const std::string ext = item.path().extension().string();
        if (item.is_regular_file() && (ext == ".yaml" || ext == ".yml")) yaml.push_back(item.path());
    }
    if (yaml.empty())
        throw wb::InputError(folder.string(), 0,
                             std::string("not a knowledge base: no database ") + marker +
                                 " and no YAML files");
    // Directory iteration has no specified order; sorting gives the same build order, and so the
    // same first error, on each run.
    std::sort(yaml.begin(), yaml.end());
    fs::create_directories(build_dir);
    for (const fs::path& file : yaml) wb::LoadObjectDatabaseFile(file.string(), build_dir);
    return fs::absolute(build_dir).lexically_normal().string();
}

}  // namespace tools
