// matsel run: one call of the module for one component, or --all for every component of the
// project in turn, with the exit code, the one-line diagnosis of a failure, the --log file and
// where the reports are.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "common.h"
#include "component_runs.h"
#include "component_summary.h"
#include "plant_check.h"
#include "selection_session.h"
#include "unselected_reasons.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

void Say(bool quiet, const std::string& text) {
    if (quiet) return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

int RunCommand(const RunOptions& options) {
    if (options.all == !options.component.empty())
        throw UsageError(options.all ? "run: --all runs every component; leave out --component"
                                     : "run: --component NAME or --all is required");
    for (const std::string& setting : options.settings) SplitSetting(setting);
    const std::string log_path = Absolute(options.log);
    if (!log_path.empty()) CheckLogTarget(log_path);

    // The plant is checked first: what the loader refuses stops here, before anything is
    // written; warnings are shown once, and with --strict they refuse the run.
    std::vector<PlantFinding> findings;
    if (!IsSqliteFile(Absolute(options.project)) && fs::exists(options.project))
        findings = PreRunChecks(options.project, options.kb.empty() ? "" : Absolute(options.kb),
                                options.workdir,
                                options.all ? std::vector<std::string>{}
                                            : std::vector<std::string>{options.component});
    std::fprintf(stderr, "%s", FindingLines(findings).c_str());
    if (options.strict && !findings.empty())
        throw UsageError("run: --strict: " + std::to_string(findings.size()) +
                         " warning(s) above; nothing was run");

    SessionOptions session_options;
    session_options.workdir = options.workdir;
    session_options.kb = options.kb;
    session_options.settings = options.settings;
    session_options.answer =
        options.yes ? wb::Answer::kOk : options.no ? wb::Answer::kCancel : wb::Answer::kAsk;
    session_options.quiet = options.quiet;
    session_options.wait = !options.no_wait;
    SelectionSession session(session_options, options.project,
                             options.all ? std::vector<std::string>{}
                                         : std::vector<std::string>{options.component});
    if (session.BuiltFromYaml())
        Say(options.quiet, "matsel: project store " + session.StorePath() +
                               " (built from " + options.project + ")");

    std::vector<ComponentRun> runs =
        options.all ? RunComponents(session, session.Components(), options.quiet)
                    : std::vector<ComponentRun>{};
    if (!options.all) {
        ComponentRun run;
        run.outcome = session.Run(options.component);
        run.report = run.outcome.report;
        // In place of a viewer: shown with --quiet too, which leaves out progress only. The
        // path is the run's own copy: MATL_SEL.MRP is the next run's once this one ends.
        if (!run.report.empty() && !HasReportViewer()) Say(false, "matsel: report " + run.report);
        if (!run.outcome.Succeeded())
            std::fprintf(stderr, "matsel: %s: %s\n", run.outcome.component.c_str(),
                         run.outcome.diagnosis.c_str());
        runs.push_back(std::move(run));
    }
    AskWhyUnselected(runs, session, options.project, options.settings);
    std::string log;
    std::size_t done = 0;
    bool second_look = !findings.empty();
    std::ostringstream out;
    for (ComponentRun& run : runs) {
        log += run.outcome.log;
        if (run.outcome.Succeeded()) ++done;
        for (const PlantFinding& finding : findings)
            if (finding.component == run.outcome.component) run.reasons.push_back(finding.message);
        ComponentSummary summary = PrintComponentSummary(out, session, run);
        second_look = second_look || summary.without_candidates > 0 || summary.capped ||
                         summary.host_problems;
    }
    std::cout << out.str();
    std::cout.flush();
    if (options.all) {
        // Reports are named only when there are some.
        std::string said = std::to_string(done) + " of " + std::to_string(runs.size()) +
                           " components selected";
        if (done > 0)
            said += "; reports in " + session.Workdir() +
                    " as <component>.MRP (matsel results --component NAME says where each is)";
        else
            said += "; no report written";
        Say(options.quiet && done > 0 && done == runs.size(), "matsel: " + said);
    }
    const int exit_code = done != runs.size() ? kExitFailed
                          : second_look       ? kExitWarnings
                                              : kExitOk;
    if (!log_path.empty()) WriteLogFile(log_path, log);
    return exit_code;
}

}  // namespace cli
