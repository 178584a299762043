#include "yaml_stream.h"

#include "yaml_alias_bound.h"
#include "yaml_document.h"

#ifdef MATSEL_LIBYAML
#include <yaml.h>
#endif
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>
#include <yaml-cpp/depthguard.h>

#include <map>
#include <set>
#include <string_view>

#include "workbench.h"

namespace wb::yamls {

namespace {

// What the node adds when an alias copies it, counted as AliasExpansionBound counts.
std::size_t SizeOf(const Tree& tree) {
    std::size_t size = tree.text.size() + AliasExpansionBound::kNodeCost;
    for (const Tree& item : tree.items) size += SizeOf(item);
    return size;
}

// A refusal of the text itself (its syntax, its nesting, an alias of no anchor), which the
// parsers word each in their own way; see ReadOneDocument.
struct ParserRefusal {
    InputError error;
};

// Turns the parser's events into the loader's calls (see yaml_stream.h). Anchors are named
// by the event source (the parser's own names, or its numbers as text). A container with an
// anchor is built whole, since an alias may copy it later, and handed over at its end as if
// it had been streamed.
class Handler {
  public:
    Handler(const std::string& source, Loader& loader) : source_(source), loader_(loader) {}

    void Null(int line, const std::string& anchor) {
        CheckDepth(line);
        Tree tree;
        tree.line = line;
        Complete(std::move(tree), anchor);
    }
    void Scalar(int line, const std::string& anchor, std::string text) {
        CheckDepth(line);
        Tree tree;
        tree.kind = Tree::kScalar;
        tree.line = line;
        tree.text = std::move(text);
        Complete(std::move(tree), anchor);
    }

    void Start(Tree::Kind kind, int line, const std::string& anchor) {
        CheckDepth(line);
        Frame frame;
        frame.depth = ChildDepth();
        frame.anchor = anchor;
        frame.tree.kind = kind;
        frame.tree.line = line;
        const bool is_key = !stack_.empty() && stack_.back().streamed &&
                            stack_.back().tree.kind == Tree::kMap && stack_.back().expect_key;
        if (!InsideBuilt() && !is_key) {
            if (anchor.empty())
                frame.streamed = loader_.Streams(frame.depth, kind, line);
            else
                frame.replay = true;
        }
        // The anchor names this node from here on, but it is whole only at its end (and never,
        // when streamed): an alias before then is refused.
        if (!anchor.empty()) {
            anchors_.erase(anchor);
            defined_.insert(anchor);
        }
        stack_.push_back(std::move(frame));
    }

    void End() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (frame.replay) {
            Keep(frame.tree, frame.anchor);
            Replay(frame.tree);
            return;
        }
        if (!frame.streamed) {
            Complete(std::move(frame.tree), frame.anchor);
            return;
        }
        loader_.Close(frame.depth);
        if (!stack_.empty() && stack_.back().streamed) stack_.back().expect_key = true;
    }

    void Alias(int line, const std::string& anchor) {
        CheckDepth(line);
        auto it = anchors_.find(anchor);
        if (it == anchors_.end()) {
            if (!defined_.count(anchor))
                throw ParserRefusal{InputError(source_, line, "the alias names no anchor before it")};
            throw InputError(source_, line, AliasInsideItsNodeReason());
        }
        expanded_ += it->second.size;
        if (expanded_ > kMaxAliasExpansion)
            throw InputError(source_, line, AliasPastLimitReason(kMaxAliasExpansion));
        const Tree copy = it->second.tree;  // the replay may name the anchor again
        Replay(copy);
    }

  private:
    // As yaml-cpp's parser: a node inside 500 collections is refused.
    static constexpr std::size_t kMaxDepth = 500;

    void CheckDepth(int line) const {
        if (stack_.size() >= kMaxDepth)
            throw ParserRefusal{InputError(
                source_, line, NestedTooDeeplyReason("more than " + std::to_string(kMaxDepth)))};
    }

    struct Frame {
        bool streamed = false;
        bool replay = false;     // built whole for its anchor, then handed over in parts
        int depth = 0;           // of this container
        bool expect_key = true;  // a streamed mapping: the next node is a key
        std::string anchor;
        Tree tree;               // a built container
    };
    struct Anchored {
        Tree tree;
        std::size_t size = 0;
    };

    // Whether a node starting now is a part of a built container.
    bool InsideBuilt() const { return !stack_.empty() && !stack_.back().streamed; }
    int ChildDepth() const { return stack_.empty() ? 0 : stack_.back().depth + 1; }

    // Remembers a complete node under its anchor, for the aliases after it. The copies are
    // bounded as the aliases' text is: anchors nested in anchors would copy the same text
    // once per level (500 levels over a 2 MB text: 1 GB) without a single alias.
    void Keep(const Tree& tree, const std::string& anchor) {
        if (anchor.empty()) return;
        Anchored& kept = anchors_[anchor];
        const std::size_t size = SizeOf(tree);
        held_ = held_ - kept.size + size;
        if (held_ > kMaxAliasExpansion)
            throw InputError(source_, tree.line, AnchoredPastLimitReason(kMaxAliasExpansion));
        kept.tree = tree;
        kept.size = size;
        defined_.insert(anchor);
    }

