// The cost optimisation: every stored candidate of every material slot is costed on a trial
// item, the cheapest of each slot wins, and the winners (material and the allowance of its
// grade) are written to the component description "ZEK Component", to a new final-values
// object in MSRESULT and to the component, which is committed once. The component is untouched
// until every slot has been tried, so each slot's trials start from the component as it was.
#include <string>

#include "core/msresult.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "optimise/final_value.h"
#include "platform/os.h"
#include "results/slot_list.h"
#include "core/database_paths.h"

namespace optimise {

// The text is cut at the first '#', so any later '#' stays in the units: "12.5#MM" gives "12.5"
// and "MM", while a plain "CS" comes back whole with empty units. Callers tell a number from plain
// text by whether the units came back empty.
void SplitFinalValue(const std::string& text, std::string& number, std::string& units) {
    const std::size_t hash = text.find('#');
    if (hash == std::string::npos || hash == 0) {
        number = text;
        units.clear();
        return;
    }
    // The outputs must be other strings than the input: number is assigned before the units are
    // cut from text, so sharing one string would lose everything after the '#'.
    number = text.substr(0, hash);
    units = text.substr(hash + 1);
}

}  // namespace optimise

namespace {

// The class numbers have to agree with those in trial_items.cpp, because areas and items created
// there are opened again here by name and class.
constexpr int kAreaClass = 155;
constexpr int kItemClass = 1705;

// convert_todouble with its failure read as 0.
double ParseNumber(const char* text) {
    double value = 0;
    // Both callers accept only values above 0, so a text that cannot be read drops out exactly as
    // a real zero would.
    if (convert_todouble(text, &value) != 0) return 0;
    return value;
}

}  // namespace

// Gives 1 once the winners have been written and 0 when a needed object is absent or no slot
// produced a winner. Trials run first and fill two parallel lists, final_names and final_values;
// the second half writes those pairs out.
int CSelectionJob::FindOptimumByCost() {
    if (!component_ || !component_->IsValid()) return 0;
    const std::string component = ComponentName();
    CqvGenericObject results(project_, databases_.msresult.c_str(), component.c_str(), 0, nullptr,
                             0);
    if (!results::Present(results)) return 0;
    CStrList slots;
    // Everything that can rule out a run cheaply is checked before the trial area is created, so
    // these exits leave nothing behind in the project.
    if (!ReadResultsSlotList(slots, core::kMaterialSlotList)) return 0;

    std::string area_name;
    if (!CreateTrialArea(area_name) || area_name.empty()) return 0;
    CStrList final_names;
    CStrList final_values;
    {
        CqvProjectObject area(area_name.c_str(), kAreaClass, project_, 0);
        if (!area.IsValid()) return 0;
        for (int i = 0; i < slots.GetLength(); ++i) {
            const char* material_slot = slots.GetTextAt(i, nullptr);
            if (!material_slot) continue;
            std::string allowance_slot;
            // A slot without an allowance slot is still optimised, on its material alone; the
            // empty name tells the methods below to leave the allowance out.
            if (!GetAllowanceSlotName(material_slot, allowance_slot)) allowance_slot.clear();
            OptimiseMaterialSlot(area, results, material_slot, allowance_slot.c_str(),
                                 final_names, final_values);
        }
        // The area may go only after the loop, since PickCheapestTrial reads each winner back from
        // its trial item. It goes before the check for empty lists, so a run without any winner
        // removes its trials too.
        if (area.Exists()) area.Delete();
    }
    if (final_names.IsEmpty() || final_values.IsEmpty()) return 0;

    const int unit_system = units_get_unit_type();
    CqvGenericObject description(project_, description_db_path_.c_str(), "ZEK Component", 0,
                                 nullptr, 0);
    // The description is checked before the final-values object is created, so a project without
    // one gets no empty result object. The link in results is likewise set only once the new
    // object is known to be present.
    if (!results::Present(description)) return 0;
    std::string final_name;
    if (!CreateUniqueResultObject(final_name, core::kFinalSlotValues, "")) return 0;
    CqvGenericObject final_object(project_, databases_.msresult.c_str(), final_name.c_str(), 0,
                                  nullptr, 0);
    if (!results::Present(final_object)) return 0;
    results.SetValue(core::kFinalSlotValues, final_name.c_str(), 0);

    for (int i = 0; i < final_names.GetLength(); ++i) {
        const char* slot = final_names.GetTextAt(i, nullptr);
        const char* value = final_values.GetTextAt(i, nullptr);
        if (!slot || !value || !*value) continue;
        std::string number_text;
        std::string units;
        optimise::SplitFinalValue(value, number_text, units);
        // Non-empty units mark an allowance: "3.000000#MM" is written as the number 3 with units
        // MM. A text without units, such as a material name, is written as it stands.
        if (!number_text.empty() && !units.empty()) {
            const double number = ParseNumber(number_text.c_str());
            if (number > 0) {
                // Source and target units are the same text here, leaving only the step to the
                // base unit to the host call. The final-values object and the component take the
                // number with its own units instead.
                ob_adjust_and_add_in_correct_base_type_api(&description, slot, number,
                                                           units.c_str(), units.c_str(), "MM",
                                                           unit_system);
                final_object.SetValue(slot, number, units.c_str(), 0);
                component_->SetValue(slot, number, units.c_str(), 0);
            }
        } else if (!number_text.empty()) {
            description.SetValue(slot, number_text.c_str(), 0);
            final_object.SetValue(slot, number_text.c_str(), 0);
            component_->SetValue(slot, number_text.c_str(), 0);
        }
    }
    component_->Commit();
    return 1;
}

