// The rule-text parser on its own: rule lines with their grades, windows and diagnostics,
// default-range texts, the window test, the text helpers and the grade index.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/selectors.h"
#include "core/text.h"
#include "engine_support.h"

namespace {

using enginetest::RecordingSink;
using enginetest::Request;

// The two message builders below start with this text, and Parser gives the plate the same object
// name; if one changes without the other, the expected diagnostics stop matching.
const std::string kObj = "obj==Acid - Corrosion";

// The second argument is what is left once the parser has stepped past the character it found in
// place of the expected one: for "B -(20,50)" the "(" is gone and "20,50)" remains. Messages are
// compared whole, so wording, spelling and line break have to match the parser's output exactly.
std::string Expecting(const std::string& what, const std::string& after) {
    return kObj + ".\nExpecting \"" + what + "\" at the begining of string \"" + after + "\".";
}
// Unlike the text above, this one has no full stop between the object name and the line break.
std::string Unknown(const std::string& grade) { return kObj + "\nUnknown class \"" + grade + "\"."; }

// A selector in the state a corrosion scan gives it: request at 80 F and 100, tolerances 10,
// default ranges 50 to 300 F and 90 to 100, desired grade "C".
struct Parser {
    // 6 is the index of "C" on the grade scale, so by default grades A to C qualify and D, at 7,
    // does not. The plate still sees changes made to the request after BeginRun, which lets a test
    // alter a condition through p.request before it calls InRange.
    explicit Parser(int max_grade = 6, double temperature = 80) : request(temperature) {
        plate.BeginRun(request.get());
        plate.SetCorrosionObjectName("Acid - Corrosion");
        plate.DefaultTemperature() = {50, 300};
        plate.DefaultConcentration() = {90, 100};
        plate.SetMaxGradeIndex(max_grade);
    }
    // Declared ahead of plate so that it is built before, and destroyed after, the selector that
    // was given its pointer.
    Request request;
    CPlate plate;
};

// One rule line and what parsing it must give. Grade and diagnostics are compared for each row,
// the ranges and the window test just for rows that parse, so refused lines leave their ranges
// empty.
struct LineCase {
    const char* line;
    int max_grade;
    int parsed;
    const char* grade;
    engine::Range temperature;
    engine::Range concentration;
    std::vector<std::string> diagnostics;
    bool inside;  // at 80 F and 100 with tolerances 10
};

// A malformed window does not refuse a line: the numbers read so far are kept and the rest stays
// at the default ranges. A line gives 0 when it is blank or its grade is worse than the desired
// one; an unknown grade is reported but still gives 1.
TEST(RuleLine, TableOfLines) {
    // These have to equal the defaults that Parser installs, because a line without a readable
    // window must come back with exactly them.
    const engine::Range dt{50, 300}, dc{90, 100};
    // Each parenthesis holds a temperature and a concentration, so "(20, 50), (100, 98)" means 20
    // to 100 F and 50 to 98. Lows take effect as they are read; once the first point is closed the
    // highs equal the lows, and a second point then replaces the highs. So "(20,50" keeps the
    // default highs, giving 20 to 300 and 50 to 100, while "(20,50),(100" gives 20 to 100 and 50
    // to 50. That last window misses the requested concentration of 100, since 50 widens to no
    // more than 60.
    const std::vector<LineCase> cases = {
        {"A", 6, 1, "A", dt, dc, {}, true},
        {"B+ -[(20, 50), (100, 98)]", 6, 1, "B+", {20, 100}, {50, 98}, {}, true},
        {"B -[(80,100)]", 6, 1, "B", {80, 80}, {100, 100}, {}, true},
        {"  B+\t-\t[ ( 20 ,\t50 ) ,\r( 100 , 98 ) ]  ", 6, 1, "B+", {20, 100}, {50, 98}, {}, true},
        {"B\x01-\xC3\xA9[\x7f(20,50),(100,98)]", 6, 1, "B", {20, 100}, {50, 98}, {}, true},
        {"B+-[(20,50),(100,98)]", 6, 1, "B+", {20, 100}, {50, 98}, {}, true},
        {"C++-[(1,2)]", 6, 1, "C++", {1, 1}, {2, 2}, {}, false},
        // missing dash, bracket, parenthesis
        {"C+ [(20,50)]", 6, 1, "C+", dt, dc, {Expecting("-", "(20,50)]")}, true},
        {"C+[(20,50)]", 6, 1, "C+[(20,50)]", dt, dc, {Unknown("C+[(20,50)]")}, true},
        {"B -(20,50)", 6, 1, "B", dt, dc, {Expecting("[", "20,50)")}, true},
        {"B - [20, 50]", 6, 1, "B", dt, dc, {Expecting("(", "0, 50]")}, true},
        {"B x", 6, 1, "B", dt, dc, {Expecting("-", "")}, true},
        {"B -", 6, 1, "B", dt, dc, {Expecting("[", "")}, true},
        {"B -[", 6, 1, "B", dt, dc, {Expecting("(", "")}, true},
        // a blank in place of the comma: no trace, temperature low read, the rest default
        {"B -[(20 50)]", 6, 1, "B", {20, 300}, dc, {}, true},
        // a number cut short: what was read stays
        {"B -[(20,50", 6, 1, "B", {20, 300}, {50, 100}, {Expecting(")", "")}, true},
        {"B -[(20,50]", 6, 1, "B", {20, 300}, {50, 100}, {Expecting(")", "")}, true},
        {"B -[(20,50 x)]", 6, 1, "B", {20, 300}, {50, 100}, {Expecting(")", ")]")}, true},
        {"B -[(", 6, 1, "B", {0, 300}, dc, {}, true},
        {"B -[(\xA0" "5,6)]", 6, 1, "B", {0, 300}, dc, {}, true},
        {"B -[(20,50),(100", 6, 1, "B", {20, 100}, {50, 50}, {}, false},
        {"B -[(20,50),(100,98", 6, 1, "B", {20, 100}, {50, 98}, {Expecting(")", "")}, true},
        {"B -[(20,50) (100,98)]", 6, 1, "B", {20, 20}, {50, 50}, {}, false},
        {"B -[(20,50),]", 6, 1, "B", {20, 20}, {50, 50}, {Expecting("(", "")}, false},
        {"B -[(20,50),(100,98)] and the rest", 6, 1, "B", {20, 100}, {50, 98}, {}, true},
        {"B -[(20,50),(100,98),(300,99)]", 6, 1, "B", {20, 100}, {50, 98}, {}, true},
        // number forms
        {"B -[(1e2,5E1)]", 6, 1, "B", {100, 100}, {50, 50}, {}, false},
        {"B -[(-10,+5.5)]", 6, 1, "B", {-10, -10}, {5.5, 5.5}, {}, false},
        {"B -[(.5,100.)]", 6, 1, "B", {0.5, 0.5}, {100, 100}, {}, false},
        // grades against the desired grade
        {"D", 6, 0, "D", {}, {}, {}, false},
        {"B", 0, 0, "B", {}, {}, {}, false},
        {"A", 0, 1, "A", dt, dc, {}, true},
        {"c", 6, 1, "c", dt, dc, {}, true},
        {"b", 6, 1, "b", dt, dc, {}, true},
        {"E -[(1,2)]", 6, 1, "E", {1, 1}, {2, 2}, {Unknown("E")}, false},
        {"-[(80,100)]", 6, 1, "", {80, 80}, {100, 100}, {Unknown("")}, true},
        // blank lines, CR LF
        {"", 6, 0, "", {}, {}, {}, false},
        {"   \t\r", 6, 0, "", {}, {}, {}, false},
        {"B\r", 6, 1, "B", dt, dc, {}, true},
        {"B -[(80,100)]\r", 6, 1, "B", {80, 80}, {100, 100}, {}, true},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line \"" << c.line << "\" max " << c.max_grade);
        // A new selector for each row keeps the grade limit and ranges of one row from reaching
        // the next.
        Parser p(c.max_grade);
        RecordingSink sink;
        std::string grade;
        engine::Range t, k;
        EXPECT_EQ(p.plate.ParseRuleLine(c.line, grade, t, k), c.parsed);
        EXPECT_EQ(grade, c.grade);
        EXPECT_EQ(sink.diagnostics, c.diagnostics);
        if (c.parsed != 1) continue;
        EXPECT_DOUBLE_EQ(t.low, c.temperature.low);
        EXPECT_DOUBLE_EQ(t.high, c.temperature.high);
        EXPECT_DOUBLE_EQ(k.low, c.concentration.low);
        EXPECT_DOUBLE_EQ(k.high, c.concentration.high);
        // The ranges compared above are the unwidened ones; the tolerances come in here, which is
        // why a window of 80 to 80 F can also match neighbouring temperatures.
        EXPECT_EQ(p.plate.InRange(t, k), c.inside ? 1 : 0);
    }
}

