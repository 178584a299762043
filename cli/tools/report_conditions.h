// The conditions each material entry of a plant's results was selected under (entry_conditions.h),
// found by the module's own steps rather than by rules of the report's: for every component
// that MSRESULT holds, the run's set-up, the selection logic, the process conditions of each
// stored material entry's side, and the entry's selector run with explain's recorder installed,
// which gives the corrosion object, the deciding pass and sweep with their tolerance, and every
// rule line's window as the engine parsed it. The selector run is made once for each distinct
// request (class, fluid, temperature, equipment, objective): components alike share it.
#pragma once

#include <string>
#include <vector>

#include "entry_conditions.h"

namespace tools {

struct ConditionsOptions {
    std::string project;   // project YAML file or project store (read, never changed)
    std::string msresult;  // the results database whose components and entries are gathered
    std::string kb;        // as for explain: empty takes WORKDIR/kb, else WORKDIR
    std::string workdir;
    // This process's share of the components: the shard-th of shards runs of MSRESULT's order
    // as near equal in length as can be (from 0), so that several processes can gather a
    // large plant together.
    int shard = 0;
    int shards = 1;
};

// Throws wb::InputError or std::runtime_error for input that cannot be used. The host state is
// reset before and after. An entry whose side has no process conditions now (the project was
// changed since the run) is left out.
std::vector<EntryConditions> GatherConditions(const ConditionsOptions& options);

}  // namespace tools
