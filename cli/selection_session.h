// A prepared place to run the module: the host state set from the command line (knowledge
// base, settings, answers, quiet), a project store opened or built from YAML, and the module
// loaded once. Each Run is one call of call_mat_selection for one component, made with the
// work directory as the current directory, and gives back what the host saw.
//
// A project given as YAML is built into the store WORKDIR/<file name without .yaml>.project on
// every run, replacing the store there, so the YAML stays what the run sees; the values a
// selection commits then live in that store. A project given as a store is opened as it is,
// and what earlier runs committed to it is kept: run on the store to build on them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module_loader.h"
#include "workdir_lock.h"
#include "workbench.h"

namespace cli {

struct SessionOptions {
    std::string workdir;                // created when missing
    std::string kb;                     // --kb, may be empty (see PrepareKnowledgeBase)
    std::vector<std::string> settings;  // --set NAME=VALUE, applied after --kb
    wb::Answer answer = wb::Answer::kAsk;
    bool quiet = false;
    bool wait = true;  // for another run's hold on the work directory; false: --no-wait
};

struct RunOutcome {
    std::string component;
    int result = 0;         // what call_mat_selection gave
    std::string diagnosis;  // one line when the run failed
    std::string report;     // the run's own report copy (report_files.h), "" when none
    std::string log;        // the --log lines of this call
    long announced = -1;    // item evaluations the cost question announced (-1: not asked)
    long unpriced = 0;      // of those, the ones never asked of the host (answered OK only)
    // An entry's process conditions were sought and it went no further (its side gave no
    // fluid): the run's status lines show it, since such an entry is stored nowhere.
    bool entry_skipped = false;
    // What the host could not do for the module although the run went on (a trial item it
    // could not price, say), in order.
    std::vector<std::string> problems;
    // The module gave 1 and what it was asked to do was done: with the cost question
    // answered OK, every material slot with candidates got its final value.
    bool Succeeded() const { return result == 1 && diagnosis.empty(); }
};

class SelectionSession {
public:
    // Takes the work directory's lock (workdir_lock.h; throws BusyWorkdir with wait off),
    // opens or builds the project store, checks that it has each of components, prepares the
    // knowledge base and loads the module. The lock is held as long as the session lives. A project text, its component names and the
    // knowledge base are all checked before the store is built, so refused input writes nothing. Throws wb::InputError or UsageError for input that cannot be
    // used, std::runtime_error when the module cannot be loaded.
    SelectionSession(const SessionOptions& options, const std::string& project,
                     const std::vector<std::string>& components = {});
    ~SelectionSession();

    const std::string& Workdir() const { return workdir_; }
    const std::string& KnowledgeBase() const { return kb_; }
    const std::string& StorePath() const { return store_path_; }
    bool BuiltFromYaml() const { return built_; }
    std::vector<std::string> Components() const;
    // Throws wb::InputError naming the project and its components when name is not one.
    void CheckComponent(const std::string& name) const;
    wb::ProjectStore& Store() { return *store_; }

    // One call of the module (with the store's folder locked, see store_folder_); on 1, the
    // report is kept as the component's copy and the cost optimisation's outcome checked (a
    // failed optimisation fails the run, with its reason).
    RunOutcome Run(const std::string& component);

private:
    std::unique_ptr<WorkdirLock> lock_;
    bool wait_ = true;
    // The folder of a store that lies outside the work directory, "" otherwise. Each call of
    // the module holds that folder's lock as well: the module names its trial area by probing
    // for a free name, so two calls on one store at once would share one area and delete it
    // under each other; and a run whose work directory holds the store may rebuild it.
    std::string store_folder_;
    std::string workdir_;
    std::string kb_;
    std::string store_path_;
    bool built_ = false;
    std::unique_ptr<wb::ProjectStore> store_;
    std::unique_ptr<Module> module_;
};

// The number of item evaluations a cost question announces ("There will be approximately N
// item evaluations ..."), or -1 when the text holds none.
long AnnouncedEvaluations(const std::string& question);

// True when the installation setting "Report viewer" names a program (then the workbench
// starts it on the report; otherwise the command line says where the report is).
bool HasReportViewer();

}  // namespace cli
