// Running components of a project one after another in one session (run --all, demo): a
// progress bar over the components on a terminal (plain lines otherwise, nothing when quiet),
// the per-call status display switched off meanwhile, each component's report kept as its own
// copy (report_files.h), and each failure said in one line as it happens. A component that
// cannot be run at all (its store unreadable, say) is a failure like any other: the ones
// after it still run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "selection_session.h"

namespace cli {

struct ComponentRun {
    RunOutcome outcome;
    std::string report;  // the kept <component>.MRP, empty when the call gave 0
    std::vector<std::string> reasons;  // what the checks found about the component
    // The material entries the run left without candidates, with the reason its trace shows
    // (unselected_reasons.h): slot, reason.
    std::vector<std::pair<std::string, std::string>> unselected;
};

std::vector<ComponentRun> RunComponents(SelectionSession& session,
                                        const std::vector<std::string>& components, bool quiet);

}  // namespace cli
