// The demo plant's outcomes that a materials engineer checks first, asserted through the
// matsel program as a user runs it (`matsel run --all` on kb/ and examples/demo-plant.yaml,
// OK to the cost question), then read back from the MSRESULT the run wrote. A change of the
// knowledge base, the plant, the engine or the program that breaks one of them fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "host/qv_odb.h"
#include "support/fixture.h"

namespace {

std::vector<std::string> Texts(const CqvSlot& slot) {
    std::vector<std::string> texts;
    if (slot.IsList()) {
        for (int i = 0; i < slot.List().GetLength(); ++i)
            texts.emplace_back(slot.List().GetTextAt(i));
    } else if (slot.IsText() && *slot.Text()) {
        texts.emplace_back(slot.Text());
    }
    return texts;
}

// What MSRESULT holds for one material slot of a component: the material the cost
// optimisation chose (from the final-values object) and every candidate of any grade.
struct Stored {
    std::string chosen;
    std::set<std::string> candidates;
};

Stored Read(const std::string& msresult, const std::string& component, const std::string& slot) {
    Stored stored;
    CqvGenericObject results(0, msresult.c_str(), component.c_str(), 0, nullptr, 0);
    if (!results.IsValid() || !results.Exists()) return stored;
    CqvSlot grade_objects;
    if (results.GetValue(slot.c_str(), grade_objects)) {
        for (const std::string& name : Texts(grade_objects)) {
            CqvGenericObject grade(0, msresult.c_str(), name.c_str(), 0, nullptr, 0);
            CqvSlot materials;
            if (grade.IsValid() && grade.GetValue("Material", materials))
                for (const std::string& material : Texts(materials))
                    stored.candidates.insert(material);
        }
    }
    std::string final_name;
    if (results.GetValue("Final Slot Values", final_name)) {
        CqvGenericObject final_values(0, msresult.c_str(), final_name.c_str(), 0, nullptr, 0);
        if (final_values.IsValid()) final_values.GetValue(slot.c_str(), stored.chosen);
    }
    return stored;
}

TEST(DemoOutcomesTest, WhatAnEngineerChecksInTheSamplePlant) {
    fixture::TempDir dir;
    const std::string source = fixture::SourceDir();
    clitest::Ran ran =
        clitest::Matsel({"run", "--project", source + "/examples/demo-plant.yaml", "--all", "--kb",
                         source + "/kb", "--workdir", "out", "--yes", "--quiet"},
                        dir.Path());
    ASSERT_EQ(ran.exit_code, 0) << ran.out << ran.err;
    const std::string msresult = dir / "out/MSRESULT";

    struct Row {
        const char* why;
        const char* component;
        const char* slot;
        std::set<std::string> acceptable;  // the chosen material must be one of these
        std::set<std::string> never;       // offered in no grade at all
    };
    const std::vector<Row> rows = {
        {"98 % sulfuric acid at 81 F: carbon steel", "T-101", "Shell material", {"SA-516 70"}, {}},
        {"10 % sulfuric acid at 122 F: no carbon steel",
         "P-101",
         "Casing material",
         {"A351 CN7M"},
         {"A216 WCB"}},
        {"10 % sulfuric acid at 122 F: no carbon steel",
         "P-101",
         "Impeller material",
         {"A351 CN7M"},
         {"A216 WCB"}},
        {"seawater tubes: titanium, copper-nickel or a nickel alloy, never 316L",
         "E-102",
         "Tube material",
         {"SB-338 Gr 2", "SB-111 C70600", "SB-163 N04400", "SB-622 N10276", "SB-622 N06022"},
         {"SA-213 TP316L", "SA-213 TP316", "SA-179"}},
        {"seawater channel: titanium, copper-nickel or a nickel alloy, never 316L",
         "E-102",
         "Channel material",
         {"SB-265 Ti Gr 2", "SB-171 Cu-Ni 90/10", "SB-127 Alloy 400", "SB-575 C-276",
          "SB-575 C-22"},
         {"SA-240 316L", "SA-240 316", "SA-516 70"}},
        {"50 % caustic at 266 F: nickel or a nickel alloy, not carbon steel",
         "E-103",
         "Tube material",
         {"SB-163 N02200", "SB-163 N02201", "SB-163 N06600", "SB-622 N10276"},
         {"SA-179"}},
        {"50 % caustic at 266 F: nickel or a nickel alloy, not carbon steel",
         "E-103",
         "Channel material",
         {"SB-162 Ni 200", "SB-162 Ni 201", "SB-168 Alloy 600", "SB-575 C-276"},
         {"SA-516 70", "SA-516 60", "SA-285 C"}},
        {"wet chlorine at 104 F: titanium",
         "V-101",
         "Shell material",
         {"SB-265 Ti Gr 2"},
         {"SA-516 70", "SA-240 316L", "SA-240 304L"}},
    };
    for (const Row& row : rows) {
        const std::string where =
            std::string(row.component) + " " + row.slot + " (" + row.why + ")";
        Stored stored = Read(msresult, row.component, row.slot);
        EXPECT_TRUE(row.acceptable.count(stored.chosen))
            << where << ": chose '" << stored.chosen << "'";
        EXPECT_TRUE(stored.candidates.count(stored.chosen))
            << where << ": '" << stored.chosen << "' is no stored candidate";
        for (const std::string& material : row.never)
            EXPECT_FALSE(stored.candidates.count(material)) << where << ": offers " << material;
    }
}

}  // namespace
