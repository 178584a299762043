// A YAML document read as a stream of the parser's events (libyaml's parser, which reads about
// ten times as fast as yaml-cpp's; yaml-cpp's event parser where libyaml is not built or for a
// text libyaml would refuse but yaml-cpp reads: bytes that are not UTF-8, C1 controls), for loaders whose files can be far
// bigger than what they need at once. The document's top levels are never held: the loader
// names a path of mapping keys and sequences (the "stream level"), and every node found at
// that level is built as a small tree, with its lines, handed over and dropped. The levels
// above it are reported as they go (keys with their lines), so memory is bounded by the largest
// node at the stream level, not by the file.
// Aliases are resolved here, by copying the anchored node (a container with an anchor is
// built whole for that, and then handed over as if streamed); the text an alias adds is
// counted as AliasExpansionBound counts it, and a document whose aliases expand past
// kMaxAliasExpansion bytes is refused with the line of the alias that passed it. A broken text
// (syntax, nesting, an alias of no anchor) is refused in yaml-cpp's words, as the readers of
// yaml_document.h refuse it. Host-internal.
#pragma once

#include "yaml_alias_bound.h"

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace wb::yamls {

// Total bytes (texts plus a little per node) that aliases may add to a document.
constexpr std::size_t kMaxAliasExpansion = AliasExpansionBound::kDefaultLimit;

// One node with what its events said: the kind, its line (1-based, 0 unknown), the text of a
// scalar, the entries of a sequence, or the keys and values of a mapping in turn (key, value,
// key, value ...).
struct Tree {
    enum Kind { kNull, kScalar, kSequence, kMap } kind = kNull;
    int line = 0;
    std::string text;
    std::vector<Tree> items;
};

// What the reader tells its loader. The document's root and the nodes on the way to the
// stream level arrive as Open/Close (a mapping or a sequence) with their keys; everything else
// arrives whole as a Tree.
class Loader {
  public:
    virtual ~Loader() = default;
    // Whether the container about to open at depth (0: the root) is streamed: when true its
    // children come one by one (Key and Open/Close or Node for a mapping, Open/Close or Node
    // for a sequence's entries); when false it arrives whole through Node. A node that is
    // not a container always arrives through Node.
    virtual bool Streams(int depth, Tree::Kind kind, int line) = 0;
    // A key of a streamed mapping (the key itself as a tree: a key may be any node).
    virtual void Key(int depth, Tree&& key) = 0;
    // A whole node at depth: the value of the last Key, or an entry of a streamed sequence, or
    // the root.
    virtual void Node(int depth, Tree&& node) = 0;
    // The end of a streamed container opened at depth.
    virtual void Close(int depth) = 0;
};

// Which parser reads: the fastest there is (libyaml where it reads the text, see above), or
// yaml-cpp's always, for a text that other readers read through yaml-cpp too and that must be
// taken and refused exactly as they do (libyaml's grammar differs from yaml-cpp's at the edges:
// a line of a tab alone, some flow mappings; and it places an empty value at its key's line).
enum class Parser { kFastest, kYamlCpp };

// Reads the first document of in through loader. Gives false when the text holds no document
// (empty, blanks and comments only). Throws InputError(source, line, ...) for a syntax error,
// for an alias of a node not yet complete (or of a streamed one), for aliases past the bound,
// and, when a second document follows (its own syntax checked first), with
// second_document_reason at the line it starts. The loader may throw; that ends the reading.
bool ReadOneDocument(std::istream& in, const std::string& source,
                     const std::string& second_document_reason, Loader& loader,
                     Parser parser = Parser::kFastest);

}  // namespace wb::yamls
