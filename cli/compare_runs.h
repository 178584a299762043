// Comparing two runs of a plant, for matsel compare and matsel demo --compare-with. A run is
// read either from its work directory (MSRESULT and the trial costs) or from what
// matsel results --json saved of it; both become the same RunView, so the comparison is one.
#pragma once

#include <string>
#include <vector>

namespace cli {

// One difference: what ("chosen", "grade", "allowance", "direct cost", "candidates added",
// "candidates dropped"; "component" or "slot" when one run has results the other lacks) of a
// component's slot, before (run a) and after (run b); "" where a run has none. A direct cost
// is there exactly and, for the table, also as the cost views show it (to the cent).
struct RunChange {
    std::string component;
    std::string slot;
    std::string what;
    std::string before;
    std::string after;
    std::string shown_before = {}, shown_after = {};  // "": as before and after
};

// One material slot of a run: its chosen material, the grade MSRESULT lists it under, the
// chosen trial's allowance and direct cost as "<number> <units>" (RunFigure; "" when the slot
// has no priced chosen candidate), the cost also as the cost views show it (MoneyText), and
// its candidates, each once, best grade first.
struct RunSlot {
    std::string slot;
    std::string chosen, grade, allowance, cost, cost_shown;
    std::vector<std::string> candidates;
};

struct RunComponent {
    std::string component;
    std::vector<RunSlot> slots;
};

struct RunView {
    std::string source;  // the work directory or file, for messages
    std::vector<RunComponent> components;  // in stored order
    // False when the source holds only the chosen candidates (a plant summary).
    bool candidates_known = true;
};

// A figure as compare shows it: the exact number, then its units when there are any.
std::string RunFigure(double value, const std::string& units);

// The run in a work directory. Throws wb::InputError when it has no MSRESULT.
RunView RunFromWorkdir(const std::string& workdir);

// The run saved in a JSON file by matsel results --json: one component's document (with
// --component), every component's (--all) or the plant summary (neither; it has no
// candidates). Throws wb::InputError naming the file, and the line or the place in the
// document, when the file cannot be read, is not JSON or is none of these documents.
RunView RunFromResultsJson(const std::string& file);

// The differences between runs a and b, components in a's order and then b's new ones.
// Candidates are compared only when both runs know them.
std::vector<RunChange> CompareRuns(const RunView& a, const RunView& b);

// The same for the runs in work directories a and b.
std::vector<RunChange> CompareRuns(const std::string& a, const std::string& b);

// The changes as a table (or "nothing changed"; costs to the cent) or as one JSON document on
// stdout (costs exact); candidates_compared is false when one run did not know its candidates.
void PrintChanges(const std::vector<RunChange>& changes, bool json, bool candidates_compared = true);

}  // namespace cli
