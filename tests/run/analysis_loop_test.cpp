// The analysis loop: the entry skips and the status texts of each entry, the stored entries,
// and the failures that end the loop before it starts.
#include <gtest/gtest.h>

#include "run_bench.h"

namespace {

using run_test::Bench;

// HOT at 300 F feeds the shell side and COLD at exactly 0 F the tube side, so a shell entry finds
// a fluid and a tube entry finds none. E-2 has no connectors, but its run ends before streams
// matter.
const char* kProject = R"(project: Loop Plant
unit_system: 0
criteria:
  Maximum Life of Equipment: {number: 10, units: Year}
streams:
  - {name: HOT, type: 3305, slots: {Temperature: {number: 300, units: DEG F}, Primary fluid component: Sulfuric Acid}}
  - {name: COLD, type: 3305, slots: {Temperature: {number: 0, units: DEG F}, Primary fluid component: Brine}}
areas:
  - name: AREA-1
    components:
      - name: E-1
        category: HE
        item_type: TEMA
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: HOT}
          - {name: N2, port_function: Tube side inlet, stream: COLD}
      - name: E-2
        category: XX
        item_type: NONE
)";

// Entries in stored order: analysed, allowance, cladding (option off), lower-case cladding
// (analysed), empty value, empty class line, one line (all connections), a side without a
// stream above 0 F.
const char* kDescrip = R"(objects:
  - name: HE  TEMA
    slots:
      Shell material: |-
        Plate
        Shell Side
        Shell allowance
      Shell allowance: |-
        Allowance
        Shell Side
      Clad material: |-
        Clad Plate
        Shell Side
      Lower clad: |-
        clad plate
        Shell Side
      Empty value: ""
      Empty class: |-

        Shell Side
      Nozzle material: Casting
      Tube material: |-
        Tube
        Tube Side
)";

// Texts of a setup that succeeds, each as percent, level and text. The two corrosion lines come
// from SetCorrosionAllowances, so a failure there would cut this list short.
std::vector<std::string> SetupLines() {
    return {"5 3 Initializing setup...",
            "7 4 Completed checking all the object files.",
            "8 4 Setting corrosion rates...",
            "8 4 Corrosion rates set successfully.",
            "10 3 Updating results database..."};
}

// Four texts for one entry that is analysed to the end. The percentage falls from 15 to 10 on the
// second because GetProcessConditions reports its own text, so the order of the lines matters and
// not a rising number.
void AddAnalysed(std::vector<std::string>& lines, const std::string& entry) {
    lines.push_back("15 3 Obtaining fluid and temperature...");
    lines.push_back("10 4 Obtaining fluids and temperature.");
    lines.push_back("15 3 Performing material selection...");
    lines.push_back("15 3 Completed analyses for " + entry);
}

TEST(AnalysisLoop, EntriesSkipsAndStatusTexts) {
    Bench bench(run_test::Kb{{"DESCRIP", kDescrip}});
    bench.LoadProject(kProject);
    auto job = bench.Job("E-1");
    // The result is 1 although the last entry, Tube material, finds no fluid: an entry that cannot
    // be analysed does not fail the run.
    EXPECT_EQ(job->RunAnalysis(), 1);
    std::vector<std::string> expected = SetupLines();
    expected.push_back("15 3 Obtained selection logic for HE  TEMA");
    // Clad material, Empty value and Empty class leave no text at all, not even the one about
    // fluid and temperature, so their skip comes before the first text of an entry.
    AddAnalysed(expected, "Shell material");
    AddAnalysed(expected, "Shell allowance");
    AddAnalysed(expected, "Lower clad");
    AddAnalysed(expected, "Nozzle material");
    expected.push_back("15 3 Obtaining fluid and temperature...");  // Tube material: no fluid
    expected.push_back("10 4 Obtaining fluids and temperature.");
    EXPECT_EQ(run_test::StatusLines(), expected);
    EXPECT_EQ(job->GradeResultListCount(), 0);

    // Only the analysed entries are stored, in the order of the loop.
    auto list = [&](const char* slot) {
        CStrList entries;
        job->ReadResultsSlotList(entries, slot);
        std::vector<std::string> out;
        for (int i = 0; i < entries.GetLength(); ++i) out.push_back(entries.GetTextAt(i));
        return out;
    };
    // The first line of an entry's value picks the list: "Allowance" goes to the other one, while
    // "Plate", "clad plate" and "Casting" land here. Tube material got past the skips but had no
    // fluid, so it is in neither list.
    EXPECT_EQ(list("Material Slot List"),
              (std::vector<std::string>{"Shell material", "Lower clad", "Nozzle material"}));
    EXPECT_EQ(list("Allowance Slot List"), (std::vector<std::string>{"Shell allowance"}));
}

TEST(AnalysisLoop, CladdingEntryRunsWhenTheOptionIsOn) {
    Bench bench(run_test::Kb{{"DESCRIP", R"(objects:
  - name: HE  TEMA
    slots:
      Clad material: |-
        Clad Plate
        Shell Side
)"}});
    std::string project = kProject;
    // The 10 is the length of "criteria:" with its line break, so just that header is replaced and
    // the option becomes the first criterion. If the header were not found, replace would throw
    // std::out_of_range.
    project.replace(project.find("criteria:\n"), 10,
                    "criteria:\n  Explore Cladding Option: \"yes\"\n");
    bench.LoadProject(project);
    auto job = bench.Job("E-1");
    EXPECT_EQ(job->RunAnalysis(), 1);
    std::vector<std::string> expected = SetupLines();
    expected.push_back("15 3 Obtained selection logic for HE  TEMA");
    // The value starts with "Clad Plate", the same class line that is skipped in the first test,
    // so the option alone makes the difference.
    AddAnalysed(expected, "Clad material");
    EXPECT_EQ(run_test::StatusLines(), expected);
}

TEST(AnalysisLoop, MissingSelectionLogicFailsBeforeItsText) {
    Bench bench(run_test::Kb{{"DESCRIP", kDescrip}});
    bench.LoadProject(kProject);
    auto job = bench.Job("E-2");  // "XX  NONE" is not in DESCRIP
    // Setup has gone through in full by now, so 0 here comes from the lookup of the category and
    // item type, joined by two blanks.
    EXPECT_EQ(job->RunAnalysis(), 0);
    EXPECT_EQ(run_test::StatusLines(), SetupLines());
}

TEST(AnalysisLoop, FailedSetupStopsAfterItsFirstText) {
    // An empty text makes Bench leave the DESCRIP database out altogether, which differs from a
    // DESCRIP without the wanted object.
    Bench bench(run_test::Kb{{"DESCRIP", ""}});
    bench.LoadProject(kProject);
    auto job = bench.Job("E-1");
    EXPECT_EQ(job->RunAnalysis(), 0);
    EXPECT_EQ(run_test::StatusLines(),
              (std::vector<std::string>{"5 3 Initializing setup...",
                                        "7 4 Completed checking all the object files."}));
}

}  // namespace
