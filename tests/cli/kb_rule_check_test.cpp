// matsel kb check on rule texts and default ranges, read as a run reads them: each planted
// fault of a small MATERIAL is reported once, with its object, slot and line; what the engine
// reads without a fault is not reported; a line of the same grade as an earlier line of the
// same material, with a window that overlaps the earlier one's, is reported with the earlier
// line, and lines that only meet at an end, differ in grade or concentration, or stand in
// another material or object are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace {

// The findings of `matsel kb check` on MATERIAL alone (given as dir/MATERIAL.yaml) that name a
// corrosion object, without their file:line lead.
std::vector<std::string> CorrosionFindings(const std::string& dir, const std::string& material) {
    fixture::WriteFile(dir + "/MATERIAL.yaml", material);
    const clitest::Ran ran = clitest::Matsel({"kb", "check", "MATERIAL.yaml"}, dir);
    // Exit code 2 alone is ruled out. The texts checked here hold planted faults, so the code is
    // not expected to be 0, and the tests below judge the printed lines instead.
    EXPECT_NE(ran.exit_code, 2) << ran.err;
    std::vector<std::string> findings;
    for (const std::string& line : clitest::Lines(ran.out)) {
        // The closing quote is part of the search, so an object must end in " - Corrosion" to
        // count. "Corrosion Rates - Plate" does not match, and findings about it are left out.
        if (line.find(" - Corrosion\"") == std::string::npos) continue;
        // The two characters skipped are the colon and the space, so the kept text starts at the
        // word MATERIAL. A line without this lead is kept whole, so it fails the comparison
        // instead of going unnoticed.
        const std::size_t lead = line.find(": MATERIAL ");
        findings.push_back(lead == std::string::npos ? line : line.substr(lead + 2));
    }
    return findings;
}

// GOOD holds odd spellings that must pass: a blank line, spaces around every sign, and "B- [",
// which is grade B followed by the dash, not a grade "B-". Each line of BAD carries one fault, and
// its place in the block is the line number in the expected finding. Adding or moving a line there
// shifts the numbers of those after it.
const char* kMaterial = R"(objects:
  - name: Corrosion Rates - Plate
    slots: {A: 0 to 1 mpy}
  - name: Acid - Corrosion
    slots:
      Temperature: 20 F
      Concentration: 0 to 100
      GOOD: |-
        A -[(32,0),(300,100)]

        B- [ ( 300 , 0 ) , ( 400 , 100 ) ]
        C
      BAD: |-
        c -[(32,0),(300,100)]
        E
        B -[32,0)]
        B -[(32 0)]
        C -[(32,0]
        C+ [(1,2)]
        C -(1,2)
        C -[(300,0),(200,100)]
        C -[(1,2) (3,4)]
        C -[(x,2)]
      EMPTY: ""
  - name: Base - Corrosion
    slots:
      Temperature: {number: 50}
      Concentration: hot
      X: A
  - name: Nothing - Corrosion
    slots:
      Temperature: 0 to to
      Concentration: [a, b]
)";

TEST(KbRuleCheck, EachPlantedFaultOnceWithItsPlace) {
    fixture::TempDir dir;
    const std::vector<std::string> lines = CorrosionFindings(dir.Path(), kMaterial);
    // Where a sign was expected, the quoted rest starts after the character found in its place: "B
    // -[32,0)]" lacks "(", the 3 is taken, and "2,0)]" is shown. In "C -[(32,0]" the "]" is taken,
    // so the rest is empty.
    const std::vector<std::string> expected = {
        R"x(MATERIAL "Acid - Corrosion" slot "Temperature": the text after the first number is ignored: "F")x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 1: grade "c" is not written as on the scale ("C"): the line can match but places the material in no grade list)x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 2: Unknown class "E". (not a grade of the scale A, B++, B+, B, C++, C+, C, D: the line can match but places nothing))x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 3: Expecting "(" at the begining of string "2,0)]". (the window is cut short: it keeps what was read))x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 4: no "," after the temperature of a point, so the point ends there: "0)]")x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 5: Expecting ")" at the begining of string "". (the window is cut short: it keeps what was read))x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 6: Expecting "-" at the begining of string "(1,2)]". (the line uses the default ranges))x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 7: Expecting "[" at the begining of string "1,2)". (the line uses the default ranges))x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 8: the temperature window runs backwards (300 to 200))x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 9: the text after the first point is ignored: "(3,4)]")x",
        R"x(MATERIAL "Acid - Corrosion" slot "BAD" line 10: no temperature number after "(", so it reads as 0: "x,2)]")x",
        R"x(MATERIAL "Acid - Corrosion" slot "EMPTY": empty rule text: the material is never graded)x",
        R"x(MATERIAL "Base - Corrosion" slot "Concentration": No default temperature or concentration. (no material can be graded for this fluid))x",
        R"x(MATERIAL "Nothing - Corrosion" slot "Temperature": no number after "to", so the range ends at 0: "to")x",
        R"x(MATERIAL "Nothing - Corrosion" slot "Concentration": missing, or neither a number nor a text (no material can be graded for this fluid))x",
        R"x(MATERIAL "Nothing - Corrosion": no material slot with a rule text (no material can be graded for this fluid))x",
    };
    // Counting each expected line and then comparing the totals proves that both sets are the same
    // without fixing their order. It also shows that no line of BAD is reported as a repeat of
    // another.
    for (const std::string& line : expected)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_EQ(lines.size(), expected.size()) << all;
    EXPECT_EQ(all.find("\"GOOD\""), std::string::npos) << all;
}

