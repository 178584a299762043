// Ordinary mistakes in a plant or knowledge base never pass as results: each row is a small
// plant or knowledge-base fixture, the command, the exit code, the words the output must hold
// and what must not be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;
using clitest::Matsel;

namespace {

// The plant text with one piece replaced (the piece must be there).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced, and text is a copy, so the caller's string stays as it
    // was. A piece that occurs more than once therefore needs enough context in from to pick the
    // right place. For example "component: Acid" also matches inside "Primary fluid component:
    // Acid".
    std::size_t at = text.find(from);
    // ADD_FAILURE is not fatal and does not return: the test is marked failed, but the row goes on
    // with the unchanged text. When a row fails on its exit code as well, look for this message
    // first, because the fixture's wording has probably moved.
    if (at == std::string::npos) ADD_FAILURE() << "fixture lacks " << from;
    else text.replace(at, from.size(), to);
    return text;
}

// Rows fill this aggregate by position, so the order of the fields is part of the table: swapping
// two of the same type would still compile. A new field belongs at the end with a default, as
// not_said has, so that the existing rows stay valid.
struct Mistake {
    const char* name;
    // A callable and not a finished text, so the plant is built inside the loop, where the row's
    // trace is active and a failure in Replaced carries the row's name. The kb texts are built
    // with the table, before any trace exists.
    std::function<std::string()> plant;                 // the project text
    // The key is the database name, such as "PLATE", and the value is a complete YAML text
    // starting with "objects:", not a patch to the small knowledge base's own text.
    std::map<std::string, std::string> kb;             // replaced knowledge-base texts
    // Bare database names: the loop turns "COST" into kb/COST.yaml. Removing a file that does not
    // exist is no error for fs::remove, so a name misspelt here would leave the knowledge base
    // whole.
    std::vector<std::string> remove;                   // knowledge-base files left out
    // The first element is the command itself, so the list must not be empty. The rest goes behind
    // the fixed options: {"check", "--component", "V-9"} becomes check --project plant.yaml --kb
    // kb --component V-9.
    std::vector<std::string> args;                     // after the command's fixed part
    // In this table 0 goes with a usable result, 3 with a command that finished but has something
    // to look at, and 2 with a refusal, such as unknown units, an unknown component or --strict.
    // The explain row expects 0 even for an unknown fluid, because explaining the gap is its
    // result.
    int exit_code;
    // Each entry must appear as one unbroken piece, column padding included. The order of the
    // entries among themselves is not checked, and an empty list leaves the exit code as the main
    // check.
    std::vector<std::string> words;                    // in stdout or stderr
    // "work" here shows that a refused run stopped before it made its work directory; the folder
    // is new for each row, so nothing older can be mistaken for it.
    std::vector<std::string> not_written;              // paths below the test folder
    std::vector<std::string> not_said = {};            // in neither stdout nor stderr
};

// Takes no arguments, so a row can name it directly as its plant. SmallPlant also accepts extra
// component text, which a std::function without parameters has no way to pass on.
std::string Plant() { return clitest::SmallPlant(); }

