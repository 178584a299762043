// matsel demo: the main job on the bundled sample. The knowledge base (kb/*.yaml) is built
// into WORKDIR/kb, each sample plant (examples/*.yaml) into WORKDIR/<plant>/, and every
// component of every plant is run with OK to the cost question. Printed per component: the
// material chosen for each material slot with its grade and price, the values chosen for the
// allowance slots, the component's direct cost at the chosen materials, and its report.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "c_number.h"
#include "commands.h"
#include "common.h"
#include "component_runs.h"
#include "component_summary.h"
#include "databases.h"
#include "report_model.h"
#include "plant_check.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "core/msresult.h"
#include "selection_session.h"
#include "unselected_reasons.h"
#include "tools/kb_folder.h"

namespace fs = std::filesystem;

namespace cli {

int DemoCommand(const DemoOptions& options) {
    // Comparing is a job of its own: it returns before the source folder is looked at or anything
    // is built.
    if (!options.compare_with.empty()) return DemoCompareCommand(options);
    const std::string source = Absolute(options.source);
    const fs::path kb_yaml = fs::path(source) / "kb";
    const fs::path examples = fs::path(source) / "examples";
    std::error_code ec;
    // Both input folders are checked before the first write, so a wrong source folder leaves the
    // work directory untouched.
    if (!fs::is_directory(kb_yaml, ec) || tools::YamlFilesIn(kb_yaml.string()).empty())
        throw wb::InputError(kb_yaml.string(), 0, "no knowledge base (kb/*.yaml) here");
    std::vector<std::string> plants = tools::YamlFilesIn(examples.string());
    if (plants.empty())
        throw wb::InputError(examples.string(), 0, "no sample plant (examples/*.yaml) here");

    // Without a work directory given, a source of /src works in /src/build/demo.
    const std::string workdir =
        Absolute(options.workdir.empty() ? (fs::path(source) / "build" / "demo").string()
                                         : options.workdir);
    const std::string log_path = Absolute(options.log);
    // Checked now because the log is written only after the last plant; a bad target would
    // otherwise show up when all the runs are done.
    if (!log_path.empty()) CheckLogTarget(log_path);
    const std::string kb = (fs::path(workdir) / "kb").string();
    RefuseLink(kb);
    // Every plant's folder is checked before the knowledge base is built, so a refusal comes
    // before any output. The stem names the folder: examples/mill.yaml uses WORKDIR/mill, the same
    // path the session gets below.
    for (const std::string& plant : plants)
        RefuseLink((fs::path(workdir) / fs::path(plant).stem()).string());
    BuildDatabaseFolder(tools::YamlFilesIn(kb_yaml.string()), kb);
    if (!options.quiet) std::fprintf(stderr, "matsel: knowledge base built in %s\n", kb.c_str());

    std::string log;
    int exit_code = kExitOk;
    for (const std::string& plant : plants) {
        SessionOptions session_options;
        session_options.workdir = (fs::path(workdir) / fs::path(plant).stem()).string();
        session_options.kb = kb;
        session_options.answer = wb::Answer::kOk;
        session_options.quiet = options.quiet;
        // Findings are printed even with quiet set and do not stop the plant from being run; one
        // is enough to turn a successful exit code into kExitWarnings.
        const std::vector<PlantFinding> findings = PreRunChecks(plant, kb, "", {});
        std::fprintf(stderr, "%s", FindingLines(findings).c_str());
        bool second_look = !findings.empty();
        SelectionSession session(session_options, plant);
        if (!options.quiet)
            std::fprintf(stderr, "matsel: %s: %zu components\n", plant.c_str(),
                         session.Components().size());
        std::vector<ComponentRun> runs =
            RunComponents(session, session.Components(), options.quiet);
        AskWhyUnselected(runs, session, plant, {});
        // A plant's section is collected here and printed in one piece at the end of its turn, so
        // an exception half-way prints nothing of that plant on standard output, while the
        // sections of earlier plants are already out.
        std::ostringstream out;
        out << "== " << fs::path(plant).filename().string() << " (work directory "
            << session.Workdir() << ")\n\n";
        for (const ComponentRun& run : runs) {
            log += run.outcome.log;
            // A failed component does not end the loop: its log and summary are still taken, and
            // the remaining components and plants follow.
            if (!run.outcome.Succeeded()) exit_code = kExitFailed;
            ComponentSummary summary = PrintComponentSummary(out, session, run);
            second_look = second_look || summary.without_candidates > 0 || summary.capped ||
                         summary.host_problems;
        }
        const std::string page = (fs::path(session.Workdir()) / "report.html").string();
        // Gathered from the work directory, hence after the plant's components have run.
        WriteFileAtomically(page, HtmlReport(GatherReport(session.Workdir(), plant, kb)));
        out << "Reports: " << session.Workdir() << "/<component>.MRP; results: matsel results "
            << "--workdir " << session.Workdir() << " --component NAME\n"
            << "Plant report: " << page << "\n\n";
        // A failure outranks a warning in either order: kExitFailed from an earlier plant is not
        // lowered here, and kExitWarnings from an earlier plant is overwritten when a later
        // component fails.
        if (second_look && exit_code == kExitOk) exit_code = kExitWarnings;
        std::cout << out.str();
        // Flushed per plant, so that the section appears before the next plant's progress lines on
        // standard error.
        std::cout.flush();
    }
    // One log for all plants, in the order they ran.
    if (!log_path.empty()) WriteLogFile(log_path, log);
    return exit_code;
}

}  // namespace cli
