/*
 * Builds diagnostics from what the rule readers find and turns them into text. A maker function
 * fills in a RuleDiagnostic, RuleDiagnosticText words it by its kind, and TracedRuleDiagnostic
 * puts the object's name in front; plain notes go through RuleNoteText instead.
 */
#include "core/rule_diagnostics.h"

namespace core {

RuleDiagnostic UnknownClassDiagnostic(std::string_view grade) {
    RuleDiagnostic diagnostic;
    diagnostic.kind = RuleDiagnostic::kUnknownClass;
    diagnostic.grade = grade;
    return diagnostic;
}

RuleDiagnostic NoDefaultRangeDiagnostic() {
    RuleDiagnostic diagnostic;
    diagnostic.kind = RuleDiagnostic::kNoDefaultRange;
    return diagnostic;
}

// after is taken over as a pointer, so the text the note was read from must outlive the
// diagnostic.
RuleDiagnostic ExpectedDiagnostic(const RuleTextNote& note) {
    RuleDiagnostic diagnostic;
    diagnostic.kind = RuleDiagnostic::kExpected;
    diagnostic.expected = note.expected;
    diagnostic.after = note.after;
    return diagnostic;
}

std::string RuleDiagnosticText(const RuleDiagnostic& diagnostic) {
    switch (diagnostic.kind) {
    case RuleDiagnostic::kUnknownClass:
        return "Unknown class \"" + std::string(diagnostic.grade) + "\".";
    case RuleDiagnostic::kNoDefaultRange:
        return "No default temperature or concentration.";
    case RuleDiagnostic::kExpected:
        // Starting from a std::string makes each + join text; expected is a single character and
        // is appended as such.
        return std::string("Expecting \"") + diagnostic.expected + "\" at the begining of string \"" +
               (diagnostic.after ? diagnostic.after : "") + "\".";
    }
    return {};
}

std::string TracedRuleDiagnostic(std::string_view object, const RuleDiagnostic& diagnostic) {
    const char* lead_end = diagnostic.kind == RuleDiagnostic::kUnknownClass ? "\n" : ".\n";
    return "obj==" + std::string(object) + lead_end + RuleDiagnosticText(diagnostic);
}

std::string RuleNoteText(const RuleTextNote& note) {
    return note.from ? note.what + " \"" + note.from + "\"" : note.what;
}

}  // namespace core
