// Object databases from their YAML files, for odb load, run, demo and kb check: a set of files
// is loaded all or nothing, and a knowledge base may be given either as a folder of database
// files or as a folder of YAML files (as kb/ in the source tree), which is then built first.
#pragma once

#include <string>
#include <vector>

namespace cli {

// Loads each FILE.yaml into out_dir/FILE (created when missing). Every file is read and built
// in a fresh folder inside out_dir first, and the databases are moved into place only when all
// were accepted, so a refused file leaves out_dir as it was. Two files naming the same database
// are refused. Throws wb::InputError (file:line: reason). Gives the database paths, in order.
std::vector<std::string> LoadDatabases(const std::vector<std::string>& yaml_files,
                                       const std::string& out_dir);

// Builds each FILE.yaml into a new folder that then replaces dir as a whole: afterwards dir
// holds exactly these databases (none left from an earlier build), and a refused file or a run
// stopped half-way leaves dir as it was. Throws wb::InputError.
void BuildDatabaseFolder(const std::vector<std::string>& yaml_files, const std::string& dir);

// The folder of knowledge-base databases a run uses, given --kb (may be empty) and the work
// directory:
// - --kb DIR holding a database DESCRIP: DIR itself;
// - --kb DIR holding YAML files and no DESCRIP: those files built into WORKDIR/kb (rebuilt on
//   every run, replacing that folder as a whole);
// - no --kb: WORKDIR/kb when that folder exists, else WORKDIR.
// A --kb that is not a folder throws wb::InputError. Absolute paths in and out.
std::string PrepareKnowledgeBase(const std::string& kb, const std::string& workdir);

}  // namespace cli
