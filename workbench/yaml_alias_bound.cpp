// Counting what aliases copy (yaml_alias_bound.h).
#include "yaml_alias_bound.h"

#include <algorithm>

#include "workbench.h"

namespace wb {

namespace {

// The shift divides by 1,048,576 and drops the remainder, so the default limit of 64 << 20 reads
// "64 MB".
std::string Megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

std::string AliasInsideItsNodeReason() {
    return "this alias stands inside the node it names, so the document never ends when "
           "expanded: write the values out";
}

std::string AliasPastLimitReason(std::uint64_t limit) {
    return "the document's aliases expand it by more than " + Megabytes(limit) +
           " (passed at this alias): write the values out, or copy less through aliases; "
           "nothing was written";
}

std::string AnchoredPastLimitReason(std::uint64_t limit) {
    return "the document's anchored nodes hold more than " + Megabytes(limit) +
           " (passed at this anchor; an anchor inside an anchored node holds its text once "
           "more): anchor less, or only the nodes that aliases copy; nothing was written";
}

std::string NestedTooDeeplyReason(const std::string& levels) {
    return "collections nested too deeply (" + levels +
           " levels of lists and mappings inside each other); nest less";
}

AliasExpansionBound::AliasExpansionBound(std::string source, std::uint64_t limit)
    : source_(std::move(source)), limit_(limit) {}

// Files a finished node's size under its anchor and adds it to the enclosing collection. A list of
// two 3-byte scalars thus closes at 8 + 11 + 11 = 30.
void AliasExpansionBound::Close(YAML::anchor_t anchor, std::uint64_t size) {
    if (anchor != YAML::NullAnchor) sizes_[anchor] = size;
    if (!open_.empty()) open_.back().size += size;
}

void AliasExpansionBound::Scalar(YAML::anchor_t anchor, std::size_t bytes) {
    Close(anchor, kNodeCost + bytes);
}

void AliasExpansionBound::Null(YAML::anchor_t anchor) { Close(anchor, kNodeCost); }

void AliasExpansionBound::CollectionStart(YAML::anchor_t anchor) {
    // Starts at the cost of the node itself, so an alias of an empty collection still adds 8
    // bytes.
    open_.push_back({anchor, kNodeCost});
}

void AliasExpansionBound::CollectionEnd() {
    if (open_.empty()) return;
    // Copied and popped before Close, so that the size goes to the parent and not back to the
    // collection itself.
    Open done = open_.back();
    open_.pop_back();
    Close(done.anchor, done.size);
}

void AliasExpansionBound::Alias(const YAML::Mark& mark, YAML::anchor_t anchor) {
    const int line = mark.line >= 0 ? mark.line + 1 : 0;
    auto known = sizes_.find(anchor);
    if (known == sizes_.end()) {
        // The parser refuses an alias of no anchor; one that is known but not closed yet names
        // a collection still being read, which then holds itself.
        if (std::any_of(open_.begin(), open_.end(),
                        [&](const Open& o) { return o.anchor == anchor; }))
            throw InputError(source_, line, AliasInsideItsNodeReason());
        return;
    }
    const std::uint64_t size = known->second;
    // Written as a subtraction so that a huge size cannot overflow a sum; added_ never exceeds
    // limit_, so it cannot wrap. With a limit of 100 and 90 added, a size of 10 passes and 11 is
    // refused.
    if (size > limit_ - added_)
        throw InputError(source_, line, AliasPastLimitReason(limit_));
    added_ += size;
    // The enclosing collection grows too, which makes nested aliases multiply: a list of two
    // aliases to a 30-byte node is itself 8 + 60 = 68.
    if (!open_.empty()) open_.back().size += size;
}

}  // namespace wb
