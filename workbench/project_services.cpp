// The project's services of src/host/qv_services.h: criteria and unit system of the current
// project (the store created or opened last), and the hand-over of a chosen value to an
// object's slot in the unit system's base length unit.
#include <cctype>
#include <mutex>

#include "host/qv_services.h"
#include "project_impl.h"

namespace wb::project {

namespace {

std::mutex current_mutex;
std::weak_ptr<ProjectDb> current;

// A value handle on a stored object, for reading it through the shared slot code.
class ValueHandle final : public CqvValueObject {
public:
    explicit ValueHandle(CqvImpl* impl) : CqvValueObject(impl) {}
};

CqvImpl* CriteriaSection(const char* section) {
    std::shared_ptr<ProjectDb> db = CurrentProject();
    if (!db || !section) return new NullImpl;
    try {
        if (auto row = db->Find(db->ProjectId(), kClassCriteria, section))
            return new StoredImpl(db, *row);
    } catch (const std::exception&) {
    }
    return new NullImpl;
}

}  // namespace

bool SameUnits(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void SetCurrentProject(const std::shared_ptr<ProjectDb>& db) {
    std::lock_guard lock(current_mutex);
    current = db;
}

std::shared_ptr<ProjectDb> CurrentProject() {
    std::lock_guard lock(current_mutex);
    return current.lock();
}

}  // namespace wb::project

using namespace wb::project;

// 0 (inch-pound) when no project is open.
int units_get_unit_type() {
    std::shared_ptr<ProjectDb> db = CurrentProject();
    return db ? db->UnitSystem() : 0;
}

int pxl_get_criteria_value_c(const char* section, const char* criterion, std::string& out) {
    if (!criterion) return 0;
    ValueHandle criteria(CriteriaSection(section));
    return criteria.GetValue(criterion, out);
}

// A number without units is taken as given; one whose units cannot be converted to the asked
// units gives 0 and leaves *out untouched.
int pxl_get_and_adjust_criteria_n(const char* section, const char* criterion, double* out,
                                  const char* units) {
    if (!criterion || !out) return 0;
    ValueHandle criteria(CriteriaSection(section));
    double number = 0;
    std::string from;
    if (!criteria.GetValue(criterion, number, from)) return 0;
    if (units && *units && !from.empty() && !SameUnits(from, units)) {
        std::string work;
        if (!units_adjust(from.c_str(), units, &number, &number, work, "", "b")) return 0;
    }
    *out = number;
    return 1;
}

// The target is the metric base (the base argument, "MM" when it is empty) under a non-zero
// unit system and "INCHES" under 0. A value without units, or in units that do not convert to
// a length, is stored as given. The fifth argument (the same units again) is not needed.
int ob_adjust_and_add_in_correct_base_type_api(CqvGenericObject* object, const char* slot,
                                               double value, const char* units_from,
                                               const char* units_to, const char* base,
                                               int unit_system) {
    if (!object || !slot || !*slot) return 0;
    std::string target = unit_system ? (base && *base ? base : "MM") : "INCHES";
    std::string units = units_from ? units_from : "";
    if (!units.empty() && !SameUnits(units, target)) {
        std::string work;
        double converted = value;
        if (units_adjust(units.c_str(), target.c_str(), &converted, &converted, work, "", "b")) {
            value = converted;
            units = target;
        }
    }
    return object->SetValue(slot, value, units.c_str());
}
