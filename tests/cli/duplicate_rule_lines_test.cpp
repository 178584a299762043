// Rule lines that repeat one another, found by the rule-text check: a line of the same grade as
// an earlier line of the same material, with a window that overlaps the earlier one's, is
// reported with its object, slot and line and the earlier line; lines that only meet at an end,
// differ in grade or concentration, or stand in another material or object are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace {

// The findings of `matsel kb check` on MATERIAL alone (given as dir/MATERIAL.yaml) that name a
// corrosion object, without their file:line lead.
std::vector<std::string> CorrosionFindings(const std::string& dir, const std::string& material) {
    fixture::WriteFile(dir + "/MATERIAL.yaml", material);
    const clitest::Ran ran = clitest::Matsel({"kb", "check", "MATERIAL.yaml"}, dir);
    EXPECT_NE(ran.exit_code, 2) << ran.err;
    std::vector<std::string> findings;
    for (const std::string& line : clitest::Lines(ran.out)) {
        if (line.find(" - Corrosion\"") == std::string::npos) continue;
        const std::size_t lead = line.find(": MATERIAL ");
        findings.push_back(lead == std::string::npos ? line : line.substr(lead + 2));
    }
    return findings;
}

const char* kMaterial = R"(objects:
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
    for (const std::string& line : CorrosionFindings(dir.Path(), kMaterial)) {
        const std::size_t at = line.find(": repeats grade");
        if (at == std::string::npos) continue;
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
