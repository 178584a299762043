// The rule-text parser: lines of "<grade> [-[(t,c)[,(t,c)]]]", default-range texts "N [to M]",
// the widened-window test and the placement of a material in its grade list. Every diagnostic
// goes to TraceMessage with the formats below, byte for byte. Numbers are read with the C
// locale's string-to-double, whatever locale the host process has set.
#include "engine/selectors.h"
#include "core/text.h"
#include "platform/os.h"
#include "core/grade_scale.h"

namespace {
const char* const kAtBeginning = "at the begining of string";

// The text after the offending character, or "" when the text ended at the offending place.
const char* After(const char* offending) { return offending ? offending + 1 : ""; }

// A parse note for an installed sink: what was read past, and the text from there.
void Note(const char* what, const char* from) {
    if (!engine::GetTraceSink()) return;
    engine::TraceParseNote(from ? std::string(what) + " \"" + from + "\"" : std::string(what));
}
}  // namespace

int CPlate::GradeIndex(const char* grade) {
    for (int i = 0; i < kGradeCount; ++i)
        if (core::EqualNoCase(grade, kGradeScale[i])) return i;
    TraceMessage("obj==%s\nUnknown class \"%s\".", corrosion_object_.c_str(), grade);
    return -1;
}

int CPlate::ParseDefaultRange(const char* text, engine::Range& range) {
    const char* p = core::SkipBlanks(text);
    bool found = false;
    engine::Range read;
    // What was read past, for the parse notes of an installed sink.
    const char* ignored = nullptr;
    const char* no_high = nullptr;
    bool no_low = false;
    if (p) {
        const char* end = p;
        read.low = read.high = platform::StrToDouble(p, &end);
        found = end != p;
        no_low = !found;
        const char* q = core::SkipBlanks(end);
        if (q && (q[0] == 't' || q[0] == 'T') && (q[1] == 'o' || q[1] == 'O')) {
            const char* r = core::SkipBlanks(q + 2);
            if (r) {
                read.high = platform::StrToDouble(r, &end);
                if (end == r) no_high = r;
                found = found || end != r;
            }
        } else {
            ignored = q;
        }
    }
    if (!found) {
        // Blank, or no number in the form at all: no usable default (a window of 0 to 0 made
        // up from words would grade materials for conditions nobody wrote down).
        TraceMessage("obj==%s.\nNo default temperature or concentration.",
                     corrosion_object_.c_str());
        return 0;
    }
    if (ignored) Note("the text after the first number is ignored:", ignored);
    if (no_low) Note("no number before \"to\", so the range starts at 0:", p);
    if (no_high) Note("no number after \"to\", so the range ends at 0:", no_high);
    range = read;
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
    const char* p = core::SkipBlanks(line);
    if (!p) return 0;
    const char* start = p;
    while (*p && !core::IsBlank(*p) && *p != '-') ++p;
    grade.assign(start, p);
    if (GradeIndex(grade.c_str()) > max_grade_index_) return 0;
    temperature = default_temperature_;
    concentration = default_concentration_;
    ParseRanges(p, temperature, concentration);
    return 1;
}

void CPlate::ParseRanges(const char* text, engine::Range& temperature,
                         engine::Range& concentration) {
    const char* p = core::SkipBlanks(text);
    if (!p) return;
    if (*p != '-') {
        TraceMessage("obj==%s.\nExpecting \"-\" %s \"%s\".", corrosion_object_.c_str(),
                     kAtBeginning, After(p));
        return;
    }
    p = core::SkipBlanks(p + 1);
    if (!p || *p != '[') {
        TraceMessage("obj==%s.\nExpecting \"[\" %s \"%s\".", corrosion_object_.c_str(),
                     kAtBeginning, After(p));
        return;
    }
    const char* r = ParsePoint(p + 1, temperature.low, concentration.low);
    if (!r) return;
    temperature.high = temperature.low;
    concentration.high = concentration.low;
    const char* s = core::SkipBlanks(r);
    if (!s || *s != ',') {
        if (s && *s != ']') Note("the text after the first point is ignored:", s);
        return;
    }
    const char* t = ParsePoint(s + 1, temperature.high, concentration.high);
    if (const char* rest = t ? core::SkipBlanks(t) : nullptr; rest && *rest != ']')
        Note("the text after the second point is ignored:", rest);
}

const char* CPlate::ParsePoint(const char* text, double& temperature, double& concentration) {
    const char* q = core::SkipBlanks(text);
    if (!q || *q != '(') {
        TraceMessage("obj==%s.\nExpecting \"(\" %s \"%s\".", corrosion_object_.c_str(),
                     kAtBeginning, After(q));
        return nullptr;
    }
    const char* end = nullptr;
    temperature = platform::StrToDouble(q + 1, &end);
    if (end == q + 1) Note("no temperature number after \"(\", so it reads as 0:", q + 1);
    q = core::SkipBlanks(end);
    if (!q || *q != ',') {
        Note("no \",\" after the temperature of a point, so the point ends there:", q);
        return nullptr;
    }
    concentration = platform::StrToDouble(q + 1, &end);
    if (end == q + 1) Note("no concentration number after \",\", so it reads as 0:", q + 1);
    q = core::SkipBlanks(end);
    if (q && *q == ')') return q + 1;
    TraceMessage("obj==%s.\nExpecting \")\" %s \"%s\".", corrosion_object_.c_str(), kAtBeginning,
                 After(q));
    return nullptr;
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
