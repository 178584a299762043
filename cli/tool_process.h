// Starting matsel-tools, the program beside matsel that links the module's internals (for
// explain and the rule-text check): by its path in this program's folder, with an argument
// vector and no shell, sharing this program's standard streams, and waiting for its end.
// This pair of files is the only place of the command line that starts a process.
#pragma once

#include <string>
#include <vector>

namespace cli {

// Runs ExecutableDir()/matsel-tools (matsel-tools.exe on Windows) with args and gives its exit
// code (a program ended by a signal gives 2). Throws std::runtime_error naming the file when it
// cannot be started.
int RunTools(const std::vector<std::string>& args);

}  // namespace cli
