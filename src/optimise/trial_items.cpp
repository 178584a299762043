// Trial items: copies of the component that the host costs, each differing from it only in one
// material slot and its corrosion allowance. They live in one temporary area of the project
// ("__MSAREA_", "__MSAREA_1", ...) that the optimisation deletes with everything in it. Names
// are found by probing from the first one each time; when every name up to the limit (1000) is
// taken the create fails, since asking the host to create a taken name would hand back an
// existing object and a trial would overwrite another's values.
#include <string>

#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "platform/os.h"
#include "results/slot_list.h"
#include "core/database_paths.h"

namespace {

constexpr const char* kTrialAreaBase = "__MSAREA_";
// Areas are probed from the bare base name up to suffix 1000, which makes 1001 possible names;
// items run from "-1" to "-1000", so one area holds at most 1000 trials over all slots together.
constexpr int kNameLimit = 1000;
constexpr int kAreaClass = 155;
constexpr int kItemClass = 1705;

// Only A to Z are folded, so the comparison does not depend on the locale of the host process.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A null text equals nothing, not even another null.
bool EqualsIgnoringCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    // The loop stops at the end of the shorter text, so the two are equal only if both ended
    // there; a mere prefix does not match.
    return *a == *b;
}

}  // namespace

int CSelectionJob::CreateTrialArea(std::string& area_name) {
    std::string candidate = kTrialAreaBase;
    for (int n = 0;; ++n) {
        // A last argument of 0 only looks the name up, while the 1 used further down creates it.
        // With "__MSAREA_" and "__MSAREA_1" taken, the third probe finds nothing and "__MSAREA_2"
        // is used.
        CqvProjectObject probe(candidate.c_str(), kAreaClass, project_, 0);
        if (!probe.IsValid()) break;
        if (n == kNameLimit) return 0;  // every name is taken: never reuse one
        candidate = platform::Format("%s%d", kTrialAreaBase, n + 1);
    }
    // The name is filled in before the create is known to have worked, so callers must go by the
    // result and not by the text.
    area_name = candidate;
    CqvProjectObject area(candidate.c_str(), kAreaClass, project_, 1);
    if (!area.IsValid()) return 0;
    area.Commit();
    return 1;
}

// Names are probed inside the given area, so the component's own name elsewhere in the project
// does not clash with "NAME-1".
int CSelectionJob::CreateTrialItem(CqvProjectObject& area, std::string& item_name) {
    const std::string component = ComponentName();
    std::string candidate;
    for (int n = 1;; ++n) {
        candidate = platform::Format("%s-%d", component.c_str(), n);
        CqvProjectObject probe(candidate.c_str(), kItemClass, &area, 0);
        if (!probe.IsValid()) break;
        if (n == kNameLimit) return 0;  // the area is full: never reuse a name
    }
    item_name = candidate;
    CqvProjectObject item(candidate.c_str(), kItemClass, &area, 1);
    if (!item.IsValid()) return 0;
    item.Commit();
    return 1;
}

// Builds and costs one trial. It reports nothing to the caller: a trial that fails at any step
// simply adds no entry to the lists, and its item stays in the area until the area is deleted.
void CSelectionJob::EvaluateTrial(CqvProjectObject& area, const char* cards,
                                  const char* material_slot, const char* material,
                                  const char* allowance_slot, double allowance, const char* units,
                                  CStrList& trial_names, CStrList& trial_costs) {
    std::string name;
    if (!CreateTrialItem(area, name)) return;
    CqvProjectObject item(name.c_str(), kItemClass, &area, 0);
    if (!item.IsValid()) return;
    item.SetValue("cards", cards, 0);
    item.SetValue(material_slot, material, 0);
    if (allowance_slot && *allowance_slot && allowance > 0)
        item.SetValue(allowance_slot, allowance, units ? units : "", 0);
    // The values are committed before the evaluation, which has to cost the item as just filled
    // in.
    item.Commit();
    int result1 = 0;
    int result2 = 0;
    int result3 = 0;
    if (!item.Evaluate("TEMP.IRP", QV_SPECS_COST_ITEM, &result1, &result2, &result3)) return;
    double cost = 0;
    std::string cost_units;
    item.GetValue("Direct Costs", cost, cost_units);
    // Name and cost are appended together or not at all, which keeps the indexes matched for
    // PickCheapestTrial.
    if (cost > 0) {
        trial_names.Append(name.c_str(), 0);
        trial_costs.Append(platform::Format("%f", cost).c_str(), 0);
    }
}

