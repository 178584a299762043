// The project services: criteria of the current project (numbers converted to the asked
// units), the unit system, which store is current, and the hand-over of a value to an
// object's slot in the unit system's base length unit.
#include <cmath>
#include <string>

#include "host/qv_services.h"
#include "plant.h"

namespace {

using plant::PlantTest;

// Each row checks the return code together with the output, so both a wrong answer and a value
// written on failure show up. Numbers convert from the stored unit to the asked one: the corrosion
// margin of 0.25 INCHES asked in MM is 0.25 * 25.4 = 6.35.
TEST_F(PlantTest, CriteriaAsTextAndAsNumbersInTheAskedUnits) {
    auto store = Build();
    struct TextRow {
        const char* criterion;
        int result;
        const char* text;
    } texts[] = {
        {"Desired Objective", 1, "C"},
        {"Explore Cladding Option", 1, "No"},
        {"Maximum Life of Equipment", 1, "20"},
        {"Missing", 0, "untouched"},
    };
    for (const TextRow& row : texts) {
        // Preset again for each row, so the "Missing" row proves that a failed read leaves the
        // caller's string as it was.
        std::string out = "untouched";
        EXPECT_EQ(pxl_get_criteria_value_c("Global", row.criterion, out), row.result)
            << row.criterion;
        EXPECT_EQ(out, row.text) << row.criterion;
    }
    std::string out;
    // The criterion exists, but only under the scope "Global"; another scope name finds nothing.
    EXPECT_EQ(pxl_get_criteria_value_c("Other", "Desired Objective", out), 0);

    struct NumberRow {
        const char* criterion;
        const char* units;
        int result;
        double number;
    } numbers[] = {
        {"Maximum Life of Equipment", "Year", 1, 20},
        {"Corrosion margin", "MM", 1, 6.35},
        {"Corrosion margin", "INCHES", 1, 0.25},
        {"Plain life", "Year", 1, 12},         // a number without units is taken as given
        {"Corrosion margin", "Year", 0, -1},   // a length is no time
        {"Desired Objective", "Year", 0, -1},  // not a number
        {"Missing", "Year", 0, -1},
    };
    for (const NumberRow& row : numbers) {
        // -1 is the marker for "not written": the rows with result 0 expect it back unchanged.
        double number = -1;
        EXPECT_EQ(pxl_get_and_adjust_criteria_n("Global", row.criterion, &number, row.units),
                  row.result)
            << row.criterion << " in " << row.units;
        EXPECT_NEAR(number, row.number, 1e-9) << row.criterion << " in " << row.units;
    }
}

// Building or opening a store makes it the current one, and the services, which take no store
// argument, answer from it. Both stores stay open side by side until the resets, so the answers
// depend on the order of opening.
TEST_F(PlantTest, TheStoreOpenedLastIsTheCurrentProject) {
    auto metric = Build();
    EXPECT_EQ(units_get_unit_type(), 1);
    // This text has no unit_system key, and the unit type then reads 0.
    auto imperial = wb::ProjectStore::FromYaml(
        "project: Old Plant\ncriteria: {Desired Objective: B}\n", "old.yaml", dir_ / "old.prj");
    EXPECT_EQ(units_get_unit_type(), 0);
    std::string objective;
    EXPECT_EQ(pxl_get_criteria_value_c("Global", "Desired Objective", objective), 1);
    EXPECT_EQ(objective, "B");
    metric.reset();
    // Opens from the file alone, without the YAML text, so the 1 expected next was kept in the
    // store itself.
    metric = wb::ProjectStore::Open(StorePath());
    EXPECT_EQ(units_get_unit_type(), 1);
    metric.reset();
    imperial.reset();
    EXPECT_EQ(units_get_unit_type(), 0);  // no project open
    // The imperial store also gave 0 as its unit type, so it is this failed read that tells "no
    // project" from "the old project".
    EXPECT_EQ(pxl_get_criteria_value_c("Global", "Desired Objective", objective), 0);
}

TEST_F(PlantTest, ValueHandOverUsesTheBaseLengthOfTheUnitSystem) {
    fixture::WriteDatabases(dir_.Path(), {{"DESC", "objects:\n  - name: ZEK Component\n"}});
    const std::string db = dir_ / "DESC";
    struct Row {
        double value;
        const char* units;
        int unit_system;
        double stored;
        const char* stored_units;
    } rows[] = {
        {0.125, "INCHES", 1, 3.175, "MM"},
        {3.175, "MM", 0, 0.125, "INCHES"},
        {3.175, "MM", 1, 3.175, "MM"},
        {0.5, "CM", 2, 5, "MM"},
        {300, "DEG F", 1, 300, "DEG F"},  // no length: stored as given
        {7, "", 1, 7, ""},
    };
    // All rows write the same slot of the same object, each replacing the value of the row before.
    for (const Row& row : rows) {
        CqvGenericObject zek(0, db.c_str(), "ZEK Component", 0, nullptr, 0);
        ASSERT_TRUE(zek.IsValid());
        // The "MM" argument is the same in every row, yet 3.175 MM under unit system 0 is stored
        // as 0.125 INCHES: the last argument picks the stored unit. Systems 1 and 2 both store MM,
        // so 0.5 CM becomes 5 MM.
        EXPECT_EQ(
            ob_adjust_and_add_in_correct_base_type_api(&zek, "Shell allowance", row.value,
                                                       row.units, row.units, "MM", row.unit_system),
            1);
        double number = 0;
        std::string units;
        ASSERT_EQ(zek.GetValue("Shell allowance", number, units), 1);
        EXPECT_NEAR(number, row.stored, 1e-9) << row.value << " " << row.units;
        EXPECT_EQ(units, row.stored_units) << row.value << " " << row.units;
    }
    // A null object is answered with 0, not dereferenced.
    EXPECT_EQ(ob_adjust_and_add_in_correct_base_type_api(nullptr, "Shell allowance", 1, "MM", "MM",
                                                         "MM", 1),
              0);
}

}  // namespace
