// One explained run: the selection for one component, with the recorder installed, in a work
// directory of its own, so that the user's MSRESULT, report and project stay as they are. The
// project (a YAML file, or a project store with its description databases) is built or copied
// into that directory; a knowledge base given as YAML files is built there too. The
// confirmation of the cost optimisation is answered Cancel, and no report viewer is started.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "explain_record.h"

namespace tools {

struct ExplainOptions {
    std::string project;    // project YAML file or project store
    std::string component;
    std::string slot;       // only this selection-logic entry (any case); empty: every entry
    bool json = false;
    // Knowledge base: a folder of databases, or of YAML files. Empty: WORKDIR/kb when that
    // folder exists, else WORKDIR, where WORKDIR is workdir or the current directory.
    std::string kb;
    std::string workdir;
    std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE
    // Where to run. Empty: a new temporary directory, removed afterwards. Otherwise that
    // (existing, empty) directory, kept; the tests compare its files.
    std::string run_dir;
};

// Runs the selection and reads back what it stored. Throws wb::InputError or
// std::runtime_error for input that cannot be used (project, component, knowledge base).
// The host state (settings, answers, records) is reset before and after.
RunRecord RunExplained(const ExplainOptions& options);

// The explain command: prints the text (or JSON) view of the run on out, errors on err.
// Exit 0 when the module gave 1, 1 when it gave 0, 2 for input that cannot be used.
int Explain(const ExplainOptions& options, std::ostream& out, std::ostream& err);

// The views. slot filters the entries (any case); empty shows all.
void WriteExplainText(const RunRecord& run, const std::string& slot, std::ostream& out);
void WriteExplainJson(const RunRecord& run, const std::string& slot, std::ostream& out);

// True when the run has an entry of that name (any case).
bool HasEntry(const RunRecord& run, const std::string& slot);
// True when a view filtered by slot shows the entry named entry: slot is empty, or it names
// the entry in any case.
bool ShowsEntry(const std::string& slot, const std::string& entry);

}  // namespace tools
