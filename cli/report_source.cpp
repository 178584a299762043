// The cost views' figures (report_source.h).
#include "report_source.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <future>

#include "common.h"
#include "core/msresult.h"
#include "tool_process.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace cli {

std::string MsresultPath(const std::string& workdir) {
    return (fs::path(Absolute(workdir)) / core::kResultsDatabase).string();
}

std::string TrialCostsPath(const std::string& workdir) {
    return (fs::path(Absolute(workdir)) / wb::trials::kFileName).string();
}

const Candidate* SlotCosts::Chosen() const {
    // The pointer returned points into candidates, so it holds only until that vector changes or
    // the SlotCosts is copied from or destroyed.
    for (const Candidate& candidate : candidates)
        if (candidate.chosen) return &candidate;
    return nullptr;
}

namespace {

// A missing value and a value of another kind than text both come back as "", which the callers
// take as "nothing was selected for this slot".
std::string FinalText(const core::ComponentResults& results, const std::string& slot) {
    const core::SlotValueRead* value = results.FinalValue(slot);
    return value && value->kind == core::SlotValueRead::kText ? value->text : std::string();
}

void CheckMsresult(const std::string& db) {
    if (!IsSqliteFile(db))
        throw wb::InputError(db, 0, "no results database here (run a selection first)");
}

// The host's reads give nothing both for a component without results and for a file they
// cannot read (cut short, or copied with a write-ahead log that cannot be read where it lies):
// asked only when nothing was found, so that an unreadable file is never shown as an empty one.
void CheckReadable(const std::string& db) {
    if (std::string problem = wb::DatabaseProblem(db); !problem.empty())
        throw wb::InputError(db, 0, "cannot be read: " + problem);
}

}  // namespace

// Works in two passes over the trials: the first fills in grades and clears every win, the second
// marks at most one winner for each slot that has a final value. Running it again on the same
// trials therefore gives the same marks instead of adding to old ones.
void CompleteTrials(std::vector<wb::trials::Trial>& trials, const core::ComponentResults& results) {
    for (wb::trials::Trial& trial : trials) {
        trial.grade = results.GradeOf(trial.slot, trial.material);
        trial.won = false;
    }
    for (const core::MaterialSlotResult& slot : results.material_slots) {
        const std::string chosen = FinalText(results, slot.slot);
        if (chosen.empty()) continue;
        wb::trials::Trial* winner = nullptr;
        // The strict < keeps the earlier of two equal costs: trials of the chosen material at 120,
        // 95 and 95 make the second one the winner.
        for (wb::trials::Trial& trial : trials)
            if (trial.slot == slot.slot && trial.material == chosen &&
                (!winner || trial.direct_cost < winner->direct_cost))
                winner = &trial;
        if (winner) winner->won = true;
    }
}

// Commit is reached whether or not there are results. When msresult is no SQLite file or holds
// nothing for the component, the trials are cleared first, so figures that no stored result backs
// are not committed.
void CommitTrials(wb::trials::Recording& recording, const std::string& msresult,
                  const std::string& component) {
    std::vector<wb::trials::Trial> trials = recording.Trials();
    std::optional<core::ComponentResults> results;
    if (IsSqliteFile(msresult)) results = core::ReadResults(msresult, component);
    if (results)
        CompleteTrials(trials, *results);
    else
        trials.clear();
    recording.Commit(trials);
}

// Walks MSRESULT's slots, grades and materials in their stored order and looks up a trial for each
// material. The results decide which candidates exist; a trial whose material is not listed for
// its slot adds no row.
std::optional<ComponentCosts> LoadComponentCosts(const std::string& workdir,
                                                 const std::string& component) {
    const std::string db = MsresultPath(workdir);
    CheckMsresult(db);
    std::optional<core::ComponentResults> results = core::ReadResults(db, component);
    if (!results) {
        CheckReadable(db);
        return std::nullopt;
    }
    const std::vector<wb::trials::Trial> trials =
        wb::trials::ReadTrials(TrialCostsPath(workdir), component);

    ComponentCosts costs;
    costs.component = component;
    for (const core::MaterialSlotResult& slot : results->material_slots) {
        SlotCosts entry;
        entry.slot = slot.slot;
        // This is set from the results alone, so it can name a material while Chosen() returns
        // null, as when no trial of that material was recorded.
        entry.chosen = FinalText(*results, slot.slot);
        for (const core::GradeResult& grade : slot.grades) {
            for (const std::string& material : grade.materials) {
                Candidate candidate;
                candidate.material = material;
                candidate.grade = grade.grade;
                // The trial of this slot and material: the one that won, else the first.
                const wb::trials::Trial* priced = nullptr;
                // A later trial replaces the one held only if it won and the held one did not.
                // With trials at 120 (not won), 95 (won) and 95 (not won), the first is taken,
                // then the second, and the third leaves it in place.
                for (const wb::trials::Trial& trial : trials)
                    if (trial.slot == slot.slot && trial.material == material &&
                        (!priced || (trial.won && !priced->won)))
                        priced = &trial;
                // A material listed twice is priced (and chosen) once, at its first place.
                bool seen = false;
                // entry.candidates gathers across all grades of the slot, so a material repeated
                // under a lower grade is found here too. The repeat still gets its row, but
                // unpriced, which keeps Chosen() down to one possible match per material.
                for (const Candidate& earlier : entry.candidates)
                    if (earlier.material == material) seen = true;
                if (priced && !seen) {
                    candidate.priced = true;
                    candidate.allowance = priced->allowance;
                    candidate.allowance_units = priced->allowance_units;
                    candidate.direct_cost = priced->direct_cost;
                    candidate.cost_units = priced->cost_units;
                    candidate.chosen = priced->won;
                }
                entry.candidates.push_back(std::move(candidate));
            }
        }
        costs.slots.push_back(std::move(entry));
    }
    // Moving the results out has to come after the loop, which reads both the slots and their
    // final values from them.
    costs.results = std::move(*results);
    return costs;
}

