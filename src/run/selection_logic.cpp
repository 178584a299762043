// The component's selection logic: its name, formed from the component's codes, and its
// entries, loaded from the DESCRIP object of that name (or the one its "type" slot names).
#include "core/component_codes.h"
#include "core/selection_logic.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "core/database_paths.h"

std::string CSelectionJob::SelectionLogicName() const {
    return core::SelectionLogicName(category_code_, item_type_code_);
}

int CSelectionJob::LoadSelectionLogic(CStrList& names, CStrList& values, const char* logic_name) {
    return core::LoadSelectionLogic(databases_.descrip.c_str(), names, values, logic_name);
}
