#include "kb_rule_check.h"

#include <algorithm>
#include <filesystem>

#include "engine/selectors.h"
#include "engine/trace.h"
#include "host/qv_odb.h"
#include "run/db_paths.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

const char* const kSuffix = " - Corrosion";
const char* const kScale[] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D"};

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The parser's diagnostic without its "obj==NAME." lead (the place is given separately).
std::string Message(const std::string& diagnostic) {
    std::string text = diagnostic;
    if (text.rfind("obj==", 0) == 0) {
        const size_t newline = text.find('\n');
        text = newline == std::string::npos ? "" : text.substr(newline + 1);
    }
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Collects what the parser reports for one corrosion object.
class Sink : public engine::TraceSink {
public:
    Sink(std::vector<KbFinding>& findings, std::string object)
        : findings_(findings), object_(std::move(object)) {
        engine::SetTraceSink(this);
    }
    ~Sink() override { engine::SetTraceSink(nullptr); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void StartSlot(const std::string& slot) {
        slot_ = slot;
        line_ = 0;
    }

    void Diagnostic(const std::string& text, const engine::TraceWhere& where) override {
        const bool range = where.slot == "Temperature" || where.slot == "Concentration";
        findings_.push_back({"MATERIAL", object_, where.slot, range ? 0 : line_ + 1,
                             where.line, Message(text)});
        diagnosed_ = true;
    }

    void RuleLine(const engine::RuleLineTrace& t) override {
        ++line_;
        // A grade on the scale in another letter case passes the grade test but no grade list
        // has that head: the line can match yet never place the material.
        if (t.outcome == engine::RuleLineTrace::kNoGrade) return;
        const bool exact = std::find(std::begin(kScale), std::end(kScale), t.grade) != std::end(kScale);
        if (exact) return;
        for (const char* grade : kScale)
            if (EqualNoCase(t.grade, grade))
                findings_.push_back({"MATERIAL", object_, slot_, line_, t.line,
                                     "grade \"" + t.grade + "\" is written in another case than \"" +
                                         grade + "\": the line can match but never places the "
                                                 "material (grade lists compare exactly)"});
    }

    bool TakeDiagnosed() {
        const bool d = diagnosed_;
        diagnosed_ = false;
        return d;
    }

private:
    std::vector<KbFinding>& findings_;
    std::string object_;
    std::string slot_;
    int line_ = 0;
    bool diagnosed_ = false;
};

}  // namespace

std::string FormatFinding(const KbFinding& f) {
    std::string s = f.database + ": object \"" + f.object + "\"";
    if (!f.slot.empty()) s += ", slot \"" + f.slot + "\"";
    if (f.line > 0) s += ", line " + std::to_string(f.line);
    if (!f.text.empty()) s += " \"" + f.text + "\"";
    return s + ": " + f.message;
}

std::vector<KbFinding> CheckRuleTexts(const std::string& dir) {
    std::vector<KbFinding> findings;
    const std::string material = (fs::path(dir) / "MATERIAL").string();
    const DatabasePaths saved = g_db_paths;
    g_db_paths.material = material;
    struct Restore {
        const DatabasePaths& saved;
        ~Restore() { g_db_paths = saved; }
    } restore{saved};

    CqvODB database(0, material.c_str(), 0);
    if (!database.IsValid() || !database.Exists()) {
        findings.push_back({"MATERIAL", "", "", 0, "", "the database is missing from " + dir});
        return findings;
    }
    CStrList objects;
    database.GetObjects(objects);
    for (int i = 0; i < objects.GetLength(); ++i) {
        const char* name = objects.GetTextAt(i);
        if (!name) continue;
        const std::string object_name = name;
        const size_t suffix = std::char_traits<char>::length(kSuffix);
        if (object_name.size() <= suffix ||
            object_name.compare(object_name.size() - suffix, suffix, kSuffix) != 0)
            continue;

        SelectionRequest request;
        request.list_count = 8;
        request.concentration = 100;
        request.temperature_tolerance = 10;
        request.concentration_tolerance = 10;
        request.desired_grade = "D";
        request.design_code = "ASME";
        CPlate selector;
        selector.BeginRun(&request);
        selector.SetCorrosionObjectName(object_name);
        selector.SetMaxGradeIndex(7);  // every grade of the scale is read

        Sink sink(findings, object_name);
        for (const char* slot : {"Temperature", "Concentration"}) {
            sink.StartSlot(slot);
            const int ok = slot[0] == 'T' ? selector.ReadDefaultRange(slot, selector.DefaultTemperature())
                                          : selector.ReadDefaultRange(slot, selector.DefaultConcentration());
            if (!sink.TakeDiagnosed() && !ok)
                findings.push_back({"MATERIAL", object_name, slot, 0, "",
                                    "missing, or neither a number nor a range text: no material "
                                    "can be graded for this fluid"});
        }

        CqvGenericObject object(0, material.c_str(), object_name.c_str(), 0, nullptr, 0);
        CStrList slots;
        object.GetSlots(slots, 0, 0);
        bool any_rule = false;
        for (int k = 0; k < slots.GetLength(); ++k) {
            const char* slot = slots.GetTextAt(k);
            if (!slot) continue;
            const std::string slot_name = slot;
            if (EqualNoCase(slot_name, "Temperature") || EqualNoCase(slot_name, "Concentration") ||
                EqualNoCase(slot_name, "Type"))
                continue;
            std::string text;
            if (!object.GetValue(slot, text) || text.empty()) continue;
            any_rule = true;
            sink.StartSlot(slot_name);
            selector.ApplyRuleText(slot, text.c_str());
            sink.TakeDiagnosed();
        }
        if (!any_rule)
            findings.push_back({"MATERIAL", object_name, "", 0, "",
                                "no material slot with a rule text: no material can be graded "
                                "for this fluid"});
        selector.EndRun();
    }
    return findings;
}

}  // namespace tools
