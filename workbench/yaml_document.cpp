/*
 * Makes sure a YAML text holds exactly one document of bounded size before a node tree is built
 * from it. The text is parsed twice: first as bare events, which feed the alias bound and reveal a
 * second document, then by YAML::Load. The check has to come first, because it stops an oversized
 * expansion before a tree exists for readers to copy. Parser errors from either pass leave as
 * InputError with the source and a line counted from 1.
 */
#include "yaml_document.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>

#include <sstream>

#include "workbench.h"
#include "yaml_alias_bound.h"

namespace wb {

namespace {

// Remembers where each document starts and bounds what the first document's aliases copy.
class DocumentStarts : public YAML::EventHandler {
public:
    explicit DocumentStarts(const std::string& source) : bound_(source) {}
    void OnDocumentStart(const YAML::Mark& mark) override {
        // Overwritten at each start, so after a second document begins it holds that document's
        // line, counted from 0.
        last_line = mark.line;
        ++documents_;
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t anchor) override {
        if (First()) bound_.Null(anchor);
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        if (First()) bound_.Alias(mark, anchor);
    }
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t anchor,
                  const std::string& value) override {
        if (First()) bound_.Scalar(anchor, value.size());
    }
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        if (First()) bound_.CollectionStart(anchor);
    }
    void OnSequenceEnd() override {
        if (First()) bound_.CollectionEnd();
    }
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        if (First()) bound_.CollectionStart(anchor);
    }
    void OnMapEnd() override {
        if (First()) bound_.CollectionEnd();
    }
    int last_line = -1;

private:
    // Only the first document is built; a second one is refused unread.
    bool First() const { return documents_ == 1; }
    AliasExpansionBound bound_;
    int documents_ = 0;
};

// yaml-cpp counts lines from 0 and marks an unknown place with -1, which becomes 0 here.
int LineOf(const YAML::Mark& mark) { return mark.line >= 0 ? mark.line + 1 : 0; }

}  // namespace

bool CheckOneDocument(std::istream& in, const std::string& source,
                      const std::string& second_document_reason) {
    // An InputError thrown by the alias bound is no YAML::Exception, so it passes the handlers
    // below unchanged.
    try {
        YAML::Parser parser(in);
        DocumentStarts starts(source);
        if (!parser.HandleNextDocument(starts)) return false;
        // This call runs through the second document's events, so a syntax error in it is reported
        // in place of second_document_reason.
        if (parser.HandleNextDocument(starts))
            throw InputError(source, starts.last_line >= 0 ? starts.last_line + 1 : 0,
                             second_document_reason);
        return true;
    } catch (const YAML::DeepRecursion& e) {
        // DeepRecursion derives from YAML::Exception, so its handler must stand first or the depth
        // would be lost.
        throw InputError(source, LineOf(e.mark), NestedTooDeeplyReason(std::to_string(e.depth())));
    } catch (const YAML::Exception& e) {
        throw InputError(source, LineOf(e.mark), e.msg);
    }
}

// Returns false when the text holds no document; document is assigned only after the check has
// passed.
bool LoadOneDocument(const std::string& text, const std::string& source,
                     const std::string& second_document_reason, YAML::Node& document) {
    std::istringstream in(text);
    if (!CheckOneDocument(in, source, second_document_reason)) return false;
    try {
        // Loads from the text again, because the check has used up its stream.
        document = YAML::Load(text);
        return true;
    } catch (const YAML::DeepRecursion& e) {
        throw InputError(source, LineOf(e.mark), NestedTooDeeplyReason(std::to_string(e.depth())));
    } catch (const YAML::Exception& e) {
        throw InputError(source, LineOf(e.mark), e.msg);
    }
}

}  // namespace wb
