// The component's selection logic: its name, formed from the component's codes, and its
// entries, loaded from the DESCRIP object of that name (or the one its "type" slot names).
#include "core/component_codes.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "core/database_paths.h"

std::string CSelectionJob::SelectionLogicName() const {
    return core::SelectionLogicName(category_code_, item_type_code_);
}

// The DESCRIP object of logic_name, or, when its "type" slot holds a text, the object that
// text names (one step: that object's own "type" is an ordinary entry). 1 when the logic was
// loaded and both lists hold entries.
int CSelectionJob::LoadSelectionLogic(CStrList& names, CStrList& values, const char* logic_name) {
    std::string type;
    int loaded = 0;
    {
        CqvGenericObject logic(0, databases_.descrip.c_str(), logic_name, 0, nullptr, 0);
        if (!logic.IsValid() || !logic.Exists()) return 0;
        if (!logic.GetValue("type", type)) type.clear();
        if (type.empty()) loaded = logic.LoadAllSlots(names, values, 0, QV_SLOT_ANY);
    }
    if (!loaded && !type.empty()) {
        CqvGenericObject logic(0, databases_.descrip.c_str(), type.c_str(), 0, nullptr, 0);
        if (!logic.IsValid() || !logic.Exists()) return 0;
        loaded = logic.LoadAllSlots(names, values, 0, QV_SLOT_ANY);
    }
    return loaded && !names.IsEmpty() && !values.IsEmpty() ? 1 : 0;
}
