// A component's selection logic as the run loads it from DESCRIP: the object named after the
// component's codes, or the one its "type" slot names. The run's analysis loop and the plant
// checks of the command line read the entries here, so that a check judges the entries a run
// will walk.
#pragma once

#include <string>

#include "host/qv_lists.h"

namespace core {

// The entries of the selection logic logic_name of the DESCRIP database at descrip: slot names
// and values in stored order. When the object's "type" slot holds a text, the entries are those
// of the object that text names (one step: that object's own "type" is an ordinary entry).
// 1 when the logic was loaded and both lists hold entries; 0 when DESCRIP cannot be opened, has
// no such object (nor the type it names) or the object has no slots.
int LoadSelectionLogic(const char* descrip, CStrList& names, CStrList& values,
                       const char* logic_name);

// What LoadSelectionLogic found: the logic loaded, or why not. kNoLogic: DESCRIP cannot be
// opened or has no object logic_name; kNoType: the object's "type" names an object DESCRIP
// does not have; kNoEntries: the object whose slots were loaded (the logic, or the one its
// type names) has none.
enum class LogicLoad { kLoaded, kNoLogic, kNoType, kNoEntries };
// LoadSelectionLogic, saying why it gave 0. type: the "type" text that was followed, "" when
// the logic's own slots were loaded (or it was not found).
LogicLoad ReadSelectionLogic(const char* descrip, CStrList& names, CStrList& values,
                             const char* logic_name, std::string& type);

}  // namespace core
