// The rule-text parser: lines of "<grade> [-[(t,c)[,(t,c)]]]", default-range texts "N [to M]",
// the widened-window test and the placement of a material in its grade list. The texts are
// read by core/rule_text.h; what the reading met is traced in the words of
// core/rule_diagnostics.h, formed only while a sink listens.
#include "engine/selectors.h"
#include "core/rule_diagnostics.h"
#include "core/rule_text.h"
#include "core/text.h"

namespace {
// A diagnostic about object's texts, for an installed sink.
void Diagnose(const std::string& object, const core::RuleDiagnostic& diagnostic) {
    engine::TraceDiagnostic(core::TracedRuleDiagnostic(object, diagnostic));
}
}  // namespace

// Turns grade text into its position on the scale. The -1 for an unknown grade is passed on
// unchanged, so callers that compare positions must allow for it.
int CPlate::GradeIndex(const char* grade) {
    const int index = core::GradeIndex(grade);
    if (index < 0 && engine::GetTraceSink())
        Diagnose(corrosion_object_, core::UnknownClassDiagnostic(grade ? grade : ""));
    return index;
}

int CPlate::ParseDefaultRange(const char* text, engine::Range& range) {
    const core::DefaultRangeReading read = core::ReadDefaultRange(text);
    if (!read.found) {
        // Blank, or no number in the form at all: no usable default (a window of 0 to 0 made
        // up from words would grade materials for conditions nobody wrote down).
        if (engine::GetTraceSink()) Diagnose(corrosion_object_, core::NoDefaultRangeDiagnostic());
        return 0;
    }
    if (engine::GetTraceSink()) Report(core::DefaultRangeNotes(read));
    range = read.range;
    return 1;
}

// Evaluates every line and does not stop at the first match, so one material can enter several
// grade lists, or the same list twice. The text must not be null, since the loop reads its first
// character at once.
int CPlate::ApplyRuleText(const char* material, const char* text) {
    engine::TraceSink* sink = engine::GetTraceSink();
    int result = 0;
    const char* cursor = text;
    std::string line;
    std::string grade;
    while (*cursor) {
        core::NextLine(cursor, line, '\n');
        // Set before the line is parsed, because diagnostics raised during parsing carry this
        // place.
        if (sink) engine::SetTraceWhere(corrosion_object_, material, line);
        engine::Range temperature;
        engine::Range concentration;
        // Emptied for each line so that a line without a grade cannot show the previous line's
        // grade in the trace.
        grade.clear();
        const int parsed = ParseRuleLine(line.c_str(), grade, temperature, concentration);
        const int inside = parsed == 1 ? InRange(temperature, concentration) : 0;
        int placed = 0;
        if (parsed == 1 && inside) {
            placed = AddToGrade(grade.c_str(), material);
            // Set even when AddToGrade found no list: the result says that a line matched, not
            // that the material was placed.
            result = 1;
        }
        if (sink) {
            engine::RuleLineTrace t;
            t.object = corrosion_object_;
            t.material = material;
            t.line = line;
            t.grade = grade;
            // The blank test comes first because ParseRuleLine returns 0 both for a line without a
            // grade and for a grade that is too poor.
            t.outcome = !core::SkipBlanks(line.c_str()) ? engine::RuleLineTrace::kNoGrade
                        : parsed != 1             ? engine::RuleLineTrace::kGradeWorse
                        : !inside                 ? engine::RuleLineTrace::kOutside
                        : placed                  ? engine::RuleLineTrace::kPlaced
                                                  : engine::RuleLineTrace::kNotPlaced;
            if (parsed == 1) {
                t.temperature = temperature;
                t.concentration = concentration;
                // These sums must stay the same as those in InRange, or the trace would show other
                // windows than the ones tested.
                t.widened_temperature = {temperature.low - temperature_tolerance_,
                                         temperature.high + temperature_tolerance_};
                t.widened_concentration = {concentration.low - concentration_tolerance_,
                                           concentration.high + concentration_tolerance_};
            }
            t.request_temperature = request_->temperature;
            t.request_concentration = request_->concentration;
            sink->RuleLine(t);
        }
    }
    return result;
}

int CPlate::ParseRuleLine(const char* line, std::string& grade, engine::Range& temperature,
                          engine::Range& concentration) {
    const char* rest = core::ReadRuleGrade(line, grade);
    if (!rest) return 0;
    // A higher position is a worse grade: with a maximum of 1, position 2 is rejected. An unknown
    // grade gives -1 and so passes here; it is AddToGrade that then looks for a list with that
    // head.
    if (GradeIndex(grade.c_str()) > max_grade_index_) return 0;
    // The defaults go in first, so a line with only a grade is tested against them, and a range
    // part that breaks off early keeps them for whatever it did not set.
    temperature = default_temperature_;
    concentration = default_concentration_;
    ParseRanges(rest, temperature, concentration);
    return 1;
}

void CPlate::ParseRanges(const char* text, engine::Range& temperature,
                         engine::Range& concentration) {
    std::vector<core::RuleTextNote> notes;
    core::ReadRuleWindows(text, temperature, concentration, &notes);
    Report(notes);
}

const char* CPlate::ParsePoint(const char* text, double& temperature, double& concentration) {
    std::vector<core::RuleTextNote> notes;
    const char* end = core::ReadRulePoint(text, temperature, concentration, &notes);
    Report(notes);
    return end;
}

void CPlate::Report(const std::vector<core::RuleTextNote>& notes) const {
    if (!engine::GetTraceSink()) return;
    for (const core::RuleTextNote& note : notes) {
        if (note.kind == core::RuleTextNote::kExpected)
            Diagnose(corrosion_object_, core::ExpectedDiagnostic(note));
        else
            engine::TraceParseNote(core::RuleNoteText(note));
    }
}

// Both ends are inclusive. A window of 50 to 100 with a tolerance of 10 accepts 40 to 110.
// Doubling the tolerances in Relax therefore widens what matches without parsing differently.
int CPlate::InRange(const engine::Range& temperature, const engine::Range& concentration) const {
    const double t = request_->temperature;
    const double c = request_->concentration;
    return t >= temperature.low - temperature_tolerance_ &&
           t <= temperature.high + temperature_tolerance_ &&
           c >= concentration.low - concentration_tolerance_ &&
           c <= concentration.high + concentration_tolerance_;
}

// The head must match exactly although GradeIndex ignores case, so a grade "b" can pass the grade
// test and still find no list headed "B". Repeated materials are not filtered out here.
int CPlate::AddToGrade(const char* grade, const char* material) {
    for (GradeList& list : grade_lists_) {
        if (!list.empty() && list.front() == grade) {
            list.push_back(material);
            return 1;
        }
    }
    return 0;
}