// Works in two steps: the allowance slot in results names a stored object, and that object has one
// slot per grade holding the allowance.
void CSelectionJob::GetGradeAllowance(CqvGenericObject& results, const char* allowance_slot,
                                      const char* grade, double& allowance, std::string& units) {
    allowance = 0;
    units.clear();
    std::string object_name;
    results.GetValue(allowance_slot, object_name);
    // No stored object means allowance 0 with empty units, and EvaluateTrial then leaves the
    // allowance slot unset.
    if (object_name.empty()) return;
    std::string from_units;
    {
        CqvGenericObject stored(project_, databases_.msresult.c_str(), object_name.c_str(), 0,
                                nullptr, 0);
        if (results::Present(stored)) stored.GetValue(grade, allowance, from_units);
    }
    std::string to_units;
    std::string work;
    units_open();
    GetSlotUnits(allowance_slot, to_units);
    // Converts in place to the units of the component's slot, for example 0.125 INCHES to 3.175
    // MM. A value stored without units is kept as it is and taken to be in the slot's units
    // already.
    units_adjust(from_units.c_str(), to_units.c_str(), &allowance, &allowance, work, "", "b");
    units_close();
    units = to_units;
}

// Takes the units from the slot in the component description, either from a number that carries
// units or from the second entry of a list. If neither gives any, the project's unit system
// decides.
void CSelectionJob::GetSlotUnits(const char* slot, std::string& units) {
    const int unit_system = units_get_unit_type();
    units.clear();
    {
        CqvGenericObject description(project_, description_db_path_.c_str(), "ZEK Component", 0,
                                     nullptr, 0);
        CqvSlot holder(nullptr, 0);
        if (description.IsValid() && description.GetValue(slot, holder) && holder.IsValid()) {
            if (holder.IsNumber() && holder.HasUnits()) {
                units = holder.Units();
            } else if (holder.IsList()) {
                const CStrList& entries = holder.List();
                const char* first = entries.GetTextAt(0, nullptr);
                const char* second = entries.GetTextAt(1, nullptr);
                // A list counts as number and units only while its first entry is still unfilled,
                // meaning it contains '?' or is a single blank: "?" followed by "MM" gives MM.
                // Other lists fall through to the default.
                const bool placeholder =
                    first && (std::string(first).find('?') != std::string::npos ||
                              std::string(first) == " ");
                if (placeholder && second) units = second;
            }
        }
    }
    if (units.empty()) units = unit_system != 0 ? "MM" : "INCHES";
}

// The selection logic pairs slot names with multi-line values, and the third line of a material
// slot's value names its allowance slot.
int CSelectionJob::GetAllowanceSlotName(const char* material_slot, std::string& out) {
    out.clear();
    CStrList names;
    CStrList values;
    LoadSelectionLogic(names, values, SelectionLogicName().c_str());
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* name = names.GetTextAt(i, nullptr);
        const char* value = values.GetTextAt(i, nullptr);
        if (!name || !*name || !value || !*value) continue;
        if (!EqualsIgnoringCase(name, material_slot)) continue;
        CStrList lines;
        lines.AddTextList(value, '\n');
        const char* third = lines.GetTextAt(2, nullptr);
        if (third) out = third;
        // The first matching name decides, even if its value has fewer than three lines; the
        // result is then 0 and later duplicates are not consulted.
        break;
    }
    return out.empty() ? 0 : 1;
}
