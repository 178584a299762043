// The class-specific equivalent steps: plate equivalents appended to the grade lists, plate
// materials mapped to their tube or casting equivalents, and the process-side cladding filter.
// Each works on every grade list with candidates and never touches a list's head.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/selectors.h"
#include "core/plate_equivalents.h"
#include "core/text.h"
#include "host/qv_odb.h"


namespace {
bool IsOpen(const CqvODB& db) { return db.IsValid() && db.Exists(); }
bool IsOpen(const CqvGenericObject& object) { return object.IsValid() && object.Exists(); }

// How many times each text stands in a grade list, kept beside the list while a step changes
// it, so that the step's searches of the whole list cost the same however long the list is
// (rules may place one material in a grade any number of times). The texts lie in one flat
// table (open addressing, at most half full): a search touches one or two slots, not the
// nodes of a map, which matters once a list holds many thousands of materials.
class EntryCounts {
public:
    explicit EntryCounts(const GradeList& list) {
        Reserve(list.size());
        for (const std::string& entry : list) Add(entry);
    }
    bool Holds(const std::string& text) const {
        const Slot& slot = slots_[SlotOf(text, Hash(text))];
        return slot.used && slot.count > 0;
    }
    void Add(const std::string& text) {
        if ((used_ + 1) * 2 > slots_.size()) Reserve(used_ + 1);
        const std::size_t hash = Hash(text);
        Slot& slot = slots_[SlotOf(text, hash)];
        if (!slot.used) {
            slot.used = true;
            slot.hash = hash;
            slot.text = text;
            ++used_;
        }
        ++slot.count;
    }
    void Remove(const std::string& text) {
        Slot& slot = slots_[SlotOf(text, Hash(text))];
        if (slot.used) --slot.count;
    }

private:
    struct Slot {
        std::string text;
        std::size_t hash = 0;
        std::size_t count = 0;
        bool used = false;
    };
    static std::size_t Hash(const std::string& text) { return std::hash<std::string>()(text); }
    // The slot holding text, else the free slot where it would go.
    std::size_t SlotOf(const std::string& text, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (!slot.used || (slot.hash == hash && slot.text == text)) return i;
        }
    }
    // Room for at least n texts.
    void Reserve(std::size_t n) {
        std::size_t size = 16;
        while (size < n * 2) size *= 2;
        if (size <= slots_.size()) return;
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (Slot& slot : old)
            if (slot.used) slots_[SlotOf(slot.text, slot.hash)] = std::move(slot);
    }

    std::vector<Slot> slots_ = std::vector<Slot>(16);
    std::size_t used_ = 0;
};
}  // namespace

// ---- CPlate: equivalent plate materials ----

int CPlate::ApplyEquivalents() {
    CqvODB plate(0, request_->databases.plate.c_str(), 0);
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
    EntryCounts held(list);
    for (size_t i = 1; i < walked; ++i) {
        const std::string material = list[i];  // the list may grow below
        text.clear();
        CqvGenericObject object(0, request_->databases.plate.c_str(), material.c_str(), 0, nullptr, 0);
        if (!IsOpen(object)) continue;
        object.GetValueWithInheritance(core::kEquivalentPlateSlot, text, nullptr);
        const char* cursor = text.c_str();
        while (*cursor) {
            core::NextLine(cursor, line, '\n');
            if (held.Holds(line)) continue;
            held.Add(line);
            list.push_back(line);
            if (sink) sink->EquivalentAdded(list.front(), material, line);
        }
    }
}

// ---- CTube and CCast: mapped equivalents ----

void engine::MapEquivalents(const char* plate_db, const char* object_name, GradeList& list) {
    CqvGenericObject object(0, plate_db, object_name, 0, nullptr, 0);
    if (!IsOpen(object)) return;
    engine::TraceSink* sink = engine::GetTraceSink();
    std::string text;
    // Entries before kept are done (mapped or left); those from i on are still to come. The
    // list as the steps see it is both parts, and held counts exactly those entries.
    EntryCounts held(list);
    size_t kept = 1;
    for (size_t i = 1; i < list.size(); ++i) {
        text.clear();
        object.GetValueWithInheritance(list[i].c_str(), text, nullptr);
        if (!text.empty()) {
            // The search covers the whole list, the head and this entry too: an equivalent
            // equal to the entry's own name removes it.
            const bool removed = held.Holds(text);
            if (sink) sink->Mapped(object_name, list.front(), list[i], text, removed);
            held.Remove(list[i]);
            if (removed) continue;
            held.Add(text);
            list[i] = text;
        }
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
}

int CTube::GradeByCorrosion() {
    // The qualified calls matter: an unqualified ApplyEquivalents would run the tube mapping here.
    // Plate equivalents are added first so that the later mapping step covers them too.
    return CPlate::GradeByCorrosion() && CPlate::ApplyEquivalents() ? 1 : 0;
}

int CTube::ApplyEquivalents() {
    CqvODB plate(0, request_->databases.plate.c_str(), 0);
    if (!IsOpen(plate)) return 1;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) MapTubeEquivalents(list);
    return 1;
}

void CTube::MapTubeEquivalents(GradeList& list) {
    engine::MapEquivalents(request_->databases.plate.c_str(), core::kTubeEquivalentsObject,
                           list);
}

int CTube::ApplyLimits() { return FilterByDatabase(request_->databases.tubematl.c_str()); }

int CCast::GradeByCorrosion() {
    // As in CTube, the plate equivalents are added before the casting mapping, and a 0 from either
    // call ends the pass's remaining steps.
    return CPlate::GradeByCorrosion() && CPlate::ApplyEquivalents() ? 1 : 0;
}

int CCast::ApplyEquivalents() {
    CqvODB plate(0, request_->databases.plate.c_str(), 0);
    if (!IsOpen(plate)) return 1;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) MapCastingEquivalents(list);
    return 1;
}

void CCast::MapCastingEquivalents(GradeList& list) {
    engine::MapEquivalents(request_->databases.plate.c_str(), core::kCastingEquivalentsObject,
                           list);
}

// Castings have no database or temperature filter, so the mapped lists pass on unchanged.
int CCast::ApplyLimits() { return 1; }

// ---- CClad: process-side cladding ----

int CClad::GradeByCorrosion() {
    return CPlate::GradeByCorrosion() && CPlate::ApplyEquivalents() ? 1 : 0;
}

int CClad::ApplyEquivalents() {
    CqvODB cladmatl(0, request_->databases.cladmatl.c_str(), 0);
    if (!IsOpen(cladmatl)) return 1;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) KeepCladdingMaterials(list);
    return 1;
}

void CClad::KeepCladdingMaterials(GradeList& list) {
    CqvGenericObject object(0, request_->databases.cladmatl.c_str(), "Process Side Cladding Material", 0,
                            nullptr, 0);
    if (!IsOpen(object)) return;
    CStrList names;
    CStrList values;
    if (!object.LoadAllSlots(names, values, 0, QV_SLOT_ANY)) return;
    engine::TraceSink* sink = engine::GetTraceSink();
    engine::KeepEntries(list, [&](const std::string& entry) {
        if (entry.empty() || names.IsMember(entry.c_str())) return true;
        if (sink) sink->CladdingRemoved(list.front(), entry);
        return false;
    });
}

int CClad::ApplyLimits() { return 1; }
