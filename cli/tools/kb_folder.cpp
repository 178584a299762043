/*
 * Decides which folder a knowledge base is read from and makes sure that it holds databases.
 * KnowledgeBaseFolder takes the path from KnowledgeBaseSource, looks at the contents with
 * ReadKnowledgeBaseFolder, and either returns that folder or loads its YAML files into build_dir.
 */
#include "kb_folder.h"

#include <algorithm>
#include <filesystem>

#include "workbench.h"

namespace fs = std::filesystem;

namespace tools {

std::vector<std::string> YamlFilesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code overloads keep a folder that cannot be listed from throwing: the loop ends
    // and what was gathered so far is returned. The extension test is case sensitive, so ".YAML"
    // is passed over.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string extension = path.extension().string();
        if ((extension == ".yaml" || extension == ".yml") && it->is_regular_file(ec))
            files.push_back(path.string());
    }
    // Directory order is unspecified; sorting makes the order in which the files are loaded
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

KnowledgeBaseContents ReadKnowledgeBaseFolder(const std::string& folder, const char* marker) {
    KnowledgeBaseContents contents;
    std::error_code ec;
    contents.databases = fs::exists(fs::path(folder) / marker, ec);
    if (!contents.databases) contents.yaml = YamlFilesIn(folder);
    return contents;
}

std::string KnowledgeBaseSource(const std::string& kb, const std::string& workdir) {
    if (!kb.empty()) return fs::absolute(kb).lexically_normal().string();
    const fs::path base = fs::absolute(workdir.empty() ? "." : workdir);
    std::error_code ec;
    return (fs::is_directory(base / "kb", ec) ? base / "kb" : base).lexically_normal().string();
}

std::string KnowledgeBaseFolder(const std::string& kb, const std::string& workdir,
                                const std::string& build_dir, const char* marker) {
    const std::string folder = KnowledgeBaseSource(kb, workdir);
    std::error_code ec;
    // Tested first because ReadKnowledgeBaseFolder gives the same empty result for a missing
    // folder as for an empty one.
    if (!fs::is_directory(folder, ec))
        throw wb::InputError(folder, 0, "the knowledge base is not a folder");
    const KnowledgeBaseContents contents = ReadKnowledgeBaseFolder(folder, marker);
    if (contents.databases) return folder;
    if (contents.yaml.empty())
        throw wb::InputError(folder, 0,
                             std::string("not a knowledge base: no database ") + marker +
                                 " and no YAML files");
    // Reached only once there is something to build, so a refused folder does not leave a new
    // build_dir behind.
    fs::create_directories(build_dir);
    for (const std::string& file : contents.yaml) wb::LoadObjectDatabaseFile(file, build_dir);
    return fs::absolute(build_dir).lexically_normal().string();
}

}  // namespace tools
