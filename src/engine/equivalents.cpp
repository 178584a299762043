// The class-specific equivalent steps: plate equivalents appended to the grade lists, plate
// materials mapped to their tube or casting equivalents, and the process-side cladding filter.
// Each works on every grade list with candidates and never touches a list's head.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/selectors.h"
#include "engine/text_scan.h"
#include "host/qv_odb.h"
#include "run/db_paths.h"

namespace {
bool IsOpen(const CqvODB& db) { return db.IsValid() && db.Exists(); }
bool IsOpen(const CqvGenericObject& object) { return object.IsValid() && object.Exists(); }

// How many times each text stands in a grade list, kept beside the list as it changes, so that
// "does the list hold it yet" is one lookup instead of a walk (a list can hold every material of
// the knowledge base). It answers for the list exactly as a search of the list would.
class ListIndex {
public:
    explicit ListIndex(const GradeList& list) {
        counts_.reserve(list.size() * 2);
        for (const std::string& entry : list) Add(entry);
    }
    bool Holds(const std::string& text) const { return counts_.find(text) != counts_.end(); }
    void Add(const std::string& text) { ++counts_[text]; }
    // Forgets one occurrence of text; text must be held.
    void Remove(const std::string& text) {
        auto it = counts_.find(text);
        if (it != counts_.end() && --it->second == 0) counts_.erase(it);
    }

private:
    std::unordered_map<std::string, int> counts_;
};
}  // namespace

// ---- CPlate: equivalent plate materials ----

int CPlate::ApplyEquivalents() {
    CqvODB plate(0, g_db_paths.plate.c_str(), 0);
    if (!IsOpen(plate)) return 0;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) ExpandPlateEquivalents(list, static_cast<int>(list.size()));
    return 1;
}

void CPlate::ExpandPlateEquivalents(GradeList& list, int count) {
    engine::TraceSink* sink = engine::GetTraceSink();
    const size_t walked = std::min(static_cast<size_t>(std::max(count, 0)), list.size());
    std::string text;
    std::string line;
    ListIndex held(list);
    for (size_t i = 1; i < walked; ++i) {
        const std::string material = list[i];  // the list may grow below
        text.clear();
        CqvGenericObject object(0, g_db_paths.plate.c_str(), material.c_str(), 0, nullptr, 0);
        if (!IsOpen(object)) continue;
        object.GetValueWithInheritance("Equivalent plate materials", text, nullptr);
        const char* cursor = text.c_str();
        while (*cursor) {
            NextLine(cursor, line, '\n');
            if (held.Holds(line)) continue;
            held.Add(line);
            list.push_back(line);
            if (sink) sink->EquivalentAdded(list.front(), material, line);
        }
    }
}

// ---- CTube and CCast: mapped equivalents ----

void engine::MapEquivalents(const char* object_name, GradeList& list) {
    CqvGenericObject object(0, g_db_paths.plate.c_str(), object_name, 0, nullptr, 0);
    if (!IsOpen(object)) return;
    engine::TraceSink* sink = engine::GetTraceSink();
    std::string text;
    // The list is compacted as it goes: entries [0, kept) are the list so far, [i, size) are
    // still to map, and the index holds both, which is the list as a removal in place would
    // leave it.
    ListIndex held(list);
    size_t kept = 1;
    for (size_t i = 1; i < list.size(); ++i) {
        text.clear();
        object.GetValueWithInheritance(list[i].c_str(), text, nullptr);
        if (text.empty()) {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
            continue;
        }
        // The search covers the whole list, the head and this entry too: an equivalent equal to
        // the entry's own name removes it.
        if (held.Holds(text)) {
            if (sink) sink->Mapped(object_name, list.front(), list[i], text, true);
            held.Remove(list[i]);
        } else {
            if (sink) sink->Mapped(object_name, list.front(), list[i], text, false);
            held.Remove(list[i]);
            held.Add(text);
            list[kept] = text;
            ++kept;
        }
    }
    list.resize(kept);
}

int CTube::GradeByCorrosion() {
    return CPlate::GradeByCorrosion() && CPlate::ApplyEquivalents() ? 1 : 0;
}

int CTube::ApplyEquivalents() {
    CqvODB plate(0, g_db_paths.plate.c_str(), 0);
    if (!IsOpen(plate)) return 1;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) MapTubeEquivalents(list);
    return 1;
}

void CTube::MapTubeEquivalents(GradeList& list) {
    engine::MapEquivalents("Equivalent tube materials", list);
}

int CTube::ApplyLimits() { return FilterByDatabase(g_db_paths.tubematl.c_str()); }

int CCast::GradeByCorrosion() {
    return CPlate::GradeByCorrosion() && CPlate::ApplyEquivalents() ? 1 : 0;
}

int CCast::ApplyEquivalents() {
    CqvODB plate(0, g_db_paths.plate.c_str(), 0);
    if (!IsOpen(plate)) return 1;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) MapCastingEquivalents(list);
    return 1;
}

void CCast::MapCastingEquivalents(GradeList& list) {
    engine::MapEquivalents("Equivalent casting materials", list);
}

int CCast::ApplyLimits() { return 1; }

// ---- CClad: process-side cladding ----

int CClad::GradeByCorrosion() {
    return CPlate::GradeByCorrosion() && CPlate::ApplyEquivalents() ? 1 : 0;
}

int CClad::ApplyEquivalents() {
    CqvODB cladmatl(0, g_db_paths.cladmatl.c_str(), 0);
    if (!IsOpen(cladmatl)) return 1;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) KeepCladdingMaterials(list);
    return 1;
}

void CClad::KeepCladdingMaterials(GradeList& list) {
    CqvGenericObject object(0, g_db_paths.cladmatl.c_str(), "Process Side Cladding Material", 0,
                            nullptr, 0);
    if (!IsOpen(object)) return;
    CStrList names;
    CStrList values;
    if (!object.LoadAllSlots(names, values, 0, QV_SLOT_ANY)) return;
    engine::TraceSink* sink = engine::GetTraceSink();
    // Compacted in place: one pass, whatever the number of removals.
    size_t kept = 1;
    for (size_t i = 1; i < list.size(); ++i) {
        if (!list[i].empty() && !names.IsMember(list[i].c_str())) {
            if (sink) sink->CladdingRemoved(list.front(), list[i]);
        } else {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.resize(kept);
}

int CClad::ApplyLimits() { return 1; }
