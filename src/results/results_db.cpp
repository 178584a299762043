// The results database (MSRESULT): per component one component results object, named after the
// component, whose slots index the run's grade result objects ("<slot>-<grade>-<component>"),
// allowance result objects ("<slot>-All Classes-<component>") and the final-values object of a
// cost optimisation. A run first deletes what the previous run for the component listed, then
// stores each selection-logic entry as it is analysed. Every handle is opened and closed inside
// the operation that needs it.
#include <string>

#include "core/msresult.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "platform/os.h"
#include "results/slot_list.h"
#include "core/database_paths.h"

namespace results {

void AppendSlotList(const CqvSlot& holder, CStrList& list) {
    if (!holder.IsValid()) return;
    if (holder.IsText()) {
        list.AddTextList(holder.Text(), '\n');
    } else if (holder.IsList()) {
        const CStrList& entries = holder.List();
        for (int i = 0; i < entries.GetLength(); ++i) {
            const char* entry = entries.GetTextAt(i, nullptr);
            if (entry) list.Append(entry, 0);
        }
    }
}

int ReadSlotList(const CqvValueObject& object, const char* slot, CStrList& list) {
    CqvSlot holder(nullptr, 0);
    int before = list.GetLength();
    if (object.GetValue(slot, holder)) AppendSlotList(holder, list);
    return list.GetLength() - before;
}

}  // namespace results

namespace {

// Units of the stored allowances. The set-up works an allowance out as the grade's rate in
// mils per year times 25.4 / 1000 times the life in years: that is millimetres. Labelling it
// inches would make every trial and every written allowance 25.4 times too thick.
constexpr const char* kAllowanceUnits = "MM";

// Appends entry to the list slot of object (read by the list rule, written back as a list).
void AppendToListSlot(CqvGenericObject& object, const char* slot, const char* entry) {
    CStrList list;
    results::ReadSlotList(object, slot, list);
    list.Append(entry, 0);
    object.SetValue(slot, list, 0);
}

// Deletes every object of the results database that names lists, skipping absent ones.
void DeleteNamedObjects(CqvProject* project, const char* msresult, const CStrList& names) {
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* name = names.GetTextAt(i, nullptr);
        if (!name) continue;
        CqvGenericObject object(project, msresult, name, 0, nullptr, 0);
        if (results::Present(object)) object.Delete();
    }
}

}  // namespace

int CSelectionJob::UpdateResultsDatabase() {
    const std::string component = ComponentName();
    {
        CqvGenericObject results(0, databases_.msresult.c_str(), component.c_str(), 0, nullptr,
                                 0);
        if (results::Present(results)) {
            for (const char* slot :
                 {core::kMaterialSlotList, core::kAllowanceSlotList, core::kFinalSlotValues}) {
                CStrList names;
                ReadResultsSlotList(names, slot);
                if (!names.IsEmpty()) DeleteListedResults(results, names);
            }
            // Results that cannot be removed (MSRESULT locked by another process, or
            // write-protected) would be reported again as this run's: the reset fails.
            if (!results.Delete()) return 0;
        }
    }
    CqvGenericObject results(0, databases_.msresult.c_str(), component.c_str(), 1, nullptr, 0);
    return results::Present(results) ? 1 : 0;
}

int CSelectionJob::DeleteListedResults(CqvGenericObject& results, CStrList& names) {
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* entry = names.GetTextAt(i, nullptr);
        if (!entry) continue;
        CStrList listed;
        results::ReadSlotList(results, entry, listed);
        DeleteNamedObjects(project_, databases_.msresult.c_str(), listed);
    }
    return 1;
}

void CSelectionJob::DeleteSlotResults(CqvGenericObject& results, const char* slot) {
    CStrList listed;
    results::ReadSlotList(results, slot, listed);
    DeleteNamedObjects(project_, databases_.msresult.c_str(), listed);
}

int CSelectionJob::CreateUniqueResultObject(std::string& out, const char* first,
                                            const char* second) {
    const std::string base = platform::Format("%s-%s-%s", first ? first : "",
                                              second ? second : "", ComponentName().c_str());
    std::string candidate = base;
    for (int n = 1;; ++n) {
        CqvGenericObject probe(project_, databases_.msresult.c_str(), candidate.c_str(), 0,
                               nullptr, 0);
        if (!probe.IsValid()) break;
        candidate = platform::Format("%s-%d", base.c_str(), n);
    }
    CqvGenericObject created(project_, databases_.msresult.c_str(), candidate.c_str(), 1, nullptr,
                             0);
    if (!results::Present(created)) return 0;
    out = candidate;
    return out.empty() ? 0 : 1;
}

int CSelectionJob::ReadResultsSlotList(CStrList& list, const char* slot) {
    const std::string component = ComponentName();
    CqvGenericObject results(project_, databases_.msresult.c_str(), component.c_str(), 0, nullptr,
                             0);
    if (!results::Present(results)) return 0;
    results::ReadSlotList(results, slot, list);
    return list.IsEmpty() ? 0 : 1;
}

