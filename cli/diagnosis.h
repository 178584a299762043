// Why a call of the module gave 0, said in one line from what the workbench saw: the messages
// shown, the last status text before the window closed, and a look at the settings, the
// knowledge base and the component that the failed step depends on (the module itself says no
// more than its status texts, so the host explains the stop).
#pragma once

#include <string>
#include <vector>

#include "workbench.h"

class CqvProjectObject;

namespace cli {

// records: those of the one call. Reads installation settings from wb::Host, databases
// through the host's object-database layer (bare names DESIGN and STD resolve against the
// current directory, which must still be the work directory) and the component's codes.
std::string DiagnoseFailure(const std::vector<wb::Record>& records, CqvProjectObject& component,
                            const std::string& workdir);

}  // namespace cli
