// The reading rules of knowledge-base texts as every reader applies them: rule lines, default
// ranges, limit texts, corrosion rates and entry values. The engine's traces of the same texts
// are tested through the engine (tests/engine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/corrosion_rate.h"
#include "core/entry_line.h"
#include "core/limit_text.h"
#include "core/rule_text.h"

namespace {

// Notes as one text: "!c:after" for a missing character, "what" for a note.
std::string Notes(const std::vector<core::RuleTextNote>& notes) {
    // The text starts empty and " | " goes in only between notes, so a reading without notes
    // compares equal to "".
    std::string text;
    for (const core::RuleTextNote& note : notes) {
        if (!text.empty()) text += " | ";
        if (note.kind == core::RuleTextNote::kExpected)
            text += std::string("!") + note.expected + ":" + note.after;
        else
            text += note.what;
    }
    return text;
}

// Each window starts as the default range and is overwritten as numbers are read: the first point
// sets the lows, the second the highs, and a single complete point sets both, so "A-[(150,30)]"
// gives 150 to 150 and 30 to 30. Where reading stops early the rest stays default: "A -[(1,2"
// keeps the highs 20 and 100. A missing character is noted with the text that follows the
// character found in its place, so "A -[1,2]" reports ",2]".
TEST(RuleLine, GradeWindowsAndNotes) {
    const core::Range dt{10, 20};
    const core::Range dc{0, 100};
    // The grade keeps the letter case of the line while the index ignores it: "c++" has index 4.
    // An unknown grade such as "E" has index -1, yet its window is still read.
    struct Case {
        const char* line;
        bool blank;
        const char* grade;
        int index;
        core::Range t, c;
        const char* notes;
    } cases[] = {
        {"   \t", true, "", -1, {0, 0}, {0, 0}, ""},
        {"B+", false, "B+", 2, dt, dc, ""},
        {"  c++ -[(100,5),(200,50)]", false, "c++", 4, {100, 200}, {5, 50}, ""},
        {"A-[(150,30)]", false, "A", 0, {150, 150}, {30, 30}, ""},
        {"E -[(1,2)]", false, "E", -1, {1, 1}, {2, 2}, ""},
        {"A [(1,2)]", false, "A", 0, dt, dc, "!-:(1,2)]"},
        {"A - (1,2)", false, "A", 0, dt, dc, "![:1,2)"},
        {"A -[1,2]", false, "A", 0, dt, dc, "!(:,2]"},
        {"A -[(1,2", false, "A", 0, {1, 20}, {2, 100}, "!):"},
        {"A -[(1;2)]", false, "A", 0, {1, 20}, dc,
         "no \",\" after the temperature of a point, so the point ends there:"},
        {"A -[(,2)]", false, "A", 0, {0, 0}, {2, 2},
         "no temperature number after \"(\", so it reads as 0:"},
        {"A -[(1,2) x", false, "A", 0, {1, 1}, {2, 2},
         "the text after the first point is ignored:"},
        {"A -[(1,2),(3,4) x", false, "A", 0, {1, 3}, {2, 4},
         "the text after the second point is ignored:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const core::RuleLineReading r = core::ReadRuleLine(c.line, dt, dc);
        EXPECT_EQ(r.blank, c.blank);
        EXPECT_EQ(r.grade, c.grade);
        EXPECT_EQ(r.grade_index, c.index);
        // A blank line has no window to compare; the zero ranges in its row only fill the table.
        if (c.blank) continue;
        EXPECT_EQ(r.temperature.low, c.t.low);
        EXPECT_EQ(r.temperature.high, c.t.high);
        EXPECT_EQ(r.concentration.low, c.c.low);
        EXPECT_EQ(r.concentration.high, c.c.high);
        EXPECT_EQ(Notes(r.notes), c.notes);
    }
}

// The exact lookup respects letter case, so "b++" gives -1 where GradeIndex gives 1. An empty
// fluid is ambiguous: " - Corrosion" and "Acid" both give "", so only IsCorrosionObjectName tells
// them apart.
TEST(RuleLine, ExactGradeAndCorrosionNames) {
    EXPECT_EQ(core::ExactGradeIndex("B++"), 1);
    EXPECT_EQ(core::ExactGradeIndex("b++"), -1);
    EXPECT_EQ(core::GradeIndex("b++"), 1);
    EXPECT_EQ(core::GradeIndex(nullptr), -1);
    EXPECT_TRUE(core::IsCorrosionObjectName("Acid - Corrosion"));
    EXPECT_TRUE(core::IsCorrosionObjectName(" - Corrosion"));
    EXPECT_FALSE(core::IsCorrosionObjectName("Acid - corrosion"));
    EXPECT_EQ(core::CorrosionObjectFluid("Acid - Corrosion"), "Acid");
    EXPECT_EQ(core::CorrosionObjectFluid(" - Corrosion"), "");
    EXPECT_EQ(core::CorrosionObjectFluid("Acid"), "");
    EXPECT_TRUE(core::IsReservedCorrosionSlot("TYPE"));
    EXPECT_FALSE(core::IsReservedCorrosionSlot("Carbon steel"));
    // An empty line inside the text is kept as an entry, but the final line end starts no further
    // one.
    EXPECT_EQ(core::RuleTextLines("A\n\nB\n"), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_TRUE(core::RuleTextLines("").empty());
}

// "50 to" takes the low value as the high one without a note, while "50 to x" reads the high as 0
// and sets no_high. A dash does not separate: "50 - 200" reads 50 to 50 and the rest counts as
// ignored.
TEST(DefaultRange, Readings) {
    struct Case {
        const char* text;
        bool found;
        core::Range range;
        bool ignored, no_low, no_high;
    } cases[] = {
        {"", false, {0, 0}, false, false, false},
        {"none", false, {0, 0}, true, true, false},
        {"  50 ", true, {50, 50}, false, false, false},
        {"50 TO 200", true, {50, 200}, false, false, false},
        {"50to200", true, {50, 200}, false, false, false},
        {"to 200", true, {0, 200}, false, true, false},
        {"50 to", true, {50, 50}, false, false, false},
        {"50 to x", true, {50, 0}, false, false, true},
        {"50 - 200", true, {50, 50}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const core::DefaultRangeReading r = core::ReadDefaultRange(c.text);
        EXPECT_EQ(r.found, c.found);
        if (c.found) {
            EXPECT_EQ(r.range.low, c.range.low);
            EXPECT_EQ(r.range.high, c.range.high);
        }
        // The notes are pointers, and only their presence is compared, not their text.
        EXPECT_EQ(r.ignored != nullptr, c.ignored);
        EXPECT_EQ(r.no_low != nullptr, c.no_low);
        EXPECT_EQ(r.no_high != nullptr, c.no_high);
    }
}

TEST(LimitText, ReadingsAndSlots) {
    using R = core::LimitReading;
    // A reading of kNumberThenText still delivers the number read up to the odd text: "1,000"
    // gives 1, "0x28A" gives 0, and "427 C" gives 427 without conversion.
    struct Case {
        const char* text;
        R reading;
        double limit;
    } cases[] = {
        {"MAX I = 650 F", R::kRead, 650},  {"i=1e3f", R::kRead, 1000},
        {"650 F", R::kNoI, 0},             {"MAX I   ", R::kEndsAfterI, 0},
        {"MAX I 650", R::kNoEquals, 0},    {"MAX I =  ", R::kEndsAfterEquals, 0},
        {"MAX I = hot F", R::kNoNumber, 0}, {"MAX I = inf F", R::kNoNumber, 0},
        {"I = 800 DEG F", R::kRead, 800},  {"I = 800 \xc2\xb0" "F", R::kRead, 800},
        {"I = 1,000 F", R::kNumberThenText, 1}, {"I = 0x28A F", R::kNumberThenText, 0},
        {"I = 427 C", R::kNumberThenText, 427},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a reading that left the limit untouched would fail; even those
        // without a number must set it to 0.
        double limit = -1;
        EXPECT_EQ(core::ReadLimitText(c.text, limit), c.reading);
        EXPECT_EQ(limit, c.limit);
    }
    // "bs 5500" shows that text may follow BS, while "JIS B" falls back to the plain slot, as an
    // empty code does.
    EXPECT_EQ(core::LimitSlotName("bs 5500"), "MAX T -BS");
    EXPECT_EQ(core::LimitSlotName("jis"), "MAX T -JIS");
    EXPECT_EQ(core::LimitSlotName("JIS B"), "MAX T");
    EXPECT_EQ(core::LimitSlotName(""), "MAX T");
}

// The result tells whether the marker was found, and number whether a number followed it: "up to
// x" succeeds with rate 0 and number false. A tab after "to" does not complete the marker.
TEST(CorrosionRate, MarkerAndNumber) {
    double rate = -1;
    bool number = false;
    EXPECT_TRUE(core::ReadCorrosionRate("0 TO 2.5 mpy", rate, &number));
    EXPECT_EQ(rate, 2.5);
    EXPECT_TRUE(number);
    EXPECT_TRUE(core::ReadCorrosionRate("up to x", rate, &number));
    EXPECT_EQ(rate, 0);
    EXPECT_FALSE(number);
    EXPECT_FALSE(core::ReadCorrosionRate("0 to\t2", rate, &number));
    EXPECT_FALSE(core::ReadCorrosionRate("", rate, &number));
}

TEST(EntryLine, ClassSideAndSlot) {
    EXPECT_EQ(core::EntryLine("Tube\nShell side\nCA", 0), "Tube");
    EXPECT_EQ(core::EntryLine("Tube\nShell side\nCA", 2), "CA");
    EXPECT_FALSE(core::EntryLine("Tube\nShell side", 2).has_value());
    EXPECT_EQ(core::EntryLine("Tube\n", 1), "");
    EXPECT_EQ(core::EntrySide("Tube"), "All Fluid");
    EXPECT_EQ(core::EntrySide("Tube\n"), "All Fluid");
    EXPECT_EQ(core::EntrySide("Tube\nTube side"), "Tube side");
    EXPECT_EQ(core::MaterialClassCode("clad plate"), 2);
    EXPECT_EQ(core::MaterialClassCode("Clad"), -1);
    EXPECT_EQ(core::MaterialClassCode(nullptr), -1);
    EXPECT_TRUE(core::IsAllowanceEntry("Corrosion Allowance"));
}

}  // namespace
