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

// Why a call that gave 1 did not do all it was asked, or "" when it did. The module gives 1
// whether or not its cost optimisation wrote anything; with the cost question answered OK
// (in records), every material slot that MSRESULT in workdir gives a candidate must have its
// final value there. The reason is the first of the host's problems noted during the call
// (a busy store, a trial that could not be costed), when there is one.
std::string CheckOptimisation(const std::vector<wb::Record>& records,
                              const std::vector<std::string>& problems,
                              const std::string& workdir, const std::string& component);

}  // namespace cli