// With tolerances of 10, the point (80,100) accepts 70 to 90 F and 90 to 110, both ends included.
TEST(RuleLine, SinglePointMatchesWithinTheTolerances) {
    struct Case {
        double temperature, concentration;
        int inside;
    };
    // The NaN rows must come out as outside. A check phrased as "below the low or above the high"
    // would let NaN through, because both comparisons are false for it, so the window test has to
    // ask whether the value lies inside.
    const Case cases[] = {{70, 100, 1}, {90, 100, 1},  {69.9, 100, 0}, {90.1, 100, 0},
                          {80, 90, 1},  {80, 110, 1},  {80, 89.9, 0},  {80, 110.1, 0},
                          {std::nan(""), 100, 0},      {80, std::nan(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.temperature << " F, " << c.concentration);
        Parser p(6, c.temperature);
        p.request->concentration = c.concentration;
        std::string grade;
        engine::Range t, k;
        ASSERT_EQ(p.plate.ParseRuleLine("B -[(80,100)]", grade, t, k), 1);
        EXPECT_EQ(p.plate.InRange(t, k), c.inside);
    }
}

// The result tells whether some line's grade and window fit the request, which is not the same as
// being placed: "b" and "E" give 1 yet fill no list. Evaluation goes on after a match, so "B\nB"
// enters the material twice.
TEST(RuleText, EveryLineIsEvaluatedAndPlaced) {
    struct Case {
        const char* text;
        int result;
        std::vector<std::vector<std::string>> lists;  // the grade lists with candidates
    };
    // In "D\nC -[(500,100)]\nB++" the first line is worse than the desired "C", the second asks
    // for 490 to 510 F against 80 F, and the third has no window, so the defaults apply and the
    // material lands under "B++".
    const std::vector<Case> cases = {
        {"A", 1, {{"A", "M"}}},
        {"B\nB", 1, {{"B", "M", "M"}}},
        {"B\r\nC+ -[(80,100)]\r\n", 1, {{"B", "M"}, {"C+", "M"}}},
        {"D\nC -[(500,100)]\nB++", 1, {{"B++", "M"}}},
        {"b", 1, {}},
        {"E", 1, {}},
        {"D", 0, {}},
        {"\n\n  \n", 0, {}},
        {"B -[(500,100)]\nA -[(80,0)]", 0, {}},
        {"A\n\nC", 1, {{"A", "M"}, {"C", "M"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        Parser p;
        EXPECT_EQ(p.plate.ApplyRuleText("M", c.text), c.result);
        std::vector<std::vector<std::string>> filled;
        // The first element of a list is its grade name, so a size of 1 means no candidate. The
        // lists are gathered in the selector's own order, and the expected rows have to follow it.
        for (const GradeList& list : p.plate.GradeLists())
            if (list.size() > 1) filled.push_back(list);
        EXPECT_EQ(filled, c.lists);
    }
}

// One text takes a line through each outcome checked here: a match, a grade worse than "C", a
// lower-case grade that fits but has no list, a broken window that falls back to the defaults, and
// a window around 0 F that misses 80 F.
TEST(RuleText, TraceNamesTheLineAndItsOutcome) {
    Parser p;
    RecordingSink sink;
    p.plate.ApplyRuleText("SA-240 316L", "B -[(80,100)]\nD\nb\nC -(1,2)\nA -[(0,0)]");
    ASSERT_EQ(sink.lines.size(), 5u);
    using O = engine::RuleLineTrace;
    EXPECT_EQ(sink.lines[0].outcome, O::kPlaced);
    EXPECT_EQ(sink.lines[0].material, "SA-240 316L");
    // The trace carries the window after widening: 80 - 10 gives 70 here, and 100 + 10 gives 110
    // for the concentration below.
    EXPECT_DOUBLE_EQ(sink.lines[0].widened_temperature.low, 70);
    EXPECT_DOUBLE_EQ(sink.lines[0].widened_concentration.high, 110);
    EXPECT_EQ(sink.lines[1].outcome, O::kGradeWorse);
    EXPECT_EQ(sink.lines[2].outcome, O::kNotPlaced);
    // The missing bracket costs this line its window but not its place, since the default 50 to
    // 300 F and 90 to 100 hold the request.
    EXPECT_EQ(sink.lines[3].outcome, O::kPlaced);
    EXPECT_EQ(sink.lines[4].outcome, O::kOutside);
    ASSERT_EQ(sink.diagnostics.size(), 1u);
    EXPECT_EQ(sink.diagnostics[0], Expecting("[", "1,2)"));
    // The position recorded with the diagnostic of the same index. Its slot is the material name
    // passed to ApplyRuleText, and its line is the whole rule line, not the remainder quoted in
    // the message.
    EXPECT_EQ(sink.wheres[0].object, "Acid - Corrosion");
    EXPECT_EQ(sink.wheres[0].slot, "SA-240 316L");
    EXPECT_EQ(sink.wheres[0].line, "C -(1,2)");
}

struct DefaultCase {
    const char* text;
    int result;
    engine::Range range;
};

TEST(DefaultRange, Texts) {
    // The word "to" is matched as a prefix, in any case and without needing blanks: "20 tons" is
    // read as 20, "to" and then "ns", which holds no number, so the high becomes 0. "20 t" does
    // not reach "to" and stays a single value, 20 to 20. With nothing but blanks after "to", the
    // high equals the low.
    const std::vector<DefaultCase> cases = {
        {"20", 1, {20, 20}},           {"20 to 200", 1, {20, 200}},
        {"20 TO 200", 1, {20, 200}},   {"20to200", 1, {20, 200}},
        {"20 To\t200", 1, {20, 200}},  {"20 to", 1, {20, 20}},
        {"20 to ", 1, {20, 20}},       {"-10 to 50", 1, {-10, 50}},
        {"1e2 to 2.5e2", 1, {100, 250}}, {"\xC2\xA0" "20 to 30", 1, {20, 30}},
        {"20 - 200", 1, {20, 20}},     {"20 t", 1, {20, 20}},
        {"20 tons", 1, {20, 0}},       {"20 to abc", 1, {20, 0}},
        {"", 0, {7, 7}},               {" \t\r\n", 0, {7, 7}},
        {"abc", 0, {7, 7}},            {"abc to 200", 0, {7, 7}},
        // no first number reads as 0: a number after "to" still makes a range
        {"to 200", 1, {0, 200}},       {" TO 7.5", 1, {0, 7.5}},
        {"to abc", 0, {7, 7}},         {"to", 0, {7, 7}},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        Parser p;
        RecordingSink sink;
        // A marker value that shows whether a refused text leaves the caller's range untouched:
        // those rows expect 7 to 7 back.
        engine::Range range{7, 7};
        EXPECT_EQ(p.plate.ParseDefaultRange(c.text, range), c.result);
        EXPECT_DOUBLE_EQ(range.low, c.range.low);
        EXPECT_DOUBLE_EQ(range.high, c.range.high);
        const std::vector<std::string> no_default = {
            kObj + ".\nNo default temperature or concentration."};
        // Odd but accepted texts must give no diagnostic; what they skip goes to the notes, which
        // the next test covers.
        EXPECT_EQ(sink.diagnostics, c.result ? std::vector<std::string>{} : no_default);
    }
}

// The quoted part is the text at the point where reading stopped, so "20 tons" quotes "ns",
// whereas a missing first number quotes the text from "to" onwards.
TEST(DefaultRange, WhatIsReadPastIsTracedAsANote) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"20 to 200", {}},
        {"20 F", {"the text after the first number is ignored: \"F\""}},
        {"20 tons", {"no number after \"to\", so the range ends at 0: \"ns\""}},
        {"to 200", {"no number before \"to\", so the range starts at 0: \"to 200\""}},
        {"20 to abc", {"no number after \"to\", so the range ends at 0: \"abc\""}},
    };
    for (const auto& [text, notes] : cases) {
        SCOPED_TRACE(text);
        Parser p;
        RecordingSink sink;
        engine::Range range;
        p.plate.ParseDefaultRange(text, range);
        EXPECT_EQ(sink.notes, notes);
    }
}

// A lower index is a better grade, and -1 stands for an unknown one. Case is ignored but blanks
// are not: "B+ " with a trailing blank is unknown, so a caller has to trim first.
TEST(GradeIndex, ScaleAnyCaseWholeText) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"A", 0}, {"B++", 1}, {"B+", 2}, {"B", 3}, {"C++", 4}, {"C+", 5}, {"C", 6}, {"D", 7},
        {"b+", 2}, {"c++", 4}, {"B+ ", -1}, {"E", -1}, {"", -1}, {"AA", -1}};
    for (const auto& [grade, index] : cases) {
        SCOPED_TRACE(testing::Message() << "grade \"" << grade << "\"");
        Parser p;
        RecordingSink sink;
        EXPECT_EQ(p.plate.GradeIndex(grade), index);
        EXPECT_EQ(sink.diagnostics.size(), index == -1 ? 1u : 0u);
        if (index == -1) {
            EXPECT_EQ(sink.diagnostics[0], Unknown(grade));
        }
    }
}

