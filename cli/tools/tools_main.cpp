// matsel-tools: the commands that need the module's internals, in a program of their own (the
// matsel program itself only loads the module by its one exported name). It links the module's
// static core and the workbench, installs a trace sink and calls the core's entry directly.
// matsel starts it for "matsel explain", "matsel kb export" and the plant report's conditions.
//
//   matsel-tools explain --project P --component NAME [--slot S] [--json] [--kb DIR]
//                        [--workdir DIR] [--set NAME=VALUE]...
//   matsel-tools conditions --project P --msresult FILE --out FILE [--kb DIR] [--workdir DIR]
//                           [--shard K/N]
//   matsel-tools kb-export DIR [--fluid F] [--units C|F]
//   matsel-tools unselected --project P --component NAME... --out FILE [--kb DIR]
//                           [--workdir DIR] [--set NAME=VALUE]...   (hidden: for matsel run)
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>

#include "explain_run.h"
#include "kb_export.h"
#include "kb_folder.h"
#include "report_conditions.h"
#include "unit_table.h"
#include "unselected_entries.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

// NAME=VALUE texts of --set as pairs; a malformed one is said on stderr (nullopt).
std::optional<std::vector<std::pair<std::string, std::string>>> Settings(
    const std::vector<std::string>& texts, const char* command) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (const std::string& s : texts) {
        const size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << command << ": --set wants NAME=VALUE, not \"" << s << "\"\n";
            return std::nullopt;
        }
        settings.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    }
    return settings;
}

