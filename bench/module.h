// A whole run as a host makes it: the module loaded at run time by its exported name (as the
// matsel command line does, never linked to its internals), a plant's project store kept as a
// pristine copy and copied into a work folder whenever a run must start from it, and one call
// of call_mat_selection for one component.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "workbench.h"

namespace bench {

class Module {
  public:
    // Loads libmatsel from the folder of the built programs; throws std::runtime_error.
    Module();
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    // One call for the component of the store; gives the module's result.
    int Call(wb::ProjectStore& store, const std::string& component) const;

  private:
    void* library_ = nullptr;
    void* entry_ = nullptr;
};

class Plant {
  public:
    // kb: folder of the knowledge-base databases; plant_yaml: the project text; dir: a folder
    // of its own (its pristine store is built there once, dir/pristine, and runs go in
    // dir/work). With an empty plant_yaml the pristine store already there is used, in
    // pristine when given.
    Plant(std::string kb, const std::string& plant_yaml, std::string dir,
          const std::string& pristine = "");
    ~Plant();
    // Resets the host (settings, cached connections), copies the pristine store into an empty
    // work folder, opens it, makes the work folder the current directory and sets the host for
    // a run with that answer (SetHost).
    void Fresh(bool ok);
    const std::string& PristineDir() const { return pristine_; }
    wb::ProjectStore& Store() { return *store_; }
    // Closes the store (before another process runs on the work folder).
    void Close() { store_.reset(); }
    const std::vector<std::string>& Components() const { return components_; }
    const std::string& WorkDir() const { return work_; }
    const std::string& StorePath() const { return store_path_; }
    const std::string& Kb() const { return kb_; }

  private:
    std::string kb_, dir_, pristine_, work_, store_path_;
    std::unique_ptr<wb::ProjectStore> store_;
    std::vector<std::string> components_;
};

// The host as a benchmark run wants it: quiet, the knowledge base set, every question answered.
void SetHost(const std::string& kb, bool ok);

}  // namespace bench
