// matsel kb import: corrosion tables (CSV) into the corrosion objects of DIR/MATERIAL.yaml.
// Every row of every table is checked first; one refused row and nothing is written. The file
// is then rewritten whole through a temporary file, and only when something changed, under
// the folder's lock (workdir_lock.h), so that imports at once each add their fluids.
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "commands.h"
#include "common.h"
#include "core/rule_text.h"
#include "corrosion_table.h"
#include "material_yaml_edit.h"
#include "workdir_lock.h"
#include "workbench.h"
#include "yaml_document.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// The plate materials of the knowledge base: PLATE's objects other than its equivalents maps.
std::vector<std::string> PlateMaterials(const std::string& dir) {
    const std::string file = (fs::path(dir) / "PLATE.yaml").string();
    const std::string text = ReadTextFile(file);
    std::vector<std::string> names;
    YAML::Node root;
    wb::LoadOneDocument(text, file, "a database text holds one document", root);
    try {
        for (const YAML::Node& object : root["objects"]) {
            if (!object["name"] || !object["name"].IsScalar()) continue;
            const std::string name = object["name"].Scalar();
            if (name.rfind("Equivalent ", 0) != 0) names.push_back(name);
        }
    } catch (const YAML::Exception& e) {
        throw wb::InputError(file, e.mark.line + 1, e.msg);
    }
    return names;
}

}  // namespace

int KbImportCommand(const KbImportOptions& options) {
    if (!fs::is_directory(options.kb))
        throw UsageError("--kb " + options.kb + " is not a folder");
    const std::map<std::string, std::string> ratings =
        options.ratings.empty() ? std::map<std::string, std::string>{} : ParseRatings(options.ratings);
    // From the first read to the write: another import of this folder meanwhile would read
    // the same MATERIAL.yaml and one of the two would drop the other's fluids.
    const WorkdirLock lock(options.kb, true, LockUse::kEditKb);
    const std::vector<std::string> plate = PlateMaterials(options.kb);
    const std::string material = (fs::path(options.kb) / "MATERIAL.yaml").string();
    std::error_code ec;
    const bool exists = fs::exists(fs::symlink_status(material, ec));
    if (exists) RefuseLink(material);
    const std::string before = exists ? ReadTextFile(material) : std::string();
    const CurrentSlots current = CurrentRuleTexts(before, material);

    std::vector<TableProblem> errors, warnings;
    std::vector<CorrosionObjectText> objects;
    std::map<std::string, std::string> fluid_table;  // fluid, the table that gives it
    for (const std::string& file : options.tables) {
        CorrosionTable table = ReadCorrosionTable(file, plate, ratings, current);
        errors.insert(errors.end(), table.errors.begin(), table.errors.end());
        warnings.insert(warnings.end(), table.warnings.begin(), table.warnings.end());
        for (const TableFluid& fluid : table.fluids) {
            auto [it, fresh] = fluid_table.emplace(fluid.fluid, file);
            if (!fresh) {
                errors.push_back({file, fluid.fluid + " is also given by " + it->second +
                                            ": a fluid's rows belong in one table"});
                continue;
            }
            CorrosionObjectText o;
            o.name = fluid.fluid + core::kCorrosionSuffix;
            o.temperature = core::DefaultRangeText(fluid.defaults.t_low, fluid.defaults.t_high);
            o.concentration = core::DefaultRangeText(fluid.defaults.c_low, fluid.defaults.c_high);
            o.rules = fluid.RuleTexts();
            objects.push_back(std::move(o));
        }
    }
    for (const TableProblem& w : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", w.where.c_str(), w.message.c_str());
    for (const TableProblem& e : errors) std::fprintf(stderr, "%s\n", e.Text().c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "matsel: %zu row%s refused: nothing written\n", errors.size(),
                     errors.size() == 1 ? "" : "s");
        return kExitUsage;
    }

    const std::string after = WriteCorrosionObjects(before, material, objects);
    if (after == before) {
        std::fprintf(stderr, "%s: unchanged (%zu fluids)\n", material.c_str(), objects.size());
    } else {
        WriteFileAtomically(material, after);
        std::fprintf(stderr, "%s: %zu fluids written\n", material.c_str(), objects.size());
    }
    return warnings.empty() ? kExitOk : kExitWarnings;
}

}  // namespace cli
