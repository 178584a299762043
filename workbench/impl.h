// The state behind every host handle. Each kind of host object (database object, database,
// project object, stream, simulation-case object, configuration record, connector) has its own
// CqvImpl subclass; the host classes of src/host hold a CqvImpl* and forward to it, so the slot
// operations of CqvValueObject are written once, over ReadSlot / WriteSlot / ListSlots.
// A handle owns its CqvImpl: ~CqvBase deletes it.
// Host-internal: never included by the module.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One stored slot value.
struct SlotValue {
    enum Kind { kText, kNumber, kList } kind = kText;
    std::string text;               // kText
    double number = 0;              // kNumber
    std::string units;              // kNumber (may be empty)
    std::vector<std::string> list;  // kList
};

class CqvImpl {
public:
    virtual ~CqvImpl() = default;
    // The handle refers to something that is there.
    virtual bool Valid() const = 0;
    virtual std::string Name() const = 0;
    // Own slots only. false when there is no such slot (or the handle is not valid).
    virtual bool ReadSlot(const std::string& slot, SlotValue& value) const = 0;
    // Own slot, else along the inheritance chain (cycle-safe). Default: own slots only.
    virtual bool ReadSlotInherited(const std::string& slot, SlotValue& value) const {
        return ReadSlot(slot, value);
    }
    // Sets a slot: an existing slot keeps its place, a new one goes last.
    virtual bool WriteSlot(const std::string& slot, const SlotValue& value) = 0;
    // All own slots in stored order.
    virtual bool ListSlots(std::vector<std::pair<std::string, SlotValue>>& slots) const = 0;

    // Shortcuts a kind of object may offer for the calls a module makes most; the defaults
    // go through ReadSlot / ListSlots. The text form of a slot (slot_text.h) into text, which
    // is left untouched when there is no such slot:
    virtual bool ReadSlotText(const std::string& slot, std::string& text, bool inherited) const;
    // Own slot names in stored order, each passed to add(context, name, length):
    virtual bool ListSlotNames(void (*add)(void*, const char*, int), void* context) const;

    // For the host-call counters: a database object gives its file and id (project objects,
    // streams and the rest give false).
    virtual bool OdbTarget(const std::string*& path, std::int64_t& id) const { return false; }

    // Name() kept alive for CqvBaseObject::ObjectName (valid until the next call).
    const char* NameText() const {
        name_text_ = Name();
        return name_text_.c_str();
    }

private:
    mutable std::string name_text_;
};
