// Test bench of the results database and the report: a work directory as the current
// directory, a one-component project store (E-101 in AREA-100), MSRESULT in the work directory
// (empty, or loaded from a YAML fixture) and a run object for E-101, plus readers that look
// into MSRESULT directly through the host's handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/database_paths.h"
#include "entry/selection_job.h"
#include "support/fixture.h"
#include "workbench.h"

namespace results_test {

class Bench {
public:
    // Resets the host and the module-wide paths, enters a fresh work directory, builds the
    // project and creates an empty MSRESULT there.
    Bench();
    ~Bench();

    std::string Path(const std::string& name) const { return dir_ / name; }
    // Replaces MSRESULT by the objects of a YAML text.
    void LoadResults(const std::string& yaml);
    CSelectionJob& Job() { return *job_; }
    // The databases the job was given: MSRESULT in the work directory.
    const core::DatabasePaths& Paths() const { return paths_; }

    // What MSRESULT holds.
    std::vector<std::string> Objects() const;
    bool Has(const std::string& object) const;
    // A slot read by the list rule (text split at line feeds, list entries).
    std::vector<std::string> List(const std::string& object, const std::string& slot) const;
    // Slot names of an object, in stored order.
    std::vector<std::string> Slots(const std::string& object) const;
    std::string Text(const std::string& object, const std::string& slot) const;

private:
    fixture::TempDir dir_;
    std::unique_ptr<fixture::ScopedCwd> cwd_;
    std::unique_ptr<wb::ProjectStore> store_;
    std::unique_ptr<CqvProjectObject> component_;
    core::DatabasePaths paths_;
    std::unique_ptr<CSelectionJob> job_;
};

// Host lists standing in for the engine's grade result lists: each inner vector is one list
// (grade first, then materials); the job's grade count of lists, the rest empty. The job makes
// and frees them.
class GradeLists {
public:
    GradeLists(CSelectionJob& job, const std::vector<std::vector<std::string>>& lists);
    ~GradeLists();
    GradeLists(const GradeLists&) = delete;
    GradeLists& operator=(const GradeLists&) = delete;

private:
    CSelectionJob& job_;
};

}  // namespace results_test