// The material entries of the components that ended without candidates, with their reasons:
// each component is run again as explain runs it (a temporary directory, the cost question
// answered Cancel), and each entry's reason read from what the recorder saw.
int Unselected(tools::ExplainOptions options, const std::vector<std::string>& components,
               const std::string& out_file) {
    std::vector<tools::UnselectedEntry> entries;
    try {
        for (const std::string& component : components) {
            options.component = component;
            const tools::RunRecord run = tools::RunExplained(options);
            for (const tools::EntryRecord& entry : run.entries) {
                std::string reason = tools::NoCandidateReason(entry);
                if (!reason.empty()) entries.push_back({component, entry.entry.name, std::move(reason)});
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "matsel run: why entries got no candidates: " << e.what() << "\n";
        return 2;
    }
    std::ofstream out(out_file, std::ios::binary | std::ios::trunc);
    out << tools::UnselectedToJson(entries);
    if (!out.flush()) {
        std::cerr << "matsel run: cannot write " << out_file << "\n";
        return 2;
    }
    return 0;
}

// The corrosion table of a knowledge base on stdout (a YAML knowledge base built first).
int KbExport(const std::string& dir, const std::string& fluid, const std::string& units) {
    try {
        const fs::path build = fs::temp_directory_path() /
                               ("matsel-kb-export-" + std::to_string(std::random_device{}()) +
                                std::to_string(std::random_device{}()));
        struct Cleanup {
            fs::path path;
            ~Cleanup() {
                wb::Host::Get().Reset();
                std::error_code ec;
                fs::remove_all(path, ec);
            }
        } cleanup{build};
        const std::string folder =
            tools::KnowledgeBaseFolder(dir, "", build.string(), "MATERIAL");
        return tools::ExportTable((fs::path(folder) / "MATERIAL").string(), fluid, units,
                                  std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "matsel kb export: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tools of the material selection that watch the module's decisions."};
    app.require_subcommand(1);

    tools::ExplainOptions options;
    std::vector<std::string> settings;
    CLI::App* explain = app.add_subcommand(
        "explain", "Runs the selection of one component in a temporary directory (answering "
                   "Cancel) and tells, entry by entry, why each material got its grade.");
    explain->add_option("--project", options.project, "Project YAML file or project store")
        ->required();
    explain->add_option("--component", options.component, "Component name")->required();
    explain->add_option("--slot", options.slot, "Only this selection-logic entry");
    explain->add_flag("--json", options.json, "One JSON document instead of text");
    explain->add_option("--kb", options.kb,
                        "Knowledge base: a folder of databases or of YAML files");
    explain->add_option("--workdir", options.workdir,
                        "Where the knowledge base is looked for without --kb (nothing is "
                        "written there)");
    explain->add_option("--set", settings, "Installation setting NAME=VALUE");

    tools::ConditionsOptions conditions;
    std::string conditions_out;
    CLI::App* conditions_cmd = app.add_subcommand(
        "conditions", "For the plant report: the process conditions, corrosion object, "
                      "tolerance and rule windows of every material entry in a results "
                      "database, found by the module's own steps (JSON).");
    conditions_cmd->add_option("--project", conditions.project, "Project YAML file or store")
        ->required();
    conditions_cmd->add_option("--msresult", conditions.msresult, "The run's results database")
        ->required();
    conditions_cmd->add_option("--kb", conditions.kb, "Knowledge base folder");
    conditions_cmd->add_option("--workdir", conditions.workdir, "The run's work directory");
    conditions_cmd->add_option("--out", conditions_out, "Write to FILE")->required();
    std::string shard;
    conditions_cmd->add_option("--shard", shard,
                               "K/N: only the K-th of N equal runs of the components (from 0)");

    std::string export_dir, export_fluid, export_units = "F";
    CLI::App* kb_export = app.add_subcommand(
        "kb-export", "Writes every rule line of MATERIAL's corrosion objects as a row of a "
                     "corrosion table (CSV) on stdout, read by the engine's parser.");
    kb_export->add_option("DIR", export_dir, "Knowledge base: a folder of databases or YAML files")
        ->required();
    kb_export->add_option("--fluid", export_fluid, "Only this fluid");
    kb_export->add_option("--units", export_units,
                          "Temperature units of the table: " +
                              wb::units::Names(wb::units::Quantity::kTemperature));

    tools::ExplainOptions unselected;
    std::vector<std::string> unselected_components;
    std::vector<std::string> unselected_settings;
    std::string unselected_out;
    CLI::App* unselected_cmd = app.add_subcommand(
        "unselected", "For matsel run: the material entries of the components that ended "
                      "without candidates, each with its reason (JSON).");
    unselected_cmd->group("");  // not listed: matsel starts it
    unselected_cmd->add_option("--project", unselected.project, "Project YAML file or store")
        ->required();
    unselected_cmd->add_option("--component", unselected_components, "Component name")
        ->required();
    unselected_cmd->add_option("--kb", unselected.kb, "Knowledge base folder");
    unselected_cmd->add_option("--workdir", unselected.workdir, "The run's work directory");
    unselected_cmd->add_option("--set", unselected_settings, "Installation setting NAME=VALUE");
    unselected_cmd->add_option("--out", unselected_out, "Write to FILE")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (*explain) {
        auto parsed = Settings(settings, "matsel explain");
        if (!parsed) return 2;
        options.settings = std::move(*parsed);
        return tools::Explain(options, std::cout, std::cerr);
    }
    if (*unselected_cmd) {
        auto parsed = Settings(unselected_settings, "matsel run");
        if (!parsed) return 2;
        unselected.settings = std::move(*parsed);
        return Unselected(unselected, unselected_components, unselected_out);
    }
    if (*conditions_cmd) {
        try {
            if (!shard.empty()) {
                const std::size_t slash = shard.find('/');
                std::size_t used_k = 0, used_n = 0;
                try {
                    if (slash == std::string::npos) throw std::invalid_argument("no slash");
                    conditions.shard = std::stoi(shard.substr(0, slash), &used_k);
                    conditions.shards = std::stoi(shard.substr(slash + 1), &used_n);
                } catch (const std::exception&) {
                    used_k = used_n = 0;
                }
                if (slash == std::string::npos || used_k != slash ||
                    used_n != shard.size() - slash - 1) {
                    std::cerr << "matsel-tools conditions: --shard wants K/N, not \"" << shard
                              << "\"\n";
                    return 2;
                }
            }
            const std::string text = tools::ConditionsToJson(tools::GatherConditions(conditions));
            std::ofstream out(conditions_out, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out.flush()) {
                std::cerr << "matsel report: cannot write " << conditions_out << "\n";
                return 2;
            }
        } catch (const std::exception& e) {
            std::cerr << "matsel report: " << e.what() << "\n";
            return 2;
        }
        return 0;
    }
    return KbExport(export_dir, export_fluid, export_units);
}
