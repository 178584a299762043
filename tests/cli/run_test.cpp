// matsel run: exit codes, the one-line diagnosis of a failed call, usage and input errors,
// the --log format, --all and what a rerun keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "cli/cli_support.h"
#include "support/fixture.h"
#include "workbench.h"

namespace fs = std::filesystem;
using clitest::Matsel;

namespace {

// SetUp writes the knowledge base and the plant but runs nothing, so the work directory does not
// exist until a matsel call makes it; the test of usage errors depends on that. Tests that spoil
// their input case by case build their own temporary folder instead.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        kb_ = clitest::WriteSmallKb(dir_.Path());
        fixture::WriteFile(dir_ / "plant.yaml", clitest::SmallPlant());
    }
    std::string Work() const { return dir_ / "work"; }
    // Paths are relative to the test folder, where matsel is started. The extra arguments go
    // behind the common ones; a test that needs another project, or must leave out one of these
    // options, calls Matsel directly.
    clitest::Ran Run(std::vector<std::string> extra) {
        std::vector<std::string> args = {"run", "--project", "plant.yaml", "--kb", "kb",
                                         "--workdir", "work", "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Matsel(args, dir_.Path());
    }
    fixture::TempDir dir_;
    std::string kb_;
};

TEST_F(RunTest, SelectionThatRanExitsZeroAndWritesItsFilesInTheWorkDirectory) {
    clitest::Ran ran = Run({"--component", "V-1", "--yes"});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_TRUE(fs::exists(Work() + "/MSRESULT"));
    EXPECT_TRUE(fs::exists(Work() + "/MATL_SEL.MRP"));
    EXPECT_TRUE(fs::exists(Work() + "/plant.project"));
    EXPECT_TRUE(fs::exists(Work() + "/kb/DESCRIP")) << "a YAML knowledge base is built first";
    // rfind with position 0 can match only at the start, so this is a "begins with" test. at(0)
    // throws on empty output, which gtest reports as a failure.
    EXPECT_EQ(clitest::Lines(ran.out).at(0).rfind("V-1: direct cost ", 0), 0u) << ran.out;
    EXPECT_NE(ran.out.find("Shell material        CS                    grade C "),
              std::string::npos)
        << "the chosen material of each slot is printed on stdout: " << ran.out;
    // The run's own copy: MATL_SEL.MRP belongs to the next run once this one has ended.
    const std::string report = (fs::path(Work()) / "V-1.MRP").string();
    EXPECT_NE(ran.err.find("matsel: report " + report + "\n"), std::string::npos)
        << "without a report viewer the report's path is shown, --quiet or not: " << ran.err;
    // Compared byte for byte: the component's copy has to be complete, since the next run writes
    // MATL_SEL.MRP anew.
    EXPECT_EQ(fixture::ReadFile(report), fixture::ReadFile(Work() + "/MATL_SEL.MRP"));
}