int CSelectionJob::StoreMaterialResults(const char* material_slot) {
    const std::string component = ComponentName();
    CqvGenericObject results(project_, databases_.msresult.c_str(), component.c_str(), 0, nullptr,
                             0);
    if (!results::Present(results)) return 0;
    AppendToListSlot(results, core::kMaterialSlotList, material_slot);
    DeleteSlotResults(results, material_slot);
    for (int k = 0; k < GradeResultListCount(); ++k) {
        CStrList* list = GradeResultList(k);
        if (!list || list->GetLength() < 2) continue;
        const char* first = list->GetTextAt(0, nullptr);
        if (!first || !*first) continue;
        const std::string grade = first;  // the entry itself goes with the Delete below
        list->Delete(grade.c_str());
        if (!MeetsObjective(grade.c_str())) continue;
        std::string name;
        if (!CreateUniqueResultObject(name, material_slot, grade.c_str())) continue;
        CqvGenericObject stored(project_, databases_.msresult.c_str(), name.c_str(), 0, nullptr,
                                0);
        if (!results::Present(stored)) continue;
        stored.SetValue(core::kGradeSlot, grade.c_str(), 0);
        if (!list->IsEmpty()) stored.SetValue(core::kMaterialSlot, *list, 0);
        AppendToListSlot(results, material_slot, name.c_str());
    }
    return 1;
}

int CSelectionJob::StoreAllowanceResults(const char* allowance_slot) {
    const std::string component = ComponentName();
    CqvGenericObject results(project_, databases_.msresult.c_str(), component.c_str(), 0, nullptr,
                             0);
    if (!results::Present(results)) return 0;
    DeleteSlotResults(results, allowance_slot);
    std::string name;
    if (!CreateUniqueResultObject(name, allowance_slot, core::kAllGrades)) return 0;
    CqvGenericObject stored(project_, databases_.msresult.c_str(), name.c_str(), 0, nullptr, 0);
    if (!results::Present(stored)) return 0;
    results.SetValue(allowance_slot, name.c_str(), 0);
    AppendToListSlot(results, core::kAllowanceSlotList, allowance_slot);
    for (int i = 0; i < grade_count_; ++i) {
        const char* grade = kGradeScale[i];
        if (!MeetsObjective(grade)) continue;
        const char* text = GradeAllowanceText(grade);
        if (!text || !*text) continue;
        double value = 0;
        if (convert_todouble(text, &value) != 0) value = 0;
        if (value > 0) stored.SetValue(grade, value, kAllowanceUnits, 0);
    }
    return 1;
}

namespace {

// Calls visit(material, grade) for every candidate material the results object of component
// lists for material_slot, in stored order: the grade objects named by the slot, each one's
// "Material" entries with its "Class". 0 when the results object, the slot or its names are
// missing.
template <typename Visit>
int VisitSlotCandidates(CqvProject* project, const std::string& msresult, const char* component,
                        const char* material_slot, Visit&& visit) {
    CqvGenericObject results(project, msresult.c_str(), component, 0, nullptr, 0);
    if (!results::Present(results)) return 0;
    CqvSlot holder(nullptr, 0);
    results.GetValue(material_slot, holder);
    if (!holder.IsValid()) return 0;
    CStrList names;
    results::AppendSlotList(holder, names);
    if (names.IsEmpty()) return 0;
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* name = names.GetTextAt(i, nullptr);
        if (!name) continue;
        CqvSlot material_holder(nullptr, 0);
        std::string grade;
        {
            CqvGenericObject stored(project, msresult.c_str(), name, 0, nullptr, 0);
            if (!stored.IsValid()) continue;
            stored.GetValue(core::kMaterialSlot, material_holder);
            stored.GetValue(core::kGradeSlot, grade);
        }
        if (material_holder.IsList()) {
            // The entries as they are, without a copy (what AppendSlotList would take).
            const CStrList& listed = material_holder.List();
            for (int j = 0; j < listed.GetLength(); ++j)
                if (const char* material = listed.GetTextAt(j, nullptr)) visit(material, grade);
        } else {
            CStrList listed;
            results::AppendSlotList(material_holder, listed);
            for (int j = 0; j < listed.GetLength(); ++j)
                if (const char* material = listed.GetTextAt(j, nullptr)) visit(material, grade);
        }
    }
    return 1;
}

}  // namespace

int CSelectionJob::GetSlotCandidates(const char* material_slot, CStrList& materials,
                                     CStrList& grades) {
    const std::string component = ComponentName();
    return VisitSlotCandidates(project_, databases_.msresult, component.c_str(), material_slot,
                               [&](const char* material, const std::string& grade) {
                                   materials.Append(material, 0);
                                   grades.Append(grade.c_str(), 0);
                               });
}

int CSelectionJob::ForEachSlotCandidate(
    const char* material_slot, const std::function<void(const char*, const std::string&)>& visit) {
    const std::string component = ComponentName();
    return VisitSlotCandidates(project_, databases_.msresult, component.c_str(), material_slot,
                               visit);
}

int CSelectionJob::CountSlotCandidates(const char* material_slot) {
    int count = 0;
    const std::string component = ComponentName();
    VisitSlotCandidates(project_, databases_.msresult, component.c_str(), material_slot,
                        [&](const char*, const std::string&) { ++count; });
    return count;
}
