// matsel check: the plant read against the knowledge base for the mistakes that would give a
// wrong or empty selection without a word (plant_check.h), with file:line places; and the same
// checks as run and demo make them before a run. Nothing is written: a knowledge base given as
// YAML is built into a temporary folder that is removed again.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

#include "commands.h"
#include "common.h"
#include "databases.h"
#include "plant_check.h"
#include "tools/kb_folder.h"
#include "tools/json_text.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// A temporary folder removed with what it holds.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::random_device device;
        path = fs::temp_directory_path() / ("matsel-check-" + std::to_string(device()));
    }
    ~TempFolder() {
        std::error_code ec;
        wb::CloseIdleDatabases();
        fs::remove_all(path, ec);
    }
};

}  // namespace

std::vector<PlantFinding> PreRunChecks(const std::string& project, const std::string& kb,
                                       const std::string& workdir,
                                       const std::vector<std::string>& components) {
    std::error_code ec;
    std::string dir = kb.empty() ? tools::KnowledgeBaseSource(kb, workdir) : kb;
    const std::string shown = dir;
    if (!kb.empty() && !fs::is_directory(dir, ec))
        throw wb::InputError(kb, 0, "--kb: not a folder");
    TempFolder built;
    if (const tools::KnowledgeBaseContents contents = tools::ReadKnowledgeBaseFolder(dir);
        !contents.yaml.empty()) {
        LoadDatabases(contents.yaml, built.path.string());
        dir = built.path.string();
    }
    std::vector<PlantFinding> findings = CheckPlant(project, dir, components, shown);
    for (PlantFinding& finding : findings)
        if (finding.where.rfind(built.path.string(), 0) == 0)
            finding.where = kb + finding.where.substr(built.path.string().size());
    return findings;
}

int CheckCommand(const CheckOptions& options) {
    if (options.all && !options.component.empty())
        throw UsageError("check: --all checks every component; leave out --component");
    if (IsSqliteFile(Absolute(options.project)))
        throw UsageError("check: --project takes the project's YAML file, not a store");
    if (!fs::exists(options.project))
        throw wb::InputError(options.project, 0, "no such project file");
    std::vector<std::string> components;
    if (!options.component.empty()) components.push_back(options.component);
    std::vector<PlantFinding> findings =
        PreRunChecks(options.project, options.kb.empty() ? "" : Absolute(options.kb),
                     options.workdir, components);
    if (options.json) {
        tools::Json list = tools::Json::array();
        for (const PlantFinding& finding : findings) {
            tools::Json entry;
            entry["where"] = finding.where;
            entry["component"] = finding.component;
            entry["level"] = "warning";
            entry["message"] = finding.message;
            list.push_back(std::move(entry));
        }
        tools::Json doc;
        doc["project"] = options.project;
        doc["findings"] = std::move(list);
        std::cout << tools::JsonText(doc, tools::JsonLayout::kOneLine) << "\n";
    } else {
        for (const PlantFinding& finding : findings) std::cout << finding.Text() << "\n";
        std::fprintf(stderr, "matsel: %s: %zu warning(s)\n", options.project.c_str(),
                     findings.size());
    }
    std::cout.flush();
    return findings.empty() ? kExitOk : kExitWarnings;
}

}  // namespace cli