    void Complete(Tree&& tree, const std::string& anchor) {
        Keep(tree, anchor);
        if (stack_.empty()) {
            loader_.Node(0, std::move(tree));
            return;
        }
        Frame& top = stack_.back();
        if (!top.streamed) {
            top.tree.items.push_back(std::move(tree));
        } else if (top.tree.kind == Tree::kMap && top.expect_key) {
            top.expect_key = false;
            loader_.Key(top.depth + 1, std::move(tree));
        } else {
            top.expect_key = true;
            loader_.Node(top.depth + 1, std::move(tree));
        }
    }

    void Replay(const Tree& tree) {
        static const std::string kNone;
        if (tree.kind != Tree::kSequence && tree.kind != Tree::kMap) {
            Complete(Tree(tree), kNone);
            return;
        }
        Start(tree.kind, tree.line, kNone);
        for (const Tree& item : tree.items) Replay(item);
        End();
    }

    const std::string& source_;
    Loader& loader_;
    std::vector<Frame> stack_;
    std::map<std::string, Anchored> anchors_;
    std::set<std::string> defined_;
    std::size_t expanded_ = 0;
    std::size_t held_ = 0;  // the sizes of the kept copies
};

#ifdef MATSEL_LIBYAML

// libyaml's event parser, reading in from a std::istream.
int ReadInput(void* data, unsigned char* buffer, std::size_t size, std::size_t* size_read) {
    auto* in = static_cast<std::istream*>(data);
    in->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    *size_read = static_cast<std::size_t>(in->gcount());
    return in->bad() ? 0 : 1;
}

// The texts a plain scalar without a tag stands for null with (as the YAML core schema).
bool IsNullText(const char* text, std::size_t length) {
    const std::string_view v(text, length);
    return v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL";
}

class Events {
  public:
    Events(std::istream& in, const std::string& source) : source_(source) {
        if (!yaml_parser_initialize(&parser_)) throw InputError(source, 0, "out of memory");
        yaml_parser_set_input(&parser_, ReadInput, &in);
    }
    ~Events() { yaml_parser_delete(&parser_); }
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    // The next event (owned by the caller: yaml_event_delete); a syntax error throws.
    void Next(yaml_event_t& event) {
        if (yaml_parser_parse(&parser_, &event)) return;
        std::string why = parser_.problem ? parser_.problem : "not a YAML text";
        if (parser_.context) why = std::string(parser_.context) + ": " + why;
        const yaml_mark_t& mark = parser_.problem ? parser_.problem_mark : parser_.mark;
        throw ParserRefusal{InputError(source_, static_cast<int>(mark.line) + 1, why)};
    }

  private:
    const std::string& source_;
    yaml_parser_t parser_;
};

struct EventScope {
    yaml_event_t event{};
    ~EventScope() { yaml_event_delete(&event); }
};

std::string Text(const yaml_char_t* text) {
    return text ? reinterpret_cast<const char*>(text) : std::string();
}
int LineOf(const yaml_mark_t& mark) { return static_cast<int>(mark.line) + 1; }

// Whether libyaml reads the whole text as yaml-cpp does: strict UTF-8 of the characters
// libyaml admits (tab, line ends, printable ASCII, U+0085 and from U+00A0 on, no surrogates,
// U+FFFE or U+FFFF). Stored texts may hold other bytes (Latin-1 names, C1 controls), which
// yaml-cpp takes as they are; such a text is read through yaml-cpp. Leaves in at its start.
bool LibyamlReads(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    if (start == std::istream::pos_type(-1)) return false;
    std::vector<char> buffer(1 << 16);
    unsigned long code = 0;
    int more = 0;  // continuation bytes still expected
    unsigned long least = 0;
    bool ok = true;
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got && ok; ++i) {
            const unsigned char c = static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
            if (more) {
                if ((c & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                code = (code << 6) | (c & 0x3F);
                if (--more) continue;
                ok = code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                     code != 0xFFFE && code != 0xFFFF && (code >= 0xA0 || code == 0x85);
                continue;
            }
            if (c < 0x80) {
                ok = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E);
            } else if ((c & 0xE0) == 0xC0) {
                code = c & 0x1F, more = 1, least = 0x80;
            } else if ((c & 0xF0) == 0xE0) {
                code = c & 0x0F, more = 2, least = 0x800;
            } else if ((c & 0xF8) == 0xF0) {
                code = c & 0x07, more = 3, least = 0x10000;
            } else {
                ok = false;
            }
        }
    }
    ok = ok && more == 0 && !in.bad();
    in.clear();
    in.seekg(start);
    return ok && in.good();
}