// The slot in results lists the names of stored objects, each holding one grade and its candidate
// materials. Trials of all these objects go into one pair of lists, so the winner is the cheapest
// across every grade and not one per grade.
int CSelectionJob::OptimiseMaterialSlot(CqvProjectObject& area, CqvGenericObject& results,
                                        const char* material_slot, const char* allowance_slot,
                                        CStrList& final_names, CStrList& final_values) {
    CqvSlot holder(nullptr, 0);
    results.GetValue(material_slot, holder);
    if (!holder.IsValid()) return 0;
    CStrList objects;
    results::AppendSlotList(holder, objects);
    if (objects.IsEmpty()) return 0;
    std::string cards;
    // The cards are read once and given to every trial of the slot, so the trials differ only in
    // material and allowance. Without them no trial is made and the slot has no winner.
    if (!component_->GetValue("cards", cards)) return 0;

    const bool has_allowance_slot = allowance_slot && *allowance_slot;
    CStrList trial_names;
    CStrList trial_costs;
    for (int i = 0; i < objects.GetLength(); ++i) {
        const char* object_name = objects.GetTextAt(i, nullptr);
        if (!object_name) continue;
        CqvSlot material_holder(nullptr, 0);
        std::string grade;
        {
            CqvGenericObject stored(project_, databases_.msresult.c_str(), object_name, 0,
                                    nullptr, 0);
            if (!stored.IsValid()) continue;
            stored.GetValue(core::kMaterialSlot, material_holder);
            stored.GetValue(core::kGradeSlot, grade);
        }
        double allowance = 0;
        std::string units;
        // The allowance depends on the grade, so it is looked up once per stored object and shared
        // by its materials: two objects with 3 and 2 materials mean two lookups and five trials.
        if (has_allowance_slot)
            GetGradeAllowance(results, allowance_slot, grade.c_str(), allowance, units);
        CStrList materials;
        results::AppendSlotList(material_holder, materials);
        for (int j = 0; j < materials.GetLength(); ++j) {
            const char* material = materials.GetTextAt(j, nullptr);
            if (!material) continue;
            EvaluateTrial(area, cards.c_str(), material_slot, material,
                          has_allowance_slot ? allowance_slot : "", allowance, units.c_str(),
                          trial_names, trial_costs);
        }
    }
    PickCheapestTrial(material_slot, has_allowance_slot ? allowance_slot : "", final_names,
                      final_values, trial_names, trial_costs, area);
    return 1;
}

// Entries at the same index of trial_names and trial_costs belong to one trial. The winner adds
// its material and allowance to the final lists, each name together with its value, so those two
// lists stay in step as well.
int CSelectionJob::PickCheapestTrial(const char* material_slot, const char* allowance_slot,
                                     CStrList& final_names, CStrList& final_values,
                                     CStrList& trial_names, CStrList& trial_costs,
                                     CqvProjectObject& area) {
    if (trial_names.IsEmpty() || trial_costs.IsEmpty()) return 0;
    // A negative best cost means that nothing has been chosen yet.
    double best_cost = -1;
    const char* winner = nullptr;
    for (int i = 0; i < trial_names.GetLength(); ++i) {
        const char* name = trial_names.GetTextAt(i, nullptr);
        const char* cost_text = trial_costs.GetTextAt(i, nullptr);
        if (!name || !cost_text) continue;
        const double cost = ParseNumber(cost_text);
        // The comparison is strict, so the earlier trial wins a tie: with costs 120, 95 and 95 the
        // second trial is kept. Costs of 0 or less never win.
        if (cost > 0 && (best_cost <= 0 || cost < best_cost)) {
            best_cost = cost;
            winner = name;
        }
    }
    if (!winner) return 0;
    // Material and allowance are read back from the winning item itself, which guarantees that the
    // two were costed together. The area must therefore still exist when this runs.
    CqvProjectObject item(winner, kItemClass, &area, 0);
    if (!item.IsValid()) return 0;
    std::string material;
    item.GetValue(material_slot, material);
    if (!material.empty()) {
        final_names.Append(material_slot, 0);
        final_values.Append(material.c_str(), 0);
    }
    if (allowance_slot && *allowance_slot) {
        double allowance = 0;
        std::string units;
        item.GetValue(allowance_slot, allowance, units);
        if (allowance > 0) {
            final_names.Append(allowance_slot, 0);
            // The number is printed with six decimals and a point in the C locale, the form
            // SplitFinalValue and ParseNumber take apart later: 0.125 in INCHES becomes
            // "0.125000#INCHES".
            final_values.Append(platform::Format("%f#%s", allowance, units.c_str()).c_str(), 0);
        }
    }
    return 1;
}