// Every case starts from a plant that would run and breaks one thing, through an extra argument or
// by changing a file. The diagnosis must then name that very cause.
TEST_F(RunTest, FailedCallExitsOneWithOneLineSayingWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Called with the case's folder after the good files are written and before matsel starts;
        // empty when the arguments alone cause the failure.
        std::function<void(const std::string& dir)> spoil;
        const char* diagnosis;
    };
    // The cases follow the lookups a run depends on: setting, database, object, selection logic,
    // the type it names, the entries of that type. The last one puts a directory where the report
    // belongs, so that the file cannot be created.
    const std::vector<Case> cases = {
        {"setting not Yes", {"--set", "Material Selection=No"}, nullptr,
         "not ready: the installation setting \"Material Selection\" is \"No\", not \"Yes\""},
        {"database missing", {}, [](const std::string& dir) { fs::remove(dir + "/kb/PXPROP.yaml"); },
         "knowledge-base database PXPROP not found"},
        {"rates missing", {},
         [](const std::string& dir) {
             // The database is present but holds no objects, so the message must name the missing
             // object rather than say that MATERIAL was not found.
             fixture::WriteFile(dir + "/kb/MATERIAL.yaml", "objects: []\n");
         },
         "MATERIAL has no object \"Corrosion Rates - Plate\""},
        {"no selection logic", {},
         [](const std::string& dir) {
             fixture::WriteFile(dir + "/kb/DESCRIP.yaml", "objects: [{name: OTHER}]\n");
         },
         "DESCRIP has no selection logic \"VES VERT\" for this component (category \"VES\", "
         "item type \"VERT\")"},
        {"selection logic's type names nothing", {},
         [](const std::string& dir) {
             fixture::WriteFile(dir + "/kb/DESCRIP.yaml",
                                "objects: [{name: VES VERT, slots: {type: GONE}}]\n");
         },
         "selection logic \"VES VERT\" names the type \"GONE\", which DESCRIP does not have"},
        {"selection logic's type without entries", {},
         [](const std::string& dir) {
             // Here the type does exist, so the lookup moves on from "VES VERT" to "EMPTY", and
             // the message names the object reached last.
             fixture::WriteFile(
                 dir + "/kb/DESCRIP.yaml",
                 "objects: [{name: VES VERT, slots: {type: EMPTY}}, {name: EMPTY}]\n");
         },
         "selection logic \"EMPTY\" has no entries"},
        {"report not writable", {},
         [](const std::string& dir) { fs::create_directories(dir + "/work/MATL_SEL.MRP"); },
         "the report MATL_SEL.MRP could not be written in "},
    };
    for (const Case& c : cases) {
        // A new folder for each case, otherwise the damage done by one would still be there for
        // the next.
        fixture::TempDir dir;
        clitest::WriteSmallKb(dir.Path());
        fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
        // A std::function made from nullptr is empty, and calling it would throw
        // std::bad_function_call.
        if (c.spoil) c.spoil(dir.Path());
        std::vector<std::string> args = {"run",     "--project", "plant.yaml", "--kb",
                                         "kb",      "--workdir", "work",       "--component",
                                         "V-1",     "--no",      "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        clitest::Ran ran = Matsel(args, dir.Path());
        EXPECT_EQ(ran.exit_code, 1) << c.name << ": " << ran.err;
        // The last line; a message the module showed (m_printf) stands before it.
        std::vector<std::string> lines = clitest::Lines(ran.err);
        ASSERT_FALSE(lines.empty()) << c.name;
        // Only the beginning is compared, so a diagnosis may stop before a part that varies:
        // "could not be written in " is followed by the folder, which differs from run to run.
        EXPECT_EQ(lines.back().rfind("matsel: V-1: " + std::string(c.diagnosis), 0), 0u)
            << c.name << ": " << ran.err;
    }
}

TEST_F(RunTest, UsageAndInputErrorsExitTwoAndWriteNothing) {
    // The unknown key stands on the sixth line of this text, and in badkb/PXPROP.yaml on the
    // third; the messages expected below carry those numbers, so adding a line here means changing
    // them too.
    fixture::WriteFile(dir_ / "broken.yaml",
                       "project: X\nareas:\n  - name: A\n    components:\n      - name: C\n"
                       "        colour: red\n");
    fs::create_directory(dir_ / "badkb");
    fixture::WriteFile(dir_ / "badkb/PXPROP.yaml", "objects:\n  - name: X\n    colour: red\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;  // expected in stderr
    };
    // broken.yaml is tried with a component it has (C) and one it lacks (V-9). Both give the YAML
    // error, which shows that the project is read in full before the component is looked up. The
    // entries with no command at all, or just "odb", check that a subcommand is asked for at both
    // levels.
    const std::vector<Case> cases = {
        {{"run", "--project", "plant.yaml", "--workdir", "work"}, "--component NAME or --all"},
        {{"run", "--project", "plant.yaml", "--component", "V-1", "--all", "--workdir", "work"},
         "leave out --component"},
        {{"run", "--project", "plant.yaml", "--component", "V-1", "--yes", "--no"}, "excludes"},
        {{"run", "--component", "V-1"}, "--project is required"},
        {{"run", "--project", "plant.yaml", "--component", "V-1", "--set", "NoEquals",
          "--workdir", "work"},
         "--set NoEquals: expected NAME=VALUE"},
        {{"run", "--project", "missing.yaml", "--component", "V-1", "--workdir", "work"},
         "missing.yaml: no such project file or store"},
        {{"run", "--project", "broken.yaml", "--component", "C", "--workdir", "work"},
         "broken.yaml:6: unknown key 'colour'"},
        {{"run", "--project", "broken.yaml", "--component", "V-9", "--workdir", "work"},
         "broken.yaml:6: unknown key 'colour'"},
        {{"run", "--project", "plant.yaml", "--component", "V-1", "--kb", "badkb", "--workdir",
          "work"},
         "PXPROP.yaml:3: unknown key 'colour'"},
        {{"run", "--project", "plant.yaml", "--component", "V-9", "--workdir", "work"},
         "plant.yaml: no component \"V-9\" in the project (it has: V-1, V-2 acid day tank)"},
        {{"run", "--project", "plant.yaml", "--component", "V-1", "--kb", "nowhere", "--workdir",
          "work"},
         "nowhere: --kb: not a folder"},
        {{"frobnicate"},
         "matsel: unknown command \"frobnicate\"\nThe commands of matsel are: run,"},
        {{"chek", "--project", "plant.yaml"},
         "matsel: unknown command \"chek\"; did you mean \"check\"?"},
        {{"kb", "chek"},
         "matsel kb: unknown command \"chek\"; did you mean \"check\"?\nThe commands of matsel "
         "kb are: check,"},
        {{}, "A subcommand is required"},
        {{"odb"}, "A subcommand is required"},
    };
    for (const Case& c : cases) {
        clitest::Ran ran = Matsel(c.args, dir_.Path());
        std::string shown;
        // The cases have no names, so the command line itself identifies the one that failed.
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(ran.exit_code, 2) << shown << ran.err;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << shown << "\n" << ran.err;
        // The cases share one folder, so a work directory made by one of them would fail the later
        // ones as well; the first failure shown is the one to look at.
        EXPECT_FALSE(fs::exists(Work())) << shown << ": the work directory was made";
    }
}