bool ReadLibyamlEvents(std::istream& in, const std::string& source,
                       const std::string& second_document_reason, Loader& loader) {
    Events events(in, source);
    Handler handler(source, loader);
    int documents = 0;
    int second_line = 0;
    for (;;) {
        EventScope e;
        events.Next(e.event);
        const yaml_event_t& ev = e.event;
        switch (ev.type) {
            case YAML_STREAM_END_EVENT:
                return documents > 0;
            case YAML_DOCUMENT_START_EVENT:
                if (++documents == 2) second_line = LineOf(ev.start_mark);
                break;
            case YAML_DOCUMENT_END_EVENT:
                // A second document is refused once its own text has been read.
                if (documents == 2) throw InputError(source, second_line, second_document_reason);
                break;
            default:
                if (documents > 1) break;
                if (ev.type == YAML_SCALAR_EVENT) {
                    const auto& s = ev.data.scalar;
                    const std::string anchor = Text(s.anchor);
                    const char* value = reinterpret_cast<const char*>(s.value);
                    if (!s.tag && s.style == YAML_PLAIN_SCALAR_STYLE && IsNullText(value, s.length))
                        handler.Null(LineOf(ev.start_mark), anchor);
                    else
                        handler.Scalar(LineOf(ev.start_mark), anchor, std::string(value, s.length));
                } else if (ev.type == YAML_SEQUENCE_START_EVENT) {
                    handler.Start(Tree::kSequence, LineOf(ev.start_mark),
                                  Text(ev.data.sequence_start.anchor));
                } else if (ev.type == YAML_MAPPING_START_EVENT) {
                    handler.Start(Tree::kMap, LineOf(ev.start_mark),
                                  Text(ev.data.mapping_start.anchor));
                } else if (ev.type == YAML_SEQUENCE_END_EVENT ||
                           ev.type == YAML_MAPPING_END_EVENT) {
                    handler.End();
                } else if (ev.type == YAML_ALIAS_EVENT) {
                    handler.Alias(LineOf(ev.start_mark), Text(ev.data.alias.anchor));
                }
        }
    }
}

#endif

// yaml-cpp's event parser (where libyaml is not built, or does not read the text).
int LineOf(const YAML::Mark& mark) { return mark.line >= 0 ? mark.line + 1 : 0; }
std::string AnchorName(YAML::anchor_t anchor) {
    return anchor == YAML::NullAnchor ? std::string() : std::to_string(anchor);
}

class CppEvents : public YAML::EventHandler {
  public:
    explicit CppEvents(Handler* handler) : handler_(handler) {}
    void OnDocumentStart(const YAML::Mark& mark) override { line = LineOf(mark); }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        if (handler_) handler_->Null(LineOf(mark), AnchorName(anchor));
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        if (handler_) handler_->Alias(LineOf(mark), AnchorName(anchor));
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  const std::string& value) override {
        if (handler_) handler_->Scalar(LineOf(mark), AnchorName(anchor), value);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        if (handler_) handler_->Start(Tree::kSequence, LineOf(mark), AnchorName(anchor));
    }
    void OnSequenceEnd() override {
        if (handler_) handler_->End();
    }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        if (handler_) handler_->Start(Tree::kMap, LineOf(mark), AnchorName(anchor));
    }
    void OnMapEnd() override {
        if (handler_) handler_->End();
    }
    int line = 0;  // where the last document started

  private:
    Handler* handler_;
};

bool ReadCppEvents(std::istream& in, const std::string& source,
                   const std::string& second_document_reason, Loader& loader) {
    try {
        YAML::Parser parser(in);
        Handler handler(source, loader);
        CppEvents events(&handler);
        if (!parser.HandleNextDocument(events)) return false;
        CppEvents next(nullptr);
        if (parser.HandleNextDocument(next))
            throw InputError(source, next.line, second_document_reason);
        return true;
    } catch (const ParserRefusal& refusal) {
        throw refusal.error;
    } catch (const YAML::DeepRecursion& e) {
        throw InputError(source, LineOf(e.mark), NestedTooDeeplyReason(std::to_string(e.depth())));
    } catch (const YAML::Exception& e) {
        throw InputError(source, LineOf(e.mark), e.msg);
    }
}

}  // namespace

bool ReadOneDocument(std::istream& in, const std::string& source,
                     const std::string& second_document_reason, Loader& loader,
                     [[maybe_unused]] Parser parser) {
#ifdef MATSEL_LIBYAML
    if (parser == Parser::kFastest && LibyamlReads(in)) {
        const std::istream::pos_type start = in.tellg();
        try {
            return ReadLibyamlEvents(in, source, second_document_reason, loader);
        } catch (const ParserRefusal& refusal) {
            // libyaml words a broken text otherwise than yaml-cpp, whose words (and line) the
            // other readers of the same text give: the text is checked again by yaml-cpp's
            // parser for them. A text only libyaml refuses keeps libyaml's.
            in.clear();
            in.seekg(start);
            if (in) CheckOneDocument(in, source, second_document_reason);
            throw refusal.error;
        }
    }
#endif
    return ReadCppEvents(in, source, second_document_reason, loader);
}

}  // namespace wb::yamls
