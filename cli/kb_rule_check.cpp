#include "kb_rule_check.h"

#include "core/grade_scale.h"
#include "core/rule_text.h"
#include "core/text.h"
#include "duplicate_rule_lines.h"
#include "host/qv_odb.h"

namespace cli {

namespace {

const char* const kAtBeginning = "at the begining of string";
const char* const kNoGrading = " (no material can be graded for this fluid)";

// The grade scale as a message lists it: "A, B++, ..., D".
std::string ScaleText() {
    std::string text;
    for (int g = 0; g < kGradeCount; ++g) text += (g ? ", " : "") + std::string(kGradeScale[g]);
    return text;
}

bool StartsWith(const std::string& text, const char* lead) { return text.rfind(lead, 0) == 0; }

// A diagnostic as the engine traces it ("obj==NAME[.]" on a line of its own, then the text),
// told as a finding: without the lead line (the place is given separately), on one line,
// followed by what a run does with such a text.
std::string Diagnostic(const std::string& traced) {
    std::string text = traced;
    if (StartsWith(text, "obj==")) {
        const size_t newline = text.find('\n');
        text = newline == std::string::npos ? "" : text.substr(newline + 1);
    }
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (StartsWith(text, "Unknown class"))
        return text + " (not a grade of the scale " + ScaleText() +
               ": the line can match but places nothing)";
    if (StartsWith(text, "Expecting \"-\"") || StartsWith(text, "Expecting \"[\""))
        return text + " (the line uses the default ranges)";
    if (StartsWith(text, "Expecting \"(\"") || StartsWith(text, "Expecting \")\""))
        return text + " (the window is cut short: it keeps what was read)";
    if (StartsWith(text, "No default")) return text + kNoGrading;
    return text;
}

// A note of the reading as the engine traces it: what was read past, and the text from there.
std::string NoteText(const std::string& what, const char* from) {
    return from ? what + " \"" + from + "\"" : what;
}

std::string Backwards(const char* what, const core::Range& range) {
    return std::string("the ") + what + " runs backwards (" + CheckNumber(range.low) + " to " +
           CheckNumber(range.high) + ")";
}

class ObjectCheck {
public:
    ObjectCheck(const std::string& material_path, const std::string& object)
        : material_(material_path), object_(object) {}

    std::vector<KbFinding> Run() {
        CqvGenericObject handle(0, material_.c_str(), object_.c_str(), 0, nullptr, 0);
        const bool open = handle.IsValid() && handle.Exists();
        // A range that is not read stays 0 to 0 for the lines without a window.
        core::Range temperature, concentration;
        if (open) {
            ReadRange(handle, core::kTemperatureRangeSlot, temperature);
            ReadRange(handle, core::kConcentrationRangeSlot, concentration);
        } else {
            Add(core::kTemperatureRangeSlot, 0,
                std::string("missing, or neither a number nor a text") + kNoGrading);
            Add(core::kConcentrationRangeSlot, 0,
                std::string("missing, or neither a number nor a text") + kNoGrading);
        }

        CStrList slots;
        if (open) handle.GetSlots(slots, 0, 0);
        bool any_rule = false;
        for (int k = 0; k < slots.GetLength(); ++k) {
            const char* slot = slots.GetTextAt(k);
            if (!slot || core::IsReservedCorrosionSlot(slot)) continue;
            std::string text;
            if (!handle.GetValue(slot, text)) continue;
            if (text.empty()) {
                Add(slot, 0, "empty rule text: the material is never graded");
                continue;
            }
            any_rule = true;
            CheckRuleText(slot, text.c_str(), temperature, concentration);
        }
        if (!any_rule) Add("", 0, std::string("no material slot with a rule text") + kNoGrading);
        return std::move(findings_);
    }

private:
    void Add(const std::string& slot, int line, const std::string& message) {
        findings_.push_back({"", "MATERIAL", object_, slot, line, message});
    }