// The \n stays two characters in the raw string and becomes a line break when YAML reads the
// double-quoted text. POINT has a window of one temperature, 80, which lies inside 50 to 150. In
// DEFAULT the bare "A" takes 20 to 300, so it overlaps both 20 to 30 and the later bare "A". MEET
// shares just the temperature 100, and CONCENTRATION leaves 40 to 60 between its windows.
const char* kRepeats = R"(objects:
  - name: Acid - Corrosion
    slots:
      Temperature: 20 to 300
      Concentration: 0 to 100
      SAME: "C++\nC++\nC++"
      OVERLAP: "B -[(50,0),(150,100)]\nB -[(100,0),(200,100)]"
      MEET: "B -[(50,0),(100,100)]\nB -[(100,0),(200,100)]"
      POINT: "B -[(80,100)]\nB -[(50,0),(150,100)]"
      GRADES: "B\nC\nB+"
      CASE: "C\nc"
      DEFAULT: "A\nB\nA -[(20,0),(30,100)]\nA"
      CONCENTRATION: "B -[(50,0),(150,40)]\nB -[(50,60),(150,100)]"
      BACKWARDS: "B -[(300,0),(200,100)]\nB -[(300,0),(200,100)]"
  - name: Base - Corrosion
    slots:
      Temperature: 20 to 300
      Concentration: 0 to 100
      SAME: C++
      OTHER: C++
)";

TEST(DuplicateRuleLines, EachRepeatedLineNamedWithTheLineItRepeats) {
    fixture::TempDir dir;
    std::vector<std::string> repeats;
    for (const std::string& line : CorrosionFindings(dir.Path(), kRepeats)) {
        // Other findings on the same text, such as the lower-case grade in CASE, are passed over
        // here.
        const std::size_t at = line.find(": repeats grade");
        if (at == std::string::npos) continue;
        // The remark in brackets after the window is cut off. The search for it starts at the
        // repeat message, so a bracket earlier in the line cannot cut the text short.
        repeats.push_back(line.substr(0, line.find(" (", at)));
    }
    const std::vector<std::string> expected = {
        R"x(MATERIAL "Acid - Corrosion" slot "SAME" line 2: repeats grade "C++" of line 1 for an overlapping window)x",
        R"x(MATERIAL "Acid - Corrosion" slot "SAME" line 3: repeats grade "C++" of line 1 for an overlapping window)x",
        R"x(MATERIAL "Acid - Corrosion" slot "OVERLAP" line 2: repeats grade "B" of line 1 for an overlapping window)x",
        R"x(MATERIAL "Acid - Corrosion" slot "POINT" line 2: repeats grade "B" of line 1 for an overlapping window)x",
        R"x(MATERIAL "Acid - Corrosion" slot "DEFAULT" line 3: repeats grade "A" of line 1 for an overlapping window)x",
        R"x(MATERIAL "Acid - Corrosion" slot "DEFAULT" line 4: repeats grade "A" of line 1 for an overlapping window)x",
    };
    EXPECT_EQ(repeats, expected);
}

}  // namespace
