// Placeholder until the selection engine lands: selects nothing.
#include "engine/matl_sel.h"

CMatlSel::CMatlSel() = default;
CMatlSel::~CMatlSel() = default;
int CMatlSel::Select(SelectionRequest*, const char*) { return 0; }
int CMatlSel::ClassCode(const char*) const { return -1; }
int CMatlSel::LoadEquipmentText(const char*) { return 0; }