TEST(Mistakes, NeverPassAsResults) {
    // Rows with the port function "shell side inlet" need a logic with a named side: "Shell Side"
    // asks for the word "Shell", which the lower-case text lacks. The text must begin with exactly
    // "objects:\n", since a later row cuts off that head to append the rest to a list of its own.
    const std::string shell_logic = R"(objects:
  - name: VES VERT
    slots:
      Shell material: |-
        Plate
        Shell Side
        Corrosion allowance
      Corrosion allowance: |-
        Allowance
        Shell Side
)";
    // Some rows rest on arithmetic. 37.5 °c is 37.5 * 1.8 + 32 = 99.5 F, close to the fixture's
    // 100 F, so grade C still holds. 60 DEG C is exactly 140 F, the edge of the SS window that
    // starts at 150 F and is widened by 10, so the edge must count as inside; CS has grade D there
    // and falls below objective C. In the explain row, 0.41812 is 0.95 to the 17th power, which
    // fits pass 18 when pass 1 stands at 1.
    const std::vector<Mistake> rows = {
        {"misspelt fluid",
         [] { return Replaced(Plant(), "component: Acid", "component: Acdi"); }, {}, {},
         {"run", "--component", "V-1", "--yes"}, 3,
         {"Shell material        no candidate: no corrosion data for the fluid \"Acdi\" "
          "(MATERIAL has no \"Acdi - Corrosion\" and PXPROP has no object named \"Acdi\")"},
         {}},
        {"no stream on the entry's side: the entry is named though nothing was stored for it",
         [] { return Replaced(Plant(), "port_function: Inlet", "port_function: shell side inlet"); },
         {{"DESCRIP", shell_logic}}, {}, {"run", "--component", "V-1", "--yes"}, 3,
         {"Shell material        no candidate: no stream on the side: no connector of the side "
          "\"Shell Side\" has a stream (the port function must contain \"Shell\")"},
         {}},
        {"no connectors: the reason after the run names them",
         [] {
             // The extra text joins the plant's component list, so its six leading blanks must
             // match the indentation of the other items. V-3 has no connectors key at all, and the
             // row selects V-3 alone so that V-1 does not add to the output.
             return clitest::SmallPlant(
                 "      - {name: V-3, category: VES, item_type: VERT, slots: {cards: \"part=Shell "
                 "material; material=CS; volume=1; area=10\"}}\n");
         },
         {}, {}, {"run", "--component", "V-3", "--yes"}, 3,
         {"Shell material        no candidate: no stream on the side: the component has no "
          "connectors, so no stream reaches it; connect its streams"},
         {}},
        {"no port function: the reason after the run names the connector",
         [] { return Replaced(Plant(), "port_function: Inlet, ", ""); }, {}, {},
         {"run", "--component", "V-1", "--yes"}, 3,
         {"Shell material        no candidate: no stream on the side: the connector of stream "
          "\"S1\" has no port function, so no side reads its stream; give it one"},
         {}},
        {"every candidate above its temperature limit",
         [] { return Replaced(Plant(), "{number: 100, units: DEG F}", "{number: 900, units: DEG F}"); },
         {{"PLATE", "objects:\n  - {name: CS, slots: {MAX T: TEMP HI = 850 F}}\n"
                    "  - {name: SS, slots: {MAX T: TEMP HI = 800 F}}\n"}},
         {}, {"run", "--component", "V-1", "--yes"}, 3,
         {"no candidate: every candidate is above its temperature limit at 900 F (\"SS\": PLATE "
          "limit \"MAX T\" \"TEMP HI = 800 F\" gives 800 F < process 900 F; \"CS\": PLATE limit "
          "\"MAX T\" \"TEMP HI = 850 F\" gives 850 F < process 900 F)"},
         {}},
        {"every grade worse than the objective",
         [] { return Replaced(Plant(), "Desired Objective: C", "Desired Objective: B++"); },
         {{"MATERIAL", Replaced(clitest::SmallKb().at("MATERIAL"), "SS: A", "SS: B")}}, {},
         {"run", "--component", "V-1", "--yes"}, 3,
         {"no candidate: every grade the rules give for \"Acid\" at 100 F is worse than the "
          "objective B++"},
         {}},
        // The engine's limit filter takes the empty material out before any pricing (no PLATE
        // object has an empty name), so a run never reaches the cost evaluator with one; the
        // evaluator's own refusal of an empty material is guarded by its unit test.
        {"a candidate list holding an empty material",
         Plant,
         {{"PLATE", "objects:\n  - {name: CS, slots: {MAX T: TEMP HI = 1000 F, Equivalent plate "
                    "materials: [\"\", CS]}}\n  - {name: SS, slots: {MAX T: TEMP HI = 800 F}}\n"}},
         {}, {"run", "--component", "V-1", "--yes"}, 0,
         {"Shell material        CS                    grade C"}, {}, {"no candidate"}},
        {"a candidate without a price is named after the run",
         Plant,
         {{"COST", "objects:\n  - {name: CS, slots: {Cost per kg: {number: 1, units: USD/KG}, "
                   "Density: {number: 7850, units: KG/M3}}}\n  - {name: SS, slots: {Density: "
                   "{number: 7900, units: KG/M3}}}\n"}},
         {}, {"run", "--component", "V-1", "--yes"}, 3,
         {"Shell material        CS ",
          "  host problem (the run went on without it): cost of \"V-1-", "COST \"SS\" has no "
          "\"Cost per kg\""},
         {}},
        {"misspelt fluid, with the nearest fluid the knowledge base grades",
         [] { return Replaced(Plant(), "component: Acid", "component: Acdi"); }, {}, {},
         {"check"}, 3,
         {"plant.yaml:7: warning: stream \"S1\": no corrosion data for the fluid \"Acdi\": "
          "MATERIAL has no \"Acdi - Corrosion\" and PXPROP has no object \"Acdi\" naming one; "
          "did you mean \"Acid\"?"},
         {}},
        {"cladding option neither Yes nor No is taken as No, and said",
         [] {
             return Replaced(Plant(), "Desired Objective: C",
                             "Desired Objective: C\n  Explore Cladding Option: Y");
         },
         {}, {}, {"check"}, 3,
         {"plant.yaml:5: warning: criterion \"Explore Cladding Option\": 'Y' is neither \"Yes\" "
          "nor \"No\": a run takes it as No and explores no cladding"},
         {}},
        {"cladding option yes in lower case is Yes",
         [] {
             // The counterpart of the row above: no words are required, and the criterion's name
             // must not occur in the output at all, so a warning about it in whatever wording
             // fails the row.
             return Replaced(Plant(), "Desired Objective: C",
                             "Desired Objective: C\n  Explore Cladding Option: yes");
         },
         {}, {}, {"check"}, 0, {}, {}, {"Explore Cladding Option"}},
        {"misspelt stream slot",
         [] { return Replaced(Plant(), "Primary fluid component: Acid", "Primary fluid: Acid"); },
         {}, {}, {"check"}, 3,
         {"plant.yaml:7: warning: stream \"S1\": no selection reads the slot \"Primary fluid\"; "
          "did you mean \"Primary fluid component\"?",
          "has no \"Primary fluid component\": a run takes it as water"},
         {}},
        {"units engineers write are converted",
         [] { return Replaced(Plant(), "{number: 100, units: DEG F}", "{number: 37.5, units: °c}"); },
         {}, {}, {"run", "--component", "V-1", "--yes"}, 0, {"grade C"}, {}},
        {"units the workbench does not know are refused",
         [] { return Replaced(Plant(), "units: DEG F", "units: DEGREES KELVINISH"); }, {}, {},
         {"run", "--component", "V-1", "--yes"}, 2,
         {"plant.yaml:7:", "the units 'DEGREES KELVINISH'", "are not known to the workbench"},
         {"work"}},
        {"temperature as text",
         [] { return Replaced(Plant(), "{number: 100, units: DEG F}", "60 DEG C"); }, {}, {},
         {"check"}, 3, {"the temperature \"60 DEG C\" is text"}, {}},
        {"temperature as a number in text, without units",
         [] { return Replaced(Plant(), "{number: 100, units: DEG F}", "\"60\""); }, {}, {},
         {"check"}, 3,
         {"plant.yaml:7: warning: stream \"S1\": the temperature \"60\" has no units, so a run "
          "reads it as 60 F"},
         {}},
        {"temperature without units",
         [] { return Replaced(Plant(), "{number: 100, units: DEG F}", "{number: 60}"); }, {}, {},
         {"check"}, 3, {"the temperature 60 has no units, so a run reads it as 60 F"}, {}},
        {"temperature as a list",
         [] { return Replaced(Plant(), "{number: 100, units: DEG F}", "[60, DEG C]"); }, {}, {},
         {"check"}, 3, {"the temperature is a list, which a run reads as 0 F"}, {}},
        {"port function in lower case",
         [] { return Replaced(Plant(), "port_function: Inlet", "port_function: shell side inlet"); },
         {{"DESCRIP", shell_logic}}, {}, {"check"}, 3,
         {"the port function \"shell side inlet\" of connector \"N1\" matches no side",
          "case-sensitive"},
         {}},
        {"port function in lower case, the logic named from padded codes and reached by its "
         "type",
         [] {
             // The inner call replaces category and item type as one piece, line break and
             // indentation included, so the fixture must keep the two lines together. "HE" padded
             // to three characters, a blank and "TEMA" give the two blanks in "HE  TEMA", while
             // "VES" needs no padding. That object holds only a type, so the side "Shell Side" has
             // to be found through "VES VERT".
             return Replaced(Replaced(Plant(), "category: VES\n        item_type: VERT",
                                      "category: HE\n        item_type: TEMA"),
                             "port_function: Inlet", "port_function: shell side inlet");
         },
         {{"DESCRIP", "objects:\n  - {name: \"HE  TEMA\", slots: {type: VES VERT}}\n" +
                          shell_logic.substr(std::string("objects:\n").size())}},
         {}, {"check", "--component", "V-1"}, 3,
         {"plant.yaml:18: warning: component \"V-1\": the port function \"shell side inlet\" of "
          "connector \"N1\" matches no side of its selection logic \"HE  TEMA\" (\"Shell Side\")"},
         {}},
        {"misspelt item type: no selection logic",
         [] { return Replaced(Plant(), "item_type: VERT", "item_type: VERTICAL"); }, {}, {},
         {"check", "--component", "V-1"}, 3,
         {"component \"V-1\": DESCRIP has no selection logic \"VES VERTICAL\" (category \"VES\", "
          "item type \"VERTICAL\"), so a run fails on it; did you mean \"VES VERT\"?"},
         {}},
        {"connector without a port function",
         [] { return Replaced(Plant(), "port_function: Inlet, ", ""); }, {}, {},
         {"check", "--component", "V-1"}, 3,
         {"plant.yaml:18: warning: component \"V-1\": connector \"N1\" has no port function, so "
          "no side reads its stream"},
         {}},
        {"component without connectors",
         [] {
             // Here check must report the missing connectors by itself, without a run; the earlier
             // V-3 row covers the message a run gives.
             return clitest::SmallPlant(
                 "      - {name: V-3, category: VES, item_type: VERT, slots: {cards: fixed=1}}\n");
         },
         {}, {}, {"check", "--component", "V-3"}, 3, {"component \"V-3\" has no connectors"}, {}},
        {"unknown component named with the others",
         Plant, {}, {}, {"check", "--component", "V-9"}, 2,
         {"no component \"V-9\" in the project (it has: V-1, V-2 acid day tank)"}, {}},
        {"COST missing", Plant, {}, {"COST"}, {"check"}, 3,
         {"kb has no COST database"}, {}, {"matsel-check-"}},
        {"a database the set-up needs missing", Plant, {}, {"DESIGN", "STD"}, {"check"}, 3,
         {"kb has no usable DESIGN, STD: a run stops at its set-up before selecting anything"},
         {}, {"matsel-check-"}},
        {"a candidate without a price is named before the run",
         Plant,
         {{"COST", "objects:\n  - {name: CS, slots: {Cost per kg: {number: 1, units: USD/KG}, "
                   "Density: {number: 7850, units: KG/M3}}}\n"}},
         {}, {"check"}, 3,
         {"plant.yaml:7: warning: stream \"S1\": the candidate \"SS\" of MATERIAL \"Acid - "
          "Corrosion\" cannot be priced (COST has no price for \"SS\"), so a run leaves it out "
          "of the choice"},
         {}},
        {"no criteria",
         [] {
             // The whole block goes, key line included, and the piece must match the fixture to
             // the character. The fixture's life is 10 years, so the 5 years in the expected text
             // can only be the default.
             return Replaced(Plant(),
                             "criteria:\n  Desired Objective: C\n  Maximum Life of Equipment: "
                             "{number: 10, units: Year}\n",
                             "");
         },
         {}, {}, {"check"}, 3,
         {"no criteria: the objective and the life; a run takes objective C and equipment life 5 "
          "years"},
         {}},
        {"misspelt criterion",
         [] { return Replaced(Plant(), "Desired Objective: C", "Desired objective: B"); }, {}, {},
         {"check"}, 3,
         {"plant.yaml:4: warning: no run reads the criterion \"Desired objective\"; did you mean "
          "\"Desired Objective\"?",
          "the criteria leave out \"Desired Objective\"; a run takes objective C"},
         {}},
        {"empty plant",
         [] {
             // Criteria and streams stand before "areas:" and stay, so the plant is still well
             // formed and lacks only components. The cut relies on "areas:" being present, as this
             // find has no check like the one in Replaced.
             const std::string plant = Plant();
             return plant.substr(0, plant.find("areas:")) + "areas: []\n";
         },
         {}, {}, {"run", "--all", "--yes"}, 3,
         {"the plant has no components", "0 of 0 components selected; no report written"}, {}},
        {"strict refuses warnings before anything is written",
         [] { return Replaced(Plant(), "component: Acid", "component: Acdi"); }, {}, {},
         {"run", "--component", "V-1", "--yes", "--strict"}, 2, {"--strict: 1 warning(s)"},
         {"work"}},
        {"stream at exactly 60 DEG C counts for a window widened to start at 140 F",
         [] { return Replaced(Plant(), "{number: 100, units: DEG F}", "{number: 60, units: DEG C}"); },
         {{"MATERIAL", R"(objects:
  - name: Corrosion Rates - Plate
    slots: {A: 0 to 1 mpy, B++: 1 to 2 mpy, B+: 2 to 3 mpy, B: 3 to 5 mpy, C++: 5 to 8 mpy,
            C+: 8 to 10 mpy, C: 10 to 20 mpy, D: 20 to 50 mpy}
  - name: Acid - Corrosion
    slots:
      Temperature: 32 to 300
      Concentration: 0 to 100
      CS: D -[(32,0),(300,100)]
      SS: A -[(150,0),(300,100)]
)"}},
         {}, {"run", "--component", "V-1", "--yes"}, 0, {"SS", "grade A"}, {}},
        {"explain on an unknown fluid",
         [] { return Replaced(Plant(), "component: Acid", "component: Acdi"); }, {}, {},
         {"explain", "--component", "V-1"}, 0,
         {"Knowledge base: kb\nUnknown fluid \"Acdi\": MATERIAL has no \"Acdi - Corrosion\" and "
          "PXPROP has no object named \"Acdi\", so \"Shell material\" got no candidates",
          "Corrosion knowledge: MATERIAL has no \"Acdi - Corrosion\" and PXPROP has no object "
          "named \"Acdi\"",
          "    Passes 2 to 18: the same as pass 1, at confidence 0.95 down to 0.41812",
          "The module gave 1, but \"Shell material\" has no candidates."},
         {}, {"Could not open file", "Pass 2:"}},
    };
    // The checks in the loop are EXPECTs, so one failing row does not hide the ones after it.
    for (const Mistake& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder per row, removed at the end of the iteration, keeps one row's work
        // directory from reaching the next.
        fixture::TempDir dir;
        clitest::WriteSmallKb(dir.Path(), row.kb);
        // Must come after WriteSmallKb, which would otherwise write the file again.
        for (const std::string& name : row.remove) fs::remove(dir / ("kb/" + name + ".yaml"));
        fixture::WriteFile(dir / "plant.yaml", row.plant());
        // The paths are relative and the program gets the test folder as its second argument,
        // which lets the expected texts say "plant.yaml:7" and "kb has no COST database" without a
        // temporary path.
        std::vector<std::string> args = {row.args.front(), "--project", "plant.yaml", "--kb",
                                         "kb"};
        // Only run gets a work directory; check and explain are called without one.
        if (row.args.front() == "run") args.insert(args.end(), {"--workdir", "work", "--quiet"});
        args.insert(args.end(), row.args.begin() + 1, row.args.end());
        clitest::Ran ran = Matsel(args, dir.Path());
        EXPECT_EQ(ran.exit_code, row.exit_code) << ran.out << ran.err;
        // Both streams are joined before the search, so a row does not fix whether a message goes
        // to stdout or stderr.
        for (const std::string& words : row.words)
            EXPECT_NE((ran.out + ran.err).find(words), std::string::npos)
                << "missing \"" << words << "\" in:\n" << ran.out << ran.err;
        for (const std::string& words : row.not_said)
            EXPECT_EQ((ran.out + ran.err).find(words), std::string::npos)
                << "\"" << words << "\" said in:\n" << ran.out << ran.err;
        for (const std::string& path : row.not_written)
            EXPECT_FALSE(fs::exists(dir / path)) << path << " was written";
    }
}