// Help that was asked for is a success and goes to stdout, unlike a usage error, which exits 2 and
// explains itself on stderr.
TEST_F(RunTest, HelpOnEveryCommandExitsZero) {
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},         {"run", "--help"},          {"odb", "--help"},
        {"odb", "load", "--help"}, {"odb", "dump", "--help"}, {"results", "--help"},
        {"kb", "--help"},   {"kb", "check", "--help"},  {"demo", "--help"}};
    for (const auto& args : commands) {
        clitest::Ran ran = Matsel(args, dir_.Path());
        EXPECT_EQ(ran.exit_code, 0) << args[0];
        EXPECT_NE(ran.out.find("Usage:"), std::string::npos) << args[0] << ": help on stdout";
    }
}

// Every log line has one of the four forms; the run shows its question and the viewer.
TEST_F(RunTest, LogHoldsWhatTheHostWasShownOneTabSeparatedLineEach) {
    // Both answers write to the same run.log. Finding a single question after the second pass
    // therefore also shows that a run replaces the log instead of adding to it, which would give
    // two.
    for (const char* answer : {"--yes", "--no"}) {
        clitest::Ran ran = Run({"--component", "V-1", answer, "--log", "run.log"});
        ASSERT_EQ(ran.exit_code, 0) << ran.err;
        const std::vector<std::string> lines =
            clitest::Lines(fixture::ReadFile(dir_ / "run.log"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "status\t1\t4\tPerforming material selection.");
        EXPECT_EQ(lines.back(), "status\t95\t3\tClosing material selection...");
        // Used with regex_match, so the whole line must fit. The text fields exclude tabs, which
        // means that a stray tab inside a message would break the form; the first status number
        // may be negative.
        const std::regex form(
            "status\t-?[0-9]+\t[0-9]+\t[^\t]*|question\t[^\t]*\t(OK|Cancel)|message\t[^\t]*|"
            "viewer\t[^\t]*");
        int questions = 0, viewers = 0;
        for (const std::string& line : lines) {
            EXPECT_TRUE(std::regex_match(line, form)) << line;
            if (line.rfind("question\t", 0) == 0) {
                ++questions;
                // The answer is what follows the last tab: "OK" after --yes, "Cancel" after --no.
                EXPECT_EQ(line.substr(line.rfind('\t') + 1),
                          std::string(answer) == "--yes" ? "OK" : "Cancel");
            }
            // Matched as a whole line, so the viewer counts only when it is given MATL_SEL.MRP,
            // and with either answer.
            if (line == "viewer\tNotepad.exe MATL_SEL.MRP") ++viewers;
        }
        EXPECT_EQ(questions, 1) << answer;
        EXPECT_EQ(viewers, 1) << answer;
    }
}

TEST_F(RunTest, FailedRunStillWritesItsLog) {
    // "Material Selection=" has its equals sign and passes as NAME=VALUE with an empty value. The
    // run then fails as not ready (exit 1), not as a usage error (exit 2).
    clitest::Ran ran = Run({"--component", "V-1", "--set", "Material Selection=", "--log", "x.log"});
    EXPECT_EQ(ran.exit_code, 1);
    const std::string log = fixture::ReadFile(dir_ / "x.log");
    // The message reaches the log although Run passes --quiet.
    EXPECT_NE(log.find("message\tEquipment has to mapped and sized before performing material "
                       "selection. Fluid Streams should be connected.\n"),
              std::string::npos)
        << log;
}

TEST_F(RunTest, AllRunsEveryComponentKeepsEachReportAndOneResultsDatabase) {
    // The six leading spaces make TK/1 one more item in the list of components. Its slash cannot
    // be part of a file name, and it has no item type, so the selection logic looked up is "TANK"
    // alone, where V-1 gives "VES VERT".
    fixture::WriteFile(dir_ / "plant.yaml", clitest::SmallPlant(R"(      - name: TK/1
        category: TANK
        connectors:
          - {name: N1, port_function: Inlet, stream: S1}
)"));
    clitest::Ran ran = Run({"--all", "--yes", "--log", "all.log"});
    EXPECT_EQ(ran.exit_code, 1) << "one component has no selection logic";
    EXPECT_NE(ran.err.find("matsel: TK/1: DESCRIP has no selection logic \"TANK\""),
              std::string::npos)
        << ran.err;
    EXPECT_TRUE(fs::exists(Work() + "/V-1.MRP"));
    EXPECT_TRUE(fs::exists(Work() + "/V-2 acid day tank.MRP"));
    // TK_1.MRP is the name to look for because the slash would be replaced by an underscore.
    EXPECT_FALSE(fs::exists(Work() + "/TK_1.MRP")) << "no report of a failed call is kept";
    EXPECT_NE(fixture::ReadFile(Work() + "/V-2 acid day tank.MRP").find(clitest::kVessel2),
              std::string::npos);
    EXPECT_NE(fixture::ReadFile(Work() + "/V-1.MRP").find("V-1"), std::string::npos);
    // The second run must add its results beside those of the first; a database started afresh for
    // each component would hold just one of them.
    for (const char* component : {"V-1", clitest::kVessel2}) {
        clitest::Ran results =
            Matsel({"results", "--workdir", "work", "--component", component}, dir_.Path());
        EXPECT_EQ(results.exit_code, 0) << component << ": both are in the one MSRESULT";
    }
    // Each comparison adds 0 or 1. The line opens a run's window, so it is counted once per call
    // and once more where the optimisation opens the window again.
    int calls = 0;
    for (const std::string& line : clitest::Lines(fixture::ReadFile(dir_ / "all.log")))
        calls += line == "status\t1\t4\tPerforming material selection.";
    EXPECT_EQ(calls, 3 + 2) << "three calls, the two that optimised reopen their window";
}

// A store built from YAML is rebuilt on the next YAML run; a run on the store keeps what
// earlier runs committed.
TEST_F(RunTest, ValuesCommittedPersistWhenRunningOnTheStore) {
    // Opens the store afresh for each look, so the value comes from the file and not from an
    // object kept in memory. Both pointers are released on return, the component before its store,
    // and the store is closed again before the next matsel run. "(none)" covers a missing
    // component as well as a missing value.
    auto material = [&] {
        std::unique_ptr<wb::ProjectStore> store = wb::ProjectStore::Open(Work() + "/plant.project");
        std::unique_ptr<CqvProjectObject> v1(store->OpenComponent("V-1"));
        std::string text;
        return v1 && v1->GetValue("Shell material", text) ? text : std::string("(none)");
    };
    // The order carries the proof: the first run commits CS, the second leaves it alone because it
    // works on the store, and the third loses it because it starts from the YAML again. Both later
    // runs answer --no, so neither can commit a material of its own.
    ASSERT_EQ(Run({"--component", "V-1", "--yes"}).exit_code, 0);
    EXPECT_EQ(material(), "CS");
    // Run always passes plant.yaml as the project, so the run on the store is spelled out here.
    clitest::Ran on_store = Matsel({"run", "--project", "work/plant.project", "--kb", "kb",
                                    "--workdir", "work", "--component", "V-1", "--no", "--quiet"},
                                   dir_.Path());
    ASSERT_EQ(on_store.exit_code, 0) << on_store.err;
    EXPECT_EQ(material(), "CS") << "kept in the store";
    ASSERT_EQ(Run({"--component", "V-1", "--no"}).exit_code, 0);
    EXPECT_EQ(material(), "(none)") << "rebuilt from the YAML";
}

}  // namespace

namespace {

// Changes the first occurrence only. A text that is not found is a test failure, but the input
// comes back unchanged and the test goes on; an ASSERT is not possible here because it needs a
// function that returns void.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// With the cost question answered OK, a cost optimisation that chose nothing for a slot with
// candidates is a failed run, with the reason the cost evaluator gave.
TEST(RunOptimisation, ChoosingNothingFailsTheRunWithTheReason) {
    struct Case {
        const char* name;
        std::string cost;  // COST.yaml
        const char* reason;
    };
    // 1e308 is still a finite double (the largest is about 1.8e308), so the file itself reads
    // without error. The overflow comes with the arithmetic: two kilograms at that price already
    // make inf. In the second case COST exists but has no objects, so the reason names the
    // material that lacks a price.
    const Case cases[] = {
        {"prices that overflow to inf",
         "objects:\n"
         "  - {name: CS, slots: {Cost per kg: {number: 1e308, units: USD/KG}, Density: {number: "
         "7850, units: KG/M3}}}\n"
         "  - {name: SS, slots: {Cost per kg: {number: 1e308, units: USD/KG}, Density: {number: "
         "7900, units: KG/M3}}}\n",
         "the direct cost is not a finite number"},
        {"no prices", "objects: []\n", "COST has no price for \"SS\""},
    };
    for (const Case& c : cases) {
        fixture::TempDir dir;
        // The given text takes the place of the small knowledge base's COST; the other databases
        // stay as they are, so nothing but the pricing can fail.
        clitest::WriteSmallKb(dir.Path(), {{"COST", c.cost}});
        fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
        clitest::Ran ran = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                   "work", "--component", "V-1", "--yes", "--quiet"},
                                  dir.Path());
        EXPECT_EQ(ran.exit_code, 1) << c.name << ": " << ran.err;
        // The match stops before the name of the candidate, which lets both cases share it; the
        // reason is checked separately below.
        EXPECT_NE(ran.err.find("matsel: V-1: the cost optimisation chose nothing for \"Shell "
                               "material\" (cost of \""),
                  std::string::npos)
            << c.name << ": " << ran.err;
        EXPECT_NE(ran.err.find(c.reason), std::string::npos) << c.name << ": " << ran.err;
        EXPECT_NE(ran.err.find("matsel: report "), std::string::npos)
            << c.name << ": the report is still kept: " << ran.err;
    }
}

