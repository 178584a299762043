// The rule-text parser: lines of "<grade> [-[(t,c)[,(t,c)]]]", default-range texts "N [to M]",
// the widened-window test and the placement of a material in its grade list. The texts are
// read by core/rule_text.h; what the reading met goes to TraceMessage with the formats below,
// byte for byte.
#include "engine/selectors.h"
#include "core/rule_text.h"
#include "core/text.h"

namespace {
const char* const kAtBeginning = "at the begining of string";

// A parse note for an installed sink: what was read past, and the text from there.
void Note(const char* what, const char* from) {
    if (!engine::GetTraceSink()) return;
    engine::TraceParseNote(from ? std::string(what) + " \"" + from + "\"" : std::string(what));
}
}  // namespace

int CPlate::GradeIndex(const char* grade) {
    const int index = core::GradeIndex(grade);
    if (index < 0)
        TraceMessage("obj==%s\nUnknown class \"%s\".", corrosion_object_.c_str(), grade);
    return index;
}

int CPlate::ParseDefaultRange(const char* text, engine::Range& range) {
    const core::DefaultRangeReading read = core::ReadDefaultRange(text);
    if (!read.found) {
        // Blank, or no number in the form at all: no usable default (a window of 0 to 0 made
        // up from words would grade materials for conditions nobody wrote down).
        TraceMessage("obj==%s.\nNo default temperature or concentration.",
                     corrosion_object_.c_str());
        return 0;
    }
    if (read.ignored) Note("the text after the first number is ignored:", read.ignored);
    if (read.no_low) Note("no number before \"to\", so the range starts at 0:", read.no_low);
    if (read.no_high) Note("no number after \"to\", so the range ends at 0:", read.no_high);
    range = read.range;
    return 1;
}

int CPlate::ApplyRuleText(const char* material, const char* text) {
    engine::TraceSink* sink = engine::GetTraceSink();
    int result = 0;
    const char* cursor = text;
    std::string line;
    std::string grade;
    while (*cursor) {
        core::NextLine(cursor, line, '\n');
        if (sink) engine::SetTraceWhere(corrosion_object_, material, line);
        engine::Range temperature;
        engine::Range concentration;
        grade.clear();
        const int parsed = ParseRuleLine(line.c_str(), grade, temperature, concentration);
        const int inside = parsed == 1 ? InRange(temperature, concentration) : 0;
        int placed = 0;
        if (parsed == 1 && inside) {
            placed = AddToGrade(grade.c_str(), material);
            result = 1;
        }
        if (sink) {
            engine::RuleLineTrace t;
            t.object = corrosion_object_;
            t.material = material;
            t.line = line;
            t.grade = grade;
            t.outcome = !core::SkipBlanks(line.c_str()) ? engine::RuleLineTrace::kNoGrade
                        : parsed != 1             ? engine::RuleLineTrace::kGradeWorse
                        : !inside                 ? engine::RuleLineTrace::kOutside
                        : placed                  ? engine::RuleLineTrace::kPlaced
                                                  : engine::RuleLineTrace::kNotPlaced;
            if (parsed == 1) {
                t.temperature = temperature;
                t.concentration = concentration;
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
    if (GradeIndex(grade.c_str()) > max_grade_index_) return 0;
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
    for (const core::RuleTextNote& note : notes) {
        if (note.kind == core::RuleTextNote::kExpected)
            TraceMessage("obj==%s.\nExpecting \"%c\" %s \"%s\".", corrosion_object_.c_str(),
                         note.expected, kAtBeginning, note.after);
        else
            Note(note.what.c_str(), note.from);
    }
}

int CPlate::InRange(const engine::Range& temperature, const engine::Range& concentration) const {
    const double t = request_->temperature;
    const double c = request_->concentration;
    return t >= temperature.low - temperature_tolerance_ &&
           t <= temperature.high + temperature_tolerance_ &&
           c >= concentration.low - concentration_tolerance_ &&
           c <= concentration.high + concentration_tolerance_;
}

int CPlate::AddToGrade(const char* grade, const char* material) {
    for (GradeList& list : grade_lists_) {
        if (!list.empty() && list.front() == grade) {
            list.push_back(material);
            return 1;
        }
    }
    return 0;
}
