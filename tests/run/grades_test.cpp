// The grade scale helpers and the per-grade corrosion allowances read from the knowledge base.
#include <gtest/gtest.h>

#include <clocale>

#include "run_bench.h"

namespace {

using run_test::Bench;

TEST(GradeScale, RankTextAndObjective) {
    // The scale helpers work without a project, component or simulation case.
    CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
    struct Rank {
        const char* grade;
        // Ranks run from 0 for the best grade to 7 for the worst. Letter case is ignored but
        // blanks are not, so "B+ " is unknown and gives -1, as null does.
        int rank;
    } ranks[] = {{"A", 0}, {"B++", 1}, {"b+", 2},  {"B", 3},   {"c++", 4}, {"C+", 5},
                 {"C", 6}, {"d", 7},   {"B+ ", -1}, {"E", -1}, {"", -1},   {nullptr, -1}};
    for (const Rank& r : ranks)
        EXPECT_EQ(job.GradeRank(r.grade), r.rank) << (r.grade ? r.grade : "(null)");

    std::string out;
    // Valid indexes are 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(job.GradeText(8, out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(job.GradeText(-1, out), 0);
    EXPECT_EQ(job.GradeText(2, out), 1);
    EXPECT_EQ(out, "B+");
    // The result follows what out holds, not whether the index was valid: 8 gave 0 with out empty,
    // while 9 gives 1 because "B+" is still in it. A caller that reuses out has to clear it first.
    EXPECT_EQ(job.GradeText(9, out), 1) << "out keeps its text";
    EXPECT_EQ(out, "B+");

    struct Meets {
        const char* objective;
        const char* grade;
        // A grade meets the objective when its rank is not above the objective's. Unknown texts
        // take part as -1: "X" against C compares -1 with 6 and passes, "A" against X compares 0
        // with -1 and fails, and "Y" against X is equal and passes.
        int meets;
    } meets[] = {{"B", "B", 1},  {"B+", "C", 0},  {"C", "A", 1},   {"C", "D", 0},
                 {"c", "C", 1},  {"C", "X", 1},  {"X", "A", 0},   {"X", "Y", 1}};
    for (const Meets& m : meets) {
        job.SetDesiredClass(m.objective);
        EXPECT_EQ(job.MeetsObjective(m.grade), m.meets) << m.grade << " vs " << m.objective;
    }
}

TEST(GradeScale, AllowanceTextLookup) {
    CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
    // Index 5 is C+, which the lookup below finds by its lower-case text.
    job.SetGradeAllowance(5, "0.635");
    ASSERT_NE(job.GradeAllowanceText("c+"), nullptr);
    EXPECT_STREQ(job.GradeAllowanceText("c+"), "0.635");
    // A known grade with no allowance set gives an empty text, while null is kept for a grade that
    // is not on the scale.
    ASSERT_NE(job.GradeAllowanceText("A"), nullptr);
    EXPECT_STREQ(job.GradeAllowanceText("A"), "");
    EXPECT_EQ(job.GradeAllowanceText("E"), nullptr);
    EXPECT_EQ(job.GradeAllowanceText(nullptr), nullptr);
}

// One row: equipment life, the text of grade A's slot (null: no slot), the allowance text.
struct AllowanceCase {
    int life;
    const char* rate_text;
    const char* allowance;
};

// The allowance is the number after the first "to " times life times 0.0254: "5 to 20" over 10
// years gives 20 x 10 x 0.0254 = 5.08. The marker needs its blank but not a word start, so "Pluto
// 3" gives 0.762 and "to5" nothing. No marker leaves the text empty, while a marker without a
// number gives "0".
TEST(CorrosionAllowances, RateAfterTheMarker) {
    const AllowanceCase cases[] = {
        {10, "5 to 20", "5.08"},
        {5, "1 to 5", "0.635"},
        {7, "0.1 to 0.5", "0.0889"},
        {0, "5 to 20", "0"},
        {10, "5 TO 20", "5.08"},
        {10, "5 To 20", "5.08"},
        {10, "Pluto 3", "0.762"},
        {10, "up to 5, to 10", "1.27"},
        {10, "10", ""},
        {10, "to5", ""},
        {10, "up to", ""},
        {10, "to ", "0"},
        {10, "to abc", "0"},
        {10, "to   2", "0.508"},
        {10, nullptr, ""},
    };
    for (const AllowanceCase& c : cases) {
        const std::string row = std::string("life ") + std::to_string(c.life) + ", text \"" +
                                (c.rate_text ? c.rate_text : "(no slot)") + "\"";
        std::string material = "objects:\n  - name: Corrosion Rates - Plate\n    slots:\n";
        // A row without a rate still writes the object with a B slot, so just grade A's slot is
        // missing. That is not a failure: the call returns 1 and the allowance stays empty.
        material += c.rate_text ? std::string("      A: \"") + c.rate_text + "\"\n"
                                : std::string("      B: 1 to 2\n");
        Bench bench(run_test::Kb{{"MATERIAL", material}});
        CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
        // The path and the life have to be set before the call, which reads both. No other
        // database is needed.
        job.SetDatabase(&core::DatabasePaths::material, bench.KbPath("MATERIAL"));
        job.SetEquipmentLife(c.life);
        ASSERT_EQ(job.SetCorrosionAllowances(), 1) << row;
        EXPECT_EQ(job.GradeAllowance(0), c.allowance) << row;
        EXPECT_EQ(run_test::StatusLines(),
                  (std::vector<std::string>{"8 4 Setting corrosion rates...",
                                            "8 4 Corrosion rates set successfully."}))
            << row;
    }
}

TEST(CorrosionAllowances, EveryGradeFromItsOwnSlot) {
    Bench bench;
    CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
    job.SetDatabase(&core::DatabasePaths::material, bench.KbPath("MATERIAL"));
    job.SetEquipmentLife(10);
    ASSERT_EQ(job.SetCorrosionAllowances(), 1);
    // Upper bounds of the bench's default rates times 10 x 0.0254, for example 0.5 for B++ gives
    // 0.127. Grade D reads "over 20", which has no marker, so its text is empty.
    const char* expected[kGradeCount] = {"0.0254", "0.127", "0.254", "0.508",
                                         "1.27",   "2.54",  "5.08",  ""};
    for (int i = 0; i < kGradeCount; ++i)
        EXPECT_EQ(job.GradeAllowance(i), expected[i]) << kGradeScale[i];
}

TEST(CorrosionAllowances, DecimalCommaLocaleReadsAndPrintsAPoint) {
    Bench bench(run_test::Kb{{"MATERIAL",
                  "objects:\n  - name: Corrosion Rates - Plate\n    slots:\n      A: 0.5 to 2.5\n"}});
    // Copied because the returned pointer may be overwritten by the next setlocale call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, fixture::kDecimalCommaLocale)) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
    job.SetDatabase(&core::DatabasePaths::material, bench.KbPath("MATERIAL"));
    job.SetEquipmentLife(4);
    int result = job.SetCorrosionAllowances();
    // Restored before the assertion, since a failing ASSERT leaves the test at once and later
    // tests would run under the changed locale.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(result, 1);
    // 2.5 x 4 x 0.0254 = 0.254. Had reading stopped at the point, 2 x 4 x 0.0254 would give
    // 0.2032, so the value checks reading as well as printing.
    EXPECT_EQ(job.GradeAllowance(0), "0.254");
}

TEST(CorrosionAllowances, MissingRatesObjectFailsAfterTheFirstText) {
    Bench bench(run_test::Kb{{"MATERIAL", "objects:\n  - name: Other\n    slots:\n      A: 1 to 2\n"}});
    CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
    job.SetDatabase(&core::DatabasePaths::material, bench.KbPath("MATERIAL"));
    job.SetEquipmentLife(10);
    EXPECT_EQ(job.SetCorrosionAllowances(), 0);
    EXPECT_EQ(run_test::StatusLines(),
              (std::vector<std::string>{"8 4 Setting corrosion rates..."}));
    // The failed call leaves each grade's text empty, not "0".
    for (int i = 0; i < kGradeCount; ++i) EXPECT_EQ(job.GradeAllowance(i), "") << i;
}

}  // namespace
