// The reading rules of a corrosion object's texts in MATERIAL, as the selection engine applies
// them: the default range of its "Temperature" and "Concentration" slots ("N" or "N to M") and
// the rule lines of its material slots ("<grade> [-[(t,c)[,(t,c)]]]"). The engine reads them
// here, and so does every other reader (the knowledge-base check, the reports, the knowledge
// table writer), so that a text means the same to all of them. The functions only read: what
// the engine traces about a text is given back as notes, in the order the reading met them.
// Numbers are read with the C locale's string-to-double. Cursors are plain const char* into
// one zero-terminated text owned by the caller; a null text reads as the empty text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// A window of temperatures (degrees F) or concentrations, low to high as written.
struct Range {
    double low = 0;
    double high = 0;
};

// The corrosion object of a fluid or chemical is named "<name>" + kCorrosionSuffix.
inline constexpr const char* kCorrosionSuffix = " - Corrosion";
// True when name ends in kCorrosionSuffix (the bare suffix is the corrosion object of a fluid
// with an empty name).
bool IsCorrosionObjectName(std::string_view name);
// The fluid a corrosion object is named after: name without kCorrosionSuffix. Empty when name
// is no corrosion object's, and for the bare suffix (no fluid a table or a plant can name).
std::string CorrosionObjectFluid(std::string_view name);
// The slots of a corrosion object that hold its default ranges ("N" or "N to M"), and its type.
inline constexpr const char* kTemperatureRangeSlot = "Temperature";
inline constexpr const char* kConcentrationRangeSlot = "Concentration";
inline constexpr const char* kCorrosionTypeSlot = "Type";
// The slots of a corrosion object that hold no rule text (the three above, any case); every
// other slot is a material with its rule text.
bool IsReservedCorrosionSlot(const char* slot);

// Position of grade on the grade scale (any case), else -1; a null text is -1.
int GradeIndex(const char* grade);
// Position of grade on the grade scale as written there (exact case), else -1. A grade that
// has a GradeIndex but no ExactGradeIndex passes the grade test but matches no grade list.
int ExactGradeIndex(std::string_view grade);

// ---- Default range "N" or "N to M" ----
struct DefaultRangeReading {
    bool found = false;     // a number was read before or after "to"; range is meaningless else
    Range range;            // "N" gives N to N; a missing N is 0, a missing M is 0
    // What was read past, each null when it did not happen (pointers into the text read):
    const char* ignored = nullptr;  // the text after the first number, when it is not "to"
    const char* no_low = nullptr;   // the text (from its first non-blank) when no N stands before "to"
    const char* no_high = nullptr;  // the text after "to" when no M follows
};
// Reads a default-range text: blanks anywhere between the parts, "to" in any case (no blank
// needed after it). A blank text, or one with no number at all, is not found.
DefaultRangeReading ReadDefaultRange(const char* text);

// ---- Rule lines ----
// One thing the reading of a rule line's windows (or of a default range) met, in order. kExpected: the character
// expected is missing; after is the text after the offending character ("" when the text
// ended there), as the engine's diagnostic quotes it. kNote: a reading the engine makes of a
// doubtful text (what), with the text from the place concerned (from, null for none).
struct RuleTextNote {
    enum Kind { kExpected, kNote } kind = kNote;
    char expected = 0;
    std::string what;
    const char* from = nullptr;
    const char* after = nullptr;
};

// What the reading of a found default range read past, as notes (kind kNote) in the order the
// engine traces them; none for a range read whole. At most one applies to a found range.
std::vector<RuleTextNote> DefaultRangeNotes(const DefaultRangeReading& reading);

// The grade of a rule line: its first word, up to a blank or "-". Returns the position just
// after it, or null when the line is blank (grade is then left as it was).
const char* ReadRuleGrade(const char* line, std::string& grade);
// The optional window part "-[(t,c)[,(t,c)]]" after the grade. A blank text leaves both
// windows as they are (the defaults). "(t,c)" alone gives t to t and c to c. A part that
// breaks off leaves what was read before it. notes may be null.
void ReadRuleWindows(const char* text, Range& temperature, Range& concentration,
                     std::vector<RuleTextNote>* notes);
// One point "(t,c)": the position after ")" or null when it breaks off; each number is stored
// as soon as it is read (a missing number reads as 0). notes may be null.
const char* ReadRulePoint(const char* text, double& temperature, double& concentration,
                          std::vector<RuleTextNote>* notes);

// A whole rule line as the engine reads it, for readers other than the engine.
struct RuleLineReading {
    bool blank = true;      // nothing but blanks: no grade, the line does nothing
    std::string grade;      // as written
    int grade_index = -1;   // GradeIndex(grade)
    Range temperature;      // the windows, the defaults where the line gives none
    Range concentration;
    std::vector<RuleTextNote> notes;
};
// The windows are read whatever the grade (the engine reads them only for a grade not worse
// than the desired one).
RuleLineReading ReadRuleLine(const char* line, const Range& default_temperature,
                             const Range& default_concentration);

// The lines of a rule text as the engine cuts them: at line feeds, no empty last line after a
// final line feed, none for an empty text.
std::vector<std::string> RuleTextLines(std::string_view text);

}  // namespace core
