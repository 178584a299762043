#include "kb_rule_check.h"

#include "core/grade_scale.h"
#include "core/rule_diagnostics.h"
#include "core/rule_text.h"
#include "core/text.h"
#include "duplicate_rule_lines.h"
#include "host/qv_odb.h"

namespace cli {

namespace {

const char* const kNoGrading = " (no material can be graded for this fluid)";

// The grade scale as a message lists it: "A, B++, ..., D".
std::string ScaleText() {
    std::string text;
    for (int g = 0; g < kGradeCount; ++g) text += (g ? ", " : "") + std::string(kGradeScale[g]);
    return text;
}

// What a run does with a text that draws this diagnostic.
std::string Consequence(const core::RuleDiagnostic& diagnostic) {
    switch (diagnostic.kind) {
    case core::RuleDiagnostic::kUnknownClass:
        return " (not a grade of the scale " + ScaleText() +
               ": the line can match but places nothing)";
    case core::RuleDiagnostic::kNoDefaultRange:
        return kNoGrading;
    case core::RuleDiagnostic::kExpected:
        if (diagnostic.expected == '-' || diagnostic.expected == '[')
            return " (the line uses the default ranges)";
        if (diagnostic.expected == '(' || diagnostic.expected == ')')
            return " (the window is cut short: it keeps what was read)";
        return {};
    }
    return {};
}

// A diagnostic the engine traces, told as a finding: without its object (the place is given
// separately), on one line, followed by what a run does with such a text.
std::string Diagnostic(const core::RuleDiagnostic& diagnostic) {
    std::string text = core::RuleDiagnosticText(diagnostic);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text + Consequence(diagnostic);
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
                Add(slot, 0, Diagnostic(core::NoDefaultRangeDiagnostic()));
            else if (const auto notes = core::DefaultRangeNotes(reading); !notes.empty())
                Add(slot, 0, core::RuleNoteText(notes.front()));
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
                Add(slot, n, Diagnostic(core::UnknownClassDiagnostic(reading.grade)));
                reported = true;
            }
            for (const core::RuleTextNote& note : reading.notes) {
                if (note.kind == core::RuleTextNote::kExpected) {
                    Add(slot, n, Diagnostic(core::ExpectedDiagnostic(note)));
                } else if (!reported) {
                    // A note that follows another report on the same line is its consequence.
                    Add(slot, n, core::RuleNoteText(note));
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
