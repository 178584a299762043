// The results database MSRESULT: the names of its slots and objects, written by the module and
// read by matsel and matsel-tools, and the one reader of what it holds for a component. Per
// component one component results object, named after the component, lists the material slots
// (each naming its grade result objects "<slot>-<grade>-<component>": grade and candidate
// materials), the allowance slots (each naming its allowance result object
// "<slot>-All Classes-<component>": one allowance per grade) and, after a cost optimisation,
// the final-values object with the values written into the component.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace core {

// The results database's name: the file a run writes in its current directory.
inline constexpr const char* kResultsDatabase = "MSRESULT";

// Slots of the component results object.
inline constexpr const char* kMaterialSlotList = "Material Slot List";
inline constexpr const char* kAllowanceSlotList = "Allowance Slot List";
inline constexpr const char* kFinalSlotValues = "Final Slot Values";
// Slots of a grade result object.
inline constexpr const char* kGradeSlot = "Class";
inline constexpr const char* kMaterialSlot = "Material";
// The middle part of an allowance result object's name.
inline constexpr const char* kAllGrades = "All Classes";


struct GradeResult {
    std::string object;  // the grade result object's name
    std::string grade;   // its "Class"
    std::vector<std::string> materials;
};

struct MaterialSlotResult {
    std::string slot;
    std::vector<GradeResult> grades;  // best grade first, as stored
};

struct SlotValueRead {
    std::string name;
    enum Kind { kText, kNumber, kList } kind = kText;
    std::string text;  // kText
    double number = 0;  // kNumber
    std::string units;  // kNumber, may be empty
    std::vector<std::string> list;  // kList
};

struct AllowanceSlotResult {
    std::string slot;
    std::string object;                   // the allowance result object, empty when missing
    std::vector<SlotValueRead> allowances;  // one per grade stored, named by the grade
};

struct FinalValues {
    std::string object;
    std::vector<SlotValueRead> values;
};

struct ComponentResults {
    std::string component;
    std::vector<MaterialSlotResult> material_slots;
    std::vector<AllowanceSlotResult> allowance_slots;
    std::optional<FinalValues> final_values;

    // The grade under which material is listed for slot (the best one), or "".
    std::string GradeOf(const std::string& slot, const std::string& material) const;
    // The final value of slot as text ("" when there is none); a number with its units.
    const SlotValueRead* FinalValue(const std::string& slot) const;
};

// The component's results in the database at msresult_path, or nothing when the database has
// no component results object of that name. Listed objects that are missing are skipped, as
// the module's own readers skip them.
std::optional<ComponentResults> ReadResults(const std::string& msresult_path,
                                            const std::string& component);

// The components that the database at msresult_path holds results for (objects with a
// "Material Slot List"), in stored order; empty when it holds none.
std::vector<std::string> ResultComponents(const std::string& msresult_path);

}  // namespace core
