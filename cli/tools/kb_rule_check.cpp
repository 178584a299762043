/*
 * Checks the rule texts of a MATERIAL database by letting the engine's own parser read them.
 * CheckRuleTexts sets up a selector for each corrosion object, reads the two default ranges and
 * then applies every non-empty rule text, while a Sink registered as the engine's trace sink
 * listens. The parser's reports reach the Sink as callbacks, which add to the same findings vector
 * that CheckRuleTexts fills with what it notices itself. StartSlot must come before each read,
 * since the Sink counts lines and drops repeated reports slot by slot.
 */
#include "kb_rule_check.h"

#include <filesystem>

#include "core/grade_scale.h"
#include "core/rule_text.h"
#include "duplicate_rule_lines.h"
#include "engine/selectors.h"
#include "explain_analysis.h"
#include "engine/trace.h"
#include "host/qv_odb.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// The grade scale as a message lists it: "A, B++, ..., D".
std::string ScaleText() {
    std::string text;
    for (int g = 0; g < kGradeCount; ++g) text += (g ? ", " : "") + std::string(kGradeScale[g]);
    return text;
}

// Searching backwards from position 0 can match only at the start, so this is a plain prefix test.
bool StartsWith(const std::string& text, const char* lead) { return text.rfind(lead, 0) == 0; }

// The parser's diagnostic without its "obj==NAME." lead (the place is given separately), on
// one line, followed by what a run does with such a text.
std::string Message(const std::string& diagnostic) {
    std::string text = diagnostic;
    // The lead ends at the first line feed, so it has to be cut before line feeds are turned into
    // blanks below. A text that is nothing but a lead becomes empty.
    if (StartsWith(text, "obj==")) {
        const size_t newline = text.find('\n');
        text = newline == std::string::npos ? "" : text.substr(newline + 1);
    }
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    // These tests rely on the opening words of the parser's diagnostics; a text that matches none
    // of them is passed on without an explanation.
    if (StartsWith(text, "Unknown class"))
        return text + " (not a grade of the scale " + ScaleText() +
               ": the line can match but places nothing)";
    if (StartsWith(text, "Expecting \"-\"") || StartsWith(text, "Expecting \"[\""))
        return text + " (the line uses the default ranges)";
    if (StartsWith(text, "Expecting \"(\"") || StartsWith(text, "Expecting \")\""))
        return text + " (the window is cut short: it keeps what was read)";
    if (StartsWith(text, "No default"))
        return text + " (no material can be graded for this fluid)";
    return text;
}

// Collects what the parser reports while one corrosion object is read.
class Sink : public engine::TraceSink {
public:
    // Registration lasts as long as the object. The destructor clears the sink rather than
    // restoring an earlier one, so only one Sink may be alive at a time, and findings must outlive
    // it.
    Sink(std::vector<KbFinding>& findings, std::string object)
        : findings_(findings), object_(std::move(object)) {
        engine::SetTraceSink(this);
    }
    ~Sink() override { engine::SetTraceSink(nullptr); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Resets everything kept per slot; range is true for a default-range slot, whose findings
    // carry no line number. Clearing duplicates_ confines the search for repeated lines to one
    // material.
    void StartSlot(const std::string& slot, bool range) {
        slot_ = slot;
        range_ = range;
        line_ = 0;
        reported_ = false;
        line_reported_ = false;
        duplicates_.Clear();
    }
    // Lets CheckRuleTexts add its own finding for an unreadable default range only when the parser
    // gave no reason.
    bool Reported() const { return reported_; }

    void Diagnostic(const std::string& text, const engine::TraceWhere& where) override {
        Add(where, Message(text));
    }
    // A note that follows another report on the same line is its consequence: left out.
    void ParseNote(const std::string& text, const engine::TraceWhere& where) override {
        if (!line_reported_) Add(where, text);
    }

    void DefaultRange(const std::string& slot, const engine::Range& range, bool ok) override {
        // Equal ends are accepted, as a range given by a single number has them; 200 to 100 is
        // reported.
        if (ok && range.low > range.high)
            Add({object_, slot, ""}, "the range runs backwards (" + Num(range.low) + " to " +
                                         Num(range.high) + ")");
    }

    void RuleLine(const engine::RuleLineTrace& t) override {
        // Counted before the early return, so that a line without a grade still takes up a number.
        ++line_;
        // A line the parser already reported on has its windows cut short: no more on it.
        const bool reported = line_reported_;
        // Cleared before any return; left set, it would silence the notes on the next line.
        line_reported_ = false;
        if (t.outcome == engine::RuleLineTrace::kNoGrade) return;
        const engine::TraceWhere where{object_, slot_, t.line};
        // A grade of the scale in another letter case passes the grade test, but no grade list
        // has that head: the line can match yet never places the material.
        const bool exact = core::ExactGradeIndex(t.grade) >= 0;
        // For "b++" the exact lookup fails while GradeIndex still finds a place on the scale, and
        // the message quotes "B++". A grade unknown to both adds nothing here, since the parser's
        // "Unknown class" diagnostic covers it. This check comes before the test of reported
        // because it concerns the grade, not the windows.
        if (const int g = core::GradeIndex(t.grade.c_str()); !exact && g >= 0)
            Add(where, "grade \"" + t.grade + "\" is not written as on the scale (\"" +
                           kGradeScale[g] +
                           "\"): the line can match but places the material in no grade list",
                line_);
        if (reported) return;
        if (exact && t.outcome != engine::RuleLineTrace::kGradeWorse)
            if (auto repeat = duplicates_.Repeats(line_, t.grade, t.temperature, t.concentration))
                Add(where, *repeat, line_);
        // The two windows are tested separately, so one line can give two findings.
        if (t.temperature.low > t.temperature.high)
            Add(where, "the temperature window runs backwards (" + Num(t.temperature.low) +
                           " to " + Num(t.temperature.high) + ")",
                line_);
        if (t.concentration.low > t.concentration.high)
            Add(where, "the concentration window runs backwards (" + Num(t.concentration.low) +
                           " to " + Num(t.concentration.high) + ")",
                line_);
    }

private:
    // Reports raised before the line's own RuleLine report belong to the line being read.
    void Add(const engine::TraceWhere& where, const std::string& message, int line = -1) {
        const int n = range_ ? 0 : line >= 0 ? line : line_ + 1;
        findings_.push_back({"MATERIAL", object_, range_ ? slot_ : where.slot, n, where.line,
                             message});
        reported_ = true;
        // Findings from RuleLine must not set this flag, because it was just cleared for the next
        // line, whose notes would then be dropped.
        if (line < 0) line_reported_ = true;
    }

    std::vector<KbFinding>& findings_;
    std::string object_;
    std::string slot_;
    bool range_ = false;
    // The number of RuleLine reports since StartSlot, so the line being parsed is line_ + 1.
    int line_ = 0;
    bool reported_ = false;
    bool line_reported_ = false;  // a diagnostic or note for the line being read
    DuplicateRuleLines duplicates_;
};

}  // namespace

