// The matsel program: the command line of the workbench host. CLI11 reads the commands and
// options; each command is one function of commands.h. Data goes to stdout, progress and
// messages to stderr; exit 0 success, 1 a selection or check that found against the input,
// 2 a command line or input that cannot be used (with one line saying file:line: why).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "commands.h"
#include "workdir_lock.h"
#include "table_commands.h"
#include "common.h"
#include "nearest_name.h"
#include "workbench.h"

#ifndef MATSEL_VERSION
// Has to expand to a string literal, because the version flag joins it to "matsel " by
// adjacent-literal concatenation; a bare number passed by the build would not compile there.
#define MATSEL_VERSION "0"
#endif

#ifndef MATSEL_SOURCE_DIR
// The fallback is relative, so the default --source of demo then means the directory the program
// is started from.
#define MATSEL_SOURCE_DIR "."
#endif

namespace {

// Fills one CLI11 application with the commands; the chosen one runs through *action.
void Define(CLI::App& app, std::function<int()>& action, cli::RunOptions& run,
            cli::DemoOptions& demo, std::vector<std::string>& odb_files, std::string& odb_out,
            std::string& odb_db, cli::ResultsOptions& results, cli::KbCheckOptions& kb,
            cli::CheckOptions& check_plant) {
    // Exactly one command must be given. Without this a bare "matsel" would parse successfully,
    // leave action empty and end in main with an exit code but no message.
    app.require_subcommand(1);
    // CLI11 reports --version by throwing from parse, as it does for --help; main turns that into
    // exit 0 through app.exit.
    app.set_version_flag("--version", "matsel " MATSEL_VERSION);
    // This text restates the exit codes by hand, so a change to the codes returned by main or by a
    // command has to be carried over here.
    app.footer(
        "Run 'matsel COMMAND --help' for the options of a command.\n"
        "Exit codes: 0 done and clean; 1 the selection (or check) failed; 2 bad command line or\n"
        "input (nothing written); 3 done, with warnings or with entries left without "
        "candidates.");

    // Each option writes straight into the struct it is bound to, so these structs belong to main
    // and must outlive both the parse and the later call of action.
    CLI::App* run_cmd = app.add_subcommand(
        "run", "Run the material selection for one component (or --all) of a project");
    run_cmd->add_option("--project", run.project, "Project YAML file or project store")
        ->required();
    // The parser requires neither --component nor --all and does not bar giving both; whatever
    // combination was typed reaches RunCommand as it stands.
    run_cmd->add_option("--component", run.component, "The component to select materials for");
    run_cmd->add_flag("--all", run.all,
                      "Every component in turn, one MSRESULT (each report is kept as "
                      "<component>.MRP)");
    run_cmd->add_option("--kb", run.kb,
                        "Knowledge base: a folder of databases, or of YAML files to build "
                        "(default WORKDIR/kb, else WORKDIR)");
    run_cmd->add_option("--workdir", run.workdir,
                        "Work directory: MSRESULT, MATL_SEL.MRP and a built store go here")
        ->capture_default_str();
    // An option bound to a vector would otherwise swallow the words that follow it. With extra
    // arguments off, each --set takes one value: "--set A=1 --set B=2" gives two settings, while
    // in "--set A=1 B=2" the second word is left over and refused.
    run_cmd->add_option("--set", run.settings, "Installation setting NAME=VALUE (repeatable)")
        ->allow_extra_args(false);
    CLI::Option* yes = run_cmd->add_flag("--yes", run.yes, "Answer OK to the cost question");
    CLI::Option* no = run_cmd->add_flag("--no", run.no, "Answer Cancel to the cost question");
    // Giving both is a parse error. Giving neither leaves both fields as they were, so RunCommand
    // can tell "not answered" from either answer.
    yes->excludes(no);
    run_cmd->add_flag("--quiet", run.quiet, "No progress on stderr");
    run_cmd->add_flag("--no-wait", run.no_wait,
                      "Exit 1 at once when another matsel run holds the work directory "
                      "(default: wait for it)");
    run_cmd->add_option("--log", run.log,
                        "Write what the host was shown, one tab-separated line each");
    run_cmd->add_flag("--strict", run.strict,
                      "Refuse to run (exit 2) when the plant checks give warnings");
    // The callback runs during parsing and only stores the work; main calls it once the whole line
    // has been accepted. Errors of the command therefore reach main's second try block and not the
    // one for parse errors. The captured references lead to main's objects, so they stay valid
    // after this function returns.
    run_cmd->callback([&] { action = [&] { return cli::RunCommand(run); }; });

    CLI::App* odb = app.add_subcommand("odb", "Object databases between YAML text and files");
    // The requirement on the application counts only top-level commands, so a group has to ask for
    // its own subcommand.
    odb->require_subcommand(1);
    CLI::App* load = odb->add_subcommand("load", "Load FILE.yaml... into DIR/FILE databases");
    load->add_option("files", odb_files, "YAML files, one per database")->required();
    load->add_option("--out", odb_out, "Folder of the databases (created when missing)")
        ->required();
    load->callback([&] { action = [&] { return cli::OdbLoadCommand(odb_files, odb_out); }; });
    CLI::App* dump = odb->add_subcommand("dump", "Write a database as YAML on stdout");
    dump->add_option("db", odb_db, "The database file")->required();
    dump->callback([&] { action = [&] { return cli::OdbDumpCommand(odb_db); }; });

    CLI::App* results_cmd =
        app.add_subcommand("results", "Show what MSRESULT holds for a component, with the cost of every candidate");
    // The option is kept in a variable so that --all can name it as its opposite.
    CLI::Option* results_one = results_cmd->add_option(
        "--component", results.component, "The component (without it: a summary of the plant)");
    results_cmd
        ->add_flag("--all", results.all,
                   "Every component in full, one after the other (with --json one document: "
                   "what matsel compare --results reads with the candidates)")
        ->excludes(results_one);
    results_cmd->add_flag("--json", results.json, "JSON instead of a table");
    results_cmd->add_option("--workdir", results.workdir, "Folder of MSRESULT")
        ->capture_default_str();
    results_cmd->callback([&] { action = [&] { return cli::ResultsCommand(results); }; });

    CLI::App* kb_cmd = app.add_subcommand("kb", "Knowledge-base tools");
    kb_cmd->require_subcommand(1);
    CLI::App* check = kb_cmd->add_subcommand(
        "check", "Check a knowledge base: a folder (of databases or YAML files) or FILE.yaml...");
    // Neither form is required here, and both at once still parse. KbCheckCommand insists on
    // exactly one of them: "kb check --kb DIR a.yaml" gets through the parser and is then refused
    // with a UsageError.
    check->add_option("--kb", kb.kb, "Knowledge-base folder");
    check->add_option("inputs", kb.inputs, "A knowledge-base folder, or YAML files");
    check->callback([&] { action = [&] { return cli::KbCheckCommand(kb); }; });

    // A top-level command with the same name as "kb check". The two do not clash because CLI11
    // looks a name up among the subcommands of its own parent.
    CLI::App* plant = app.add_subcommand(
        "check", "Check a plant against the knowledge base for mistakes a run would take in "
                 "silence (exit 0 clean, 3 warnings, 2 refused)");
    plant->add_option("--project", check_plant.project, "Project YAML file")->required();
    plant->add_option("--kb", check_plant.kb,
                      "Knowledge base: a folder of databases or of YAML files (default "
                      "WORKDIR/kb, else WORKDIR)");
    plant->add_option("--workdir", check_plant.workdir,
                      "Where the default knowledge base is looked for (nothing is written)")
        ->capture_default_str();
    CLI::Option* one = plant->add_option("--component", check_plant.component,
                                         "Check this component only (with the streams, "
                                         "criteria and knowledge base)");
    CLI::Option* every = plant->add_flag("--all", check_plant.all, "Every component (default)");
    one->excludes(every);
    plant->add_flag("--json", check_plant.json, "One JSON document instead of lines");
    plant->callback([&] { action = [&] { return cli::CheckCommand(check_plant); }; });

    CLI::App* demo_cmd = app.add_subcommand(
        "demo", "Build the bundled knowledge base and sample plants and select for every "
                "component");
    // Must come before the option is added: capture_default_str copies the field's value at that
    // moment into the help text.
    demo.source = MATSEL_SOURCE_DIR;
    demo_cmd->add_option("--source", demo.source, "Tree holding kb/ and examples/")
        ->capture_default_str();
    // The default depends on the final --source, which is unknown while the options are being
    // defined, so the help states it in words instead of capturing a value.
    demo_cmd->add_option("--workdir", demo.workdir, "Work directory (default SOURCE/build/demo)");
    demo_cmd->add_flag("--quiet", demo.quiet, "No progress on stderr");
    demo_cmd->add_option("--log", demo.log, "Write what the host was shown (as run --log)");
    demo_cmd->add_option("--compare-with", demo.compare_with,
                         "Also run on this knowledge-base folder (YAML) and show what moved");
    demo_cmd->callback([&] { action = [&] { return cli::DemoCommand(demo); }; });
}

// matsel explain: the options of matsel-tools explain, handed on unchanged.
void DefineExplain(CLI::App& app, std::function<int()>& action, cli::ExplainOptions& explain) {
    CLI::App* cmd = app.add_subcommand(
        "explain",
        "Why did it choose this? Run the selection of one component in a temporary directory "
        "(the cost question answered Cancel; MSRESULT and the project stay untouched) and tell, "
        "entry by entry, every decision: streams, corrosion rules, windows, equivalents, limits, "
        "the grade of each material and why the others were dropped");
    cmd->add_option("--project", explain.project, "Project YAML file or project store")
        ->required();
    cmd->add_option("--component", explain.component, "The component")->required();
    cmd->add_option("--slot", explain.slot, "Only this selection-logic entry (material slot)");
    cmd->add_flag("--json", explain.json, "One JSON document instead of text");
    cmd->add_option("--kb", explain.kb,
                    "Knowledge base: a folder of databases, or of YAML files (default "
                    "WORKDIR/kb, else WORKDIR)");
    cmd->add_option("--workdir", explain.workdir,
                    "Where the default knowledge base is looked for (nothing is written there)");
    // One value per --set, as for run, so that the same settings can be typed for both commands.
    cmd->add_option("--set", explain.settings, "Installation setting NAME=VALUE (repeatable)")
        ->allow_extra_args(false);
    cmd->callback([&] { action = [&] { return cli::ExplainCommand(explain); }; });
}

// matsel report: the plant's results and the cost of every alternative as HTML, CSV, XLSX.
void DefineReport(CLI::App& app, std::function<int()>& action, cli::ReportOptions& report) {
    CLI::App* cmd = app.add_subcommand(
        "report", "Write the plant's results with the cost of every alternative (HTML, CSV, XLSX)");
    cmd->add_option("--workdir", report.workdir, "Folder of MSRESULT")->capture_default_str();
    cmd->add_option("--project", report.project, "The project (YAML file or store)")->required();
    cmd->add_option("--kb", report.kb, "Knowledge-base folder (default: WORKDIR/kb or WORKDIR)");
    // The three output paths are independent and all optional to the parser; ReportCommand
    // receives whichever were given.
    cmd->add_option("--html", report.html, "Write a self-contained HTML page here");
    cmd->add_option("--csv", report.csv, "Write one row per candidate here (CSV)");
    cmd->add_option("--xlsx", report.xlsx, "Write a workbook with a chart per slot here (XLSX)");
    cmd->add_option("--temperature-units", report.temperature_units,
                    "C or F (default: C when the project's unit system is metric, else F)");
    cmd->callback([&] { action = [&] { return cli::ReportCommand(report); }; });
}

// For a command line whose words name no command where one is required ("matsel chek",
// "matsel kb chek"): what to say instead of the parser's "A subcommand is required", led by
// the commands read ("matsel kb: "), with the nearest command and every command of that level.
// "" when the words before the first option all name commands (or there are none: "matsel",
// "matsel odb" keep the parser's message).
std::string UnknownCommand(const CLI::App& app, int argc, char** argv) {
    // Walks down the command tree one word at a time. For "matsel kb chek" the word "kb" moves to
    // that group and makes path "matsel kb"; "chek" matches nothing there, so the message begins
    // "matsel kb: unknown command".
    const CLI::App* at = &app;
    std::string path = app.get_name();
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // The walk stops at the first option, since a word after it may be the option's value and
        // not a misspelt command.
        if (word.empty() || word[0] == '-') return {};
        // Passing a filter makes CLI11 return the defined subcommands; without one it would return
        // only those already parsed. An empty group is how CLI11 hides a command from the help, so
        // hidden ones are not suggested, but neither are they recognised.
        const std::vector<const CLI::App*> commands = at->get_subcommands(
            [](const CLI::App* command) { return !command->get_group().empty(); });
        // A command without subcommands has been reached, so the remaining words are its own
        // arguments, such as the database file after "odb dump".
        if (commands.empty()) return {};
        std::vector<std::string> names;
        const CLI::App* next = nullptr;
        // No early exit on a match: names must hold the whole level for the suggestion and the
        // list below.
        for (const CLI::App* command : commands) {
            names.push_back(command->get_name());
            if (command->get_name() == word) next = command;
        }
        if (next) {
            at = next;
            path += " " + word;
            continue;
        }
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        return path + ": unknown command \"" + word + "\"" + cli::DidYouMean(word, names) +
               "\nThe commands of " + path + " are: " + list + ".";
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // The name is given explicitly so that messages start with "matsel" however the program file
    // is called; UnknownCommand builds its path from it.
    CLI::App app{"matsel: corrosion-based material selection for process equipment", "matsel"};
    // Stays empty until the callback of the chosen command fills it during the parse.
    std::function<int()> action;
    cli::RunOptions run;
    cli::DemoOptions demo;
    std::vector<std::string> odb_files;
    std::string odb_out, odb_db;
    cli::ResultsOptions results;
    cli::KbCheckOptions kb;
    cli::CheckOptions check_plant;
    Define(app, action, run, demo, odb_files, odb_out, odb_db, results, kb, check_plant);
    cli::ExplainOptions explain;
    DefineExplain(app, action, explain);
    cli::ReportOptions report;
    DefineReport(app, action, report);
    // Needs Define to have run first: the lookup of "kb" throws when no such subcommand exists,
    // and here that would be outside both try blocks.
    cli::DefineTableCommands(app, *app.get_subcommand("kb"), action);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // RequiredError also covers a missing required option. For "matsel run" without --project
        // every word names a command, so UnknownCommand returns an empty string and the parser's
        // own message is shown below.
        if (dynamic_cast<const CLI::RequiredError*>(&e))
            if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty()) {
                std::fprintf(stderr, "%s\nRun with --help for more information.\n",
                             unknown.c_str());
                return cli::kExitUsage;
            }
        // app.exit prints the help, the version or the error and returns 0 only for the first two.
        // CLI11's other codes are folded into kExitUsage, to keep to the documented exit codes.
        return app.exit(e) == 0 ? cli::kExitOk : cli::kExitUsage;
    }
    try {
        // Handlers are tried in order, so the one for std::exception has to stay last or it would
        // take the more specific errors with it.
        return action ? action() : cli::kExitUsage;
    } catch (const cli::UsageError& e) {
        // No return here: control goes on to the kExitUsage at the end, as it does after the
        // std::exception handler.
        std::fprintf(stderr, "matsel: %s\nRun with --help for more information.\n", e.what());
    } catch (const cli::BusyWorkdir& e) {
        // Nothing wrong with the input: the run did not happen, as when the module gives 0.
        std::fprintf(stderr, "matsel: %s\n", e.what());
        return cli::kExitFailed;
    } catch (const cli::RunRefused& e) {
        std::fprintf(stderr, "matsel: %s\n", e.what());
        // Returns kExitFailed, so a caller can tell a refused run from input that cannot be used.
        return cli::kExitFailed;
    } catch (const std::exception& e) {
        // wb::InputError reads "file:line: reason".
        std::fprintf(stderr, "matsel: %s\n", e.what());
    }
    // Reached after a UsageError and after every std::exception not handled above, so an
    // unexpected failure inside a command gives the same code as bad input.
    return cli::kExitUsage;
}