// More candidates than a run builds trial items for: the summary says how many were never
// priced, and the exit code asks for a second look. The 1,101 stainless grade-A candidates come
// first, so carbon steel (grade C, the cheapest) is among those never priced.
TEST(Mistakes, CappedOptimisationSaysHowManyWereNotPriced) {
    std::string plate = "objects:\n  - {name: CS, slots: {MAX T: TEMP HI = 1000 F}}\n";
    std::string equivalents, objects;
    // Counting from 1000 to 2099 gives every name four digits. With SS itself that makes 1,101
    // stainless candidates, and with CS 1,102.
    for (int i = 0; i < 1100; ++i) {
        const std::string name = "SS-" + std::to_string(1000 + i);
        equivalents += (i ? ", " : "") + name;
        // Each equivalent needs its own PLATE object with a limit above the process temperature;
        // 800 F against 100 F keeps the temperature filter from being what thins the list.
        objects += "  - {name: " + name + ", slots: {MAX T: TEMP HI = 800 F}}\n";
    }
    plate += "  - {name: SS, slots: {MAX T: TEMP HI = 800 F, Equivalent plate materials: [" +
             equivalents + "]}}\n" + objects;
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path(), {{"PLATE", plate}});
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    clitest::Ran ran = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir", "work",
                               "--quiet", "--yes", "--component", "V-1"},
                              dir.Path());
    EXPECT_EQ(ran.exit_code, 3) << ran.out << ran.err;
    // 1,102 candidates less 102 not priced leaves 1,000 that were.
    EXPECT_NE(ran.out.find("optimisation capped: 102 of 1102 candidates were not priced"),
              std::string::npos)
        << ran.out;
    // The blank after "SS" matters: without it, "SS-1000" or another equivalent would match too.
    EXPECT_NE(ran.out.find("Shell material        SS "), std::string::npos) << ran.out;
}

