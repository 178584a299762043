// The question before the optimisation: the count over every material slot's candidates, its
// exact text, and OK / Cancel.
#include <gtest/gtest.h>

#include "optimise_bench.h"

namespace {

using optimise_test::Bench;

// The component must be named E-101, because Bench opens that name and throws if it is absent.
const char* kProject = R"(project: Count Plant
unit_system: 1
areas:
  - name: AREA-100
    components:
      - name: E-101
        category: HE
        item_type: TEMA
)";

std::string Question(int total) {
    return "There will be approximately " + std::to_string(total) +
           " item evaluations done for finding the optimum materials. Press OK to continue.";
}

// Builds one slot with one grade object that holds count distinct names; a count of 3 gives the
// list M0, M1, M2. The separator goes before every name but the first, where i is 0.
std::string ManyMaterials(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? ", M" : "M") + std::to_string(i);
    return "objects:\n"
           "  - name: E-101\n"
           "    slots:\n"
           "      Material Slot List: [Shell]\n"
           "      Shell: [Shell-A-E-101]\n"
           "  - name: Shell-A-E-101\n"
           "    slots: {Class: A, Material: [" + list + "]}\n";
}

TEST(EvaluationCount, TotalsEveryCandidateOfEverySlot) {
    struct Case {
        const char* what;
        std::string results;  // MSRESULT fixture; empty: no component results object
        int total;
    };
    // In the case that totals 7, Shell gives 2 + 1 and Tube gives 4, as the repeated T1 counts
    // twice. Tube-gone-E-101 has no object and Head has no slot of its own, so both add nothing
    // and do not stop the count.
    const Case cases[] = {
        {"no results", "", 0},
        {"empty slot list", "objects:\n  - name: E-101\n    slots: {Material Slot List: []}\n", 0},
        {"3 + 4 over two slots",
         R"(objects:
  - name: E-101
    slots:
      Material Slot List: [Shell, Tube, Head]
      Shell: [Shell-A-E-101, Shell-B-E-101]
      Tube: [Tube-A-E-101, Tube-gone-E-101]
  - name: Shell-A-E-101
    slots: {Class: A, Material: [M1, M2]}
  - name: Shell-B-E-101
    slots: {Class: B, Material: [M3]}
  - name: Tube-A-E-101
    slots: {Class: A, Material: [T1, T2, T3, T1]}
)",
         7},
        {"above the trial-item limit", ManyMaterials(1200), 1200},
    };
    for (const Case& c : cases) {
        Bench bench(kProject, {});
        if (!c.results.empty()) bench.LoadResults(c.results);
        wb::Host::Get().SetAnswer(wb::Answer::kOk);
        // The question is expected even for a total of 0, and OK gives 1.
        EXPECT_EQ(bench.Job().CountItemEvaluations(), 1) << c.what;
        EXPECT_EQ(bench.Questions(), std::vector<std::string>{Question(c.total)}) << c.what;
    }
}

TEST(EvaluationCount, CancelDeclinesAndCreatesNothing) {
    Bench bench(kProject, {});
    bench.LoadResults(ManyMaterials(3));
    // Taken after the load, so the comparison at the end shows only what the declined count itself
    // changed.
    const auto before = bench.ResultObjects();
    wb::Host::Get().SetAnswer(wb::Answer::kCancel);
    EXPECT_EQ(bench.Job().CountItemEvaluations(), 0);
    EXPECT_EQ(bench.Questions(), std::vector<std::string>{Question(3)});
    EXPECT_FALSE(bench.AreaExists("__MSAREA_"));
    EXPECT_EQ(bench.ResultObjects(), before);
}

}  // namespace
