// A connection's remembered answers of the objects table (see remembered_objects.h).
#include "remembered_objects.h"

#include <algorithm>
#include <functional>

namespace wb::odb {

std::size_t RememberedObjects::SlotOf(std::uint64_t hash, std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.offset == kEmpty) return i;
        if (slot.hash == hash && slot.length == name.size() &&
            std::string_view(names_.data() + slot.offset, slot.length) == name)
            return i;
    }
}

bool RememberedObjects::FindId(std::string_view name, std::int64_t& id) const {
    if (slots_.empty()) return false;
    const Slot& slot = slots_[SlotOf(std::hash<std::string_view>()(name), name)];
    if (slot.offset == kEmpty) return false;
    id = slot.id;
    return true;
}

void RememberedObjects::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot());
    for (const Slot& slot : old)
        if (slot.offset != kEmpty)
            slots_[SlotOf(slot.hash, std::string_view(names_.data() + slot.offset, slot.length))] =
                slot;
}

void RememberedObjects::SetId(std::string_view name, std::int64_t id) {
    if (names_count_ >= kMostNames || names_.size() + name.size() > kMostNameBytes) {
        slots_.clear();
        names_.clear();
        names_count_ = 0;
    }
    if (name.size() > kMostNameBytes) return;
    if ((names_count_ + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t hash = std::hash<std::string_view>()(name);
    Slot& slot = slots_[SlotOf(hash, name)];
    if (slot.offset != kEmpty) return;
    slot.hash = hash;
    slot.id = id;
    slot.offset = static_cast<std::uint32_t>(names_.size());
    slot.length = static_cast<std::uint32_t>(name.size());
    names_.append(name);
    ++names_count_;
}

RememberedObjects::Facts* RememberedObjects::FactsOf(std::int64_t id) {
    if (id <= 0 || id >= kIdsBelow) return nullptr;
    const auto index = static_cast<std::size_t>(id);
    if (index >= facts_.size())
        facts_.resize(std::min(std::max(index + 1, facts_.size() * 2),
                               static_cast<std::size_t>(kIdsBelow)));
    return &facts_[index];
}

void RememberedObjects::SetExists(std::int64_t id) {
    if (Facts* facts = FactsOf(id)) facts->exists = true;
}

bool RememberedObjects::FindParent(std::int64_t id, std::int64_t& parent) const {
    if (!InRange(id) || facts_[static_cast<std::size_t>(id)].parent < 0) return false;
    parent = facts_[static_cast<std::size_t>(id)].parent;
    return true;
}

void RememberedObjects::SetParent(std::int64_t id, std::int64_t parent) {
    if (parent < 0) return;
    if (Facts* facts = FactsOf(id)) facts->parent = parent;
}

void RememberedObjects::Clear() {
    slots_.clear();
    names_.clear();
    names_count_ = 0;
    facts_.clear();
}

}  // namespace wb::odb
