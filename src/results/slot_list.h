// Reading a slot as a list, the one rule every reader of the results database shares: a text
// slot is split at line feeds, a list slot is taken entry by entry, anything else (a number, a
// missing slot) gives nothing. A slot written as a single text therefore reads back as a
// one-entry list, which is how a slot naming one object is read.
#pragma once

#include "host/qv_lists.h"
#include "host/qv_odb.h"

namespace results {

// Appends the entries of holder to list by the rule above; an invalid holder adds nothing.
void AppendSlotList(const CqvSlot& holder, CStrList& list);

// Reads object's slot into a fresh holder and appends its entries to list by the rule above.
// Gives the number of entries appended (0 also when the slot is missing).
int ReadSlotList(const CqvValueObject& object, const char* slot, CStrList& list);

// The handle opened with create 0 names an object that is there.
inline bool Present(const CqvGenericObject& object) {
    return object.IsValid() != 0 && object.Exists() != 0;
}

}  // namespace results
