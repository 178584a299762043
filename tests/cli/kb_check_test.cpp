// matsel kb check: each fault planted in a small knowledge base is listed once with its place
// (file:line, database, object, slot, line of the text); the bundled kb/ checks clean. Rule
// lines and default ranges are reported as the engine's own parser reads them.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/fixture.h"

using clitest::Matsel;

namespace {

// The small knowledge base with one fault per numbered comment.
std::map<std::string, std::string> BrokenKb() {
    return {
        {"DESCRIP", R"(objects:
  - name: VES VERT
    slots:
      Shell material: |-
        Plates
        All Fluid
  - name: VES HORIZ
    slots:
      type: VES SIDE
)"},
        {"MENUTEXT", "objects:\n  - {name: Equipment, slots: {VES VERT: Vertical vessel}}\n"},
        {"MATERIAL", R"(objects:
  - name: Corrosion Rates - Plate
    slots: {A: 0 to 1 mpy, B++: 1 to 2 mpy, B+: 2 to 3 mpy, B: 3 to 5 mpy, C++: 5 to 8 mpy,
            C+: 8 to 10 mpy, C: 10 to 20 mpy, D: 20 mpy}
  - name: Acid - Corrosion
    slots:
      Temperature: hot
      Concentration: 0 to 100
      CS: |-
        c -[(32,0),(300,100)]
        E
      SS: |-
        A

        B -[32,0)]
        B -[(32 0)]
        C -[(32,0]
        C [(1,2)]
        C -(1,2)
)"},
        {"PXPROP", "objects:\n  - {name: Lye, slots: {Representative Chemical: Caustic}}\n"},
        {"PLATE", R"(objects:
  - {name: CS, slots: {MAX T: 1000 F}}
  - {name: SS, slots: {MAX T: "TEMP HI = 1,000 F", Equivalent plate materials: [SS2]}}
)"},
        {"COST", R"(objects:
  - {name: CS, slots: {Cost per kg: {number: 1, units: USD/KG}, Density: {number: 7850, units: KG/M3}}}
  - {name: SS2, slots: {Cost per kg: {number: 4, units: USD/KG}, Density: heavy}}
)"},
    };
}

// Compares the findings as whole lines but not their order. The expected list and the planted
// texts have to be changed together, along with the total in the summary on stderr.
TEST(KbCheckTest, ListsEachPlantedFaultOnceWithItsPlace) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path(), BrokenKb());
    clitest::Ran ran = Matsel({"kb", "check", "kb"}, dir.Path());
    // Exit code 1 means that the check ran and found something; 0 stands for no findings and 2 for
    // input that was refused.
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    // The raw strings need the delimiter x because one message contains a closing parenthesis
    // followed by a quote, which would end a plain raw string. The MENUTEXT finding has no file
    // and line, as an object that is absent has no place.
    const std::vector<std::string> expected = {
        R"x(kb/DESCRIP.yaml:5: DESCRIP "VES VERT" slot "Shell material" line 1: class "Plates" is none of Plate, Tube, Clad Plate, Casting and no "Allowance" (the slot is stored without candidates))x",
        R"x(kb/DESCRIP.yaml:9: DESCRIP "VES HORIZ" slot "type": names "VES SIDE", which DESCRIP does not have)x",
        R"x(MENUTEXT: no object "Process equipment" (every material selection gives nothing))x",
        R"x(kb/MATERIAL.yaml:4: MATERIAL "Corrosion Rates - Plate" slot "D": "20 mpy" has no "to " before a rate: the grade gets no corrosion allowance)x",
        R"x(kb/MATERIAL.yaml:7: MATERIAL "Acid - Corrosion" slot "Temperature": No default temperature or concentration. (no material can be graded for this fluid))x",
        R"x(kb/MATERIAL.yaml:10: MATERIAL "Acid - Corrosion" slot "CS" line 1: grade "c" is not written as on the scale ("C"): the line can match but places the material in no grade list)x",
        R"x(kb/MATERIAL.yaml:11: MATERIAL "Acid - Corrosion" slot "CS" line 2: Unknown class "E". (not a grade of the scale A, B++, B+, B, C++, C+, C, D: the line can match but places nothing))x",
        R"x(kb/MATERIAL.yaml:15: MATERIAL "Acid - Corrosion" slot "SS" line 3: Expecting "(" at the begining of string "2,0)]". (the window is cut short: it keeps what was read))x",
        R"x(kb/MATERIAL.yaml:16: MATERIAL "Acid - Corrosion" slot "SS" line 4: no "," after the temperature of a point, so the point ends there: "0)]")x",
        R"x(kb/MATERIAL.yaml:17: MATERIAL "Acid - Corrosion" slot "SS" line 5: Expecting ")" at the begining of string "". (the window is cut short: it keeps what was read))x",
        R"x(kb/MATERIAL.yaml:18: MATERIAL "Acid - Corrosion" slot "SS" line 6: Expecting "-" at the begining of string "(1,2)]". (the line uses the default ranges))x",
        R"x(kb/MATERIAL.yaml:19: MATERIAL "Acid - Corrosion" slot "SS" line 7: Expecting "[" at the begining of string "1,2)". (the line uses the default ranges))x",
        R"x(kb/PXPROP.yaml:2: PXPROP "Lye" slot "Representative Chemical": MATERIAL has no corrosion object "Caustic - Corrosion")x",
        R"x(kb/PLATE.yaml:2: PLATE "CS" slot "MAX T": limit "1000 F" has no "I": the material is removed)x",
        R"x(kb/PLATE.yaml:3: PLATE "SS" slot "MAX T": limit "TEMP HI = 1,000 F" reads as 1 F: the text between the number and "F" is not read (write the limit in F as a plain number, as "TEMP HI = 800 F"))x",
        R"x(kb/MATERIAL.yaml:12: MATERIAL "Acid - Corrosion" slot "SS": material "SS" has no COST object (a trial with it cannot be priced))x",
        R"x(kb/PLATE.yaml:3: PLATE "SS" slot "Equivalent plate materials" line 1: material "SS2" has no PLATE object (a plate selection removes it))x",
        R"x(kb/COST.yaml:3: COST "SS2" slot "Density": no number "Density" (a trial with this material cannot be priced))x",
    };
    const std::vector<std::string> lines = clitest::Lines(ran.out);
    // The line is taken by value because the Windows branch changes it. A finding that does not
    // start with "kb/", such as the MENUTEXT one, stays as it is.
    for (std::string line : expected) {
#if defined(_WIN32)
        if (line.rfind("kb/", 0) == 0) line[2] = '\\';  // the folder joined with Windows' separator
#endif
        // A count of 0 means the finding is absent or worded differently, and 2 means it was
        // reported twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line << "\n--- got:\n"
                                                                    << ran.out;
    }
    // The counts above cannot notice a finding that nobody expected; comparing the totals does.
    EXPECT_EQ(lines.size(), expected.size()) << ran.out;
    EXPECT_NE(ran.err.find("18 findings"), std::string::npos) << ran.err;
}

