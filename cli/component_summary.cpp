// The block printed per component after a run (matsel run and matsel demo): the material
// chosen for each material slot with its grade and price, the values chosen for the allowance
// slots, the direct cost at the chosen materials and the report; an entry left without
// candidates is named with the reason known for it, an optimisation that could not price
// every candidate says how many it left out, and a trial the host could not price is named.
#include "component_summary.h"

#include <algorithm>
#include <filesystem>

#include "c_number.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "core/msresult.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// Why an entry got no candidate: as its run recorded it (asked of matsel-tools), else what
// the plant checks found about the component.
std::string NoCandidateReason(const ComponentRun& run, const std::string& slot) {
    for (const auto& [entry, reason] : run.unselected)
        if (entry == slot) return reason;
    for (const std::string& reason : run.reasons)
        if (!reason.empty()) return reason;
    return "no material of the knowledge base met the objective at the side's fluid and "
           "temperature within its limits (matsel explain --component " + run.outcome.component +
           " --slot \"" + slot + "\" tells why)";
}

std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string ValueText(const core::SlotValueRead& value) {
    if (value.kind == core::SlotValueRead::kNumber)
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

}  // namespace

ComponentSummary PrintComponentSummary(std::ostream& out, SelectionSession& session,
                                       const ComponentRun& run) {
    ComponentSummary summary;
    const std::string& name = run.outcome.component;
    if (run.outcome.result != 1) {
        out << name << ": no selection: " << run.outcome.diagnosis << "\n\n";
        return summary;
    }
    const std::string msresult = (fs::path(session.Workdir()) / core::kResultsDatabase).string();
    std::optional<core::ComponentResults> results = core::ReadResults(msresult, name);
    out << name << ": direct cost " << DirectCost(session, name) << "; report " << run.report
        << "\n";
    if (!run.outcome.Succeeded()) out << "  failed: " << run.outcome.diagnosis << "\n";
    if (!results) {
        out << "  (no results stored)\n\n";
        return summary;
    }
    for (const core::MaterialSlotResult& slot : results->material_slots) {
        out << "  " << Pad(slot.slot, 22);
        if (const core::SlotValueRead* chosen = results->FinalValue(slot.slot)) {
            const std::string material = ValueText(*chosen);
            const std::string grade = results->GradeOf(slot.slot, material);
            out << Pad(material, 22) << "grade " << Pad(grade.empty() ? "?" : grade, 4) << "  "
                << Price(session.KnowledgeBase(), material) << "\n";
        } else if (slot.grades.empty()) {
            ++summary.without_candidates;
            out << "no candidate: " << NoCandidateReason(run, slot.slot) << "\n";
        } else {
            std::string best;
            for (const std::string& m : slot.grades.front().materials)
                best += (best.empty() ? "" : ", ") + m;
            out << "none chosen; best grade " << slot.grades.front().grade << ": " << best << "\n";
        }
    }
    // Entries that never reached the results (no stream on their side) are named too.
    for (const auto& [entry, reason] : run.unselected) {
        bool stored = false;
        for (const core::MaterialSlotResult& slot : results->material_slots)
            stored = stored || slot.slot == entry;
        if (stored) continue;
        ++summary.without_candidates;
        out << "  " << Pad(entry, 22) << "no candidate: " << reason << "\n";
    }
    for (const core::AllowanceSlotResult& slot : results->allowance_slots)
        if (const core::SlotValueRead* chosen = results->FinalValue(slot.slot))
            out << "  " << Pad(slot.slot, 22) << ValueText(*chosen) << "\n";
    if (run.outcome.unpriced > 0) {
        summary.capped = true;
        out << "  optimisation capped: " << run.outcome.unpriced << " of "
            << run.outcome.announced
            << " candidates were not priced (a run builds at most 1000 trial items)\n";
    }
    // A run that chose without some candidates (they could not be priced) says so; a failed
    // optimisation has named the first problem already.
    if (run.outcome.Succeeded() && !run.outcome.problems.empty()) {
        summary.host_problems = true;
        const std::size_t shown = std::min<std::size_t>(run.outcome.problems.size(), 5);
        for (std::size_t i = 0; i < shown; ++i)
            out << "  host problem (the run went on without it): " << run.outcome.problems[i]
                << "\n";
        if (run.outcome.problems.size() > shown)
            out << "  and " << run.outcome.problems.size() - shown << " more\n";
    }
    out << "\n";
    return summary;
}


}  // namespace cli
