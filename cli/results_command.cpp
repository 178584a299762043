// matsel results: what MSRESULT in the work directory holds for one component, as a table for
// people or as JSON for scripts. The JSON document is
//   {"component": NAME,
//    "material_slots": [{"slot": S, "grades": [{"grade": G, "object": O, "materials": [M...]}]}],
//    "allowance_slots": [{"slot": S, "object": O, "allowances": [{"grade": G, "value": N,
//                                                                 "units": U}]}],
//    "final_values": null | {"object": O, "values": [{"slot": S, "value": N, "units": U} or
//                                                     {"slot": S, "text": T}]},
//    "costs": [{"slot": S, "chosen": M or null, "candidates": [{"material": M, "grade": G,
//               "priced": B, "allowance": N, "allowance_units": U, "direct_cost": N,
//               "cost_units": U, "difference": N, "chosen": B}]}]}
// where allowance, direct_cost and difference are null for a candidate that was not priced,
// and difference (the candidate's direct cost less the chosen one's) is null too when the
// slot has no priced chosen candidate. With --all, every component's document in
//   {"components": [{"component": NAME, "material_slots": ..., "costs": ...}, ...]}
// (what matsel compare --results reads with the candidates). Without either, a plant summary: one line (one
// JSON object) per material slot of every component with results, with its chosen candidate:
//   {"components": [{"component": C, "slots": [{"slot": S, "chosen": M or null, "grade": G,
//     "allowance": N, "allowance_units": U, "direct_cost": N, "cost_units": U}]}]}
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "c_number.h"
#include "commands.h"
#include "common.h"
#include "report_source.h"
#include "workdir_lock.h"
#include "core/msresult.h"
#include "figure_text.h"
#include "report_files.h"
#include "tools/json_text.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// text padded with blanks to width (a longer text is kept whole).
std::string Pad(const std::string& text, std::size_t width) {
    // The size test also protects the subtraction, which is unsigned and would wrap to a huge
    // count for a text longer than width.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string ValueText(const core::SlotValueRead& value) {
    switch (value.kind) {
        case core::SlotValueRead::kNumber:
            return wb::num::FormatG(value.number) + (value.units.empty() ? "" : " " + value.units);
        case core::SlotValueRead::kList: {
            std::string text;
            for (const std::string& item : value.list) text += (text.empty() ? "" : ", ") + item;
            return text;
        }
        case core::SlotValueRead::kText:
            break;
    }
    return value.text;
}

tools::Json Value(const core::SlotValueRead& value, const char* name_key) {
    tools::Json json;
    json[name_key] = value.name;
    switch (value.kind) {
        case core::SlotValueRead::kNumber:
            json["value"] = value.number;
            json["units"] = value.units;
            break;
        case core::SlotValueRead::kList:
            json["list"] = value.list;
            break;
        case core::SlotValueRead::kText:
            json["text"] = value.text;
            break;
    }
    return json;
}


tools::Json NumberOrNull(bool present, double value) {
    return present ? tools::Json(value) : tools::Json(nullptr);
}

tools::Json TextOrNull(const std::string& text) {
    return text.empty() ? tools::Json(nullptr) : tools::Json(text);
}

tools::Json Costs(const std::vector<SlotCosts>& costs) {
    tools::Json json = tools::Json::array();
    for (const SlotCosts& slot : costs) {
        const Candidate* chosen = slot.Chosen();
        tools::Json candidates = tools::Json::array();
        for (const Candidate& c : slot.candidates) {
            tools::Json candidate;
            candidate["material"] = c.material;
            candidate["grade"] = c.grade;
            candidate["priced"] = c.priced;
            candidate["allowance"] = NumberOrNull(c.priced, c.allowance);
            candidate["allowance_units"] = c.allowance_units;
            candidate["direct_cost"] = NumberOrNull(c.priced, c.direct_cost);
            candidate["cost_units"] = c.cost_units;
            candidate["difference"] =
                NumberOrNull(c.priced && chosen, chosen ? c.direct_cost - chosen->direct_cost : 0);
            candidate["chosen"] = c.chosen;
            candidates.push_back(std::move(candidate));
        }
        tools::Json entry;
        entry["slot"] = slot.slot;
        entry["chosen"] = TextOrNull(slot.chosen);
        entry["candidates"] = std::move(candidates);
        json.push_back(std::move(entry));
    }
    return json;
}