TEST(KbCheckTest, ChosenFilesAreCheckedWithoutAskingForTheOtherDatabases) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    clitest::Ran clean = Matsel({"kb", "check", "kb/MATERIAL.yaml", "kb/PLATE.yaml"}, dir.Path());
    EXPECT_EQ(clean.exit_code, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");

    // The limit "650" lacks the letter "I" that "TEMP HI = 1000 F" contains. The new text also
    // drops SS, which MATERIAL still grades, but with PLATE checked alone this adds no finding.
    fixture::WriteFile(dir / "kb/PLATE.yaml", "objects:\n  - {name: CS, slots: {MAX T: 650}}\n");
    clitest::Ran found = Matsel({"kb", "check", "kb/PLATE.yaml"}, dir.Path());
    EXPECT_EQ(found.exit_code, 1);
    // The file is named as it was given on the command line, with its forward slash, so this text
    // needs no change of separator on Windows.
    EXPECT_EQ(found.out,
              "kb/PLATE.yaml:2: PLATE \"CS\" slot \"MAX T\": limit \"650\" has no \"I\": the "
              "material is removed\n");
}

TEST(KbCheckTest, DatabaseFolderIsCheckedAndMissingDatabasesNamed) {
    fixture::TempDir dir;
    const std::string kb = clitest::WriteSmallKb(dir.Path());
    // Loads three of the small knowledge base's databases into the folder dbs, so that the check
    // reads stored databases instead of YAML and the others are missing.
    clitest::Ran loaded = Matsel({"odb", "load", kb + "/MATERIAL.yaml", kb + "/PLATE.yaml",
                                  kb + "/COST.yaml", "--out", "dbs"},
                                 dir.Path());
    // Without the loaded folder the check below would have nothing meaningful to report, so a
    // failed load ends the test.
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
    clitest::Ran ran = Matsel({"kb", "check", "--kb", "dbs"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 1);
    // CLADMATL is not loaded either, but the test makes no claim about it.
    for (const char* missing : {"DESCRIP", "MENUTEXT", "PXPROP", "APPLICA", "TUBEMATL", "DESIGN",
                                "STD"})
        EXPECT_NE(ran.out.find(std::string(missing) + ": missing: a run stops at its set-up\n"),
                  std::string::npos)
            << missing << "\n" << ran.out;
    // A missing database is reported as its name followed by a colon, so "MATERIAL:" in the output
    // would mean that a loaded one was not found.
    EXPECT_EQ(ran.out.find("MATERIAL:"), std::string::npos) << "no place names a file: " << ran.out;
}

// The key colour on the third line of the text is refused when the file is read, which gives exit
// code 2 and a message on stderr instead of a finding. The searched part leaves out the folder, so
// it fits either path separator.
TEST(KbCheckTest, RefusedYamlIsAnInputError) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path(), {{"PLATE", "objects:\n  - name: CS\n    colour: grey\n"}});
    clitest::Ran ran = Matsel({"kb", "check", "kb"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_NE(ran.err.find("PLATE.yaml:3:"), std::string::npos) << ran.err;
}

TEST(KbCheckTest, BundledKnowledgeBaseChecksClean) {
    fixture::TempDir dir;
    clitest::Ran ran = Matsel({"kb", "check", fixture::SourceDir() + "/kb"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
    // A finding would show on stdout, so the output must be empty as well as the exit code 0.
    EXPECT_EQ(ran.out, "");
}

}  // namespace

namespace {

TEST(KbCheckTest, RepeatedRuleLineIsListedWithItsPlace) {
    fixture::TempDir dir;
    std::map<std::string, std::string> kb = clitest::SmallKb();
    // This must match the CS line in SmallKb character for character. If it is not found, find
    // gives npos and replace throws std::out_of_range.
    const std::string line = "      CS: C -[(32,0),(300,100)]\n";
    kb["MATERIAL"].replace(kb["MATERIAL"].find(line), line.size(),
                           "      CS: |-\n        C -[(32,0),(300,100)]\n        C -[(200,0),(400,100)]\n");
    clitest::WriteSmallKb(dir.Path(), kb);
    clitest::Ran ran = Matsel({"kb", "check", "kb"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    // The window in the message is the repeating line's own, 200 to 400 F, not the part it shares
    // with the first line.
    std::string expected =
        "kb/MATERIAL.yaml:11: MATERIAL \"Acid - Corrosion\" slot \"CS\" line 2: repeats grade "
        "\"C\" of line 1 for an overlapping window (temperature 200 to 400 F, concentration 0 to "
        "100): a request in both windows lists the material twice in that grade and prices it "
        "twice; remove the line or make the windows meet without overlapping\n";
#if defined(_WIN32)
    expected[2] = '\\';
#endif
    // Comparing the whole output also shows that the first of the two lines is not reported and
    // that no other finding appears.
    EXPECT_EQ(ran.out, expected);
}

}  // namespace
