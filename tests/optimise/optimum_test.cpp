// The cost optimisation on a real project store: the cheapest candidate of each slot written
// to the component, the component description and the final-values object; candidates that
// cost nothing or cannot be costed never win; no winner leaves everything as it was; the
// '#' split of the final values; trial numbering across slots.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "optimise/final_value.h"
#include "optimise_bench.h"
#include "platform/os.h"

namespace {

using optimise_test::Bench;
using optimise_test::Cards;
using optimise_test::CostDatabase;
using optimise_test::NumberOf;
using optimise_test::TextOf;
using Names = std::vector<std::string>;

// One grade result object: the class letter and the materials offered in it. The order of grades
// and materials is the order in which the trials are numbered.
struct Grade {
    std::string grade;
    Names materials;
};
// A material slot with its grades, best first. An empty grade list is allowed and gives a slot
// with nothing to try.
struct Slot {
    std::string name;
    std::vector<Grade> grades;
};

// MSRESULT as a run leaves it for E-101: the slots with their grade result objects and, for
// "Shell allowance", an allowance result object with the given grades' allowances in INCHES.
std::string Results(const std::vector<Slot>& slots,
                    const std::map<std::string, double>& shell_allowances) {
    // The component object and the objects it refers to grow in two strings, because the component
    // must be one closed YAML entry before the others follow. Slot names go into the flow list
    // unquoted, so a comma in one would split it into two.
    std::string component = "  - name: E-101\n    slots:\n      Material Slot List: [";
    std::string objects;
    for (std::size_t i = 0; i < slots.size(); ++i) component += (i ? ", " : "") + slots[i].name;
    component += "]\n";
    for (const Slot& slot : slots) {
        component += "      " + slot.name + ": [";
        for (std::size_t g = 0; g < slot.grades.size(); ++g) {
            // Slot "Shell material" with grade "A" gives "Shell material-A-E-101". The same text
            // is stored in the component's slot and used as the object's name, which is what links
            // the two.
            const std::string object = slot.name + "-" + slot.grades[g].grade + "-E-101";
            component += (g ? ", \"" : "\"") + object + "\"";
            objects += "  - name: \"" + object + "\"\n    slots:\n      Class: \"" +
                       slot.grades[g].grade + "\"\n      Material: [";
            for (std::size_t m = 0; m < slot.grades[g].materials.size(); ++m)
                objects += (m ? ", \"" : "\"") + slot.grades[g].materials[m] + "\"";
            objects += "]\n";
        }
        component += "]\n";
    }
    // An empty map leaves out both the slot and its object, so the component has no reference to
    // an allowance object that is not there.
    if (!shell_allowances.empty()) {
        component += "      Shell allowance: Shell allowance-All Classes-E-101\n";
        objects += "  - name: Shell allowance-All Classes-E-101\n    slots:\n";
        for (const auto& [grade, inches] : shell_allowances)
            objects += "      \"" + grade + "\": {number: " + platform::Format("%.17g", inches) +
                       ", units: INCHES}\n";
    }
    return "objects:\n" + component + objects;
}

// The object name joins the codes the bench sets on the run, "HE  " and "TEMA     ", without the
// trailing blanks. The third line of a material's text names its allowance slot; the tube has no
// such line. In the raw string \n stays as two characters, and the YAML reader turns it into the
// line break.
const char* kDescrip = R"(objects:
  - name: HE  TEMA
    slots:
      Shell material: "Plate\nShell Side\nShell allowance"
      Shell allowance: "Allowance\nShell Side"
      Tube material: "Tube\nTube Side"
)";

