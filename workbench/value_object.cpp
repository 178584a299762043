// The host handle roots and the slot operations every valued host object shares. The
// operations are written once, over CqvImpl's ReadSlot / ReadSlotInherited / WriteSlot /
// ListSlots, so a database object and a project object read and write alike. A handle without
// state (impl_ null) answers every call with 0 and leaves the outputs untouched.
#include <new>

#include "c_number.h"
#include "host/qv_odb.h"
#include "host_counters.h"
#include "impl.h"
#include "slot_text.h"

namespace wb {

// A text comes back as it is and a number without its units. List entries are joined by single
// line feeds, so "a" and "b" give "a\nb". An empty list and an empty text both give "", so the
// kind cannot be recovered from the result.
std::string SlotText(const SlotValue& value) {
    switch (value.kind) {
        case SlotValue::kText:
            return value.text;
        case SlotValue::kNumber:
            return num::FormatG(value.number);
        case SlotValue::kList: {
            std::string joined;
            for (std::size_t i = 0; i < value.list.size(); ++i) {
                if (i) joined += '\n';
                joined += value.list[i];
            }
            return joined;
        }
    }
    return {};
}

// Units go on a second line after the number. A number without units falls through to SlotText, so
// there is no trailing line feed, and the same holds for texts and lists.
std::string SlotTextWithUnits(const SlotValue& value) {
    if (value.kind == SlotValue::kNumber && !value.units.empty())
        return num::FormatG(value.number) + "\n" + value.units;
    return SlotText(value);
}

// Both outputs are written only on success. A list is never a number, even when its one entry
// looks like one.
bool SlotNumber(const SlotValue& value, double& number, std::string& units) {
    if (value.kind == SlotValue::kNumber) {
        number = value.number;
        units = value.units;
        return true;
    }
    if (value.kind == SlotValue::kText) {
        // Parsed into a local first, so that a text that is no number leaves the caller's number
        // as it was.
        double parsed = 0;
        if (!num::Parse(value.text, parsed)) return false;
        number = parsed;
        // A text carries no separate units, so whatever the caller's string held before must not
        // pass for this value's units.
        units.clear();
        return true;
    }
    return false;
}

}  // namespace wb

// ---- shortcuts of CqvImpl, by default over ReadSlot / ListSlots ----

bool CqvImpl::ReadSlotText(const std::string& slot, std::string& text, bool inherited) const {
    // Goes through a full SlotValue, and text keeps its old content when the slot cannot be read.
    SlotValue value;
    if (!(inherited ? ReadSlotInherited(slot, value) : ReadSlot(slot, value))) return false;
    text = wb::SlotText(value);
    return true;
}

// The pointer given to add points into the local vector, so add must copy the name before it
// returns. The length goes with it, so add need not look for a terminator.
bool CqvImpl::ListSlotNames(void (*add)(void*, const char*, int), void* context) const {
    std::vector<std::pair<std::string, SlotValue>> slots;
    if (!ListSlots(slots)) return false;
    for (const auto& slot : slots) add(context, slot.first.data(), static_cast<int>(slot.first.size()));
    return true;
}

// ---- allocator and roots ----

void* CqvBaseMem::operator new(std::size_t size) { return ::operator new(size); }
// Counterpart of the operator new above: both use the global allocator, so changing one means
// changing the other.
void CqvBaseMem::operator delete(void* p) noexcept { ::operator delete(p); }

// The handle owns impl_. The counters are told before the delete, while the pointer still names a
// live object.
CqvBase::~CqvBase() {
    wb::counters::HandleGone(impl_);
    delete impl_;
}

// Gives "" and not null for a handle without state or one that is no longer valid, so a caller can
// use the result as a string unchecked.
const char* CqvBaseObject::ObjectName() const {
    if (!impl_ || !impl_->Valid()) return "";
    return impl_->NameText();
}

// ---- CqvSlot ----

