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
#include "databases.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "results_reader.h"
#include "selection_session.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string ValueText(const SlotValueRead& value) {
    if (value.kind == SlotValueRead::kNumber)
        return wb::num::FormatG(value.number) + (value.units.empty() ? "" : " " + value.units);
    return value.text;
}

// "Cost per kg" of a material in COST, as text with its units, or "no price".
std::string Price(const std::string& kb, const std::string& material) {
    const std::string cost = (fs::path(kb) / "COST").string();
    CqvGenericObject object(0, cost.c_str(), material.c_str(), 0, nullptr, 0);
    double number = 0;
    std::string units;
    if (!object.IsValid() || !object.GetValue("Cost per kg", number, units)) return "no price";
    return wb::num::FormatG(number) + " " + (units.empty() ? "per kg" : units);
}

// The component's direct cost at its committed materials, from the host's cost evaluator.
std::string DirectCost(SelectionSession& session, const std::string& name) {
    std::unique_ptr<CqvProjectObject> component(session.Store().OpenComponent(name));
    if (!component) return "not costed";
    int r1 = 0, r2 = 0, r3 = 0;
    if (!component->Evaluate(name.c_str(), QV_SPECS_COST_ITEM, &r1, &r2, &r3))
        return "not costed";
    double cost = 0;
    std::string units;
    if (!component->GetValue("Direct Costs", cost, units)) return "not costed";
    return wb::num::FormatFixed(cost, 2) + " " + units;
}

void PrintComponent(std::ostream& out, SelectionSession& session, const RunOutcome& run) {
    const std::string& name = run.component;
    if (run.result != 1) {
        out << name << ": no selection: " << run.diagnosis << "\n\n";
        return;
    }
    const std::string msresult = (fs::path(session.Workdir()) / "MSRESULT").string();
    std::optional<ComponentResults> results = ReadResults(msresult, name);
    out << name << ": direct cost " << DirectCost(session, name) << "; report " << run.report
        << "\n";
    if (!run.Succeeded()) out << "  failed: " << run.diagnosis << "\n";
    if (!results) {
        out << "  (no results stored)\n\n";
        return;
    }
    for (const MaterialSlotResult& slot : results->material_slots) {
        out << "  " << Pad(slot.slot, 22);
        if (const SlotValueRead* chosen = results->FinalValue(slot.slot)) {
            const std::string material = ValueText(*chosen);
            const std::string grade = results->GradeOf(slot.slot, material);
            out << Pad(material, 22) << "grade " << Pad(grade.empty() ? "?" : grade, 4) << "  "
                << Price(session.KnowledgeBase(), material) << "\n";
        } else if (slot.grades.empty()) {
            out << "no candidate\n";
        } else {
            std::string best;
            for (const std::string& m : slot.grades.front().materials)
                best += (best.empty() ? "" : ", ") + m;
            out << "none chosen; best grade " << slot.grades.front().grade << ": " << best << "\n";
        }
    }
    for (const AllowanceSlotResult& slot : results->allowance_slots)
        if (const SlotValueRead* chosen = results->FinalValue(slot.slot))
            out << "  " << Pad(slot.slot, 22) << ValueText(*chosen) << "\n";
    out << "\n";
}

}  // namespace

int DemoCommand(const DemoOptions& options) {
    const std::string source = Absolute(options.source);
    const fs::path kb_yaml = fs::path(source) / "kb";
    const fs::path examples = fs::path(source) / "examples";
    std::error_code ec;
    if (!fs::is_directory(kb_yaml, ec) || YamlFilesIn(kb_yaml.string()).empty())
        throw wb::InputError(kb_yaml.string(), 0, "no knowledge base (kb/*.yaml) here");
    std::vector<std::string> plants = YamlFilesIn(examples.string());
    if (plants.empty())
        throw wb::InputError(examples.string(), 0, "no sample plant (examples/*.yaml) here");

    const std::string workdir =
        Absolute(options.workdir.empty() ? (fs::path(source) / "build" / "demo").string()
                                         : options.workdir);
    const std::string kb = (fs::path(workdir) / "kb").string();
    LoadDatabases(YamlFilesIn(kb_yaml.string()), kb);
    if (!options.quiet) std::fprintf(stderr, "matsel: knowledge base built in %s\n", kb.c_str());

    std::string log;
    int exit_code = kExitOk;
    for (const std::string& plant : plants) {
        SessionOptions session_options;
        session_options.workdir = (fs::path(workdir) / fs::path(plant).stem()).string();
        session_options.kb = kb;
        session_options.answer = wb::Answer::kOk;
        session_options.quiet = options.quiet;
        SelectionSession session(session_options, plant);
        if (!options.quiet)
            std::fprintf(stderr, "matsel: %s: %zu components\n", plant.c_str(),
                         session.Components().size());
        std::vector<RunOutcome> runs =
            RunComponents(session, session.Components(), options.quiet);
        std::ostringstream out;
        out << "== " << fs::path(plant).filename().string() << " (work directory "
            << session.Workdir() << ")\n\n";
        for (const RunOutcome& run : runs) {
            log += run.log;
            if (!run.Succeeded()) exit_code = kExitFailed;
            PrintComponent(out, session, run);
        }
        out << "Reports: " << session.Workdir() << "/<component>.MRP; results: matsel results "
            << "--workdir " << session.Workdir() << " --component NAME\n\n";
        std::cout << out.str();
        std::cout.flush();
    }
    if (!options.log.empty()) WriteFileAtomically(Absolute(options.log), log);
    return exit_code;
}

}  // namespace cli
