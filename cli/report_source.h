// Where the cost views (results, report, CSV, XLSX) take their figures from: the one place in
// the command line that reads MSRESULT (through core/msresult.h) and the trial-costs file
// (workbench/trial_costs.h) for them, and joins the two. Every figure shown is one stored by
// the module or recorded by the host's cost evaluator; nothing is derived by rules of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/msresult.h"
#include "tools/entry_conditions.h"
#include "trial_costs.h"

namespace cli {

std::string MsresultPath(const std::string& workdir);
std::string TrialCostsPath(const std::string& workdir);

// One candidate of a material slot: a material MSRESULT lists under a grade, with the trial
// that priced it when there was one.
struct Candidate {
    std::string material;
    std::string grade;
    bool priced = false;        // a trial of this slot and material was costed
    double allowance = 0;       // the priced trial's allowance
    std::string allowance_units;
    double direct_cost = 0;
    std::string cost_units;
    bool chosen = false;        // the trial that won the slot
};

struct SlotCosts {
    std::string slot;
    std::string chosen;  // the final value of the slot ("" when none was written)
    std::vector<Candidate> candidates;  // in MSRESULT's order: best grade first
    // What the module selected the slot under (fluid, temperature, corrosion object, rule
    // windows); absent when it could not be found (AttachConditions).
    std::optional<tools::EntryConditions> conditions;
    // The chosen candidate, or null when none is chosen or it was not priced.
    const Candidate* Chosen() const;
};

struct ComponentCosts {
    std::string component;
    core::ComponentResults results;
    std::vector<SlotCosts> slots;
};

// The run's recorded trials completed from MSRESULT: each trial's grade is the grade under
// which MSRESULT lists its material for its slot; the trial that won a slot is the cheapest
// (first among equals) of those whose material is the slot's final value.
void CompleteTrials(std::vector<wb::trials::Trial>& trials, const core::ComponentResults& results);

// Completes the recording's trials from the results stored in msresult for component and
// commits them. A component without results gets an empty set.
void CommitTrials(wb::trials::Recording& recording, const std::string& msresult,
                  const std::string& component);

// The costs of component in the work directory, or nothing when MSRESULT holds no results
// for it. Throws wb::InputError when there is no MSRESULT there.
std::optional<ComponentCosts> LoadComponentCosts(const std::string& workdir,
                                                 const std::string& component);

// The conditions of every material entry of MSRESULT in the work directory: matsel-tools
// (which links the module's internals) runs the module's own set-up, selection logic, process
// conditions and selector for each, against project and the knowledge base kb (empty: as a run
// finds it). A plant of many components (component_count, from MSRESULT) is shared among up to
// four matsel-tools processes that run at once. Safe to call on a thread of its own: it uses
// no host state. Throws std::runtime_error when matsel-tools cannot be run, fails or hands
// over a document it cannot read.
std::vector<tools::EntryConditions> FindConditions(const std::string& workdir,
                                                   const std::string& project,
                                                   const std::string& kb,
                                                   std::size_t component_count);

// Fills in each slot's conditions from those found: the first entry of the slot's component
// and name; a slot without one keeps none.
void AttachConditions(std::vector<ComponentCosts>& components,
                      std::vector<tools::EntryConditions> conditions);

// The components MSRESULT in the work directory holds results for, in stored order.
// Throws wb::InputError when there is no MSRESULT there.
std::vector<std::string> ResultComponentNames(const std::string& workdir);

}  // namespace cli
