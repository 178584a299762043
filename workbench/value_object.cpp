// The host handle roots and the slot operations every valued host object shares. The
// operations are written once, over CqvImpl's ReadSlot / ReadSlotInherited / WriteSlot /
// ListSlots, so a database object and a project object read and write alike. A handle without
// state (impl_ null) answers every call with 0 and leaves the outputs untouched.
#include <new>

#include "c_number.h"
#include "host/qv_odb.h"
#include "impl.h"
#include "slot_text.h"

namespace wb {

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

std::string SlotTextWithUnits(const SlotValue& value) {
    if (value.kind == SlotValue::kNumber && !value.units.empty())
        return num::FormatG(value.number) + "\n" + value.units;
    return SlotText(value);
}

bool SlotNumber(const SlotValue& value, double& number, std::string& units) {
    if (value.kind == SlotValue::kNumber) {
        number = value.number;
        units = value.units;
        return true;
    }
    if (value.kind == SlotValue::kText) {
        double parsed = 0;
        if (!num::Parse(value.text, parsed)) return false;
        number = parsed;
        units.clear();
        return true;
    }
    return false;
}

}  // namespace wb

// ---- allocator and roots ----

void* CqvBaseMem::operator new(std::size_t size) { return ::operator new(size); }
void CqvBaseMem::operator delete(void* p) noexcept { ::operator delete(p); }

CqvBase::~CqvBase() { delete impl_; }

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
int CqvSlot::HasUnits() const { return kind_ == kNumber && !units_.empty() ? 1 : 0; }
double CqvSlot::Number() const { return number_; }
const char* CqvSlot::Text() const { return text_.c_str(); }
const char* CqvSlot::Units() const { return units_.c_str(); }
const CStrList& CqvSlot::List() const { return list_; }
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
void CqvSlot::SetList(const CStrList& list) {
    Clear();
    kind_ = kList;
    list_ = list;
}

// ---- CqvValueObject ----

namespace {

bool Read(const CqvImpl* impl, const char* slot, SlotValue& value, bool inherited) {
    if (!impl || !slot) return false;
    return inherited ? impl->ReadSlotInherited(slot, value) : impl->ReadSlot(slot, value);
}

int Write(CqvImpl* impl, const char* slot, const SlotValue& value) {
    if (!impl || !slot) return 0;
    return impl->WriteSlot(slot, value) ? 1 : 0;
}

}  // namespace

int CqvValueObject::GetValue(const char* slot, std::string& text) const {
    SlotValue value;
    if (!Read(impl_, slot, value, false)) return 0;
    text = wb::SlotText(value);
    return 1;
}

int CqvValueObject::GetValue(const char* slot, double& number, std::string& units) const {
    SlotValue value;
    if (!Read(impl_, slot, value, false)) return 0;
    return wb::SlotNumber(value, number, units) ? 1 : 0;
}

int CqvValueObject::GetValue(const char* slot, CqvSlot& holder) const {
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
            CStrList list;
            for (const std::string& entry : value.list) list.Append(entry.c_str());
            holder.SetList(list);
            break;
        }
    }
    return 1;
}

int CqvValueObject::GetValueWithInheritance(const char* slot, std::string& text,
                                            void* unused) const {
    SlotValue value;
    if (!Read(impl_, slot, value, true)) return 0;
    text = wb::SlotText(value);
    return 1;
}

int CqvValueObject::GetValueWithInheritance(const char* slot, double& number,
                                            std::string& units) const {
    SlotValue value;
    if (!Read(impl_, slot, value, true)) return 0;
    return wb::SlotNumber(value, number, units) ? 1 : 0;
}

int CqvValueObject::GetSlots(CStrList& names, int option1, int option2) const {
    if (!impl_) return 0;
    std::vector<std::pair<std::string, SlotValue>> slots;
    if (!impl_->ListSlots(slots)) return 0;
    for (const auto& slot : slots) names.Append(slot.first.c_str());
    return 1;
}

int CqvValueObject::LoadAllSlots(CStrList& names, CStrList& values, int option,
                                 QV_SLOT_TYPE type) const {
    if (!impl_) return 0;
    std::vector<std::pair<std::string, SlotValue>> slots;
    if (!impl_->ListSlots(slots)) return 0;
    for (const auto& [name, value] : slots) {
        names.Append(name.c_str());
        values.Append(wb::SlotTextWithUnits(value).c_str());
    }
    return 1;
}

int CqvValueObject::SetValue(const char* slot, const char* text, int flags) {
    SlotValue value;
    value.kind = SlotValue::kText;
    value.text = text ? text : "";
    return Write(impl_, slot, value);
}

int CqvValueObject::SetValue(const char* slot, double number, const char* units, int flags) {
    SlotValue value;
    value.kind = SlotValue::kNumber;
    value.number = number;
    value.units = units ? units : "";
    return Write(impl_, slot, value);
}

int CqvValueObject::SetValue(const char* slot, const CStrList& list, int flags) {
    SlotValue value;
    value.kind = SlotValue::kList;
    for (int i = 0; i < list.GetLength(); ++i) value.list.emplace_back(list.GetTextAt(i));
    return Write(impl_, slot, value);
}