std::string FormatFinding(const KbFinding& f) {
    std::string s = f.database;
    if (!f.object.empty()) s += " \"" + f.object + "\"";
    if (!f.slot.empty()) s += " slot \"" + f.slot + "\"";
    if (f.line > 0) s += " line " + std::to_string(f.line);
    return s + ": " + f.message;
}

std::vector<KbFinding> CheckRuleTexts(const std::string& dir) {
    std::vector<KbFinding> findings;
    const std::string material = (fs::path(dir) / "MATERIAL").string();

    CqvODB database(0, material.c_str(), 0);
    if (!database.IsValid() || !database.Exists()) {
        // Without the database there is nothing to go through, so this is the only finding.
        findings.push_back({"MATERIAL", "", "", 0, "", "missing from " + dir});
        return findings;
    }
    CStrList objects;
    database.GetObjects(objects);
    for (int i = 0; i < objects.GetLength(); ++i) {
        const char* name = objects.GetTextAt(i);
        if (!name) continue;
        const std::string object_name = name;
        if (!core::IsCorrosionObjectName(object_name)) continue;

        // A selector run of the engine, its grading limited to the parser: every grade is
        // admitted so that every line is read to its end.
        SelectionRequest request;
        // The defaults are filled in first and the settings below then override some of them. The
        // request is declared before the selector that is given its address, so it outlives it.
        core::SetRequestDefaults(request);
        request.list_count = kGradeCount;
        request.desired_grade = kGradeScale[kGradeCount - 1];
        request.design_code = core::kDefaultDesignCode;
        request.databases.material = material;
        CPlate selector;
        selector.BeginRun(&request);
        selector.SetCorrosionObjectName(object_name);
        selector.SetMaxGradeIndex(kGradeCount - 1);

        // Created after BeginRun, so that only reports raised while this object's slots are read
        // become findings.
        Sink sink(findings, object_name);
        // Both default ranges are read before any rule text, because a line whose windows cannot
        // be read falls back on them.
        sink.StartSlot("Temperature", true);
        const int temperature = selector.ReadDefaultRange("Temperature", selector.DefaultTemperature());
        if (!temperature && !sink.Reported())
            findings.push_back({"MATERIAL", object_name, "Temperature", 0, "",
                                "missing, or neither a number nor a text (no material can be "
                                "graded for this fluid)"});
        sink.StartSlot("Concentration", true);
        const int concentration =
            selector.ReadDefaultRange("Concentration", selector.DefaultConcentration());
        if (!concentration && !sink.Reported())
            findings.push_back({"MATERIAL", object_name, "Concentration", 0, "",
                                "missing, or neither a number nor a text (no material can be "
                                "graded for this fluid)"});

        CqvGenericObject object(0, material.c_str(), object_name.c_str(), 0, nullptr, 0);
        CStrList slots;
        object.GetSlots(slots, 0, 0);
        bool any_rule = false;
        for (int k = 0; k < slots.GetLength(); ++k) {
            const char* slot = slots.GetTextAt(k);
            if (!slot) continue;
            const std::string slot_name = slot;
            if (core::IsReservedCorrosionSlot(slot)) continue;
            std::string text;
            // A slot that does not yield a text is passed over without a finding; only an empty
            // text is reported.
            if (!object.GetValue(slot, text)) continue;
            if (text.empty()) {
                findings.push_back({"MATERIAL", object_name, slot_name, 0, "",
                                    "empty rule text: the material is never graded"});
                continue;
            }
            // Any non-empty text counts, even if all its lines turn out faulty. An object with
            // nothing but empty texts gets a finding for each slot and the one for the whole
            // object below.
            any_rule = true;
            sink.StartSlot(slot_name, false);
            // Nothing is returned here: what the parser objects to arrives in findings through the
            // Sink during this call.
            selector.ApplyRuleText(slot, text.c_str());
        }
        if (!any_rule)
            findings.push_back({"MATERIAL", object_name, "", 0, "",
                                "no material slot with a rule text (no material can be graded "
                                "for this fluid)"});
        selector.EndRun();
    }
    return findings;
}

}  // namespace tools
