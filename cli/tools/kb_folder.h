// The folder of knowledge-base databases a tool reads, from --kb and the work directory, as a
// run finds it: a folder holding the database DESCRIP is used as it is; a folder of YAML files
// (as kb/ in the source tree) is built into a folder of the tool's own, never into the user's.
#pragma once

#include <string>

namespace tools {

// kb given: that folder. Otherwise WORKDIR/kb when it is a folder, else WORKDIR. A folder
// without the marker database (DESCRIP) but with *.yaml / *.yml files is built into build_dir (created) and
// build_dir is returned. Throws wb::InputError when the folder is missing, holds neither, or
// a YAML file is refused. Absolute paths out.
// marker: the database whose presence makes a folder a folder of databases.
std::string KnowledgeBaseFolder(const std::string& kb, const std::string& workdir,
                                const std::string& build_dir, const char* marker = "DESCRIP");

// The folder the user's knowledge base is read from, by the same rule (absolute).
std::string KnowledgeBaseSource(const std::string& kb, const std::string& workdir);

}  // namespace tools
