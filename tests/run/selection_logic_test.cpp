// The selection logic with its one-step "type" redirection, and the grade result lists of a
// material entry.
#include <gtest/gtest.h>

#include "core/selection_logic.h"
#include "run_bench.h"

namespace {

using run_test::Bench;

// LoadSelectionLogic: which object's slots are loaded, by name, in order.
TEST(SelectionLogic, TypeRedirection) {
    // Each object takes the load down a different route. Target carries a type of its own that
    // names Elsewhere, so a load that followed more than one step would return Never instead of
    // Channel material.
    const char* descrip = R"(objects:
  - name: Direct
    slots:
      Shell material: Plate
      Tube material: Tube
  - name: Redirected
    slots:
      type: Target
      Ignored: Plate
  - name: Target
    slots:
      Channel material: Plate
      type: Elsewhere
  - name: Elsewhere
    slots:
      Never: Plate
  - name: Empty type
    slots:
      type: ""
      Shell material: Plate
  - name: To nowhere
    slots:
      type: Missing
  - name: No slots
    slots: {}
)";
    using core::LogicLoad;
    // The expected type is the one found in the logic asked for: Redirected gives Target, not the
    // Elsewhere one step further on, and To nowhere still gives Missing although no such object
    // exists. An empty type slot means no redirection and is loaded like any other slot.
    struct Case {
        const char* logic;
        int loaded;
        std::vector<std::string> names;
        LogicLoad why;  // as ReadSelectionLogic tells it
        const char* type;
    } cases[] = {
        {"Direct", 1, {"Shell material", "Tube material"}, LogicLoad::kLoaded, ""},
        {"Redirected", 1, {"Channel material", "type"}, LogicLoad::kLoaded, "Target"},  // one step
        {"Empty type", 1, {"type", "Shell material"}, LogicLoad::kLoaded, ""},
        {"To nowhere", 0, {}, LogicLoad::kNoType, "Missing"},
        {"No slots", 0, {}, LogicLoad::kNoEntries, ""},
        {"Not there", 0, {}, LogicLoad::kNoLogic, ""},
    };
    Bench bench(run_test::Kb{{"DESCRIP", descrip}});
    // Null arguments are enough here: loading a logic needs only the DESCRIP path, set by hand
    // below instead of by LocateKnowledgeBase.
    CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
    job.SetDatabase(&core::DatabasePaths::descrip, bench.KbPath("DESCRIP"));
    for (const Case& c : cases) {
        CStrList names, values;
        EXPECT_EQ(job.LoadSelectionLogic(names, values, c.logic), c.loaded) << c.logic;
        CStrList told_names, told_values;
        // No row expects this value, so the rows with an empty type also prove that the call
        // overwrites it.
        std::string type = "untouched";
        EXPECT_EQ(core::ReadSelectionLogic(bench.KbPath("DESCRIP").c_str(), told_names,
                                           told_values, c.logic, type),
                  c.why)
            << c.logic;
        EXPECT_EQ(type, c.type) << c.logic;
        if (!c.loaded) continue;
        std::vector<std::string> got;
        for (int i = 0; i < names.GetLength(); ++i) got.push_back(names.GetTextAt(i));
        EXPECT_EQ(got, c.names) << c.logic;
        // The two lists run in parallel, so their lengths must agree.
        EXPECT_EQ(values.GetLength(), names.GetLength()) << c.logic;
    }
}

TEST(GradeResultLists, CreatedEmptyAndFreed) {
    CSelectionJob job(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(job.CreateGradeResultLists(job.GradeCount()), 1);
    ASSERT_EQ(job.GradeResultListCount(), job.GradeCount());
    for (int i = 0; i < job.GradeCount(); ++i) {
        // Fatal on null, because the next check dereferences the list.
        ASSERT_NE(job.GradeResultList(i), nullptr) << i;
        EXPECT_TRUE(job.GradeResultList(i)->IsEmpty()) << i;
    }
    job.FreeGradeResultLists(job.GradeCount());
    EXPECT_EQ(job.GradeResultListCount(), 0);
    job.FreeGradeResultLists(job.GradeCount());  // nothing left: no effect
}

}  // namespace