// When nothing graphic is left the result is null, not a pointer to the terminator, so callers
// have to test for null before they read a character.
TEST(TextScan, BlanksAreEveryByteOutsideTheGraphicRange) {
    EXPECT_EQ(core::SkipBlanks(nullptr), nullptr);
    EXPECT_EQ(core::SkipBlanks(""), nullptr);
    EXPECT_EQ(core::SkipBlanks(" \t\r\n\x01\x7f\x80\xff"), nullptr);
    // Space, tab, 0xA0 and 0x7F are four skipped bytes, so the result points at "!", the lowest
    // graphic character.
    const char* text = " \t\xA0\x7f!x";
    EXPECT_EQ(core::SkipBlanks(text), text + 4);
    // The other edge: 0x1F is skipped, while "~" (0x7E) is the highest byte that stops the scan.
    const char* tilde = "\x1f~";
    EXPECT_EQ(core::SkipBlanks(tilde), tilde + 1);
}

// The line feed is dropped but a carriage return stays in the line, so code that reads CR LF texts
// has to treat it as a blank. A final line feed adds no empty last line.
TEST(TextScan, NextLineCutsAtLineFeeds) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"A", {"A"}},
        {"A\nB", {"A", "B"}},
        {"A\n", {"A"}},
        {"A\n\nB", {"A", "", "B"}},
        {"\n", {""}},
        {"A\r\nB\r\n", {"A\r", "B\r"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
        std::vector<std::string> lines;
        const char* cursor = text.c_str();
        std::string line;
        // NextLine moves the cursor past the feed it cut at, and the end of the text is tested
        // before each call, so an empty text gives no lines. It must also overwrite the reused
        // string, or the empty middle line of "A\n\nB" would still read "A".
        while (*cursor) {
            core::NextLine(cursor, line, '\n');
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected);
    }
}

// The two codes are matched differently, both in any case: "BS" as a prefix, so "bS-EN 13445"
// counts, but "JIS" as the whole text, so "JIS B8265" falls back to the plain slot.
TEST(LimitSlotName, DesignCodes) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ASME", "MAX T"},        {"BS 5500", "MAX T -BS"}, {"bs", "MAX T -BS"},
        {"bS-EN 13445", "MAX T -BS"}, {"B", "MAX T"},       {"XBS", "MAX T"},
        {"JIS", "MAX T -JIS"},    {"jis", "MAX T -JIS"},    {"JIS B8265", "MAX T"},
        {"", "MAX T"}};
    for (const auto& [code, slot] : cases) {
        SCOPED_TRACE(testing::Message() << "design code \"" << code << "\"");
        Request request;
        request->design_code = code;
        CPlate plate;
        plate.BeginRun(request.get());
        EXPECT_EQ(plate.LimitSlotName(), slot);
    }
}

}  // namespace
