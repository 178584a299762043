// Rule lines that repeat one another, found by the rule-text check: a line of the same grade as
// an earlier line of the same material, with a window that overlaps the earlier one's, is
// reported with its object, slot and line and the earlier line; lines that only meet at an end,
// differ in grade or concentration, or stand in another material or object are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kb_rule_check.h"
#include "support/fixture.h"
#include "workbench.h"

namespace {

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
    wb::Host::Get().Reset();
    fixture::WriteDatabases(dir.Path(), {{"MATERIAL", kMaterial}});
    std::vector<std::string> repeats;
    for (const tools::KbFinding& f : tools::CheckRuleTexts(dir.Path())) {
        const std::size_t at = f.message.find("repeats grade");
        if (at == std::string::npos) continue;
        ASSERT_EQ(at, 0u) << f.message;
        repeats.push_back(f.object + " / " + f.slot + " / " + std::to_string(f.line) + " / " +
                          f.text + " / " + f.message.substr(0, f.message.find(" (")));
    }
    const std::vector<std::string> expected = {
        "Acid - Corrosion / SAME / 2 / C++ / repeats grade \"C++\" of line 1 for an overlapping window",
        "Acid - Corrosion / SAME / 3 / C++ / repeats grade \"C++\" of line 1 for an overlapping window",
        "Acid - Corrosion / OVERLAP / 2 / B -[(100,0),(200,100)] / repeats grade \"B\" of line 1 for an overlapping window",
        "Acid - Corrosion / POINT / 2 / B -[(50,0),(150,100)] / repeats grade \"B\" of line 1 for an overlapping window",
        "Acid - Corrosion / DEFAULT / 3 / A -[(20,0),(30,100)] / repeats grade \"A\" of line 1 for an overlapping window",
        "Acid - Corrosion / DEFAULT / 4 / A / repeats grade \"A\" of line 1 for an overlapping window",
    };
    EXPECT_EQ(repeats, expected);
    wb::Host::Get().Reset();
}

}  // namespace