// Both the component and its description start with SA-285 C, so a test can tell "not written"
// from "written". The description's allowance in MM sets the units in which the trials carry
// theirs. With description false that block is left out altogether.
std::string Project(const std::vector<std::pair<std::string, std::string>>& parts,
                    bool description = true) {
    std::string cards = Cards(parts);
    std::string indented;
    // Each further line of the cards must be indented like the first, by 12 blanks; otherwise it
    // would end the YAML block scalar and be read as a key of its own.
    for (char c : cards) indented += c == '\n' ? std::string("\n            ") : std::string(1, c);
    return "project: Cost Plant\n"
           "unit_system: 1\n"
           "areas:\n"
           "  - name: AREA-100\n"
           "    components:\n"
           "      - name: E-101\n"
           "        category: HE\n"
           "        item_type: TEMA\n"
           "        slots:\n"
           "          Shell material: SA-285 C\n"
           "          cards: |-\n"
           "            " + indented + "\n" +
           (description ? "        description:\n"
                          "          Shell allowance: {number: 3, units: MM}\n"
                          "          Shell material: SA-285 C\n"
                        : "");
}

// The shell part has an area of 1000 m2, so an allowance of 3.175 mm adds 3.175 m3 to its volume
// of 1 m3. The tube part has area 0 and costs just its material.
const std::vector<std::pair<std::string, std::string>> kShellAndTube = {
    {"Shell material", "Shell allowance"}, {"Tube material", ""}};

// A file that cannot be opened gives an empty text, so the search for report rows fails rather
// than the read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With 0.125 inch, or 3.175 mm, on the shell, M1 costs 120.5 x 4.175 = 503.0875 and M2 and M3 cost
// 98.25 x 4.175 = 410.19375. BASE is free, so the part that a trial leaves alone adds nothing.
TEST(OptimumByCost, CheapestOfEachSlotIsWritten) {
    // Shell: 120.5, 98.25, 98.25 (all with the same allowance): the second wins, the tie going
    // to the earlier, better grade. Tube: the cheaper of two, no allowance slot.
    Bench bench(Project(kShellAndTube),
                {{"DESCRIP", kDescrip},
                 {"COST", CostDatabase({{"M1", 120.5}, {"M2", 98.25}, {"M3", 98.25},
                                        {"T1", 50}, {"T2", 40}})}});
    bench.LoadResults(Results({{"Shell material", {{"A", {"M1", "M2"}}, {"B", {"M3"}}}},
                               {"Tube material", {{"A", {"T1", "T2"}}}}},
                              {{"A", 0.125}, {"B", 0.125}}));
    ASSERT_EQ(bench.Job().FindOptimumByCost(), 1);
    // The area that held the trials must be gone after a successful run, so the user's project
    // keeps no trace of them.
    EXPECT_FALSE(bench.AreaExists("__MSAREA_"));

    const std::string final_name = "Final Slot Values--E-101";
    {
        CqvGenericObject results(0, bench.Paths().msresult.c_str(), "E-101", 0, nullptr, 0);
        // The component's results object holds the name of the final-values object, which is how a
        // reader finds it.
        EXPECT_EQ(TextOf(results, "Final Slot Values"), final_name);
        CqvGenericObject final_values(0, bench.Paths().msresult.c_str(), final_name.c_str(), 0,
                                      nullptr, 0);
        // The slots are expected in the order they were written: each material, followed by its
        // allowance if it has one, in the order of the slot list.
        CStrList slots;
        final_values.GetSlots(slots, 0, 0);
        ASSERT_EQ(slots.GetLength(), 3);
        EXPECT_STREQ(slots.GetTextAt(0, nullptr), "Shell material");
        EXPECT_STREQ(slots.GetTextAt(1, nullptr), "Shell allowance");
        EXPECT_STREQ(slots.GetTextAt(2, nullptr), "Tube material");
        EXPECT_EQ(TextOf(final_values, "Shell material"), "M2");
        EXPECT_EQ(NumberOf(final_values, "Shell allowance"), "3.175 MM");
        EXPECT_EQ(TextOf(final_values, "Tube material"), "T2");

        // The description lives in a database of its own, apart from the component, so it is
        // checked separately. Its former 3 MM must have been replaced.
        CqvGenericObject description(0, bench.DescriptionPath().c_str(), "ZEK Component", 0,
                                     nullptr, 0);
        EXPECT_EQ(TextOf(description, "Shell material"), "M2");
        EXPECT_EQ(NumberOf(description, "Shell allowance"), "3.175 MM");
        EXPECT_EQ(TextOf(description, "Tube material"), "T2");
    }
    bench.ReopenStore();  // the component was committed
    EXPECT_EQ(TextOf(bench.Component(), "Shell material"), "M2");
    EXPECT_EQ(NumberOf(bench.Component(), "Shell allowance"), "3.175 MM");
    EXPECT_EQ(TextOf(bench.Component(), "Tube material"), "T2");

    // The report now has its FINAL SELECTION rows.
    ASSERT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 1);
    // The plain file name works because the bench has made the work directory the current one.
    const std::string report = ReadFile("MATL_SEL.MRP");
    EXPECT_NE(report.find("FINAL SELECTION"), std::string::npos);
    // The value starts at column 50 and the units at column 70, counted from 0: two blanks and the
    // 15 letters of the name plus 33 blanks, then 5 characters plus 15 blanks.
    EXPECT_NE(report.find("  Shell allowance" + std::string(33, ' ') + "3.175" +
                          std::string(15, ' ') + "MM\n"),
              std::string::npos)
        << report;
}

