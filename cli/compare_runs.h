// Comparing two runs of a plant (their work directories), for matsel compare and
// matsel demo --compare-with.
#pragma once

#include <string>
#include <vector>

namespace cli {

// One difference: what ("chosen", "grade", "allowance", "direct cost", "candidates added",
// "candidates dropped"; "component" or "slot" when one run has results the other lacks) of a
// component's slot, before (run a) and after (run b); "" where a run has none.
struct RunChange {
    std::string component;
    std::string slot;
    std::string what;
    std::string before;
    std::string after;
};

// The differences between the runs in work directories a and b, components in a's order and
// then b's new ones. Throws wb::InputError when either has no MSRESULT.
std::vector<RunChange> CompareRuns(const std::string& a, const std::string& b);

// The changes as a table (or "nothing changed") or as one JSON document on stdout.
void PrintChanges(const std::vector<RunChange>& changes, bool json);

}  // namespace cli