// A knowledge base given as YAML is the work directory's knowledge base as a whole: a database
// whose file was removed is gone from it on the next run.
TEST(Mistakes, ChangedKnowledgeBaseLeavesNothingOfTheOldOne) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    const std::vector<std::string> args = {"run",       "--project", "plant.yaml", "--kb", "kb",
                                           "--workdir", "work",      "--quiet",    "--yes",
                                           "--component", "V-1"};
    // Fatal, because the comparison below means nothing unless the first run succeeded.
    ASSERT_EQ(Matsel(args, dir.Path()).exit_code, 0);
    // Proves that the database was there, so its absence later is a removal and not something that
    // never existed.
    ASSERT_TRUE(fs::exists(dir / "work/kb/CLADMATL"));
    fs::remove(dir / "kb/CLADMATL.yaml");
    // The exit code is left unchecked on purpose: this test is about what the work directory holds
    // after the second run, not about how a run rates the missing database.
    Matsel(args, dir.Path());
    EXPECT_FALSE(fs::exists(dir / "work/kb/CLADMATL")) << "a removed database stays in use";
    // Guards against passing the check above with an emptied folder: the databases still given
    // must be there.
    EXPECT_TRUE(fs::exists(dir / "work/kb/DESCRIP"));
    // Looks at the direct entries of the work directory only, for names holding ".kb-", so that
    // replacing the knowledge base leaves no such entry beside it.
    for (const auto& entry : fs::directory_iterator(dir / "work"))
        EXPECT_EQ(entry.path().filename().string().find(".kb-"), std::string::npos)
            << "left behind: " << entry.path();
}