// Costs and allowances travel as texts ("%f", "%f#%s"): a decimal-comma locale in the host
// process must not change what is chosen or written.
TEST(OptimumByCost, DecimalCommaLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // The prices differ only behind the decimal point. If the reading stopped there, both would be
    // 98, the tie would go to the earlier M1 and the test would fail.
    Bench bench(Project(kShellAndTube),
                {{"DESCRIP", kDescrip}, {"COST", CostDatabase({{"M1", 98.75}, {"M2", 98.25}})}});
    bench.LoadResults(Results({{"Shell material", {{"A", {"M1", "M2"}}}}}, {{"A", 0.125}}));
    const int result = bench.Job().FindOptimumByCost();
    // The locale is put back before the first assertion that can leave the test, so a failure here
    // does not carry the decimal comma into later tests.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(result, 1);
    bench.ReopenStore();
    EXPECT_EQ(TextOf(bench.Component(), "Shell material"), "M2");
    EXPECT_EQ(NumberOf(bench.Component(), "Shell allowance"), "3.175 MM");
}

TEST(OptimumByCost, FreeOrUncostedCandidatesNeverWin) {
    // M9 has no price (its evaluation fails) and M0 costs nothing: the dearest candidate wins.
    // No allowance result object: the trials carry no allowance and only the material is
    // written.
    Bench bench(Project(kShellAndTube),
                {{"DESCRIP", kDescrip}, {"COST", CostDatabase({{"M0", 0}, {"M5", 500}})}});
    // M5 wins with 500 although its grade is the worst on offer: cost decides among the
    // candidates, and the grade order matters only for ties. Tube material is not in the slot
    // list, so it gets no trials.
    bench.LoadResults(Results({{"Shell material", {{"A", {"M9", "M0"}}, {"C", {"M5"}}}}}, {}));
    ASSERT_EQ(bench.Job().FindOptimumByCost(), 1);
    bench.ReopenStore();
    EXPECT_EQ(TextOf(bench.Component(), "Shell material"), "M5");
    // The project gives the component no Shell allowance to begin with, so an empty text means
    // that the run wrote none.
    EXPECT_EQ(NumberOf(bench.Component(), "Shell allowance"), "");
    CqvGenericObject final_values(0, bench.Paths().msresult.c_str(), "Final Slot Values--E-101", 0,
                                  nullptr, 0);
    CStrList slots;
    final_values.GetSlots(slots, 0, 0);
    EXPECT_EQ(slots.GetLength(), 1);
}

