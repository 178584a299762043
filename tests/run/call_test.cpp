// The exported entry: the two checks before the status window, the readiness check on the
// installation setting, and the order of everything a whole run shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "entry/matsel_export.h"
#include "run_bench.h"

namespace {

using run_test::Bench;

// Longer than a string keeps inside itself, as plants name their equipment.
const char* const kComponent = "E-1 sulphuric acid cooler";

// One hot shell stream is enough, since both entries of the bench's default DESCRIP are for the
// shell side. The component name has to stay equal to kComponent, as the tests look it up by that
// text.
const char* kProject = R"(project: Call Plant
unit_system: 0
criteria:
  Maximum Life of Equipment: {number: 10, units: Year}
streams:
  - {name: HOT, type: 3305, slots: {Temperature: {number: 300, units: DEG F}, Primary fluid component: Sulfuric Acid}}
areas:
  - name: AREA-1
    components:
      - name: E-1 sulphuric acid cooler
        category: HE
        item_type: TEMA
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: HOT}
)";

// Passes null for the arguments these tests do not use. The description is handed over as a raw
// pointer that stays valid for the length of the call.
int Call(CqvProject* project, CqvProjectObject* component, CqvSimCase* simcase,
         const std::string& description = "") {
    return call_mat_selection(nullptr, nullptr, nullptr, nullptr, project, component, simcase,
                              nullptr, description.c_str());
}

TEST(Call, NullProjectOrComponent) {
    Bench bench;
    bench.LoadProject(kProject);
    // The component is valid here, so the message can come from the project check alone. The list
    // is compared whole, which also proves that no status window was opened.
    EXPECT_EQ(Call(nullptr, bench.Component(kComponent), nullptr), 0);
    EXPECT_EQ(run_test::RecordLines(),
              (std::vector<std::string>{"message Project does not exist. Please recreate project."}));
    // Without this the message of the first call would still be in the records and the next
    // comparison would see two lines.
    wb::Host::Get().ClearRecords();
    EXPECT_EQ(Call(bench.Store().Project(), nullptr, nullptr), 0);
    EXPECT_EQ(run_test::RecordLines(),
              (std::vector<std::string>{
                  "message Component has to be sized before performing material selection."}));
    // The bench makes its work directory the current one, so results written under a relative name
    // would show up here. Refused calls leave none.
    EXPECT_FALSE(std::filesystem::exists(bench.WorkDir() + "/MSRESULT"));
}

TEST(Call, ReadinessSetting) {
    struct Case {
        const char* setting;  // null: no such setting
        // The setting has to be the whole word in any letter case. "Yes " with a trailing blank
        // and "Y" count as not ready, and a missing setting is treated like "No".
        bool ready;
    } cases[] = {{"Yes", true}, {"yes", true}, {"YES", true}, {"Yes ", false},
                 {"Y", false},  {"", false},   {"No", false}, {nullptr, false}};
    for (const Case& c : cases) {
        const std::string row = c.setting ? '"' + std::string(c.setting) + '"' : "(missing)";
        // A new bench for each row resets the host, so neither the setting nor the records of the
        // row before carry over.
        Bench bench;
        bench.LoadProject(kProject);
        // Has to follow the bench, whose constructor resets the host. With Cancel, a ready row
        // declines the question and skips the cost step.
        wb::Host::Get().SetAnswer(wb::Answer::kCancel);
        if (c.setting)
            wb::Host::Get().SetSetting("Material Selection", c.setting);
        else
            wb::Host::Get().RemoveSetting("Material Selection");
        const int result = Call(bench.Store().Project(), bench.Component(kComponent),
                                bench.Store().SimCase(), bench.Store().DescriptionPath(kComponent));
        const std::vector<std::string> lines = run_test::RecordLines();
        if (c.ready) {
            // Guards the index below. The first three lines are the same for ready and refused
            // rows, so the fourth, at index 3, is where the two paths part.
            ASSERT_GE(lines.size(), 4u) << row;
            EXPECT_EQ(lines[3], "status 5 3 Initializing setup...") << row;
            continue;
        }
        // A refusal comes after the window is open, so the closing texts and "close" still follow
        // the message. A ready row never reaches this point.
        EXPECT_EQ(result, 0) << row;
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "init",
                             "status 1 4 Performing material selection.",
                             "status 5 3 Processing Material Selection...",
                             "message Equipment has to mapped and sized before performing "
                             "material selection. Fluid Streams should be connected.",
                             "status 95 3 Completed material selection...",
                             "status 95 3 Closing material selection...",
                             "close",
                         }))
            << row;
    }
}