TEST(Mistakes, VersionAndCheckJson) {
    fixture::TempDir dir;
    clitest::Ran version = Matsel({"--version"}, dir.Path());
    EXPECT_EQ(version.exit_code, 0);
    // rfind with start position 0 can match only at the beginning, so this tests a prefix and
    // leaves the version itself open.
    EXPECT_EQ(version.out.rfind("matsel ", 0), 0u) << version.out;
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    clitest::Ran clean = Matsel({"check", "--project", "plant.yaml", "--kb", "kb", "--json"},
                                dir.Path());
    EXPECT_EQ(clean.exit_code, 0) << clean.err;
    // Compared as a whole, spacing and final line break included, so a change of the JSON layout
    // shows here even if it would still parse.
    EXPECT_EQ(clean.out, "{\"project\": \"plant.yaml\", \"findings\": []}\n");
    EXPECT_FALSE(fs::exists(dir / "kb/DESCRIP")) << "check writes nothing";
}

// A name that is not UTF-8 (here a Latin-1 degree sign) still gives a JSON document: the byte
// becomes U+FFFD.
TEST(Mistakes, CheckJsonOfANameThatIsNotUtf8) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    std::string plant = clitest::SmallPlant();
    plant.insert(plant.find("streams:\n") + 9, "  - {name: S9 \xb0, type: 3305}\n");
    fixture::WriteFile(dir / "plant.yaml", plant);
    clitest::Ran ran =
        Matsel({"check", "--project", "plant.yaml", "--kb", "kb", "--json"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 3) << ran.err;
    EXPECT_EQ(ran.out.rfind("{\"project\": \"plant.yaml\", \"findings\": [{\"where\": ", 0), 0u)
        << ran.out;
    // parse throws on malformed JSON and on invalid UTF-8, so a raw 0xB0 byte in the output would
    // fail the test here.
    const nlohmann::json doc = nlohmann::json::parse(ran.out);
    // Without this, an empty list would skip the loop and pass with nothing checked.
    ASSERT_FALSE(doc.at("findings").empty()) << ran.out;
    // The number of findings is left open, but each must be a warning about the inserted stream:
    // the rest of the small plant is expected to give none.
    for (const nlohmann::json& finding : doc.at("findings")) {
        EXPECT_EQ(finding.at("where"), "plant.yaml:7");
        EXPECT_EQ(finding.at("level"), "warning");
        EXPECT_EQ(finding.at("message").get<std::string>().rfind("stream \"S9 \xef\xbf\xbd\"", 0),
                  0u)
            << finding;
    }
}

}  // namespace
