// Asking matsel-tools why entries got no candidates (unselected_reasons.h).
#include "unselected_reasons.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common.h"
#include "core/msresult.h"
#include "tool_process.h"
#include "tools/unselected_entries.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// The run left an entry without candidates, as far as matsel can tell without the trace.
bool LeftEntryWithout(const ComponentRun& run, const std::string& msresult) {
    // Runs with another result are not asked about. The entry_skipped test comes before the
    // database is read, so a run already known to have skipped an entry needs no lookup.
    if (run.outcome.result != 1) return false;
    if (run.outcome.entry_skipped) return true;
    const std::optional<core::ComponentResults> results =
        core::ReadResults(msresult, run.outcome.component);
    if (!results) return false;
    for (const core::MaterialSlotResult& slot : results->material_slots)
        if (slot.grades.empty()) return true;
    return false;
}

}  // namespace

void AskWhyUnselected(std::vector<ComponentRun>& runs, SelectionSession& session,
                      const std::string& project, const std::vector<std::string>& settings) {
    const std::string msresult = (fs::path(session.Workdir()) / core::kResultsDatabase).string();
    std::vector<std::string> args = {"unselected", "--project", Absolute(project), "--kb",
                                     session.KnowledgeBase(), "--workdir", session.Workdir()};
    // Counted apart because args already holds the fixed options, so its size does not show
    // whether a component was added. At zero the function returns before a hand-over file is made
    // or a process started.
    std::size_t asked = 0;
    for (const ComponentRun& run : runs)
        if (LeftEntryWithout(run, msresult)) {
            args.insert(args.end(), {"--component", run.outcome.component});
            ++asked;
        }
    if (asked == 0) return;
    // The second run gets the same --set texts as the first, since other settings could give other
    // reasons.
    for (const std::string& setting : settings) args.insert(args.end(), {"--set", setting});
    const HandOverFile hand_over("unselected");
    const fs::path& out = hand_over.Path();
    args.insert(args.end(), {"--out", out.string()});
    try {
        if (RunTools(args) != 0) {
            std::fprintf(stderr, "matsel: why entries got no candidates is not known (matsel-tools "
                                 "failed; its message is above)\n");
            return;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "matsel: why entries got no candidates is not known: %s\n", e.what());
        return;
    }
    // A file that cannot be opened leaves the text empty. That is no valid document, so
    // UnselectedFromJson throws and the failure is reported below.
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<tools::UnselectedEntry> entries;
    try {
        entries = tools::UnselectedFromJson(text.str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "matsel: why entries got no candidates is not known: %s\n", e.what());
        return;
    }
    // Keyed by the name as the document spells it: a name holding the byte 0xFF comes back with
    // U+FFFD and would not match its raw form. With equal names the first run is kept. The
    // pointers hold because runs does not grow here.
    std::map<std::string, ComponentRun*> by_name;
    for (ComponentRun& run : runs) by_name.emplace(tools::AsWritten(run.outcome.component), &run);
    // Reasons are appended in document order, so a second call on the same runs would list them
    // twice. Entries for a component not among the runs are dropped.
    for (tools::UnselectedEntry& entry : entries)
        if (auto found = by_name.find(entry.component); found != by_name.end())
            found->second->unselected.push_back({entry.slot, entry.reason});
}

}  // namespace cli