// A control character in any name of a project or an object database is refused with its
// place; nothing is written.
TEST(RunNames, ControlCharactersInNamesAreRefusedWithTheirPlace) {
    struct Case {
        const char* name;
        std::string file;  // relative to the test folder
        // The first occurrence of from in the file is replaced by to, so from must be specific
        // enough to hit the intended name.
        std::string from, to;
        const char* message;
    };
    const std::string plant = clitest::SmallPlant();
    // The doubled backslashes put YAML escapes into the file, not raw control characters: the
    // character appears when the parser decodes the quoted name, so the check has to look at
    // decoded names. Bytes are counted from 1: in "V-1\0b" the NUL is byte 4, in "S\t1" the tab is
    // byte 2. U+0085 takes two bytes in UTF-8 and is reported at its first.
    const Case cases[] = {
        {"NUL in a component name", "plant.yaml", std::string("name: ") + clitest::kVessel2, "name: \"V-1\\0b\"",
         "plant.yaml:19: a component's name holds a NUL byte (U+0000) at byte 4"},
        {"tab in a stream name", "plant.yaml", "name: S1,", "name: \"S\\t1\",",
         "plant.yaml:7: a stream's name holds a tab (U+0009) at byte 2"},
        {"escape in an area name", "plant.yaml", "name: A1", "name: \"A\\e1\"",
         "plant.yaml:9: an area's name holds a control character (U+001B) at byte 2"},
        {"line feed in a slot name", "plant.yaml", "cards:", "\"car\\nds\":",
         "plant.yaml:15: a slot name in the slots of V-1 holds a line feed (U+000A) at byte 4"},
        {"C1 control in a material name", "kb/MATERIAL.yaml", "CS", "\"C\\u0085S\"",
         "a control character (U+0085) at byte 2"},
    };
    for (const Case& c : cases) {
        fixture::TempDir dir;
        clitest::WriteSmallKb(dir.Path());
        fixture::WriteFile(dir / "plant.yaml", plant);
        // One file is edited after the good ones are written. The run asks for V-1 even where the
        // bad name belongs to the other vessel, so names are checked throughout the project and
        // not just for the chosen component.
        fixture::WriteFile(dir / c.file, Replaced(fixture::ReadFile(dir / c.file), c.from, c.to));
        clitest::Ran ran = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                   "work", "--component", "V-1", "--yes", "--quiet"},
                                  dir.Path());
        EXPECT_EQ(ran.exit_code, 2) << c.name << ": " << ran.err;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.name << ": " << ran.err;
        EXPECT_FALSE(fs::exists(dir / "work")) << c.name << ": nothing written";
    }
}