    // A default range as the engine reads it: a number is N to N, a text "N [to M]". Only the
    // first thing the reading met is reported (the rest follows from it).
    void ReadRange(const CqvGenericObject& handle, const char* slot, core::Range& range) {
        CqvSlot value;
        handle.GetValue(slot, value);
        bool read = false;
        bool reported = false;
        if (value.IsValid() && value.IsNumber()) {
            range.low = range.high = value.Number();
            read = true;
        } else if (value.IsValid() && value.IsText()) {
            const core::DefaultRangeReading reading = core::ReadDefaultRange(value.Text());
            reported = true;
            if (!reading.found)
                Add(slot, 0,
                    Diagnostic("obj==" + object_ + ".\nNo default temperature or concentration."));
            else if (reading.ignored)
                Add(slot, 0, NoteText("the text after the first number is ignored:", reading.ignored));
            else if (reading.no_low)
                Add(slot, 0, NoteText("no number before \"to\", so the range starts at 0:", reading.no_low));
            else if (reading.no_high)
                Add(slot, 0, NoteText("no number after \"to\", so the range ends at 0:", reading.no_high));
            else
                reported = false;
            if (reading.found) {
                range = reading.range;
                read = true;
            }
        }
        if (read && range.low > range.high) {
            Add(slot, 0, Backwards("range", range));
            reported = true;
        }
        if (!read && !reported)
            Add(slot, 0, std::string("missing, or neither a number nor a text") + kNoGrading);
    }

    // The lines of one material's rule text. A line that drew a diagnostic or a note has its
    // windows cut short: nothing more is said about it than that, and its grade's case.
    void CheckRuleText(const std::string& slot, const char* text, const core::Range& temperature,
                       const core::Range& concentration) {
        DuplicateRuleLines duplicates;
        std::string line;
        int n = 0;
        for (const char* cursor = text; *cursor;) {
            core::NextLine(cursor, line, '\n');
            ++n;
            const core::RuleLineReading reading =
                core::ReadRuleLine(line.c_str(), temperature, concentration);
            if (reading.blank) continue;
            bool reported = false;
            if (reading.grade_index < 0) {
                Add(slot, n,
                    Diagnostic("obj==" + object_ + "\nUnknown class \"" + reading.grade + "\"."));
                reported = true;
            }
            for (const core::RuleTextNote& note : reading.notes) {
                if (note.kind == core::RuleTextNote::kExpected) {
                    Add(slot, n,
                        Diagnostic("obj==" + object_ + ".\nExpecting \"" +
                                   std::string(1, note.expected) + "\" " + kAtBeginning + " \"" +
                                   note.after + "\"."));
                } else if (!reported) {
                    // A note that follows another report on the same line is its consequence.
                    Add(slot, n, NoteText(note.what, note.from));
                }
                reported = true;
            }
            // A grade of the scale in another letter case passes the grade test, but no grade
            // list has that head: the line can match yet never places the material.
            const bool exact = core::ExactGradeIndex(reading.grade) >= 0;
            if (!exact && reading.grade_index >= 0)
                Add(slot, n,
                    "grade \"" + reading.grade + "\" is not written as on the scale (\"" +
                        kGradeScale[reading.grade_index] +
                        "\"): the line can match but places the material in no grade list");
            if (reported) continue;
            if (exact)
                if (auto repeat = duplicates.Repeats(n, reading.grade, reading.temperature,
                                                     reading.concentration))
                    Add(slot, n, *repeat);
            if (reading.temperature.low > reading.temperature.high)
                Add(slot, n, Backwards("temperature window", reading.temperature));
            if (reading.concentration.low > reading.concentration.high)
                Add(slot, n, Backwards("concentration window", reading.concentration));
        }
    }

    std::string material_;
    std::string object_;
    std::vector<KbFinding> findings_;
};

}  // namespace

std::vector<KbFinding> CheckCorrosionTexts(const std::string& material_path,
                                           const std::string& object) {
    return ObjectCheck(material_path, object).Run();
}

}  // namespace cli
