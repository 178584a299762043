/*
 * Loads a component's selection logic from a database into lists of slot names and values,
 * following a reference in the object's type slot at most once. LoadSelectionLogic reduces the
 * detailed outcome to 1 or 0.
 */
#include "core/selection_logic.h"

#include <string>

#include "host/qv_odb.h"

namespace core {

LogicLoad ReadSelectionLogic(const char* descrip, CStrList& names, CStrList& values,
                             const char* logic_name, std::string& type) {
    type.clear();
    int loaded = 0;
    {
        // The inner scope ends this object's lifetime before the second object is opened.
        CqvGenericObject logic(0, descrip, logic_name, 0, nullptr, 0);
        if (!logic.IsValid() || !logic.Exists()) return LogicLoad::kNoLogic;
        if (!logic.GetValue("type", type)) type.clear();
        // A type text leaves loaded at 0 and the lists untouched, which sends control to the
        // second object.
        if (type.empty()) loaded = logic.LoadAllSlots(names, values, 0, QV_SLOT_ANY);
    }
    if (!loaded && !type.empty()) {
        CqvGenericObject logic(0, descrip, type.c_str(), 0, nullptr, 0);
        if (!logic.IsValid() || !logic.Exists()) return LogicLoad::kNoType;
        loaded = logic.LoadAllSlots(names, values, 0, QV_SLOT_ANY);
    }
    return loaded && !names.IsEmpty() && !values.IsEmpty() ? LogicLoad::kLoaded
                                                          : LogicLoad::kNoEntries;
}

int LoadSelectionLogic(const char* descrip, CStrList& names, CStrList& values,
                       const char* logic_name) {
    std::string type;
    return ReadSelectionLogic(descrip, names, values, logic_name, type) == LogicLoad::kLoaded
               ? 1
               : 0;
}

}  // namespace core