namespace {

// Components a matsel-tools process takes on, and the most processes at once.
constexpr std::size_t kComponentsPerShard = 100;
constexpr std::size_t kMostShards = 4;

// One matsel-tools process: its share of the components, handed over through a file of its own.
std::vector<tools::EntryConditions> FindShard(const std::vector<std::string>& base_args,
                                              std::size_t shard, std::size_t shards,
                                              const std::string& msresult) {
    // Held until the function returns, so it spans both the tool's writing and the reading back
    // below.
    const HandOverFile hand_over("conditions");
    const fs::path& out = hand_over.Path();
    std::vector<std::string> args = base_args;
    args.insert(args.end(), {"--out", out.string()});
    // Shards are numbered from zero: three of them are passed as "0/3", "1/3" and "2/3". A lone
    // process gets no --shard argument.
    if (shards > 1)
        args.insert(args.end(), {"--shard", std::to_string(shard) + "/" + std::to_string(shards)});
    if (RunTools(args) != 0)
        throw std::runtime_error("the process conditions of " + msresult +
                                 " could not be found (matsel-tools conditions failed; its "
                                 "message is above)");
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return tools::ConditionsFromJson(text.str());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("the process conditions of " + msresult +
                                 " could not be read back from matsel-tools: " + e.what());
    }
}

}  // namespace

std::vector<tools::EntryConditions> FindConditions(const std::string& workdir,
                                                   const std::string& project,
                                                   const std::string& kb,
                                                   std::size_t component_count) {
    // With no components there is nothing to ask for, so no process is started.
    if (component_count == 0) return {};
    const std::string msresult = MsresultPath(workdir);
    std::vector<std::string> args = {"conditions", "--project", Absolute(project), "--msresult",
                                     msresult, "--workdir", Absolute(workdir)};
    if (!kb.empty()) args.insert(args.end(), {"--kb", Absolute(kb)});
    // hardware_concurrency() may return 0 when the count is unknown; the floor of 1 keeps the
    // upper bound of the clamp below from falling under its lower bound.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The division rounds up: 100 components give 1 shard, 101 give 2 and 250 give 3. 1000 would
    // give 10 and are held to 4, or to 2 on a machine with two cores.
    const std::size_t shards = std::clamp<std::size_t>(
        (component_count + kComponentsPerShard - 1) / kComponentsPerShard, 1,
        std::min(kMostShards, cores));
    if (shards == 1) return FindShard(args, 0, 1, msresult);
    std::vector<std::future<std::vector<tools::EntryConditions>>> running;
    // The tasks hold references to args and msresult, so both must stay alive and unchanged until
    // every future is done. FindShard only reads them and copies args before adding its own.
    for (std::size_t shard = 0; shard < shards; ++shard)
        running.push_back(std::async(std::launch::async, FindShard, std::cref(args), shard,
                                     shards, std::cref(msresult)));
    // Every process is waited for before a failure is passed on.
    std::vector<tools::EntryConditions> all;
    std::exception_ptr failure;
    // Futures are taken in shard order, so the entries' order does not depend on which process
    // ends first.
    for (auto& shard : running) {
        try {
            std::vector<tools::EntryConditions> found = shard.get();
            all.insert(all.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
        } catch (...) {
            // Keeps the failure of the lowest-numbered shard that failed; later ones are dropped,
            // and so are the entries of the shards that succeeded.
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    return all;
}

void AttachConditions(std::vector<ComponentCosts>& components,
                      std::vector<tools::EntryConditions> conditions) {
    std::map<std::string, ComponentCosts*> by_name;
    // The map points into components, which must not grow or shrink while it is in use. If a name
    // occurs twice, emplace keeps the first.
    for (ComponentCosts& component : components) by_name.emplace(component.component, &component);
    for (tools::EntryConditions& entry : conditions) {
        const auto found = by_name.find(entry.component);
        if (found == by_name.end()) continue;
        for (SlotCosts& slot : found->second->slots)
            if (slot.slot == entry.slot && !slot.conditions) {
                // The entry is moved from here, so the loop has to stop: a further slot of the
                // same name would otherwise be given the emptied entry.
                slot.conditions = std::move(entry);
                break;
            }
    }
}

std::vector<std::string> ResultComponentNames(const std::string& workdir) {
    const std::string db = MsresultPath(workdir);
    CheckMsresult(db);
    std::vector<std::string> names = core::ResultComponents(db);
    // An empty list is returned only once the file has proved readable; otherwise CheckReadable
    // throws.
    if (names.empty()) CheckReadable(db);
    return names;
}

}  // namespace cli
