// Why the material entries of a run that ended without candidates got none: matsel cannot see
// the module's trace, so it asks matsel-tools (its hidden "unselected" command), which runs
// those components again with explain's recorder and reads each entry's reason from what the
// run recorded. Only components that left an entry without candidates are asked about: a
// material slot stored without a grade, or an entry whose process conditions were sought but
// which went no further (the run's own status lines show it); a run where every entry has
// candidates costs nothing.
#pragma once

#include <string>
#include <vector>

#include "component_runs.h"
#include "selection_session.h"

namespace cli {

// Fills run.unselected for each run that needs it. project: as given to the run; settings:
// its --set texts. When matsel-tools fails, says so on stderr and leaves the runs as they are
// (the summary then falls back on what the plant checks found).
void AskWhyUnselected(std::vector<ComponentRun>& runs, SelectionSession& session,
                      const std::string& project, const std::vector<std::string>& settings);

}  // namespace cli
