// The text forms of a stored slot value, shared by every kind of host object so that a
// database object, a project object and a stream answer a text read the same way.
// Host-internal: never included by the module.
#pragma once

#include <string>

#include "impl.h"

namespace wb {

// A text's text, a list's entries joined by line feeds, a number printed with "%g"
// (C locale, units left out).
std::string SlotText(const SlotValue& value);
// As SlotText, except that a number with units gives the number, a line feed and the units
// (the form of LoadAllSlots).
std::string SlotTextWithUnits(const SlotValue& value);
// The number form: a number's number and units, or a text whose whole text is a number
// (blanks around it allowed) with empty units. false for a list or any other text.
bool SlotNumber(const SlotValue& value, double& number, std::string& units);

}  // namespace wb
