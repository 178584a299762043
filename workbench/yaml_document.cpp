#include "yaml_document.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>

#include <sstream>

#include "workbench.h"

namespace wb {

namespace {

// Remembers where each document starts and ignores everything else.
class DocumentStarts : public YAML::EventHandler {
public:
    void OnDocumentStart(const YAML::Mark& mark) override { last_line = mark.line; }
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
    int last_line = -1;
};

int LineOf(const YAML::Mark& mark) { return mark.line >= 0 ? mark.line + 1 : 0; }

}  // namespace

bool LoadOneDocument(const std::string& text, const std::string& source,
                     const std::string& second_document_reason, YAML::Node& document) {
    try {
        std::istringstream in(text);
        YAML::Parser parser(in);
        DocumentStarts starts;
        if (!parser.HandleNextDocument(starts)) return false;
        if (parser.HandleNextDocument(starts))
            throw InputError(source, starts.last_line >= 0 ? starts.last_line + 1 : 0,
                             second_document_reason);
        document = YAML::Load(text);
        return true;
    } catch (const YAML::DeepRecursion& e) {
        throw InputError(source, LineOf(e.mark),
                         "collections nested too deeply (" + std::to_string(e.depth()) +
                             " levels of lists and mappings inside each other); nest less");
    } catch (const YAML::Exception& e) {
        throw InputError(source, LineOf(e.mark), e.msg);
    }
}

}  // namespace wb
