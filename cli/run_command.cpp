// matsel run: one call of the module for one component, or --all for every component of the
// project in turn, with the exit code, the one-line diagnosis of a failure, the --log file and
// where the reports are.
#include <cstdio>

#include "commands.h"
#include "common.h"
#include "component_runs.h"
#include "selection_session.h"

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

    std::string log;
    int exit_code = kExitOk;
    if (!options.all) {
        RunOutcome outcome = session.Run(options.component);
        log = outcome.log;
        // In place of a viewer: shown with --quiet too, which leaves out progress only. The
        // path is the run's own copy: MATL_SEL.MRP is the next run's once this one ends.
        if (!outcome.report.empty() && !HasReportViewer())
            Say(false, "matsel: report " + outcome.report);
        if (!outcome.Succeeded()) {
            std::fprintf(stderr, "matsel: %s: %s\n", outcome.component.c_str(),
                         outcome.diagnosis.c_str());
            exit_code = kExitFailed;
        }
    } else {
        std::vector<RunOutcome> runs = RunComponents(session, session.Components(), options.quiet);
        std::size_t done = 0;
        for (const RunOutcome& run : runs) {
            log += run.log;
            if (run.Succeeded()) ++done;
        }
        if (done != runs.size()) exit_code = kExitFailed;
        Say(options.quiet,
            "matsel: " + std::to_string(done) + " of " + std::to_string(runs.size()) +
                " components selected; reports in " + session.Workdir() +
                " as <component>.MRP (matsel results --component NAME says where each is)");
    }
    if (!log_path.empty()) WriteFileAtomically(log_path, log);
    return exit_code;
}

}  // namespace cli