TEST(Call, FailedAnalysisAsksNothingAndWritesNoReport) {
    Bench bench(run_test::Kb{{"DESCRIP", ""}});
    bench.LoadProject(kProject);
    // OK would let a run go on to the cost step if it asked, so the exact list below shows that
    // the question is never put.
    wb::Host::Get().SetAnswer(wb::Answer::kOk);
    // The result is 0 and the texts jump from 7 to 95 percent: after a failed setup the counting
    // and report steps are passed over, but the window is still closed.
    EXPECT_EQ(Call(bench.Store().Project(), bench.Component(kComponent), bench.Store().SimCase()), 0);
    EXPECT_EQ(run_test::RecordLines(),
              (std::vector<std::string>{"init",
                                        "status 1 4 Performing material selection.",
                                        "status 5 3 Processing Material Selection...",
                                        "status 5 3 Initializing setup...",
                                        "status 7 4 Completed checking all the object files.",
                                        "status 95 3 Completed material selection...",
                                        "status 95 3 Closing material selection...",
                                        "close"}));
    EXPECT_FALSE(std::filesystem::exists(bench.WorkDir() + "/MATL_SEL.MRP"));
}

// The whole run in the order the host sees it, declined and confirmed. Questions and the
// viewer belong to other steps; only their place in the sequence is checked here.
TEST(Call, StatusSequenceOfAWholeRun) {
    // Both answers share one expected list, so the lines that depend on the answer stand out in
    // the single branch below.
    for (bool confirm : {false, true}) {
        Bench bench;
        bench.LoadProject(kProject);
        wb::Host::Get().SetAnswer(confirm ? wb::Answer::kOk : wb::Answer::kCancel);
        Call(bench.Store().Project(), bench.Component(kComponent), bench.Store().SimCase(),
             bench.Store().DescriptionPath(kComponent));
        std::vector<std::string> lines;
        // rfind with position 0 tests whether the line starts with the prefix. The blank at the
        // end of each prefix ties it to the whole kind word, and "init", "close" and the status
        // lines are kept.
        for (const std::string& line : run_test::RecordLines())
            if (line.rfind("question ", 0) != 0 && line.rfind("viewer ", 0) != 0 &&
                line.rfind("message ", 0) != 0)
                lines.push_back(line);
        // The block of four entry texts appears twice because the default DESCRIP holds two
        // entries, Shell material and Shell allowance. Adding an entry there changes this list.
        std::vector<std::string> expected = {
            "init",
            "status 1 4 Performing material selection.",
            "status 5 3 Processing Material Selection...",
            "status 5 3 Initializing setup...",
            "status 7 4 Completed checking all the object files.",
            "status 8 4 Setting corrosion rates...",
            "status 8 4 Corrosion rates set successfully.",
            "status 10 3 Updating results database...",
            "status 15 3 Obtained selection logic for HE  TEMA",
            "status 15 3 Obtaining fluid and temperature...",
            "status 10 4 Obtaining fluids and temperature.",
            "status 15 3 Performing material selection...",
            "status 15 3 Completed analyses for Shell material",
            "status 15 3 Obtaining fluid and temperature...",
            "status 10 4 Obtaining fluids and temperature.",
            "status 15 3 Performing material selection...",
            "status 15 3 Completed analyses for Shell allowance",
            "status 45 3 Obtaining number of item evaluations required....",
        };
        // After the cost step the window is closed and opened again, so a confirmed run has two
        // init and close pairs and its percentage drops from 50 to 1 before it reaches 90.
        if (confirm) {
            expected.push_back("status 50 3 Finding optimum material based on cost...");
            expected.push_back("close");
            expected.push_back("init");
            expected.push_back("status 1 4 Performing material selection.");
        }
        // The report is generated and loaded after either answer; declining skips just the cost
        // step.
        for (const char* line : {"status 90 3 Generating Report", "status 90 3 Loading Report",
                                 "status 95 3 Completed material selection...",
                                 "status 95 3 Closing material selection...", "close"})
            expected.push_back(line);
        EXPECT_EQ(lines, expected) << (confirm ? "confirmed" : "declined");
        // One question, asked after the count's status line.
        int questions = 0;
        // Reads the records again because the filter above dropped the questions from lines. Each
        // comparison adds 1 when true and 0 when false.
        for (const std::string& line : run_test::RecordLines())
            questions += line.rfind("question ", 0) == 0;
        EXPECT_EQ(questions, 1) << (confirm ? "confirmed" : "declined");
    }
}

TEST(Call, StatusWindowOpenedWithItsThreeTexts) {
    Bench bench;
    bench.LoadProject(kProject);
    // A refused run is enough, as the window is opened before the readiness check.
    wb::Host::Get().SetSetting("Material Selection", "No");
    Call(bench.Store().Project(), bench.Component(kComponent), nullptr);
    const auto& records = wb::Host::Get().Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().kind, wb::Record::kStatusInit);
    // The three texts are joined by tabs and the first is a single blank. RecordLines reduces this
    // record to "init", so the test has to read the raw record.
    EXPECT_EQ(records.front().text, " \tIMC_ZEK\tIMC_CALC");
}

}  // namespace
