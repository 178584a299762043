// Reading one component's results from MSRESULT (msresult.h).
#include "core/msresult.h"

#include "host/qv_odb.h"

namespace core {

namespace {

// A slot read as a list: a text split at line feeds, a list as it is, anything else nothing.
std::vector<std::string> ReadList(const CqvGenericObject& object, const char* slot) {
    // Null items are passed over, so a position in the result need not be the position in the
    // stored list. An unreadable slot and an empty list both come back empty.
    std::vector<std::string> out;
    CqvSlot value(nullptr, 0);
    if (!object.GetValue(slot, value) || !value.IsValid()) return out;
    CStrList list;
    if (value.IsText())
        list.AddTextList(value.Text(), '\n');
    else if (value.IsList())
        list = value.List();
    for (int i = 0; i < list.GetLength(); ++i)
        if (const char* text = list.GetTextAt(i)) out.emplace_back(text);
    return out;
}

// Copies a slot's value into the member that fits its kind. A slot that cannot be read still comes
// back with its name, as kText with empty text, so callers cannot tell it from a slot holding an
// empty text.
SlotValueRead ReadSlot(const CqvGenericObject& object, const std::string& name) {
    SlotValueRead read;
    read.name = name;
    CqvSlot value(nullptr, 0);
    if (!object.GetValue(name.c_str(), value) || !value.IsValid()) return read;
    if (value.IsNumber()) {
        read.kind = SlotValueRead::kNumber;
        read.number = value.Number();
        read.units = value.Units() ? value.Units() : "";
    } else if (value.IsList()) {
        read.kind = SlotValueRead::kList;
        const CStrList& list = value.List();
        for (int i = 0; i < list.GetLength(); ++i)
            if (const char* text = list.GetTextAt(i)) read.list.emplace_back(text);
    } else {
        // Whatever is neither number nor list lands here and keeps the default kind kText. The
        // null test matters because a std::string cannot be built from a null pointer.
        read.text = value.Text() ? value.Text() : "";
    }
    return read;
}

// Keeps the order in which GetSlots names the slots, with one entry per name, unreadable slots
// included.
std::vector<SlotValueRead> ReadAllSlots(const CqvGenericObject& object) {
    std::vector<SlotValueRead> out;
    CStrList names;
    object.GetSlots(names);
    for (int i = 0; i < names.GetLength(); ++i)
        if (const char* name = names.GetTextAt(i)) out.push_back(ReadSlot(object, name));
    return out;
}

}  // namespace

// Compares slot and material exactly, case included, and returns at the first hit. The best grade
// wins because grades keep their stored order: a material under both "A" and "B", stored in that
// order, gives "A".
std::string ComponentResults::GradeOf(const std::string& slot, const std::string& material) const {
    for (const MaterialSlotResult& entry : material_slots) {
        if (entry.slot != slot) continue;
        for (const GradeResult& grade : entry.grades)
            for (const std::string& candidate : grade.materials)
                if (candidate == material) return grade.grade;
    }
    return {};
}

// Null means either no final-values object or no such slot in it. The pointer leads into this
// object's own vector, so it holds only while final_values is left unchanged.
const SlotValueRead* ComponentResults::FinalValue(const std::string& slot) const {
    if (!final_values) return nullptr;
    for (const SlotValueRead& value : final_values->values)
        if (value.name == slot) return &value;
    return nullptr;
}

// Follows names outward from the component's object: a list slot gives slot names, each of these
// is itself a slot of the same object, and its value names the result objects to open.
std::optional<ComponentResults> ReadResults(const std::string& msresult_path,
                                            const std::string& component) {
    const char* db = msresult_path.c_str();
    CqvGenericObject top(0, db, component.c_str(), 0, nullptr, 0);
    if (!top.IsValid() || !top.Exists()) return std::nullopt;

    ComponentResults results;
    results.component = component;
    for (const std::string& slot : ReadList(top, kMaterialSlotList)) {
        MaterialSlotResult entry;
        entry.slot = slot;
        for (const std::string& name : ReadList(top, slot.c_str())) {
            CqvGenericObject object(0, db, name.c_str(), 0, nullptr, 0);
            // Skipping drops just this grade; the slot's entry is still added below, with no
            // grades if none could be opened.
            if (!object.IsValid()) continue;
            GradeResult grade;
            grade.object = name;
            object.GetValue(kGradeSlot, grade.grade);
            grade.materials = ReadList(object, kMaterialSlot);
            entry.grades.push_back(std::move(grade));
        }
        results.material_slots.push_back(std::move(entry));
    }
    for (const std::string& slot : ReadList(top, kAllowanceSlotList)) {
        AllowanceSlotResult entry;
        entry.slot = slot;
        std::vector<std::string> names = ReadList(top, slot.c_str());
        // Only the first name is used. Without a usable object the entry still goes into the list,
        // with an empty object name and no allowances.
        if (!names.empty()) {
            CqvGenericObject object(0, db, names.front().c_str(), 0, nullptr, 0);
            if (object.IsValid()) {
                entry.object = names.front();
                entry.allowances = ReadAllSlots(object);
            }
        }
        results.allowance_slots.push_back(std::move(entry));
    }
    std::vector<std::string> final_name = ReadList(top, kFinalSlotValues);
    if (!final_name.empty()) {
        CqvGenericObject object(0, db, final_name.front().c_str(), 0, nullptr, 0);
        if (object.IsValid()) results.final_values = FinalValues{final_name.front(),
                                                                 ReadAllSlots(object)};
    }
    return results;
}

// Opens each object in the database and keeps those whose list slot can be read; what the list
// holds is not looked at.
std::vector<std::string> ResultComponents(const std::string& msresult_path) {
    std::vector<std::string> out;
    CqvODB db(0, msresult_path.c_str(), 0);
    CStrList names;
    if (!db.Exists() || !db.GetObjects(names)) return out;
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* name = names.GetTextAt(i);
        if (!name) continue;
        CqvGenericObject object(0, msresult_path.c_str(), name, 0, nullptr, 0);
        CqvSlot list(nullptr, 0);
        if (object.IsValid() && object.GetValue(kMaterialSlotList, list) && list.IsValid())
            out.emplace_back(name);
    }
    return out;
}

}  // namespace core
