// matsel odb load / odb dump: object databases between their YAML text and their files.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "common.h"
#include "databases.h"
#include "workbench.h"

namespace cli {

int OdbLoadCommand(const std::vector<std::string>& files, const std::string& out_dir) {
    for (const std::string& path : LoadDatabases(files, out_dir)) std::cout << path << '\n';
    return kExitOk;
}

int OdbDumpCommand(const std::string& db) {
    if (!IsSqliteFile(db)) throw wb::InputError(db, 0, "not an object database");
    // The whole text first, so that a database that fails half-way prints nothing.
    std::ostringstream text;
    wb::DumpObjectDatabase(db, text);
    std::cout << text.str();
    return kExitOk;
}

}  // namespace cli
