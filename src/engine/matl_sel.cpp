// The dispatcher: looks up the equipment text in MENUTEXT "Process equipment" (once per key),
// creates the selector of the material class and runs it.
#include "engine/matl_sel.h"

#include <memory>

#include "engine/selectors.h"
#include "core/entry_line.h"
#include "engine/trace.h"
#include "host/qv_odb.h"


CMatlSel::CMatlSel() = default;
CMatlSel::~CMatlSel() = default;

int CMatlSel::Select(SelectionRequest* request, const char* class_name) {
    if (!request) return 0;
    menutext_ = request->databases.menutext;
    int result = LoadEquipmentText(request->equipment_key.c_str());
    const int code = ClassCode(class_name);
    if (engine::TraceSink* sink = engine::GetTraceSink())
        sink->Select(*request, class_name ? class_name : "", code);

    std::unique_ptr<CPlate> selector;
    switch (code) {
        case 0: selector = std::make_unique<CPlate>(); break;
        case 1: selector = std::make_unique<CTube>(); break;
        case 2: selector = std::make_unique<CClad>(); break;
        case 3: selector = std::make_unique<CCast>(); break;
        default: return 0;
    }
    if (result) result = selector->SelectMaterials(request, equipment_text_.c_str());
    return result;
}

int CMatlSel::ClassCode(const char* class_name) const {
    return core::MaterialClassCode(class_name);
}

int CMatlSel::LoadEquipmentText(const char* key) {
    engine::TraceSink* sink = engine::GetTraceSink();
    const std::string wanted = key ? key : "";
    if (loaded_ && wanted == cached_key_) {
        if (sink) sink->EquipmentText(wanted, true, true);
        return 1;
    }
    CqvGenericObject object(0, menutext_.c_str(), "Process equipment", 0, nullptr, 0);
    if (!object.IsValid() || !object.Exists()) {
        // Not cached: a later call with the same key tries again rather than passing unchecked.
        loaded_ = false;
        TraceMessage("%s %s.", "Could not open file", menutext_.c_str());
        if (sink) sink->EquipmentText(wanted, false, false);
        return 0;
    }
    cached_key_ = wanted;
    loaded_ = true;
    // A key without a slot still counts as found, with an empty equipment text.
    equipment_text_.clear();
    object.GetValue(wanted.c_str(), equipment_text_);
    if (sink) sink->EquipmentText(wanted, false, true);
    return 1;
}
