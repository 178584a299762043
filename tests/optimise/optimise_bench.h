// Test bench of the cost optimisation: a knowledge-base directory with the selection logic
// (DESCRIP) and prices (COST) as real object databases, a work directory as the current
// directory with MSRESULT in it, a project store built from YAML, and a run object for one of
// its components. Readers look into MSRESULT, the project and the component description
// directly through the host's handles.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database_paths.h"
#include "entry/selection_job.h"
#include "support/fixture.h"
#include "workbench.h"

namespace optimise_test {

// Cards text of a component with one part per material slot, its own material "BASE", volume
// 1 m3 and area 0 (so the direct cost is the material's cost per kg times its density), or
// area 1000 m2 for slots that carry an allowance. parts: material slot -> allowance slot (may
// be empty).
std::string Cards(const std::vector<std::pair<std::string, std::string>>& parts);

// A COST database: material -> price per kg (density 1 KG/M3, so it is the cost per m3), and
// "BASE" at 0 unless priced, so the parts a trial does not change cost nothing.
std::string CostDatabase(const std::map<std::string, double>& prices);

class Bench {
public:
    // dbs: knowledge-base databases by name (DESCRIP, COST, ...) as YAML texts.
    Bench(const std::string& project_yaml, const std::map<std::string, std::string>& dbs);
    ~Bench();

    // Replaces MSRESULT by the objects of a YAML text.
    void LoadResults(const std::string& yaml);
    // The run object for E-101 (codes "HE  " and "TEMA     " set, objective "C").
    CSelectionJob& Job() { return *job_; }
    // The databases the job was given: MSRESULT in the work directory.
    const core::DatabasePaths& Paths() const { return paths_; }
    CqvProject* Project() { return store_->Project(); }
    CqvProjectObject& Component() { return *component_; }
    std::string DescriptionPath() const;
    // Closes and reopens the project store, so values read come from the file.
    void ReopenStore();

    bool AreaExists(const std::string& name);
    bool HasResult(const std::string& object) const;
    std::vector<std::string> ResultObjects() const;
    // Questions the host was asked, in order.
    std::vector<std::string> Questions() const;

private:
    fixture::TempDir dir_;
    std::unique_ptr<fixture::ScopedCwd> cwd_;
    std::unique_ptr<wb::ProjectStore> store_;
    std::unique_ptr<CqvProjectObject> component_;
    core::DatabasePaths paths_;
    std::unique_ptr<CSelectionJob> job_;
};

// Slot values of a host object as texts (text form of GetValue), for comparisons.
std::string TextOf(const CqvValueObject& object, const char* slot);
// A number slot as "number units" ("%g"), or "" when it has none.
std::string NumberOf(const CqvValueObject& object, const char* slot);

}  // namespace optimise_test
