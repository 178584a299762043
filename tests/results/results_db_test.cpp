// The results database: the reset at the start of a run, storing material and allowance
// entries, unique names, the list reading rule and the candidates of a material slot, all on a
// real MSRESULT file.
#include <gtest/gtest.h>

#include "results_bench.h"

namespace {

using results_test::Bench;
using results_test::GradeLists;
using Names = std::vector<std::string>;

// The job makes the component's object, not the bench: it is absent before the update and present
// without slots after it.
TEST(ResultsDatabase, FirstRunCreatesAnEmptyComponentObject) {
    Bench bench;
    EXPECT_FALSE(bench.Has("E-101"));
    EXPECT_EQ(bench.Job().UpdateResultsDatabase(), 1);
    EXPECT_TRUE(bench.Has("E-101"));
    EXPECT_EQ(bench.Slots("E-101"), Names{});
}

TEST(ResultsDatabase, MaterialEntryStoresGradesBestFirst) {
    Bench bench;
    CSelectionJob& job = bench.Job();
    job.SetDesiredClass("B");
    ASSERT_EQ(job.UpdateResultsDatabase(), 1);
    {
        // Each list starts with its grade, and the materials follow. The scope frees the lists
        // before the checks, so what is read back cannot come from them.
        GradeLists lists(job, {{"A", "M1", "M2"}, {"B", "M3", "M3"}, {"C", "M4"}});
        EXPECT_EQ(job.StoreMaterialResults("Shell"), 1);
    }
    EXPECT_EQ(bench.List("E-101", "Material Slot List"), Names{"Shell"});
    // "C" is worse than the objective: no object for it.
    EXPECT_EQ(bench.List("E-101", "Shell"), (Names{"Shell-A-E-101", "Shell-B-E-101"}));
    EXPECT_FALSE(bench.Has("Shell-C-E-101"));
    EXPECT_EQ(bench.Text("Shell-A-E-101", "Class"), "A");
    EXPECT_EQ(bench.List("Shell-A-E-101", "Material"), (Names{"M1", "M2"}));
    EXPECT_EQ(bench.List("Shell-B-E-101", "Material"), (Names{"M3", "M3"}));  // duplicates kept

    CStrList materials;
    CStrList grades;
    // The two output lists run in parallel: entry i of one belongs to entry i of the other, and a
    // grade is repeated for each of its materials. Two materials of A and two of B give A, A, B,
    // B.
    EXPECT_EQ(job.GetSlotCandidates("Shell", materials, grades), 1);
    // Fatal on purpose, as the loop below reads entries 0 to 3 by index.
    ASSERT_EQ(materials.GetLength(), 4);
    const Names want_materials{"M1", "M2", "M3", "M3"};
    const Names want_grades{"A", "A", "B", "B"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(materials.GetTextAt(i, nullptr), want_materials[i]) << "candidate " << i;
        EXPECT_EQ(grades.GetTextAt(i, nullptr), want_grades[i]) << "candidate " << i;
    }
}

// Fewer lists than grades (a count asked for below the grade count) are read as held, and a
// count above the grade count makes no more lists than grades.
TEST(ResultsDatabase, StoresAsManyGradeListsAsAreHeld) {
    Bench bench;
    CSelectionJob& job = bench.Job();
    job.SetDesiredClass("D");
    ASSERT_EQ(job.UpdateResultsDatabase(), 1);
    // Two lists have the indexes 0 and 1, so asking for index 2 gives null. StoreMaterialResults
    // must stop at the held count and not run on to kGradeCount.
    ASSERT_EQ(job.CreateGradeResultLists(2), 1);
    ASSERT_EQ(job.GradeResultListCount(), 2);
    EXPECT_EQ(job.GradeResultList(2), nullptr);
    // List 0 stays empty and must be passed over: the slot ends up with the B object alone.
    for (const char* entry : {"B", "M1"}) list2_append_to_end(job.GradeResultList(1), entry, 0);
    EXPECT_EQ(job.StoreMaterialResults("Shell"), 1);
    job.FreeGradeResultLists(1);  // frees both
    EXPECT_EQ(job.GradeResultListCount(), 0);
    EXPECT_EQ(bench.List("E-101", "Shell"), Names{"Shell-B-E-101"});
    EXPECT_EQ(bench.List("Shell-B-E-101", "Material"), Names{"M1"});

    ASSERT_EQ(job.CreateGradeResultLists(kGradeCount + 3), 1);
    EXPECT_EQ(job.GradeResultListCount(), kGradeCount);
}

TEST(ResultsDatabase, MaterialEntryWithoutCandidatesIsStillListed) {
    Bench bench;
    CSelectionJob& job = bench.Job();
    ASSERT_EQ(job.UpdateResultsDatabase(), 1);
    {
        // Both kinds of "nothing found" are covered: lists that hold just their grade here, and
        // lists with no entry at all below.
        GradeLists lists(job, {{"A"}, {"B"}});  // grades without materials
        EXPECT_EQ(job.StoreMaterialResults("Tube"), 1);
    }
    {
        GradeLists lists(job, {});  // the engine found nothing
        EXPECT_EQ(job.StoreMaterialResults("Head"), 1);
    }
    EXPECT_EQ(bench.List("E-101", "Material Slot List"), (Names{"Tube", "Head"}));
    // The slot names are recorded in the list, but E-101 gets no Tube or Head slot, and no empty
    // grade objects are made.
    EXPECT_EQ(bench.Slots("E-101"), Names{"Material Slot List"});
    EXPECT_EQ(bench.Objects(), Names{"E-101"});

    CStrList materials;
    CStrList grades;
    // A slot that was stored without candidates and one that was never stored give the same
    // answer, 0 with both lists empty. A caller who must tell them apart has to look in "Material
    // Slot List".
    EXPECT_EQ(job.GetSlotCandidates("Tube", materials, grades), 0);
    EXPECT_EQ(job.GetSlotCandidates("Never stored", materials, grades), 0);
    EXPECT_TRUE(materials.IsEmpty());
    EXPECT_TRUE(grades.IsEmpty());
}

TEST(ResultsDatabase, StoresWithoutComponentObjectFail) {
    Bench bench;  // UpdateResultsDatabase not called: no component results object
    CSelectionJob& job = bench.Job();
    // Candidates are supplied, so the zeros below come from the missing component object and not
    // from a lack of data.
    GradeLists lists(job, {{"A", "M1"}});
    EXPECT_EQ(job.StoreMaterialResults("Shell"), 0);
    EXPECT_EQ(job.StoreAllowanceResults("Shell allowance"), 0);
    CStrList list;
    EXPECT_EQ(job.ReadResultsSlotList(list, "Material Slot List"), 0);
    // A failed store must leave no grade or allowance object behind without a component that
    // refers to it.
    EXPECT_EQ(bench.Objects(), Names{});
}

// One row per allowance text of grade "A" (objective "C"): what is stored for it.
TEST(ResultsDatabase, AllowanceValues) {
    struct Case {
        const char* text;
        bool stored;
        double value;
    };
    const Case cases[] = {
        {"0.125", true, 0.125}, {"5.08", true, 5.08}, {"0", false, 0},  {"-0.5", false, 0},
        {"", false, 0},         {"abc", false, 0},    {"1e-3", true, 0.001},
    };
    // A new bench per row keeps the value of one row from being taken for the result of the next.
    for (const Case& c : cases) {
        Bench bench;
        CSelectionJob& job = bench.Job();
        job.SetGradeAllowance(0, c.text);
        ASSERT_EQ(job.UpdateResultsDatabase(), 1);
        // The call reports success even when the text is not a positive number. The allowance
        // object and its entry in the list are made all the same, and just the slot for the grade
        // is left out: "-0.5" gives an object without "A".
        EXPECT_EQ(job.StoreAllowanceResults("Shell allowance"), 1) << c.text;
        const std::string object = "Shell allowance-All Classes-E-101";
        EXPECT_EQ(bench.Text("E-101", "Shell allowance"), object) << c.text;
        EXPECT_EQ(bench.List("E-101", "Allowance Slot List"), Names{"Shell allowance"});
        ASSERT_TRUE(bench.Has(object)) << c.text;
        CqvGenericObject stored(0, bench.Paths().msresult.c_str(), object.c_str(), 0, nullptr, 0);
        double number = 0;
        std::string units;
        EXPECT_EQ(stored.GetValue("A", number, units) != 0, c.stored) << c.text;
        if (c.stored) {
            // The value is stored as it was set, with no conversion on the way: "5.08" is read
            // back as 5.08 with the unit MM.
            EXPECT_DOUBLE_EQ(number, c.value) << c.text;
            EXPECT_EQ(units, "MM") << c.text;  // mils per year x 25.4 / 1000 x years
        }
    }
}

TEST(ResultsDatabase, ObjectiveLimitsGradesAndAllowances) {
    Bench bench;
    CSelectionJob& job = bench.Job();
    job.SetDesiredClass("B+");
    // Allowances are set for all grades, so the slots found afterwards show the objective's cut
    // and not which values happened to be there.
    for (int i = 0; i < kGradeCount; ++i) job.SetGradeAllowance(i, "0.1");
    ASSERT_EQ(job.UpdateResultsDatabase(), 1);
    {
        // "B+" stands in list 0 although A and B++ rank above it. The grade is therefore taken
        // from the first entry of a list and not from its position, and with the objective B+ the
        // other three lists are dropped.
        GradeLists lists(job, {{"B+", "M1"}, {"B", "M2"}, {"C++", "M3"}, {"D", "M4"}});
        job.StoreMaterialResults("Shell");
    }
    job.StoreAllowanceResults("Shell allowance");
    EXPECT_EQ(bench.List("E-101", "Shell"), Names{"Shell-B+-E-101"});
    EXPECT_EQ(bench.Slots("Shell allowance-All Classes-E-101"), (Names{"A", "B++", "B+"}));
}

TEST(ResultsDatabase, SecondRunResetsAndReusesBaseNames) {
    Bench bench;
    // Another component's results, and a final-values object of an earlier optimisation.
    bench.LoadResults(R"(objects:
  - name: E-102
    slots:
      Material Slot List: [Shell]
      Shell: [Shell-A-E-102]
  - name: Shell-A-E-102
    slots: {Class: A, Material: [M9]}
)");
    CSelectionJob& job = bench.Job();
    job.SetGradeAllowance(0, "0.125");
    // The second round repeats the first on a database that already holds its results. The plain
    // names below are possible just because the update removed the earlier objects; otherwise the
    // new ones would get a number at the end.
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(job.UpdateResultsDatabase(), 1) << "run " << run;
        {
            GradeLists lists(job, {{"A", "M1"}, {"C", "M2"}});
            job.StoreMaterialResults("Shell");
        }
        job.StoreAllowanceResults("Shell allowance");
        if (run == 1) {
            std::string final_values;
            ASSERT_EQ(job.CreateUniqueResultObject(final_values, "Final Slot Values", ""), 1);
            EXPECT_EQ(final_values, "Final Slot Values--E-101");
            CqvGenericObject results(0, bench.Paths().msresult.c_str(), "E-101", 0, nullptr, 0);
            // Links the object to the component, so that the second update meets a "Final Slot
            // Values" slot that it has to clear from E-101.
            results.SetValue("Final Slot Values", final_values.c_str(), 0);
        }
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_EQ(bench.List("E-101", "Shell"), (Names{"Shell-A-E-101", "Shell-C-E-101"}));
        EXPECT_EQ(bench.Text("E-101", "Shell allowance"), "Shell allowance-All Classes-E-101");
        EXPECT_EQ(bench.List("E-101", "Material Slot List"), Names{"Shell"});
    }
    // The earlier final-values object stays; the next one takes "-1", then "-2".
    EXPECT_EQ(bench.Objects(),
              (Names{"E-102", "Shell-A-E-102", "Final Slot Values--E-101", "E-101",
                     "Shell-A-E-101", "Shell-C-E-101", "Shell allowance-All Classes-E-101"}));
    // The "Final Slot Values" slot is gone although the object it named still exists, so the reset
    // cleared the component's slots without deleting that object.
    EXPECT_EQ(bench.Slots("E-101"),
              (Names{"Material Slot List", "Shell", "Shell allowance", "Allowance Slot List"}));
    // The kept object still occupies the plain name, so numbering starts at "-1", and each call
    // creates the object that makes the next one move on.
    for (const char* want : {"Final Slot Values--E-101-1", "Final Slot Values--E-101-2"}) {
        std::string name;
        EXPECT_EQ(job.CreateUniqueResultObject(name, "Final Slot Values", ""), 1);
        EXPECT_EQ(name, want);
    }
    // The reset is limited to the job's own component: E-102 and its material object must come
    // through both runs unchanged.
    EXPECT_EQ(bench.List("E-102", "Shell"), Names{"Shell-A-E-102"});
    EXPECT_EQ(bench.List("Shell-A-E-102", "Material"), Names{"M9"});
}