CqvSlot::CqvSlot(const char* name, int type) {}
int CqvSlot::IsValid() const { return kind_ != kNone ? 1 : 0; }
int CqvSlot::IsNumber() const { return kind_ == kNumber ? 1 : 0; }
int CqvSlot::IsText() const { return kind_ == kText ? 1 : 0; }
int CqvSlot::IsList() const { return kind_ == kList ? 1 : 0; }
// Units count only on a number; a text or list slot answers 0.
int CqvSlot::HasUnits() const { return kind_ == kNumber && !units_.empty() ? 1 : 0; }
double CqvSlot::Number() const { return number_; }
const char* CqvSlot::Text() const { return text_.c_str(); }
const char* CqvSlot::Units() const { return units_.c_str(); }
const CStrList& CqvSlot::List() const { return list_; }
// Resets every field and not just the kind, because the accessors return their field without
// looking at the kind. The setters below rely on this to leave nothing of the previous value
// behind.
void CqvSlot::Clear() {
    kind_ = kNone;
    text_.clear();
    number_ = 0;
    units_.clear();
    list_.RemoveAll();
}
void CqvSlot::SetText(const std::string& text) {
    Clear();
    kind_ = kText;
    text_ = text;
}
void CqvSlot::SetNumber(double number, const std::string& units) {
    Clear();
    kind_ = kNumber;
    number_ = number;
    units_ = units;
}
// The list must not be this slot's own List(), since Clear empties that before the copy is made.
void CqvSlot::SetList(const CStrList& list) {
    Clear();
    kind_ = kList;
    list_ = list;
}
// Hands out the slot's own list to be filled in place, which saves building a list and copying it.
// The next Clear or setter empties it again.
CStrList& CqvSlot::StartList() {
    Clear();
    kind_ = kList;
    return list_;
}

// ---- CqvValueObject ----

namespace {

namespace counters = wb::counters;

// Counts one value call of the kind given for database objects (odb) or project objects, and
// records a database read when reads are recorded.
void Counted(const CqvImpl* impl, counters::Call odb, counters::Call project,
             counters::Read::Op op, const char* slot) {
    // The cheap way out when counting is off; it also keeps the null impl away from the OdbTarget
    // call below.
    if (!counters::Enabled() || !impl) return;
    const std::string* path = nullptr;
    std::int64_t id = 0;
    // OdbTarget both tells the two kinds of object apart and fills path and id, which are used
    // only when it answers true.
    if (impl->OdbTarget(path, id)) {
        counters::Count(odb);
        // Writes are counted but never recorded, so the op that Write passes has no effect on the
        // record.
        if (counters::Recording() && odb != counters::kOdbWrite)
            counters::RecordRead(op, *path, id, slot ? slot : "");
    } else {
        counters::Count(project);
        counters::ItemUsed(impl);
    }
}

bool Read(const CqvImpl* impl, const char* slot, SlotValue& value, bool inherited) {
    // Counted before the arguments are checked, so a call with a null slot name on a live handle
    // still counts, and a recorded one has an empty name.
    Counted(impl, counters::kOdbRead, counters::kProjectRead,
            inherited ? counters::Read::kInherited : counters::Read::kSlot, slot);
    // Must come before the calls below, which build a std::string from slot; that is undefined for
    // a null pointer.
    if (!impl || !slot) return false;
    return inherited ? impl->ReadSlotInherited(slot, value) : impl->ReadSlot(slot, value);
}

int ReadText(const CqvImpl* impl, const char* slot, std::string& text, bool inherited) {
    Counted(impl, counters::kOdbRead, counters::kProjectRead,
            inherited ? counters::Read::kInherited : counters::Read::kSlot, slot);
    if (!impl || !slot) return 0;
    thread_local std::string name;  // the slot name, without an allocation per call
    // Reuses the capacity left by earlier calls on this thread. The implementation gets a
    // reference to this string, so it must not come back into ReadText while it still needs the
    // name.
    name.assign(slot);
    return impl->ReadSlotText(name, text, inherited) ? 1 : 0;
}

int Write(CqvImpl* impl, const char* slot, const SlotValue& value) {
    Counted(impl, counters::kOdbWrite, counters::kProjectWrite, counters::Read::kSlot, slot);
    if (!impl || !slot) return 0;
    return impl->WriteSlot(slot, value) ? 1 : 0;
}

}  // namespace

