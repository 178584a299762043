// The answers of an object database's objects table that a connection remembers between its
// reads (odb_store.h): object ids by name, and for each id whether the object exists and which
// object it inherits from. Laid out for knowledge bases of 100,000 objects and more, where a
// node-based map costs a cache miss at each of its three hops: names are found by open
// addressing over small slots with the names side by side in one block (a lookup touches a
// slot and one name's bytes), and the facts of an id lie in a vector indexed by the id (ids
// are the rows of the objects table, 1, 2, ... in a file the workbench wrote).
// Host-internal: never included by the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb::odb {

class RememberedObjects {
  public:
    // Bounds on the memory kept for a knowledge base of any size (about 33 MB at most: 13 of
    // slots, 16 of names, 4 of facts): past this many names, or this many bytes of them, the
    // names are dropped and gathered anew; the facts of ids from kIdsBelow on are not kept.
    static constexpr std::size_t kMostNames = 1 << 18;
    static constexpr std::int64_t kIdsBelow = 1 << 18;
    static constexpr std::size_t kMostNameBytes = 16u << 20;

    // The id remembered for name (0 for "no such object"); false when none is.
    bool FindId(std::string_view name, std::int64_t& id) const;
    // Remembers the id of name (0: no such object); a name remembered already keeps its id.
    void SetId(std::string_view name, std::int64_t id);

    bool KnownToExist(std::int64_t id) const {
        return InRange(id) && facts_[static_cast<std::size_t>(id)].exists;
    }
    void SetExists(std::int64_t id);
    // The parent remembered for id (0 for none); false when none is.
    bool FindParent(std::int64_t id, std::int64_t& parent) const;
    void SetParent(std::int64_t id, std::int64_t parent);

    void Clear();

  private:
    struct Slot {
        std::uint64_t hash = 0;
        std::int64_t id = 0;
        std::uint32_t offset = kEmpty;  // of the name in names_; kEmpty for a free slot
        std::uint32_t length = 0;
    };
    struct Facts {
        std::int64_t parent = -1;  // -1: not known
        bool exists = false;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    bool InRange(std::int64_t id) const {
        return id > 0 && static_cast<std::size_t>(id) < facts_.size();
    }
    Facts* FactsOf(std::int64_t id);
    // The slot holding name, else the free slot where it would go (slots_ must not be empty).
    std::size_t SlotOf(std::uint64_t hash, std::string_view name) const;
    void Grow();

    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t names_count_ = 0;
    std::string names_;
    std::vector<Facts> facts_;
};

}  // namespace wb::odb