// run --all with a component name too long for a file name and a component that fails: every
// other component still runs, the long one's report is kept under a digest name holding the
// name whole, matsel results says where it is, and the failure gives exit 1 and its reason.
TEST(RunAll, LongNameRunsAndOneFailureDoesNotEndTheRun) {
    // 4 + 296 = 300 characters, more than the 255 that common file systems allow for a file name.
    const std::string long_name = "V-3 " + std::string(296, 'x');
    // The raw text starts with the line break that ends the long name's line, and its indentation
    // makes both entries items of the list of components. BROKEN has a category without selection
    // logic, so it fails while the others can run.
    const std::string extra = "      - name: " + long_name + R"(
        category: VES
        item_type: VERT
        slots:
          cards: "part=Shell material; material=CS; volume=1; area=10; allowance=Corrosion allowance"
        description: {Shell material: CS}
        connectors:
          - {name: N1, port_function: Inlet, stream: S1}
      - name: BROKEN
        category: NONE
        item_type: VERT
        connectors:
          - {name: N1, port_function: Inlet, stream: S1}
)";
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    // The extras first, so that V-1 and V-2 run after the failure.
    std::string plant = clitest::SmallPlant();
    const std::string head = "    components:\n";
    // Inserted directly behind the "components:" line, which makes the extras the first items of
    // the list.
    plant.insert(plant.find(head) + head.size(), extra);
    fixture::WriteFile(dir / "plant.yaml", plant);
    clitest::Ran ran = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                               "work", "--all", "--yes", "--quiet"},
                              dir.Path());
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    EXPECT_NE(ran.err.find("matsel: BROKEN: DESCRIP has no selection logic"), std::string::npos)
        << ran.err;
    for (const char* name : {"V-1", clitest::kVessel2})
        EXPECT_TRUE(fs::exists(dir / ("work/" + std::string(name) + ".MRP"))) << name;
    // The digest in the name is not known here, so the copy is found by the start of the
    // component's name, which the file name keeps.
    std::string kept;
    for (const auto& entry : fs::directory_iterator(dir / "work"))
        if (entry.path().filename().string().rfind("V-3 xx", 0) == 0) kept = entry.path().string();
    // Fatal, because the lines below read the file that was found.
    ASSERT_FALSE(kept.empty()) << "the long name's report copy";
    EXPECT_LT(fs::path(kept).filename().string().size(), 100u) << kept;
    // The name whole inside, ending its line (a text file ends lines with CR LF on Windows).
    const std::string text = fixture::ReadFile(kept);
    // The 30 spaces belong to the search text: the name must stand behind a wide gap in its line,
    // and at marks the first of those spaces.
    const std::size_t at = text.find(std::string(30, ' ') + long_name);
    ASSERT_NE(at, std::string::npos) << "the name whole inside";
    // The position just behind the name: at + 30 + 300. What stands there must be a line end,
    // which shows that nothing follows the name in its line.
    const std::size_t end = at + 30 + long_name.size();
    EXPECT_TRUE(end < text.size() && (text[end] == '\n' || text[end] == '\r')) << "the name whole inside";
    clitest::Ran results =
        Matsel({"results", "--workdir", "work", "--component", long_name}, dir.Path());
    EXPECT_EQ(results.exit_code, 0) << results.err;
    // The file name cannot be worked out from the component's name by eye, so the results command
    // has to print the very path that was found in the folder.
    EXPECT_NE(results.err.find("matsel: report " + kept + "\n"), std::string::npos) << results.err;
}