// Every candidate of every material slot with its grade, allowance, direct cost and its
// difference to the chosen one, as columns.
void WriteCostTable(std::ostream& out, const std::vector<SlotCosts>& costs) {
    for (const SlotCosts& slot : costs) {
        const Candidate* chosen = slot.Chosen();
        out << "\nCandidates for " << slot.slot << "\n";
        if (slot.candidates.empty()) {
            out << "  (no candidates)\n";
            continue;
        }
        std::vector<std::vector<std::string>> rows = {
            {"material", "grade", "allowance", "direct cost", "difference"}};
        for (const Candidate& c : slot.candidates) {
            std::string difference = "-";
            if (c.chosen)
                difference = "chosen";
            else if (c.priced && chosen)
                difference = CostDifferenceText(c, *chosen);
            rows.push_back({c.material, c.grade, c.priced ? AllowanceText(c) : "-",
                            c.priced ? MoneyText(c.direct_cost, c.cost_units) : "not priced",
                            difference});
        }
        std::vector<std::size_t> widths(rows.front().size(), 0);
        for (const auto& row : rows)
            for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
        for (const auto& row : rows) {
            std::string line = " ";
            for (std::size_t i = 0; i < row.size(); ++i)
                line += " " + (i + 1 < row.size() ? Pad(row[i], widths[i]) : row[i]);
            out << line << "\n";
        }
    }
}

std::string Json(const core::ComponentResults& results, const std::vector<SlotCosts>& costs) {
    tools::Json json;
    json["component"] = results.component;
    tools::Json material_slots = tools::Json::array();
    for (const core::MaterialSlotResult& slot : results.material_slots) {
        tools::Json grades = tools::Json::array();
        for (const core::GradeResult& grade : slot.grades) {
            tools::Json entry;
            entry["grade"] = grade.grade;
            entry["object"] = grade.object;
            entry["materials"] = grade.materials;
            grades.push_back(std::move(entry));
        }
        tools::Json entry;
        entry["slot"] = slot.slot;
        entry["grades"] = std::move(grades);
        material_slots.push_back(std::move(entry));
    }
    json["material_slots"] = std::move(material_slots);
    tools::Json allowance_slots = tools::Json::array();
    for (const core::AllowanceSlotResult& slot : results.allowance_slots) {
        tools::Json allowances = tools::Json::array();
        for (const core::SlotValueRead& allowance : slot.allowances)
            allowances.push_back(Value(allowance, "grade"));
        tools::Json entry;
        entry["slot"] = slot.slot;
        entry["object"] = slot.object;
        entry["allowances"] = std::move(allowances);
        allowance_slots.push_back(std::move(entry));
    }
    json["allowance_slots"] = std::move(allowance_slots);
    if (!results.final_values) {
        json["final_values"] = nullptr;
    } else {
        tools::Json values = tools::Json::array();
        for (const core::SlotValueRead& value : results.final_values->values)
            values.push_back(Value(value, "slot"));
        tools::Json final_values;
        final_values["object"] = results.final_values->object;
        final_values["values"] = std::move(values);
        json["final_values"] = std::move(final_values);
    }
    json["costs"] = Costs(costs);
    return tools::JsonText(json) + '\n';
}

std::string Table(const core::ComponentResults& results, const std::vector<SlotCosts>& costs) {
    std::ostringstream out;
    out << "Component " << results.component << "\n";
    for (const core::MaterialSlotResult& slot : results.material_slots) {
        out << "\nMaterial slot: " << slot.slot << "\n";
        if (slot.grades.empty()) out << "  (no candidates)\n";
        for (const core::GradeResult& grade : slot.grades) {
            std::string materials;
            for (const std::string& m : grade.materials) materials += (materials.empty() ? "" : ", ") + m;
            out << "  " << Pad(grade.grade, 5) << " " << materials << "\n";
        }
    }
    for (const core::AllowanceSlotResult& slot : results.allowance_slots) {
        out << "\nAllowance slot: " << slot.slot << "\n";
        if (slot.allowances.empty()) out << "  (no allowances)\n";
        for (const core::SlotValueRead& allowance : slot.allowances) {
            out << "  " << Pad(allowance.name, 5) << " " << ValueText(allowance) << "\n";
        }
    }
    out << "\nFinal values";
    if (!results.final_values) {
        out << ": none (no cost optimisation wrote any)\n";
    } else {
        out << " (" << results.final_values->object << ")\n";
        for (const core::SlotValueRead& value : results.final_values->values)
            out << "  " << value.name << ": " << ValueText(value) << "\n";
    }
    WriteCostTable(out, costs);
    return out.str();
}

