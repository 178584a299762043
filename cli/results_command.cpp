// matsel results: what MSRESULT in the work directory holds for one component, as a table for
// people or as JSON for scripts. The JSON document is
//   {"component": NAME,
//    "material_slots": [{"slot": S, "grades": [{"grade": G, "object": O, "materials": [M...]}]}],
//    "allowance_slots": [{"slot": S, "object": O, "allowances": [{"grade": G, "value": N,
//                                                                 "units": U}]}],
//    "final_values": null | {"object": O, "values": [{"slot": S, "value": N, "units": U} or
//                                                     {"slot": S, "text": T}]}}
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "c_number.h"
#include "commands.h"
#include "common.h"
#include "report_files.h"
#include "results_reader.h"
#include "tools/json_writer.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// text padded with blanks to width (a longer text is kept whole).
std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string ValueText(const SlotValueRead& value) {
    switch (value.kind) {
        case SlotValueRead::kNumber:
            return wb::num::FormatG(value.number) + (value.units.empty() ? "" : " " + value.units);
        case SlotValueRead::kList: {
            std::string text;
            for (const std::string& item : value.list) text += (text.empty() ? "" : ", ") + item;
            return text;
        }
        case SlotValueRead::kText:
            break;
    }
    return value.text;
}

void WriteValue(tools::JsonWriter& json, const SlotValueRead& value, const char* name_key) {
    json.BeginObject();
    json.Key(name_key);
    json.String(value.name);
    switch (value.kind) {
        case SlotValueRead::kNumber:
            json.Key("value");
            json.Number(value.number);
            json.Key("units");
            json.String(value.units);
            break;
        case SlotValueRead::kList:
            json.StringArray("list", value.list);
            break;
        case SlotValueRead::kText:
            json.Key("text");
            json.String(value.text);
            break;
    }
    json.EndObject();
}

std::string Json(const ComponentResults& results) {
    std::ostringstream out;
    tools::JsonWriter json(out);
    json.BeginObject();
    json.Key("component");
    json.String(results.component);
    json.Key("material_slots");
    json.BeginArray();
    for (const MaterialSlotResult& slot : results.material_slots) {
        json.BeginObject();
        json.Key("slot");
        json.String(slot.slot);
        json.Key("grades");
        json.BeginArray();
        for (const GradeResult& grade : slot.grades) {
            json.BeginObject();
            json.Key("grade");
            json.String(grade.grade);
            json.Key("object");
            json.String(grade.object);
            json.StringArray("materials", grade.materials);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("allowance_slots");
    json.BeginArray();
    for (const AllowanceSlotResult& slot : results.allowance_slots) {
        json.BeginObject();
        json.Key("slot");
        json.String(slot.slot);
        json.Key("object");
        json.String(slot.object);
        json.Key("allowances");
        json.BeginArray();
        for (const SlotValueRead& allowance : slot.allowances) WriteValue(json, allowance, "grade");
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("final_values");
    if (!results.final_values) {
        json.Null();
    } else {
        json.BeginObject();
        json.Key("object");
        json.String(results.final_values->object);
        json.Key("values");
        json.BeginArray();
        for (const SlotValueRead& value : results.final_values->values)
            WriteValue(json, value, "slot");
        json.EndArray();
        json.EndObject();
    }
    json.EndObject();
    out << '\n';
    return out.str();
}

std::string Table(const ComponentResults& results) {
    std::ostringstream out;
    out << "Component " << results.component << "\n";
    for (const MaterialSlotResult& slot : results.material_slots) {
        out << "\nMaterial slot: " << slot.slot << "\n";
        if (slot.grades.empty()) out << "  (no candidates)\n";
        for (const GradeResult& grade : slot.grades) {
            std::string materials;
            for (const std::string& m : grade.materials) materials += (materials.empty() ? "" : ", ") + m;
            out << "  " << Pad(grade.grade, 5) << " " << materials << "\n";
        }
    }
    for (const AllowanceSlotResult& slot : results.allowance_slots) {
        out << "\nAllowance slot: " << slot.slot << "\n";
        if (slot.allowances.empty()) out << "  (no allowances)\n";
        for (const SlotValueRead& allowance : slot.allowances) {
            out << "  " << Pad(allowance.name, 5) << " " << ValueText(allowance) << "\n";
        }
    }
    out << "\nFinal values";
    if (!results.final_values) {
        out << ": none (no cost optimisation wrote any)\n";
    } else {
        out << " (" << results.final_values->object << ")\n";
        for (const SlotValueRead& value : results.final_values->values)
            out << "  " << value.name << ": " << ValueText(value) << "\n";
    }
    return out.str();
}

}  // namespace

int ResultsCommand(const ResultsOptions& options) {
    const std::string db = (fs::path(Absolute(options.workdir)) / "MSRESULT").string();
    if (!IsSqliteFile(db))
        throw wb::InputError(db, 0, "no results database here (run a selection first)");
    std::optional<ComponentResults> results = ReadResults(db, options.component);
    if (!results) {
        std::fprintf(stderr, "matsel: %s holds no results for component \"%s\"\n", db.c_str(),
                     options.component.c_str());
        return kExitFailed;
    }
    std::cout << (options.json ? Json(*results) : Table(*results));
    std::cout.flush();
    // On stderr, as run says it: stdout stays the data alone.
    const std::string report = FindReport(fs::path(db).parent_path().string(), options.component);
    if (!report.empty()) std::fprintf(stderr, "matsel: report %s\n", report.c_str());
    return kExitOk;
}

}  // namespace cli
