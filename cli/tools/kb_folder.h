// The knowledge-base folder rule, for every reader of a knowledge base (run, check, kb check,
// explain, the report's conditions, kb export): where the knowledge base is looked for, and
// what a folder holds. A folder holding the marker database (DESCRIP) is a folder of databases
// and is used as it is; otherwise its YAML files (as kb/ in the source tree) are the knowledge
// base and are built into a folder first, never into the user's own. Part of the formats
// library, which matsel links as well as matsel-tools.
#pragma once

#include <string>
#include <vector>

namespace tools {

// The database whose presence makes a folder a folder of databases.
inline constexpr const char* kKnowledgeBaseMarker = "DESCRIP";

// The *.yaml and *.yml regular files of dir, sorted by path; none when dir cannot be listed.
std::vector<std::string> YamlFilesIn(const std::string& dir);

// What a knowledge-base folder holds: databases (marker is there: yaml is left empty), else
// its YAML files (empty when it has none, or is no folder).
struct KnowledgeBaseContents {
    bool databases = false;
    std::vector<std::string> yaml;
};
KnowledgeBaseContents ReadKnowledgeBaseFolder(const std::string& folder,
                                              const char* marker = kKnowledgeBaseMarker);

// The folder the knowledge base is read from (absolute, normalised): kb when given; otherwise
// WORKDIR/kb when that is a folder, else WORKDIR (an empty workdir is the current folder).
std::string KnowledgeBaseSource(const std::string& kb, const std::string& workdir);

// The folder of databases to read: KnowledgeBaseSource, or, when that holds YAML files and no
// marker, those files built into build_dir (created), which is returned. Throws wb::InputError
// when the folder is missing, holds neither, or a YAML file is refused. Absolute paths out.
std::string KnowledgeBaseFolder(const std::string& kb, const std::string& workdir,
                                const std::string& build_dir,
                                const char* marker = kKnowledgeBaseMarker);

}  // namespace tools