std::string PlantSummary(const std::string& workdir, bool as_json) {
    std::ostringstream out;
    tools::Json components = tools::Json::array();
    std::vector<std::vector<std::string>> rows = {
        {"component", "slot", "chosen", "grade", "allowance", "direct cost"}};
    for (const std::string& name : ResultComponentNames(workdir)) {
        std::optional<ComponentCosts> costs = LoadComponentCosts(workdir, name);
        if (!costs) continue;
        tools::Json slots = tools::Json::array();
        for (const SlotCosts& slot : costs->slots) {
            const Candidate* chosen = slot.Chosen();
            if (as_json) {
                tools::Json entry;
                entry["slot"] = slot.slot;
                entry["chosen"] = TextOrNull(slot.chosen);
                entry["grade"] =
                    chosen ? chosen->grade : costs->results.GradeOf(slot.slot, slot.chosen);
                entry["allowance"] = NumberOrNull(chosen, chosen ? chosen->allowance : 0);
                entry["allowance_units"] = chosen ? chosen->allowance_units : "";
                entry["direct_cost"] = NumberOrNull(chosen, chosen ? chosen->direct_cost : 0);
                entry["cost_units"] = chosen ? chosen->cost_units : "";
                slots.push_back(std::move(entry));
            } else {
                rows.push_back({name, slot.slot, slot.chosen.empty() ? "(none)" : slot.chosen,
                                chosen ? chosen->grade : costs->results.GradeOf(slot.slot, slot.chosen),
                                chosen ? AllowanceText(*chosen) : "-",
                                chosen ? MoneyText(chosen->direct_cost, chosen->cost_units) : "-"});
            }
        }
        if (as_json) {
            tools::Json component;
            component["component"] = name;
            component["slots"] = std::move(slots);
            components.push_back(std::move(component));
        }
    }
    if (as_json) {
        tools::Json json;
        json["components"] = std::move(components);
        return tools::JsonText(json) + '\n';
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i)
            line += (i ? "  " : "") + (i + 1 < row.size() ? Pad(row[i], widths[i]) : row[i]);
        out << line << "\n";
    }
    return out.str();
}

// Every component of the work directory in full: the tables one after the other, or
// {"components": [<one component's document>, ...]}.
std::string AllComponents(const std::string& workdir, bool as_json) {
    std::string out = as_json ? "{\"components\": [" : "";
    bool first = true;
    for (const std::string& name : ResultComponentNames(workdir)) {
        std::optional<ComponentCosts> costs = LoadComponentCosts(workdir, name);
        if (!costs) continue;
        if (as_json) {
            std::string doc = Json(costs->results, costs->slots);
            if (!doc.empty() && doc.back() == '\n') doc.pop_back();
            out += (first ? "\n" : ",\n") + doc;
        } else {
            out += (first ? "" : "\n") + Table(costs->results, costs->slots);
        }
        first = false;
    }
    return as_json ? out + "]}\n" : out;
}

}  // namespace

int ResultsCommand(const ResultsOptions& options) {
    const auto lock = LockForReading(Absolute(options.workdir));
    if (options.all) {
        const std::string all = AllComponents(options.workdir, options.json);
        std::cout << (options.json ? all : PrintableLines(all));
        return kExitOk;
    }
    if (options.component.empty()) {
        const std::string summary = PlantSummary(options.workdir, options.json);
        std::cout << (options.json ? summary : PrintableLines(summary));
        return kExitOk;
    }
    const std::string db = MsresultPath(options.workdir);
    std::optional<ComponentCosts> costs = LoadComponentCosts(options.workdir, options.component);
    if (!costs) {
        std::fprintf(stderr, "matsel: %s holds no results for component \"%s\"\n", db.c_str(),
                     options.component.c_str());
        return kExitFailed;
    }
    // Names come from MSRESULT, which a crafted file may fill with control characters.
    std::cout << (options.json ? Json(costs->results, costs->slots)
                               : PrintableLines(Table(costs->results, costs->slots)));
    std::cout.flush();
    // On stderr, as run says it: stdout stays the data alone.
    const std::string report = FindReport(fs::path(db).parent_path().string(), options.component);
    if (!report.empty()) std::fprintf(stderr, "matsel: report %s\n", report.c_str());
    return kExitOk;
}

}  // namespace cli
