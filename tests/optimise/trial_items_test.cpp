// Trial items: the names of the trial area and its items up to their limits, one trial costed
// by the host, a grade's allowance in the component description's units, and the allowance
// slot named by the selection logic.
#include <gtest/gtest.h>

#include "optimise_bench.h"
#include "platform/os.h"

namespace {

using optimise_test::Bench;
using optimise_test::Cards;
using optimise_test::CostDatabase;
using optimise_test::NumberOf;
using optimise_test::TextOf;

// Builds the project text a test hands to Bench: one area holding component E-101 of category HE
// and item type TEMA, whose cards pair Shell material with Shell allowance. The unit system
// matters only where a test reads units. Description lines are pasted in unchanged, so they must
// carry ten spaces of indent to nest under "description:"; an empty description leaves that key
// out altogether.
std::string Project(int unit_system, const std::string& description) {
    return "project: Trial Plant\n"
           "unit_system: " + std::to_string(unit_system) + "\n"
           "areas:\n"
           "  - name: AREA-100\n"
           "    components:\n"
           "      - name: E-101\n"
           "        category: HE\n"
           "        item_type: TEMA\n"
           "        slots:\n"
           "          cards: \"" + Cards({{"Shell material", "Shell allowance"}}) + "\"\n" +
           (description.empty() ? "" : "        description:\n" + description);
}

// One entry for each form a slot's description can take: a number with units, a list whose first
// member is "?", blank or other text, a number without units, and bare text. SlotUnits depends on
// which of these supply a unit and which do not.
const char* kDescription =
    "          Shell allowance: {number: 3, units: MM}\n"
    "          Tube allowance: {number: 0.125, units: INCHES}\n"
    "          Placeholder list: [\"?\", MM]\n"
    "          Blank list: [\" \", CM]\n"
    "          Other list: [x, MM]\n"
    "          Plain number: {number: 2}\n"
    "          Text value: MM\n";

// M2 is listed at zero rather than left out, so a trial that costs nothing stays distinct from one
// whose grade has no price at all.
std::map<std::string, std::string> Prices() {
    return {{"COST", CostDatabase({{"M1", 100}, {"M2", 0}})}};
}

// Makes project objects directly, as a host user could have left them.
void MakeArea(CqvProject* project, const std::string& name) {
    // The last argument decides between making and opening: 1 creates the object, while the 0 used
    // elsewhere in these tests opens an existing one only.
    CqvProjectObject area(name.c_str(), 155, project, 1);
    // A fatal assertion returns from this helper only, not from the test that called it, and it
    // needs a void function to do so.
    ASSERT_TRUE(area.IsValid()) << name;
    area.Commit();
}

// The bare name comes first and the numbered ones follow from 1. With the bare name and 1 to 4
// taken, the next call has to pass over five areas and settle on 5.
TEST(TrialItems, AreaNameIsTheFirstFree) {
    Bench bench(Project(1, ""), {});
    std::string name;
    ASSERT_EQ(bench.Job().CreateTrialArea(name), 1);
    EXPECT_EQ(name, "__MSAREA_");
    for (int n = 1; n <= 4; ++n) MakeArea(bench.Project(), "__MSAREA_" + std::to_string(n));
    ASSERT_EQ(bench.Job().CreateTrialArea(name), 1);
    EXPECT_EQ(name, "__MSAREA_5");
    bench.ReopenStore();  // created and committed
    EXPECT_TRUE(bench.AreaExists("__MSAREA_5"));
}

TEST(TrialItems, AreaNamesRunOutAtTheLimit) {
    Bench bench(Project(1, ""), {});
    MakeArea(bench.Project(), "__MSAREA_");
    // Together with the bare name this takes all 1001 names, so the next call must return 0 and
    // make no area with suffix 1001.
    for (int n = 1; n <= 1000; ++n) MakeArea(bench.Project(), "__MSAREA_" + std::to_string(n));
    std::string name;
    EXPECT_EQ(bench.Job().CreateTrialArea(name), 0);
    EXPECT_FALSE(bench.AreaExists("__MSAREA_1001"));
    // Freeing one name makes it the next area.
    {
        CqvProjectObject area("__MSAREA_700", 155, bench.Project(), 0);
        ASSERT_TRUE(area.Delete());
    }
    // The search looks for a gap from the start each time instead of counting on from the last
    // area, so 700 is found although 701 to 1000 are still taken.
    EXPECT_EQ(bench.Job().CreateTrialArea(name), 1);
    EXPECT_EQ(name, "__MSAREA_700");
}

// Item names are the component's name plus a number from 1. Unlike areas they have no bare form,
// so 1000 is the last of exactly 1000 names.
TEST(TrialItems, ItemNamesCountUpAndStopAtTheLimit) {
    Bench bench(Project(1, ""), {});
    std::string area_name;
    ASSERT_EQ(bench.Job().CreateTrialArea(area_name), 1);
    CqvProjectObject area(area_name.c_str(), 155, bench.Project(), 0);
    ASSERT_TRUE(area.IsValid());
    for (int n = 1; n <= 3; ++n) {
        std::string item;
        ASSERT_EQ(bench.Job().CreateTrialItem(area, item), 1) << n;
        EXPECT_EQ(item, "E-101-" + std::to_string(n));
    }
    // Filling 4 to 999 directly leaves a single name free, so the next CreateTrialItem call lands
    // exactly on the limit.
    for (int n = 4; n <= 999; ++n) {
        CqvProjectObject item(("E-101-" + std::to_string(n)).c_str(), 1705, &area, 1);
        ASSERT_TRUE(item.IsValid()) << n;
        item.Commit();
    }
    {
        std::string item;
        ASSERT_EQ(bench.Job().CreateTrialItem(area, item), 1);
        EXPECT_EQ(item, "E-101-1000");
    }
    {
        // The last item has values of its own that a reused name would overwrite.
        CqvProjectObject last("E-101-1000", 1705, &area, 0);
        ASSERT_TRUE(last.IsValid());
        last.SetValue("Shell material", "M-last", 0);
        last.Commit();
    }
    std::string item;
    EXPECT_EQ(bench.Job().CreateTrialItem(area, item), 0);
    CStrList names;
    CStrList costs;
    // EvaluateTrial returns no status, so a trial that got no item shows only in the lists, which
    // must stay empty. Had it fallen back on the last item, M1 would have replaced M-last there.
    bench.Job().EvaluateTrial(area, "fixed=1", "Shell material", "M1", "", 0, "", names, costs);
    EXPECT_TRUE(names.IsEmpty());
    CqvProjectObject last("E-101-1000", 1705, &area, 0);
    EXPECT_EQ(TextOf(last, "Shell material"), "M-last");
}

// Three trials run in one area and share the two lists. Each trial takes the next item name
// whether or not it records a cost, so the lists can be shorter than the number of items in the
// area.
TEST(TrialItems, EvaluateTrialRecordsPositiveCosts) {
    Bench bench(Project(1, kDescription), Prices());
    std::string area_name;
    ASSERT_EQ(bench.Job().CreateTrialArea(area_name), 1);
    CqvProjectObject area(area_name.c_str(), 155, bench.Project(), 0);
    const std::string cards = Cards({{"Shell material", "Shell allowance"}});
    CStrList names;
    CStrList costs;
    // M1 at 100 per m3: volume 1 plus 1000 m2 x 0.002 m of allowance = 3 m3.
    bench.Job().EvaluateTrial(area, cards.c_str(), "Shell material", "M1", "Shell allowance", 2,
                              "MM", names, costs);
    // M2 costs nothing; M9 has no price, so its evaluation fails.
    bench.Job().EvaluateTrial(area, cards.c_str(), "Shell material", "M2", "Shell allowance", 2,
                              "MM", names, costs);
    bench.Job().EvaluateTrial(area, cards.c_str(), "Shell material", "M9", "", 2, "MM", names,
                              costs);
    // Names and costs run in parallel, entry 0 of one belonging to entry 0 of the other. The cost
    // is kept as text with six decimals: 3 m3 x 100 = 300.000000.
    ASSERT_EQ(names.GetLength(), 1);
    EXPECT_STREQ(names.GetTextAt(0, nullptr), "E-101-1");
    EXPECT_STREQ(costs.GetTextAt(0, nullptr), "300.000000");

    CqvProjectObject first("E-101-1", 1705, &area, 0);
    EXPECT_EQ(TextOf(first, "cards"), cards);
    EXPECT_EQ(TextOf(first, "Shell material"), "M1");
    EXPECT_EQ(NumberOf(first, "Shell allowance"), "2 MM");
    // Items that recorded nothing stay in the area; without an allowance slot none is set.
    CqvProjectObject second("E-101-2", 1705, &area, 0);
    CqvProjectObject third("E-101-3", 1705, &area, 0);
    EXPECT_TRUE(second.IsValid());
    ASSERT_TRUE(third.IsValid());
    EXPECT_EQ(NumberOf(third, "Shell allowance"), "");
}

// A unit in the component description wins over the project's unit system; without a usable one,
// system 1 gives MM and system 0 gives INCHES.
TEST(TrialItems, SlotUnits) {
    struct Case {
        int unit_system;
        bool description;
        const char* slot;
        const char* units;
    };
    // A list supplies its unit only when its first member is "?" or blank, as CM shows, which no
    // fallback could give. "Other list" runs under both systems because its own MM equals the
    // fallback of system 1; only INCHES under system 0 proves the list was passed over. In the
    // same way "Text value" under system 0 shows that a bare MM is not taken as a unit.
    const Case cases[] = {
        {1, true, "Shell allowance", "MM"},  {0, true, "Tube allowance", "INCHES"},
        {0, true, "Shell allowance", "MM"},  {1, true, "Placeholder list", "MM"},
        {1, true, "Blank list", "CM"},       {1, true, "Other list", "MM"},
        {0, true, "Other list", "INCHES"},   {0, true, "Plain number", "INCHES"},
        {0, true, "Text value", "INCHES"},   {1, true, "Missing slot", "MM"},
        {1, false, "Shell allowance", "MM"}, {0, false, "Shell allowance", "INCHES"},
    };
    for (const Case& c : cases) {
        Bench bench(Project(c.unit_system, c.description ? kDescription : ""), {});
        // Points the job at a description database that does not exist, so even Shell allowance
        // gets the fallback unit.
        if (!c.description) bench.Job().SetDescriptionDbPath(bench.DescriptionPath() + "-none");
        std::string units;
        bench.Job().GetSlotUnits(c.slot, units);
        EXPECT_EQ(units, c.units) << c.slot << ", unit system " << c.unit_system
                                  << (c.description ? "" : ", no description");
    }
}

// The lookup takes two steps: the slot on E-101 holds the name of an allowance object, and that
// object has one slot per grade. The value found is converted to the units GetSlotUnits would
// give: 0.125 INCHES x 25.4 = 3.175 MM.
TEST(TrialItems, GradeAllowanceInTheDescriptionUnits) {
    const char* results = R"(objects:
  - name: E-101
    slots:
      Shell allowance: Shell allowance-All Classes-E-101
      Tube allowance: Tube allowance-gone
  - name: Shell allowance-All Classes-E-101
    slots:
      A: {number: 0.125, units: INCHES}
)";
    struct Case {
        int unit_system;
        const char* slot;
        const char* grade;
        double allowance;
        const char* units;
    };
    // A missing grade or a missing allowance object gives 0 but still sets the units. Only a slot
    // that names no object leaves them empty, without the unit system's fallback.
    const Case cases[] = {
        {1, "Shell allowance", "A", 3.175, "MM"},      // INCHES to the description's MM
        {1, "Shell allowance", "B", 0, "MM"},          // no value for the grade
        {0, "Tube allowance", "A", 0, "INCHES"},       // allowance object missing
        {1, "Head allowance", "A", 0, ""},             // the slot names no object
    };
    for (const Case& c : cases) {
        Bench bench(Project(c.unit_system, kDescription), {});
        bench.LoadResults(results);
        CqvGenericObject results_object(bench.Project(), bench.Paths().msresult.c_str(), "E-101", 0,
                                        nullptr, 0);
        // Start values that no case expects, so a path that returns without setting both outputs
        // fails.
        double allowance = -1;
        std::string units = "junk";
        bench.Job().GetGradeAllowance(results_object, c.slot, c.grade, allowance, units);
        EXPECT_NEAR(allowance, c.allowance, 1e-12) << c.slot << " " << c.grade;
        EXPECT_EQ(units, c.units) << c.slot << " " << c.grade;
    }
}