int CqvValueObject::GetValue(const char* slot, std::string& text) const {
    return ReadText(impl_, slot, text, false);
}

// A result of 0 means either that the slot could not be read or that its value is no number, such
// as a list or the text "abc".
int CqvValueObject::GetValue(const char* slot, double& number, std::string& units) const {
    SlotValue value;
    if (!Read(impl_, slot, value, false)) return 0;
    return wb::SlotNumber(value, number, units) ? 1 : 0;
}

int CqvValueObject::GetValue(const char* slot, CqvSlot& holder) const {
    // Cleared before the read, so after any failure, a handle without state included, the holder
    // is empty and IsValid() gives 0, not the value of an earlier call.
    holder.Clear();
    SlotValue value;
    if (!Read(impl_, slot, value, false)) return 0;
    switch (value.kind) {
        case SlotValue::kText:
            holder.SetText(value.text);
            break;
        case SlotValue::kNumber:
            holder.SetNumber(value.number, value.units);
            break;
        case SlotValue::kList: {
            CStrList& list = holder.StartList();
            for (const std::string& entry : value.list) list.Append(entry.c_str());
            break;
        }
    }
    return 1;
}

int CqvValueObject::GetValueWithInheritance(const char* slot, std::string& text,
                                            void* unused) const {
    return ReadText(impl_, slot, text, true);
}

int CqvValueObject::GetValueWithInheritance(const char* slot, double& number,
                                            std::string& units) const {
    SlotValue value;
    if (!Read(impl_, slot, value, true)) return 0;
    return wb::SlotNumber(value, number, units) ? 1 : 0;
}

int CqvValueObject::GetSlots(CStrList& names, int option1, int option2) const {
    Counted(impl_, counters::kOdbList, counters::kProjectList, counters::Read::kSlotNames, "");
    if (!impl_) return 0;
    std::string name;
    struct Context {
        CStrList* names;
        std::string* name;
    } context{&names, &name};
    // The callback is a plain function pointer, so the lambda cannot capture and reaches its data
    // through the context. The shared string turns pointer and length into the terminated text
    // that Append is given.
    auto add = [](void* c, const char* text, int n) {
        auto* ctx = static_cast<Context*>(c);
        ctx->name->assign(text, static_cast<std::size_t>(n));
        ctx->names->Append(ctx->name->c_str());
    };
    return impl_->ListSlotNames(add, &context) ? 1 : 0;
}

int CqvValueObject::LoadAllSlots(CStrList& names, CStrList& values, int option,
                                 QV_SLOT_TYPE type) const {
    Counted(impl_, counters::kOdbList, counters::kProjectList, counters::Read::kAllSlots, "");
    if (!impl_) return 0;
    std::vector<std::pair<std::string, SlotValue>> slots;
    if (!impl_->ListSlots(slots)) return 0;
    // Names and values are appended in step, so entry i of one belongs to entry i of the other if
    // both lists came in with equal lengths. Neither list is emptied first.
    for (const auto& [name, value] : slots) {
        names.Append(name.c_str());
        values.Append(wb::SlotTextWithUnits(value).c_str());
    }
    return 1;
}

int CqvValueObject::SetValue(const char* slot, const char* text, int flags) {
    SlotValue value;
    value.kind = SlotValue::kText;
    // A null text is written as an empty text, since assigning a null pointer to a std::string is
    // undefined.
    value.text = text ? text : "";
    return Write(impl_, slot, value);
}

int CqvValueObject::SetValue(const char* slot, double number, const char* units, int flags) {
    SlotValue value;
    value.kind = SlotValue::kNumber;
    value.number = number;
    // Null units become "", which is how a number without units is held.
    value.units = units ? units : "";
    return Write(impl_, slot, value);
}

int CqvValueObject::SetValue(const char* slot, const CStrList& list, int flags) {
    SlotValue value;
    value.kind = SlotValue::kList;
    // Copies the entries in order; an empty list is still written, as a list value with no
    // entries.
    for (int i = 0; i < list.GetLength(); ++i) value.list.emplace_back(list.GetTextAt(i));
    return Write(impl_, slot, value);
}
