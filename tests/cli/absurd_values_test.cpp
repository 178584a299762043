// Values no plant or knowledge base can mean, and YAML documents whose aliases expand without
// bound: refused by the loaders with the file, the line, the object and the slot, and nothing
// written; reported by kb check where a database was built without the loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;
using clitest::Matsel;

namespace {

// Every file and folder under dir, as paths relative to it.
std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(entry.path(), dir).generic_string());
    return names;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

const char kLife[] = "Maximum Life of Equipment: {number: 10, units: Year}";
const char kObjective[] = "Desired Objective: C";
const char kTemperature[] = "Temperature: {number: 100, units: DEG F}";
const char kPrice[] = "Cost per kg: {number: 4, units: USD/KG}";  // of SS
const char kDensity[] = "Density: {number: 7900, units: KG/M3}";  // of SS

struct Row {
    const char* name;
    const char* from;  // a text of the small plant, or of COST when cost is set
    const char* to;
    bool cost;
    int exit_code;
    const char* words;   // part of the message; "" for a run that goes ahead
    int check_exit = 0;  // of kb check on the knowledge base, for a row of COST
};

// Each row changes one value of the small plant (or its COST) and runs V-1.
const Row kRows[] = {
    {"negative life", kLife, "Maximum Life of Equipment: {number: -20, units: Year}", false, 2,
     "plant.yaml:5: 'criteria', 'Maximum Life of Equipment': -20 Year is not a positive number"},
    {"zero life", kLife, "Maximum Life of Equipment: 0", false, 2, "is not a positive number"},
    {"life in words", kLife, "Maximum Life of Equipment: twenty", false, 2,
     "'twenty' is not a number of years"},
    {"life in months", kLife, "Maximum Life of Equipment: {number: 240, units: MONTHS}", false, 2,
     "the units 'MONTHS' of 'Maximum Life of Equipment' are not known to the workbench"},
    {"life of 1e20 years", kLife, "Maximum Life of Equipment: {number: 1e20, units: Year}", false,
     2, "is more than 200 years"},
    {"life under a year", kLife, "Maximum Life of Equipment: {number: 0.5, units: years}", false, 2,
     "every corrosion allowance would be 0"},
    {"life with a fraction", kLife, "Maximum Life of Equipment: {number: 12.9, units: Year}", false,
     0, ""},
    {"life as a text number", kLife, "Maximum Life of Equipment: \"200\"", false, 0, ""},
    {"objective not a grade", kObjective, "Desired Objective: Q", false, 2,
     "plant.yaml:4: 'criteria', 'Desired Objective': 'Q' is not a grade"},
    {"objective with a blank", kObjective, "Desired Objective: \"C \"", false, 2,
     "'C ' is not a grade"},
    {"objective in lower case", kObjective, "Desired Objective: b+", false, 0, ""},
    {"temperature overflowing", kTemperature, "Temperature: {number: 1e308, units: DEG C}", false,
     2, "plant.yaml:7: the slots of stream S1, 'Temperature': 1e+308 DEG C is not a finite"},
    {"below absolute zero", kTemperature, "Temperature: {number: -300, units: DEG C}", false, 2,
     "is below absolute zero"},
    {"kelvin below zero", kTemperature, "Temperature: {number: -1, units: K}", false, 2,
     "is below absolute zero"},
    {"unknown temperature units", kTemperature, "Temperature: {number: 100, units: DEG X}", false,
     2, "the units 'DEG X' of 'Temperature' are not known to the workbench"},
    // Text where a temperature belongs is warned before the run (exit 3), not refused.
    {"temperature in words", kTemperature, "Temperature: hot", false, 3,
     "the temperature \"hot\" is text"},
    // Read, but not above 0 F: the side gives no fluid, and the entry is named after the run.
    {"absolute zero itself", kTemperature, "Temperature: {number: 0, units: K}", false, 3,
     "Shell material        no candidate: no stream on the side: no stream connected to the "
     "component has a fluid and a temperature above 0 F"},
    // The module reads a text up to a NUL: "Acid\0x" would be graded as Acid without a word.
    {"NUL in a text value", "Primary fluid component: Acid",
     "Primary fluid component: \"Acid\\0x\"", false, 2,
     "plant.yaml:7: the slots of stream S1, 'Primary fluid component' holds a NUL byte (U+0000) "
     "at byte 5"},
    {"NUL in a list entry", kObjective, "Desired Objective: C\n  Notes: [a, \"b\\0\"]", false, 2,
     "'criteria', 'Notes', entry 2 holds a NUL byte (U+0000) at byte 2"},
    {"negative price", kPrice, "Cost per kg: {number: -4, units: USD/KG}", true, 2,
     "COST.yaml:3: object 'SS', slot 'Cost per kg': -4 is not a price", 2},
    {"negative density", kDensity, "Density: {number: -7900, units: KG/M3}", true, 2,
     "object 'SS', slot 'Density': -7900 is not a density", 2},
    // A part that costs nothing is what a bench may mean: kb check warns, the run goes ahead.
    {"zero price", kPrice, "Cost per kg: 0", true, 0,
     "COST \"SS\" slot \"Cost per kg\": a cost per kg of 0", 1},
    {"zero density", kDensity, "Density: {number: 0, units: KG/M3}", true, 0,
     "COST \"SS\" slot \"Density\": a density of 0", 1},
};

