/*
 * Parses the texts of a corrosion object: its name, its default ranges and its rule lines, of the
 * form B+ -[(50,10),(200,20)]. For a rule line, ReadRuleLine has ReadRuleGrade take the grade and
 * hand on the rest, then ReadRuleWindows reads the bracket and calls ReadRulePoint for each
 * (temperature, concentration) point. Oddities do not raise errors but are collected as notes,
 * which point into the text read, so that text must outlive them.
 */
#include "core/rule_text.h"

#include <cstring>

#include "core/c_locale.h"
#include "core/grade_scale.h"
#include "core/text.h"

namespace core {

namespace {

// The text after the offending character, or "" when the text ended at the offending place.
const char* After(const char* offending) { return offending ? offending + 1 : ""; }

// offending is null when the text ended, else a non-blank character, so the place after it is
// still within the string, at worst its terminator.
void Expected(std::vector<RuleTextNote>* notes, char expected, const char* offending) {
    if (!notes) return;
    RuleTextNote note;
    note.kind = RuleTextNote::kExpected;
    note.expected = expected;
    note.from = offending;
    note.after = After(offending);
    notes->push_back(std::move(note));
}

void Note(std::vector<RuleTextNote>* notes, const char* what, const char* from) {
    if (!notes) return;
    RuleTextNote note;
    note.what = what;
    note.from = from;
    notes->push_back(std::move(note));
}

}  // namespace

bool IsCorrosionObjectName(std::string_view name) {
    const std::string_view suffix = kCorrosionSuffix;
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A name that is nothing but the suffix passes the test and gives an empty fluid, the same result
// as a name without the suffix.
std::string CorrosionObjectFluid(std::string_view name) {
    if (!IsCorrosionObjectName(name)) return {};
    return std::string(name.substr(0, name.size() - std::string_view(kCorrosionSuffix).size()));
}

bool IsReservedCorrosionSlot(const char* slot) {
    return EqualNoCase(slot, kConcentrationRangeSlot) || EqualNoCase(slot, kTemperatureRangeSlot) ||
           EqualNoCase(slot, kCorrosionTypeSlot);
}

int GradeIndex(const char* grade) {
    if (!grade) return -1;
    // Stops before the table's closing empty entry, so an empty grade gives -1.
    for (int i = 0; i < kGradeCount; ++i)
        if (EqualNoCase(grade, kGradeScale[i])) return i;
    return -1;
}

// Minds case, unlike GradeIndex: "b+" is 2 there and -1 here.
int ExactGradeIndex(std::string_view grade) {
    for (int i = 0; i < kGradeCount; ++i)
        if (grade == kGradeScale[i]) return i;
    return -1;
}

// "50 to 200" gives 50 and 200, "50" alone gives 50 for both ends, and "to 200" gives 0 and 200
// with no_low set.
DefaultRangeReading ReadDefaultRange(const char* text) {
    DefaultRangeReading reading;
    const char* p = SkipBlanks(text);
    if (!p) return reading;
    const char* end = p;
    reading.range.low = reading.range.high = StrToDouble(p, &end);
    reading.found = end != p;
    if (!reading.found) reading.no_low = p;
    const char* q = SkipBlanks(end);
    if (q && (q[0] == 't' || q[0] == 'T') && (q[1] == 'o' || q[1] == 'O')) {
        const char* r = SkipBlanks(q + 2);
        // With nothing after "to", high keeps the first number: "50 to" reads as 50 to 50.
        if (r) {
            reading.range.high = StrToDouble(r, &end);
            if (end == r) reading.no_high = r;
            reading.found = reading.found || end != r;
        }
    } else {
        reading.ignored = q;
    }
    return reading;
}

std::vector<RuleTextNote> DefaultRangeNotes(const DefaultRangeReading& reading) {
    std::vector<RuleTextNote> notes;
    if (reading.ignored) Note(&notes, "the text after the first number is ignored:", reading.ignored);
    if (reading.no_low)
        Note(&notes, "no number before \"to\", so the range starts at 0:", reading.no_low);
    if (reading.no_high)
        Note(&notes, "no number after \"to\", so the range ends at 0:", reading.no_high);
    return notes;
}

const char* ReadRuleGrade(const char* line, std::string& grade) {
    const char* p = SkipBlanks(line);
    if (!p) return nullptr;
    const char* start = p;
    while (*p && !IsBlank(*p) && *p != '-') ++p;
    // The grade is empty when the line starts with "-"; a blank line is told by the null return
    // instead, and leaves grade untouched.
    grade.assign(start, p);
    return p;
}

// Both ranges come in holding the defaults and are overwritten only as points are read, so a line
// with a grade alone keeps them.
void ReadRuleWindows(const char* text, Range& temperature, Range& concentration,
                     std::vector<RuleTextNote>* notes) {
    const char* p = SkipBlanks(text);
    if (!p) return;
    if (*p != '-') return Expected(notes, '-', p);
    p = SkipBlanks(p + 1);
    if (!p || *p != '[') return Expected(notes, '[', p);
    const char* r = ReadRulePoint(p + 1, temperature.low, concentration.low, notes);
    if (!r) return;
    // One point makes a window of single values: [(50,10)] is 50 to 50 and 10 to 10. This comes
    // before the second point is tried, which then overwrites the high ends.
    temperature.high = temperature.low;
    concentration.high = concentration.low;
    const char* s = SkipBlanks(r);
    if (!s || *s != ',') {
        if (s && *s != ']') Note(notes, "the text after the first point is ignored:", s);
        return;
    }
    const char* t = ReadRulePoint(s + 1, temperature.high, concentration.high, notes);
    if (const char* rest = t ? SkipBlanks(t) : nullptr; rest && *rest != ']')
        Note(notes, "the text after the second point is ignored:", rest);
}

// Returns the place after ")", or null when the point breaks off. Each number is stored as soon as
// it is read, so temperature may already have changed when null comes back.
const char* ReadRulePoint(const char* text, double& temperature, double& concentration,
                          std::vector<RuleTextNote>* notes) {
    const char* q = SkipBlanks(text);
    if (!q || *q != '(') {
        Expected(notes, '(', q);
        return nullptr;
    }
    const char* end = nullptr;
    temperature = StrToDouble(q + 1, &end);
    if (end == q + 1) Note(notes, "no temperature number after \"(\", so it reads as 0:", q + 1);
    q = SkipBlanks(end);
    if (!q || *q != ',') {
        Note(notes, "no \",\" after the temperature of a point, so the point ends there:", q);
        return nullptr;
    }
    concentration = StrToDouble(q + 1, &end);
    if (end == q + 1) Note(notes, "no concentration number after \",\", so it reads as 0:", q + 1);
    q = SkipBlanks(end);
    if (q && *q == ')') return q + 1;
    Expected(notes, ')', q);
    return nullptr;
}

RuleLineReading ReadRuleLine(const char* line, const Range& default_temperature,
                             const Range& default_concentration) {
    RuleLineReading reading;
    const char* rest = ReadRuleGrade(line, reading.grade);
    if (!rest) return reading;
    reading.blank = false;
    // A grade off the scale gives -1 here, yet the windows are still read, so their notes are
    // collected too.
    reading.grade_index = GradeIndex(reading.grade.c_str());
    reading.temperature = default_temperature;
    reading.concentration = default_concentration;
    ReadRuleWindows(rest, reading.temperature, reading.concentration, &reading.notes);
    return reading;
}

std::vector<std::string> RuleTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // start can end up one past the size, which this test also stops. "A\n\nB\n" gives "A", "" and
    // "B": inner empty lines count, a closing line feed adds none.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace core
