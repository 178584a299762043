// The trial-costs file: every candidate the cost optimisation priced, kept by the workbench in
// a SQLite file of its own beside MSRESULT (MSRESULT stays the module's), so that the cost of
// each alternative can be shown after the run. One set per component, replaced by each run of
// that component: the rows of a run are written as the host evaluates each trial, inside one
// transaction that the command line commits once the run is over (after filling in each
// trial's grade and whether it won, from MSRESULT). A run that is killed or fails to commit
// leaves the previous set as it was.
//
// Schema (user_version 1):
//   trial(component, seq, slot, material, grade, allowance, allowance_units, direct_cost,
//         cost_units, won) with primary key (component, seq); seq counts from 1 in the order
//   the trials were evaluated.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wb::trials {

// The file's name in the work directory.
inline constexpr const char* kFileName = "TRIAL_COSTS";

struct Trial {
    std::string component;
    int seq = 0;
    std::string slot;      // the material slot the trial varied
    std::string material;
    std::string grade;     // "" until the run's set is completed
    double allowance = 0;  // the trial item's allowance (0 when it has none)
    std::string allowance_units;
    double direct_cost = 0;
    std::string cost_units;
    bool won = false;
};

// A run's recording for one component: while one is open, every successful cost evaluation
// adds a trial to it. At most one is open per process; opening a second one throws.
class Recording {
public:
    // Opens (creating when missing) the file at path and starts the transaction that replaces
    // component's set. Throws std::runtime_error naming the file when it cannot be used.
    Recording(const std::string& path, const std::string& component);
    // Rolls back unless committed: the old set stays.
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // The trials recorded so far, in order.
    const std::vector<Trial>& Trials() const;
    // Stores trials (the recorded ones, completed with grade and won) as the component's set
    // and commits. Throws std::runtime_error when the file refuses; nothing is changed then.
    void Commit(const std::vector<Trial>& completed);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Called by the cost evaluator for each priced trial; nothing happens without an open recording.
void RecordTrial(Trial trial);

// The set stored for component (in seq order); empty when the file or the set is not there.
// Throws std::runtime_error when the file exists but cannot be read as a trial-costs file.
std::vector<Trial> ReadTrials(const std::string& path, const std::string& component);

}  // namespace wb::trials