TEST(ResultsDatabase, UniqueNamesNumberTheBase) {
    Bench bench;
    bench.LoadResults(R"(objects:
  - name: Shell-B+-E-101
    slots: {Class: B+}
  - name: Shell-B+-E-101-1
    slots: {Class: B+}
  - name: Shell-B+-E-101-3
    slots: {Class: B+}
)");
    std::string name;
    // The base joins slot, grade and component with hyphens. It is taken, and so is "-1", so the
    // first free number is 2; the gap is filled although "-3" exists.
    EXPECT_EQ(bench.Job().CreateUniqueResultObject(name, "Shell", "B+"), 1);
    EXPECT_EQ(name, "Shell-B+-E-101-2");
    EXPECT_TRUE(bench.Has("Shell-B+-E-101-2"));
    // The variable still holds "Shell-B+-E-101-2" from the first call. The name has to be built
    // from the other arguments again: now 1, 2 and 3 are taken, which gives 4.
    EXPECT_EQ(bench.Job().CreateUniqueResultObject(name, "Shell", "B+"), 1);
    EXPECT_EQ(name, "Shell-B+-E-101-4");  // never "...-2-1"
}

// The list reading rule, one row per kind of slot value.
TEST(ResultsDatabase, ListReadingRule) {
    Bench bench;
    bench.LoadResults(R"(objects:
  - name: E-101
    slots:
      one text: Shell-A-E-101
      lines: "A\nB"
      trailing line feed: "A\n"
      empty text: ""
      list: [X, "", Y]
      number: {number: 3, units: MM}
)");
    struct Case {
        const char* slot;
        Names entries;
    };
    // Blank entries count. "A\n" splits into "A" and a blank one, and a blank entry inside a
    // stored list keeps its place. A number is no list, so its slot reads like a missing one.
    const Case cases[] = {
        {"one text", {"Shell-A-E-101"}}, {"lines", {"A", "B"}},  {"trailing line feed", {"A", ""}},
        {"empty text", {}},              {"list", {"X", "", "Y"}}, {"number", {}},
        {"missing", {}},
    };
    for (const Case& c : cases) {
        CStrList list;
        // Calls the job's own reader, since Bench::List has a separate implementation of the rule
        // and would not test this one.
        const int result = bench.Job().ReadResultsSlotList(list, c.slot);
        Names got;
        for (int i = 0; i < list.GetLength(); ++i) got.push_back(list.GetTextAt(i, nullptr));
        EXPECT_EQ(got, c.entries) << c.slot;
        // The result tells whether entries were found, not whether the slot exists: the number
        // slot is there and still gives 0.
        EXPECT_EQ(result, c.entries.empty() ? 0 : 1) << c.slot;
    }
}

}  // namespace
