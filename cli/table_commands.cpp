/*
 * Binds the options of three subcommands to static storage and turns the chosen one into a
 * deferred call. Nothing runs while parsing: a subcommand's callback only stores a function in
 * action, which the caller invokes later. Compare also rebuilds its list of runs in its callback,
 * since two separate options feed one ordered list.
 */
#include "table_commands.h"

#include "commands.h"
#include "unit_table.h"

namespace cli {

// action is captured by reference, so the caller's object must outlive parsing.
void DefineTableCommands(CLI::App& app, CLI::App& kb, std::function<int()>& action) {
    // Static because CLI11 fills these after this function has returned, and the stored actions
    // read them later still.
    static KbImportOptions import;
    static KbExportOptions exported;
    static CompareOptions compare;

    CLI::App* in = kb.add_subcommand(
        "import", "Write corrosion tables (CSV: fluid, material, grade, t_from, t_to, units"
                  "[, c_from, c_to][, note]) into DIR/MATERIAL.yaml; every row is checked "
                  "first (exit 2 and nothing written on a refused row, 3 written with warnings)");
    in->add_option("tables", import.tables, "TABLE.csv, one or more")->required();
    in->add_option("--kb", import.kb, "Knowledge-base folder of YAML files")->required();
    in->add_option("--ratings", import.ratings,
                   "The table's own ratings as grades, e.g. 0=A,1=C,2=D");
    in->callback([&] { action = [] { return KbImportCommand(import); }; });

    CLI::App* out = kb.add_subcommand(
        "export", "Write every rule line of the knowledge base as a row of a corrosion table "
                  "(CSV) on stdout, each fluid led by its default ranges");
    out->add_option("--kb", exported.kb, "Knowledge base: a folder of YAML files or databases")
        ->required();
    out->add_option("--fluid", exported.fluid, "Only this fluid");
    // The default shown in help is read from exported.units here, so it must be set before this
    // call.
    out->add_option("--units", exported.units,
                    "Temperature units: " + wb::units::Names(wb::units::Quantity::kTemperature))
        ->capture_default_str();
    out->callback([&] { action = [] { return KbExportCommand(exported); }; });

    CLI::App* cmp = app.add_subcommand(
        "compare", "What changed between two runs, per component and slot (exit 0 nothing "
                   "changed, 1 something did)");
    static std::vector<std::string> workdirs, files;
    // One value per flag, with repeats accumulating; a second --workdir adds a run instead of
    // replacing the first.
    CLI::Option* dirs =
        cmp->add_option("--workdir", workdirs, "Work directory of a run")->expected(1)->take_all();
    CLI::Option* saved = cmp->add_option("--results", files,
                                         "A run saved by matsel results --all --json (or "
                                         "results --json: one component, or the plant summary)")
                             ->expected(1)
                             ->take_all();
    cmp->add_flag("--json", compare.json, "One JSON document instead of a table");
    cmp->footer("Give two runs, the earlier first, each a --workdir or a --results file.");
    cmp->callback([&action, cmp, dirs, saved] {
        // The runs in the order given, whichever option names each.
        std::size_t next_dir = 0, next_file = 0;
        // Static storage would otherwise carry over the runs of an earlier parse.
        compare.runs.clear();
        // Each vector keeps only its own option's order, so parse_order interleaves them:
        // "--results a.json --workdir w" gives {true, a.json}, then {false, w}. Other options,
        // such as --json, match neither branch.
        for (const CLI::Option* option : cmp->parse_order()) {
            if (option == dirs && next_dir < workdirs.size())
                compare.runs.push_back({false, workdirs[next_dir++]});
            else if (option == saved && next_file < files.size())
                compare.runs.push_back({true, files[next_file++]});
        }
        action = [] { return CompareCommand(compare); };
    });
}

}  // namespace cli
