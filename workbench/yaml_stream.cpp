#include "yaml_stream.h"

#include <yaml-cpp/eventhandler.h>

#include <map>
#include <set>

#include "workbench.h"

namespace wb::yamls {

namespace {

int LineOf(const YAML::Mark& mark) { return mark.line >= 0 ? mark.line + 1 : 0; }

std::size_t SizeOf(const Tree& tree) {
    std::size_t size = tree.text.size() + 32;
    for (const Tree& item : tree.items) size += SizeOf(item);
    return size;
}

// Remembers where a document starts and ignores everything else.
class DocumentStart : public YAML::EventHandler {
  public:
    void OnDocumentStart(const YAML::Mark& mark) override { line = LineOf(mark); }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
    int line = 0;
};

// Turns the parser's events into the loader's calls (see yaml_stream.h).
class Handler : public YAML::EventHandler {
  public:
    Handler(const std::string& source, Loader& loader) : source_(source), loader_(loader) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        Tree tree;
        tree.line = LineOf(mark);
        Complete(std::move(tree), anchor);
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  const std::string& value) override {
        Tree tree;
        tree.kind = Tree::kScalar;
        tree.line = LineOf(mark);
        tree.text = value;
        Complete(std::move(tree), anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        Start(Tree::kSequence, LineOf(mark), anchor);
    }
    void OnSequenceEnd() override { End(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        Start(Tree::kMap, LineOf(mark), anchor);
    }
    void OnMapEnd() override { End(); }

    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        auto it = anchors_.find(anchor);
        if (it == anchors_.end())
            throw InputError(source_, LineOf(mark),
                             "an alias of a node that is not complete at this point (the alias "
                             "lies inside it, or the node is read in parts): write it out");
        expanded_ += it->second.size;
        if (expanded_ > kMaxAliasExpansion)
            throw InputError(source_, LineOf(mark),
                             "the aliases of this document expand past " +
                                 std::to_string(kMaxAliasExpansion / (1024 * 1024)) +
                                 " MB of text; write the repeated parts out or shorten them");
        Replay(it->second.tree);
    }

  private:
    struct Frame {
        bool streamed = false;
        int depth = 0;           // of this container
        bool expect_key = true;  // a streamed mapping: the next node is a key
        YAML::anchor_t anchor = 0;
        Tree tree;               // a built container
    };
    struct Anchored {
        Tree tree;
        std::size_t size = 0;
    };

    // Whether a node starting now is a part of a built container.
    bool InsideBuilt() const { return !stack_.empty() && !stack_.back().streamed; }
    int ChildDepth() const { return stack_.empty() ? 0 : stack_.back().depth + 1; }

    void Start(Tree::Kind kind, int line, YAML::anchor_t anchor) {
        Frame frame;
        frame.depth = ChildDepth();
        frame.anchor = anchor;
        frame.tree.kind = kind;
        frame.tree.line = line;
        const bool is_key = !stack_.empty() && stack_.back().streamed &&
                            stack_.back().tree.kind == Tree::kMap && stack_.back().expect_key;
        if (!InsideBuilt() && !is_key) frame.streamed = loader_.Streams(frame.depth, kind, line);
        // A streamed node is never whole here: an alias of it is refused.
        if (frame.streamed && anchor) anchors_.erase(anchor);
        stack_.push_back(std::move(frame));
    }

    void End() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (!frame.streamed) {
            Complete(std::move(frame.tree), frame.anchor);
            return;
        }
        loader_.Close(frame.depth);
        if (!stack_.empty() && stack_.back().streamed) stack_.back().expect_key = true;
    }

    void Complete(Tree&& tree, YAML::anchor_t anchor) {
        if (anchor) {
            Anchored& kept = anchors_[anchor];
            kept.tree = tree;
            kept.size = SizeOf(tree);
        }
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
        if (tree.kind != Tree::kSequence && tree.kind != Tree::kMap) {
            Complete(Tree(tree), 0);
            return;
        }
        Start(tree.kind, tree.line, 0);
        for (const Tree& item : tree.items) Replay(item);
        End();
    }

    const std::string& source_;
    Loader& loader_;
    std::vector<Frame> stack_;
    std::map<YAML::anchor_t, Anchored> anchors_;
    std::size_t expanded_ = 0;
};

}  // namespace

bool ReadOneDocument(std::istream& in, const std::string& source,
                     const std::string& second_document_reason, Loader& loader) {
    try {
        YAML::Parser parser(in);
        Handler handler(source, loader);
        if (!parser.HandleNextDocument(handler)) return false;
        DocumentStart next;
        if (parser.HandleNextDocument(next))
            throw InputError(source, next.line, second_document_reason);
        return true;
    } catch (const YAML::Exception& e) {
        throw InputError(source, LineOf(e.mark), e.msg);
    }
}

}  // namespace wb::yamls