TEST(TrialItems, AllowanceSlotNameFromTheSelectionLogic) {
    // In this raw string \n stays a backslash and an n; the YAML reader turns it into a line feed
    // inside the double quotes. The object's name is the category code padded to four characters,
    // then the item type.
    const char* descrip = R"(objects:
  - name: HE  TEMA
    slots:
      Empty: ""
      shell MATERIAL: "Plate\nShell Side\nShell allowance"
      Shell material: "Plate\nShell Side\nOther allowance"
      Tube material: "Tube\nTube Side"
      Head material: "Plate\nAll Fluid\n"
      Nozzle material: "Casting\nAll\nNozzle allowance\nextra"
)";
    Bench bench(Project(1, ""), {{"DESCRIP", descrip}});
    struct Case {
        const char* slot;
        int result;
        const char* name;
    };
    // The allowance slot is the third line of the entry. Nozzle material shows that a fourth line
    // is ignored, and Head material that an empty third line counts as none.
    const Case cases[] = {
        {"Shell material", 1, "Shell allowance"},  // the first entry of that name, any case
        {"Tube material", 0, ""},                  // two lines
        {"Head material", 0, ""},                  // empty third line
        {"Nozzle material", 1, "Nozzle allowance"},
        {"Empty", 0, ""},
        {"Missing", 0, ""},
    };
    for (const Case& c : cases) {
        std::string name = "junk";
        EXPECT_EQ(bench.Job().GetAllowanceSlotName(c.slot, name), c.result) << c.slot;
        // The name has a meaning only when the result is 1, so after a 0 it is not compared.
        if (c.result) {
            EXPECT_EQ(name, c.name) << c.slot;
        }
    }
    bench.Job().SetComponentCodes("XX  ", bench.Job().ItemTypeCode());  // no selection logic of that name
    std::string name;
    EXPECT_EQ(bench.Job().GetAllowanceSlotName("Shell material", name), 0);
}

}  // namespace
