// What the database-backed targets share: one scratch directory per process (under TMPDIR,
// removed at exit), the sample knowledge base loaded into it once with the module-wide
// database paths pointing there, and a switch that makes a database's writes cheap.
#pragma once

#include <string>

#include "core/database_paths.h"

namespace fuzz {

// The process's scratch directory, made on first use.
const std::string& ScratchDir();
// ScratchDir()/name.
std::string ScratchPath(const std::string& name);
// Loads kb/*.yaml of the source tree into ScratchDir()/kb once and gives the directory (the host's settings are not pointed there, so the files stay writable).
// Every target that reads the knowledge base calls this first.
const std::string& SampleKnowledgeBase();
// The databases of SampleKnowledgeBase(), for the requests the targets build.
const core::DatabasePaths& SampleDatabases();
// For the rest of the process the database at db_path is written without syncing and with
// its journal in memory. A fuzzing run rewrites its scratch databases hundreds of thousands of
// times and never reads them after a crash, so durability buys nothing there.
void FastWrites(const std::string& db_path);

}  // namespace fuzz
