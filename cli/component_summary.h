// The per-component block printed after a run by matsel run and matsel demo (on stdout).
#pragma once

#include <ostream>

#include "component_runs.h"
#include "selection_session.h"

namespace cli {

struct ComponentSummary {
    int without_candidates = 0;  // material entries that ended without a candidate
    bool capped = false;         // the optimisation left candidates unpriced
    bool host_problems = false;  // the host could not do something for a run that went on
};

// Prints the block of one run and says what in it calls for a second look.
ComponentSummary PrintComponentSummary(std::ostream& out, SelectionSession& session,
                                       const ComponentRun& run);

}  // namespace cli