TEST(AbsurdValuesTest, LoadersRefuseWhatCanOnlyGiveAWrongAnswerAndWriteNothing) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        fixture::TempDir dir;
        std::map<std::string, std::string> replace;
        if (row.cost) replace["COST"] = Replaced(clitest::SmallKb()["COST"], row.from, row.to);
        clitest::WriteSmallKb(dir.Path(), replace);
        std::string plant = clitest::SmallPlant();
        if (!row.cost) plant = Replaced(plant, row.from, row.to);
        fixture::WriteFile(dir / "plant.yaml", plant);
        const std::set<std::string> before = Tree(dir.Path());

        clitest::Ran ran = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                   "work", "--component", "V-1", "--yes", "--quiet"},
                                  dir.Path());
        EXPECT_EQ(ran.exit_code, row.exit_code) << ran.err;
        if (row.exit_code != 0) {
            EXPECT_NE((ran.out + ran.err).find(row.words), std::string::npos) << ran.out << ran.err;
            if (row.exit_code == 2) {
                EXPECT_EQ(Tree(dir.Path()), before) << "nothing written: " << ran.err;
            }
        }
        if (!row.cost) continue;
        // The knowledge base's own loader and checker say the same.
        clitest::Ran check = Matsel({"kb", "check", "kb"}, dir.Path());
        EXPECT_EQ(check.exit_code, row.check_exit) << check.out << check.err;
        EXPECT_NE((check.out + check.err).find(row.words), std::string::npos)
            << check.out << check.err;
        if (row.exit_code == 0) continue;
        clitest::Ran load = Matsel({"odb", "load", "kb/COST.yaml", "--out", "dbs"}, dir.Path());
        EXPECT_EQ(load.exit_code, 2) << load.err;
        EXPECT_EQ(Tree(dir.Path()), before) << "nothing written: " << load.err;
    }
}

