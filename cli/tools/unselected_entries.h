// The material entries of a run that ended without candidates, each with the reason its run
// recorded (explain_record.h, NoCandidateReason). matsel-tools finds them by running the
// component again with the recorder installed; matsel, which loads the module only by its
// exported name and cannot see the trace, reads them in the tab-separated form below and
// names them in the block it prints after a run.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct UnselectedEntry {
    std::string component;
    std::string slot;    // the selection-logic entry
    std::string reason;  // a sentence for a reader
};

// One line per entry: "U", component, slot, reason (fields escaped as kb_findings.h does).
// Lines of any other form are skipped when read.
std::string UnselectedToTsv(const std::vector<UnselectedEntry>& entries);
std::vector<UnselectedEntry> UnselectedFromTsv(const std::string& tsv);

}  // namespace tools
