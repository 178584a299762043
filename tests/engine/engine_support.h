// Helpers of the engine tests: a selection request with its eight host result lists, a
// knowledge base of object databases built from YAML in a temporary directory (the requests
// of the test carry its paths for the knowledge base's lifetime), and a trace sink that records what the
// engine reports.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/trace.h"
#include "host/qv_lists.h"
#include "core/database_paths.h"
#include "core/selection_request.h"
#include "support/fixture.h"

namespace enginetest {

// A request as a run fills it: 100 concentration, tolerances 10, confidence 1, "ASME", "C",
// and the databases of the knowledge base alive when it is used (bare names without one).
class Request {
public:
    explicit Request(double temperature = 100, const std::string& fluid = "Acid");
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    SelectionRequest* operator->() { return get(); }
    SelectionRequest* get();
    // The entries of result list i.
    std::vector<std::string> List(int i) const;
    // Every result list, empty ones included.
    std::vector<std::vector<std::string>> Lists() const;

private:
    SelectionRequest request_;
    std::vector<LIST2_HANDLE> lists_;
};

// Object databases written from YAML (name -> text) into a temporary directory; every database
// path of Paths() points into it (a database not given is a missing file there). While it
// lives, the tests' requests (Request) carry those paths; the previous ones come back on
// destruction.
class KnowledgeBase {
public:
    explicit KnowledgeBase(const std::map<std::string, std::string>& yaml_by_name);
    ~KnowledgeBase();
    KnowledgeBase(const KnowledgeBase&) = delete;
    KnowledgeBase& operator=(const KnowledgeBase&) = delete;
    std::string PathOf(const std::string& name) const { return dir_ / name; }
    const core::DatabasePaths& Paths() const { return paths_; }
    // The paths of the knowledge base alive now (bare names when there is none).
    static const core::DatabasePaths& Current();
    // Writes (or replaces) one database later.
    void Write(const std::string& name, const std::string& yaml);
    void Remove(const std::string& name);

private:
    fixture::TempDir dir_;
    core::DatabasePaths paths_;
    const core::DatabasePaths* saved_;
};

// Records diagnostics and rule lines; installed for its lifetime.
class RecordingSink : public engine::TraceSink {
public:
    RecordingSink();
    ~RecordingSink() override;
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    void Diagnostic(const std::string& text, const engine::TraceWhere& where) override;
    void ParseNote(const std::string& text, const engine::TraceWhere& where) override;
    void EquipmentText(const std::string& key, bool cached, bool found) override;
    void PassStart(int pass, double confidence, double temperature_tolerance,
                   double concentration_tolerance) override;
    void Sweep(int sweep, double confidence, double temperature_tolerance,
               double concentration_tolerance) override;
    void RuleLine(const engine::RuleLineTrace& line) override;
    void Limit(const engine::LimitTrace& limit) override;

    std::vector<std::string> diagnostics;
    std::vector<engine::TraceWhere> wheres;
    std::vector<std::string> notes;
    std::vector<engine::RuleLineTrace> lines;
    std::vector<engine::LimitTrace> limits;
    std::vector<std::string> equipment;  // "key cached|looked-up found|missing"
    int passes = 0;
    int sweeps = 0;
};

// YAML double-quoted form of any text (control bytes escaped, UTF-8 kept).
std::string YamlQuote(const std::string& text);

}  // namespace enginetest