// A COST database built without the loader (here: loaded under another name, then renamed) is
// reported by kb check, and the cost evaluator prices no trial with it: the dear alloy at a
// negative price no longer beats the carbon steel.
TEST(AbsurdValuesTest, PriceNotPositiveInABuiltDatabaseIsReportedAndNotUsed) {
    fixture::TempDir dir;
    std::map<std::string, std::string> texts = clitest::SmallKb();
    texts["PRICES"] = Replaced(texts["COST"], kPrice, "Cost per kg: {number: -4, units: USD/KG}");
    texts.erase("COST");
    std::vector<std::string> load = {"odb", "load", "--out", "dbs"};
    for (const auto& [name, text] : texts) {
        fixture::WriteFile(dir / (name + ".yaml"), text);
        load.push_back(name + ".yaml");
    }
    ASSERT_EQ(Matsel(load, dir.Path()).exit_code, 0);
    fs::rename(dir / "dbs/PRICES", dir / "dbs/COST");

    clitest::Ran check = Matsel({"kb", "check", "dbs"}, dir.Path());
    EXPECT_EQ(check.exit_code, 1) << check.err;
    EXPECT_NE(check.out.find("COST \"SS\" slot \"Cost per kg\": -4 is not a price"),
              std::string::npos)
        << check.out;

    // A fixed cost keeps every trial's total positive, so the negative price would count.
    fixture::WriteFile(dir / "plant.yaml",
                       Replaced(clitest::SmallPlant(), "allowance=Corrosion allowance\"",
                                "allowance=Corrosion allowance\\nfixed=1000000\""));
    clitest::Ran run = Matsel({"run", "--project", "plant.yaml", "--kb", "dbs", "--workdir", "work",
                               "--component", "V-1", "--yes", "--quiet"},
                              dir.Path());
    // The trial left out is named, and the exit code asks for a second look.
    ASSERT_EQ(run.exit_code, 3) << run.err;
    EXPECT_NE(run.out.find("host problem (the run went on without it): cost of \"V-1-"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("COST \"SS\": -4 is not a price"), std::string::npos) << run.out;
    clitest::Ran results =
        Matsel({"results", "--workdir", "work", "--component", "V-1"}, dir.Path());
    const std::size_t final_values = results.out.find("Final values");
    ASSERT_NE(final_values, std::string::npos) << results.out;
    // The final values block ends where the candidates' cost tables begin.
    const std::string final_block =
        results.out.substr(final_values, results.out.find("Candidates for", final_values) - final_values);
    EXPECT_NE(final_block.find("Shell material: CS"), std::string::npos) << results.out;
    EXPECT_EQ(final_block.find("SS"), std::string::npos) << results.out;
}

// Nested aliases: each level copies the one below ten times.
std::string Laughs(const std::string& indent, int levels) {
    std::string text = indent + "l0: &l0 \"" + std::string(100, 'x') + "\"\n";
    for (int i = 1; i <= levels; ++i) {
        text += indent + "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [";
        for (int k = 0; k < 10; ++k) text += (k ? ", *l" : "*l") + std::to_string(i - 1);
        text += "]\n";
    }
    return text;
}

// levels lists, each anchored, inside each other around one text of size bytes.
std::string NestedAnchors(int levels, std::size_t size) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "&n" + std::to_string(i) + " [";
    return text + std::string(size, 'x') + std::string(levels, ']');
}

TEST(AbsurdValuesTest, AliasesExpandingPastTheBoundAreRefusedAtTheirLine) {
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        std::vector<std::string> command;
        int exit_code;
        const char* words;
    };
    const std::string odb_head = "objects:\n  - name: X\n    slots:\n";
    const std::string plant_head = "project: P\nconfig:\n";
    const std::vector<Case> cases = {
        // 100 bytes copied 10^8 times, passed at the 7th level (10^6 copies of ~108 bytes).
        {"database bomb",
         "BOMB.yaml",
         odb_head + Laughs("      ", 8),
         {"odb", "load", "BOMB.yaml", "--out", "dbs"},
         2,
         "BOMB.yaml:10: the document's aliases expand it by more than 64 MB"},
        {"project bomb",
         "bomb.yaml",
         plant_head + Laughs("  ", 8),
         {"run", "--project", "bomb.yaml", "--kb", "kb", "--workdir", "work", "--component", "E-1",
          "--quiet"},
         2,
         "bomb.yaml:9: the document's aliases expand it by more than 64 MB"},
        // No alias at all: 450 anchors nested in each other over a 300 KB text, each kept as a
        // copy for aliases to come (135 MB; before, 2 MB of YAML took 1 GB this way).
        {"nested anchors",
         "anchors.yaml",
         plant_head + "  x: " + NestedAnchors(450, 300000) + "\n",
         {"run", "--project", "anchors.yaml", "--kb", "kb", "--workdir", "work", "--component",
          "E-1", "--quiet"},
         2,
         "anchors.yaml:3: the document's anchored nodes hold more than 64 MB"},
        {"alias inside its anchor",
         "SELF.yaml",
         odb_head + "      a: &a [x, *a]\n",
         {"odb", "load", "SELF.yaml", "--out", "dbs"},
         2,
         "SELF.yaml:4: this alias stands inside the node it names"},
        // Under the bound aliases load as ever.
        {"a few aliases",
         "FEW.yaml",
         odb_head + Laughs("      ", 1),
         {"odb", "load", "FEW.yaml", "--out", "dbs"},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        clitest::WriteSmallKb(dir.Path());
        fixture::WriteFile(dir / c.file, c.text);
        const std::set<std::string> before = Tree(dir.Path());
        clitest::Ran ran = Matsel(c.command, dir.Path());
        EXPECT_EQ(ran.exit_code, c.exit_code) << ran.err;
        if (c.exit_code == 0) continue;
        EXPECT_NE(ran.err.find(c.words), std::string::npos) << ran.err;
        EXPECT_EQ(Tree(dir.Path()), before) << "nothing written, no temporary file left";
    }
}

}  // namespace
