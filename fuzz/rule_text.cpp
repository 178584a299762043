// Rule texts and default-range texts straight into the parser of one selector, no database.
// rule_text input: grade choice, temperature choice, tolerance choice, default-range choice,
// a trace switch, then the rule text. default_range input: the text alone.
#include <cmath>
#include <limits>

#include "engine/selectors.h"
#include "core/text.h"
#include "engine/trace.h"
#include "entries.h"
#include "input.h"
#include "core/grade_scale.h"

namespace fuzz {

namespace {

// Formats every diagnostic (the sink's presence turns formatting on) and counts rule lines.
class CountingSink : public engine::TraceSink {
public:
    void Diagnostic(const std::string& text, const engine::TraceWhere&) override {
        FUZZ_CHECK(!text.empty(), "a diagnostic without text");
    }
    void RuleLine(const engine::RuleLineTrace& line) override {
        ++lines;
        if (line.outcome == engine::RuleLineTrace::kPlaced) ++placed;
    }
    int lines = 0;
    int placed = 0;
};

class ScopedSink {
public:
    explicit ScopedSink(engine::TraceSink* sink) { engine::SetTraceSink(sink); }
    ~ScopedSink() { engine::SetTraceSink(nullptr); }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

int Lines(const std::string& text) {
    // As NextLine cuts: a line per line feed, and a last one unless the text ends with it.
    const std::string c(text.c_str());
    int n = 0;
    for (char ch : c) n += ch == '\n';
    if (!c.empty() && c.back() != '\n') ++n;
    return n;
}

}  // namespace

int RuleText(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    static const char* const kGrades[] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D", "b", "X"};
    static const double kTolerances[] = {10, 0, 1, 1e6, kInf, kNaN, -10};
    static const engine::Range kDefaults[] = {
        {32, 212}, {0, 100}, {100, 100}, {200, 20}, {-kInf, kInf}, {kNaN, kNaN}};

    SelectionRequest request;
    request.desired_grade = kGrades[in.Pick(10)];
    request.temperature = PickTemperature(in);
    request.concentration = 100;
    request.temperature_tolerance = request.concentration_tolerance = kTolerances[in.Pick(7)];
    request.list_count = kGradeCount;
    const engine::Range defaults = kDefaults[in.Pick(6)];
    const bool traced = in.Byte() & 1;
    const std::string text = in.Rest();

    CountingSink sink;
    ScopedSink scoped(traced ? &sink : nullptr);
    CPlate plate;
    plate.BeginRun(&request);
    plate.SetCorrosionObjectName("Fuzz - Corrosion");
    plate.DefaultTemperature() = defaults;
    plate.DefaultConcentration() = defaults;
    plate.SetMaxGradeIndex(plate.GradeIndex(request.desired_grade.c_str()));

    const int result = plate.ApplyRuleText("SA-240 316L", text.c_str());
    FUZZ_CHECK(result == 0 || result == 1, "result " + std::to_string(result));

    // The grade lists keep their heads; the material goes in at most once a line.
    int added = 0;
    const auto& lists = plate.GradeLists();
    FUZZ_CHECK(static_cast<int>(lists.size()) == kGradeCount, "grade list count");
    for (int i = 0; i < kGradeCount; ++i) {
        FUZZ_CHECK(!lists[i].empty() && lists[i][0] == kGradeScale[i], "a grade list's head");
        added += static_cast<int>(lists[i].size()) - 1;
    }
    FUZZ_CHECK(added <= Lines(text), "more placements than lines");
    FUZZ_CHECK(result == 1 || added == 0, "placed without a match");
    if (traced) {
        FUZZ_CHECK(sink.lines == Lines(text), "one trace per line");
        FUZZ_CHECK(sink.placed == added, "placements traced");
    }

    // The line parser on each line alone, as ApplyRuleText cuts them.
    const char* cursor = text.c_str();
    std::string line, grade;
    while (*cursor) {
        core::NextLine(cursor, line, '\n');
        engine::Range t, c;
        const int parsed = plate.ParseRuleLine(line.c_str(), grade, t, c);
        FUZZ_CHECK(parsed == 0 || parsed == 1, "ParseRuleLine result");
        FUZZ_CHECK(parsed == 0 || grade.find('-') == std::string::npos, "a dash in the grade");
        if (parsed) plate.InRange(t, c);
    }
    plate.EndRun();
    return 0;
}

int DefaultRange(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CPlate plate;
    plate.SetCorrosionObjectName("Fuzz - Corrosion");
    CountingSink sink;
    for (int traced = 0; traced < 2; ++traced) {
        ScopedSink scoped(traced ? &sink : nullptr);
        engine::Range range{-1.5, -2.5};
        const int result = plate.ParseDefaultRange(text.c_str(), range);
        FUZZ_CHECK(result == 0 || result == 1, "result " + std::to_string(result));
        if (!result) {
            // Nothing usable: the range is left alone.
            FUZZ_CHECK(range.low == -1.5 && range.high == -2.5, "range changed on failure");
        } else {
            // A number starts the text, so the text has a non-blank character.
            FUZZ_CHECK(core::SkipBlanks(text.c_str()) != nullptr, "a number in a blank text");
        }
    }
    return 0;
}

}  // namespace fuzz
