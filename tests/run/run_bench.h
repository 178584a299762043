// Test bench of the run control: a small knowledge base written as real object databases,
// the workbench pointed at it, a work directory as the current directory, a project store
// built from YAML, and the host's record of status lines and messages in a comparable form.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entry/selection_job.h"
#include "support/fixture.h"
#include "workbench.h"

namespace run_test {

// The databases of a minimal knowledge base, by name, as YAML texts: every database exists;
// MATERIAL holds "Corrosion Rates - Plate"; DESCRIP holds the selection logic "HE  TEMA".
std::map<std::string, std::string> MinimalKnowledgeBase();

// The host's records as lines: "status P L text", "init", "close", "message text",
// "question text -> OK|Cancel", "viewer command".
std::vector<std::string> RecordLines();
// Only the status lines, as "P L text".
std::vector<std::string> StatusLines();

// Knowledge-base databases replaced (a name mapped to an empty text: left out).
using Kb = std::map<std::string, std::string>;

class Bench {
public:
    // Resets the host and the module-wide paths, writes the knowledge base (with overrides:
    // a name mapped to an empty text leaves that database out) and enters the work directory.
    explicit Bench(const Kb& kb_overrides = {});
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
    ~Bench();

    std::string KbDir() const { return dir_ / "kb"; }
    std::string WorkDir() const { return dir_ / "work"; }
    std::string KbPath(const std::string& name) const { return dir_ / ("kb/" + name); }

    // Builds (or rebuilds) the project store from YAML.
    void LoadProject(const std::string& yaml);
    // Writes a criterion of section "Global" straight into the store, past the loader's checks:
    // the values the loader refuses, which a store written otherwise may still hold.
    void SetCriterion(const std::string& name, double number, const std::string& units);
    wb::ProjectStore& Store() { return *store_; }
    // A handle on a component of the project (owned by the bench).
    CqvProjectObject* Component(const std::string& name);
    // A run object for the component, as call_mat_selection makes it.
    std::unique_ptr<CSelectionJob> Job(const std::string& component);

private:
    fixture::TempDir dir_;
    std::unique_ptr<fixture::ScopedCwd> cwd_;
    std::unique_ptr<wb::ProjectStore> store_;
    std::vector<std::unique_ptr<CqvProjectObject>> components_;
};

}  // namespace run_test
