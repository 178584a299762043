// The diagnostics and notes the engine traces about a corrosion object's texts, formed in one
// place: the engine's trace hands them to a listening sink, and the knowledge-base check
// reports them (classified by kind, told with the same words). Only the texts are formed
// here; what counts as a diagnostic is the reading of core/rule_text.h.
#pragma once

#include <string>
#include <string_view>

#include "core/rule_text.h"

namespace core {

// A diagnostic of a corrosion object's texts.
struct RuleDiagnostic {
    enum Kind {
        kUnknownClass,    // a rule line's grade is not on the grade scale (grade)
        kNoDefaultRange,  // a default-range slot is blank or holds no number
        kExpected,        // a rule line's window part lacks a character (expected, after)
    } kind = kUnknownClass;
    std::string_view grade;      // kUnknownClass: the grade as written
    char expected = 0;           // kExpected: the character missing
    const char* after = nullptr; // kExpected: the text after the offending place (null is "")
};

// The diagnostics of each kind; the kExpected one from a reading's note (note.kind is
// kExpected). grade must outlive the diagnostic.
RuleDiagnostic UnknownClassDiagnostic(std::string_view grade);
RuleDiagnostic NoDefaultRangeDiagnostic();
RuleDiagnostic ExpectedDiagnostic(const RuleTextNote& note);

// The diagnostic's own text, without its object: 'Unknown class "X".',
// 'No default temperature or concentration.', 'Expecting "c" at the begining of string "...".'.
std::string RuleDiagnosticText(const RuleDiagnostic& diagnostic);
// The diagnostic as the engine traces it: "obj==<object>" ("obj==<object>." for all but
// kUnknownClass) on a line of its own, then RuleDiagnosticText.
std::string TracedRuleDiagnostic(std::string_view object, const RuleDiagnostic& diagnostic);

// A note (kind kNote) as the engine traces it: what, then the text from the place concerned
// in double quotes when there is one.
std::string RuleNoteText(const RuleTextNote& note);

}  // namespace core
