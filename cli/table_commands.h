// The command-line definitions of the knowledge-base table commands (kb import, kb export)
// and of compare, kept apart from main.cpp's.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace cli {

// Adds "import" and "export" to the kb command and "compare" to app; the chosen one runs
// through *action. Their options live as long as the program.
void DefineTableCommands(CLI::App& app, CLI::App& kb, std::function<int()>& action);

}  // namespace cli