TEST(OptimumByCost, NoWinnerLeavesEverythingAsItWas) {
    Bench bench(Project(kShellAndTube),
                {{"DESCRIP", kDescrip}, {"COST", CostDatabase({{"M0", 0}})}});
    // Two ways of having no winner in one run: the shell's candidates are unpriced or free, and
    // the tube slot exists with an empty candidate list.
    bench.LoadResults(Results({{"Shell material", {{"A", {"M9", "M0"}}}},
                               {"Tube material", {}}},
                              {{"A", 0.125}}));
    // Taken after loading and before the run, so an object the run added to MSRESULT and left
    // there, such as the final values, shows up as a difference.
    const Names before = bench.ResultObjects();
    EXPECT_EQ(bench.Job().FindOptimumByCost(), 0);
    EXPECT_FALSE(bench.AreaExists("__MSAREA_"));
    EXPECT_EQ(bench.ResultObjects(), before);
    {
        CqvGenericObject results(0, bench.Paths().msresult.c_str(), "E-101", 0, nullptr, 0);
        EXPECT_EQ(TextOf(results, "Final Slot Values"), "");
        CqvGenericObject description(0, bench.DescriptionPath().c_str(), "ZEK Component", 0,
                                     nullptr, 0);
        EXPECT_EQ(TextOf(description, "Shell material"), "SA-285 C");
    }
    bench.ReopenStore();
    EXPECT_EQ(TextOf(bench.Component(), "Shell material"), "SA-285 C");
}

// Either precondition missing must end the run with 0, without a trial area left over, without a
// final-values object and with the component untouched.
TEST(OptimumByCost, NothingToTryOrNowhereToWrite) {
    struct Case {
        const char* what;
        bool results;
        bool description;
    };
    const Case cases[] = {
        {"no component results object", false, true},
        {"no component description", true, false},
    };
    for (const Case& c : cases) {
        Bench bench(Project(kShellAndTube, c.description),
                    {{"DESCRIP", kDescrip}, {"COST", CostDatabase({{"M1", 10}})}});
        if (c.results) bench.LoadResults(Results({{"Shell material", {{"A", {"M1"}}}}}, {}));
        // Leaving the description out of the project is not enough for this case; the run is also
        // pointed at a path where no database exists. ReopenStore below builds a new run object,
        // so the setting ends with the case.
        if (!c.description) bench.Job().SetDescriptionDbPath(bench.DescriptionPath() + "-none");
        EXPECT_EQ(bench.Job().FindOptimumByCost(), 0) << c.what;
        EXPECT_FALSE(bench.AreaExists("__MSAREA_")) << c.what;
        EXPECT_FALSE(bench.HasResult("Final Slot Values--E-101")) << c.what;
        bench.ReopenStore();
        EXPECT_EQ(TextOf(bench.Component(), "Shell material"), "SA-285 C") << c.what;
    }
}

