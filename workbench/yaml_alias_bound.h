// A bound on what a YAML document's aliases copy. A parsed document shares an aliased node, but
// every reader that turns the document into databases or a project copies it once per alias, so
// a few kilobytes of nested aliases can stand for gigabytes of text ("a billion laughs"). This
// counts, over the document's events in order, how many bytes the aliases add when expanded, and
// refuses the document at the alias that passes the bound. Any event-stream reader can feed it;
// LoadOneDocument does before it builds the document. Host-internal.
#pragma once

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/mark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace wb {

// The refusals of an alias, worded once for every reader of YAML (the event counter below and
// the streaming reader of yaml_stream.h).
std::string AliasInsideItsNodeReason();
std::string AliasPastLimitReason(std::uint64_t limit);
// An event-stream reader keeps a copy of every anchored node for the aliases that may follow:
// anchors nested in anchors copy the same text once per level, without a single alias.
std::string AnchoredPastLimitReason(std::uint64_t limit);
// The refusal of collections nested too deeply; levels says how deep ("2001", "more than 500").
std::string NestedTooDeeplyReason(const std::string& levels);

class AliasExpansionBound {
  public:
    // What aliases may add to one document: far above any knowledge base or plant written by
    // hand, far below what would exhaust memory once copied into a store.
    static constexpr std::uint64_t kDefaultLimit = 64ull << 20;
    // What a node costs besides its text: about what a separator and an indent take when
    // written. Every counter of alias expansion counts nodes so (the streaming reader too).
    static constexpr std::uint64_t kNodeCost = 8;

    // source names the document in errors (its file).
    explicit AliasExpansionBound(std::string source, std::uint64_t limit = kDefaultLimit);

    // One call per event of the document, in document order. A scalar counts its bytes, every
    // node a few more (so that aliases of empty nodes count too); a mapping's keys are nodes.
    void Scalar(YAML::anchor_t anchor, std::size_t bytes);
    void Null(YAML::anchor_t anchor);
    void CollectionStart(YAML::anchor_t anchor);
    void CollectionEnd();
    // Adds the expanded size of the anchored node. Throws InputError(source, line of the alias)
    // when the aliases' total passes the limit, or when the alias stands inside the node it
    // names (a document without end when expanded).
    void Alias(const YAML::Mark& mark, YAML::anchor_t anchor);

    // Bytes the aliases have added so far.
    std::uint64_t Added() const { return added_; }

  private:
    struct Open {
        YAML::anchor_t anchor;
        std::uint64_t size;
    };
    void Close(YAML::anchor_t anchor, std::uint64_t size);

    std::string source_;
    std::uint64_t limit_;
    std::uint64_t added_ = 0;
    std::vector<Open> open_;                                   // collections being read
    std::unordered_map<YAML::anchor_t, std::uint64_t> sizes_;  // expanded size of each anchor
};

}  // namespace wb