// The pick among costed trials, one row per list of cost texts.
TEST(OptimumByCost, PickCheapestTrial) {
    struct Case {
        Names costs;
        const char* winner;  // material of the winning trial, or null
    };
    // The costs arrive as texts but must be compared as numbers: in text order "10.000000" comes
    // before "9.999999", and M1 would win the third row. A negative cost is ruled out like 0, so
    // the row with -1 has no winner.
    const Case cases[] = {
        {{"120.500000", "98.250000", "98.250000"}, "M2"},
        {{"98.250000", "98.250000"}, "M1"},  // a tie keeps the earlier
        {{"10.000000", "9.999999"}, "M2"},
        {{"0.000000", "5.000000"}, "M2"},    // 0 never wins
        {{"abc", "7.000000"}, "M2"},         // unreadable counts as 0
        {{"-1.000000", "0.000000"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        // No knowledge base is needed, because the costs are given by hand and nothing is
        // evaluated.
        Bench bench(Project(kShellAndTube), {});
        std::string area_name;
        ASSERT_EQ(bench.Job().CreateTrialArea(area_name), 1);
        CqvProjectObject area(area_name.c_str(), 155, bench.Project(), 0);
        CStrList trial_names;
        CStrList trial_costs;
        for (std::size_t i = 0; i < c.costs.size(); ++i) {
            std::string item_name;
            // The item's name is chosen by the run and returned, so the handle below has to be
            // opened with it. Material "M" plus i + 1 ties each trial to its cost text.
            ASSERT_EQ(bench.Job().CreateTrialItem(area, item_name), 1);
            CqvProjectObject item(item_name.c_str(), 1705, &area, 0);
            item.SetValue("Shell material", ("M" + std::to_string(i + 1)).c_str(), 0);
            item.SetValue("Shell allowance", 3.175, "MM", 0);
            // The pick is given names rather than these handles, so the values must be stored in
            // the project before it looks at the items.
            item.Commit();
            // The two lists run in parallel: entry i of the costs belongs to entry i of the names,
            // so both must be appended to in the same pass.
            trial_names.Append(item_name.c_str(), 0);
            trial_costs.Append(c.costs[i].c_str(), 0);
        }
        CStrList names;
        CStrList values;
        const int result =
            bench.Job().PickCheapestTrial("Shell material", "Shell allowance", names, values,
                                          trial_names, trial_costs, area);
        const std::string row = ::testing::PrintToString(c.costs);
        EXPECT_EQ(result, c.winner ? 1 : 0) << row;
        if (!c.winner) {
            // Without a winner the output lists stay empty, so a caller that collects several
            // slots gets no half pair.
            EXPECT_TRUE(names.IsEmpty()) << row;
            continue;
        }
        ASSERT_EQ(names.GetLength(), 2) << row;
        EXPECT_STREQ(names.GetTextAt(0, nullptr), "Shell material") << row;
        EXPECT_STREQ(values.GetTextAt(0, nullptr), c.winner) << row;
        EXPECT_STREQ(names.GetTextAt(1, nullptr), "Shell allowance") << row;
        // The allowance travels as number and units in one text, "%f" and '#', which
        // SplitFinalValue later takes apart.
        EXPECT_STREQ(values.GetTextAt(1, nullptr), "3.175000#MM") << row;
    }
}

// The split is at the first '#', so "a#b#c" keeps "b#c" as units. A '#' in first place does not
// split, since there would be no number before it.
TEST(OptimumByCost, FinalValueSplit) {
    struct Case {
        const char* text;
        const char* number;
        const char* units;
    };
    const Case cases[] = {
        {"3.175000#MM", "3.175000", "MM"}, {"SA-516 70", "SA-516 70", ""},
        {"#x", "#x", ""},                  {"12.5#", "12.5", ""},
        {"a#b#c", "a", "b#c"},             {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with a text that no case expects, so a call that leaves one of them
        // unset is caught, even where the result should be empty.
        std::string number = "junk";
        std::string units = "junk";
        optimise::SplitFinalValue(c.text, number, units);
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(units, c.units) << c.text;
    }
}

// Winners whose texts hold a '#': what reaches the component, one material slot each.
TEST(OptimumByCost, FinalValuesWithHashes) {
    struct Case {
        const char* slot;
        const char* material;
        const char* written;  // text on the component, or "" for nothing written
    };
    const Case cases[] = {
        {"Slot 1", "#x", "#x"},           // '#' first: the whole text
        {"Slot 2", "12.5#", "12.5"},      // no units: the number text, as text
        {"Slot 3", "Alloy#20", ""},       // units but no number: nothing
        {"Slot 4", "0#MM", ""},           // a number of 0: nothing
        {"Slot 5", "SA-516 70", "SA-516 70"},
    };
    std::vector<std::pair<std::string, std::string>> parts;
    std::vector<Slot> slots;
    std::map<std::string, double> prices;
    for (const Case& c : cases) {
        parts.push_back({c.slot, ""});
        // A single candidate per slot at a price above 0 wins by itself, so the test is about
        // writing and not about choosing. The price is looked up under the full text, '#'
        // included.
        slots.push_back({c.slot, {{"A", {c.material}}}});
        prices[c.material] = 10;
    }
    Bench bench(Project(parts), {{"DESCRIP", kDescrip}, {"COST", CostDatabase(prices)}});
    bench.LoadResults(Results(slots, {}));
    ASSERT_EQ(bench.Job().FindOptimumByCost(), 1);
    bench.ReopenStore();
    CqvGenericObject final_values(0, bench.Paths().msresult.c_str(), "Final Slot Values--E-101", 0,
                                  nullptr, 0);
    CqvGenericObject description(0, bench.DescriptionPath().c_str(), "ZEK Component", 0,
                                 nullptr, 0);
    // Component, final values and description must agree for each slot. None of them has these
    // slots beforehand, so an empty text does mean that nothing was written.
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(bench.Component(), c.slot), c.written) << c.material;
        EXPECT_EQ(TextOf(final_values, c.slot), c.written) << c.material;
        EXPECT_EQ(TextOf(description, c.slot), c.written) << c.material;
    }
}

// Two grades of two materials on the shell take the numbers 1 to 4 and the three tube materials 5
// to 7. If the count began again for the second slot, its trials would clash with the names of the
// first.
TEST(OptimumByCost, TrialNumbersRunOnAcrossSlots) {
    Bench bench(Project(kShellAndTube),
                {{"DESCRIP", kDescrip},
                 {"COST", CostDatabase({{"M1", 1}, {"M2", 2}, {"M3", 30}, {"M4", 40}, {"T1", 1},
                                        {"T2", 2}, {"T3", 3}})}});
    bench.LoadResults(Results({{"Shell material", {{"A", {"M1", "M2"}}, {"B", {"M3", "M4"}}}},
                               {"Tube material", {{"A", {"T1", "T2", "T3"}}}}},
                              {{"A", 0.125}}));
    // The slots are optimised by direct calls instead of FindOptimumByCost, which removes the area
    // at its end; this way the trial items can still be opened and looked at.
    std::string area_name;
    ASSERT_EQ(bench.Job().CreateTrialArea(area_name), 1);
    CqvProjectObject area(area_name.c_str(), 155, bench.Project(), 0);
    CqvGenericObject results(bench.Project(), bench.Paths().msresult.c_str(), "E-101", 0, nullptr,
                             0);
    // Both calls get the same two lists and append to them, so the pairs of the first slot must
    // still be there after the second.
    CStrList names;
    CStrList values;
    EXPECT_EQ(bench.Job().OptimiseMaterialSlot(area, results, "Shell material", "Shell allowance",
                                               names, values),
              1);
    EXPECT_EQ(bench.Job().OptimiseMaterialSlot(area, results, "Tube material", "", names, values),
              1);
    for (int n = 1; n <= 7; ++n) {
        CqvProjectObject item(("E-101-" + std::to_string(n)).c_str(), 1705, &area, 0);
        EXPECT_TRUE(item.IsValid()) << n;
    }
    // T3 is the last tube candidate, so finding it under number 7 shows that the numbers follow
    // the candidate order.
    CqvProjectObject seventh("E-101-7", 1705, &area, 0);
    EXPECT_EQ(TextOf(seventh, "Tube material"), "T3");
    // Grade A's trials carry its allowance in the description's units; grade B has none.
    CqvProjectObject first("E-101-1", 1705, &area, 0);
    // Number 3 is M3, the first trial of grade B, for which the allowance object has no entry.
    CqvProjectObject third("E-101-3", 1705, &area, 0);
    EXPECT_EQ(NumberOf(first, "Shell allowance"), "3.175 MM");
    EXPECT_EQ(NumberOf(third, "Shell allowance"), "");
    // Pairs in slot order, the material before its allowance: M1 costs 1 x (1 + 3.175) m3.
    ASSERT_EQ(names.GetLength(), 3);
    EXPECT_STREQ(values.GetTextAt(0, nullptr), "M1");
    EXPECT_STREQ(values.GetTextAt(1, nullptr), "3.175000#MM");
    EXPECT_STREQ(values.GetTextAt(2, nullptr), "T1");
    // A slot that the results object does not have gives 0, the same answer as a slot without a
    // winner.
    EXPECT_EQ(bench.Job().OptimiseMaterialSlot(area, results, "Never stored", "", names, values),
              0);
}

}  // namespace
