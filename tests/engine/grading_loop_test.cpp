// The grading loop and the corrosion knowledge lookup on real object databases: pass and sweep
// counts with their relaxation, the results handed back, the corrosion object found directly or
// through PXPROP, default ranges and the failures that end a pass.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/selectors.h"
#include "engine_support.h"

namespace {

using enginetest::KnowledgeBase;
using enginetest::RecordingSink;
using enginetest::Request;

// Acid: every window 130 to 150 F, so a request at 100 F matches first at tolerance 40.
// Mix: matches at once, grades B and C+ (M3 twice), a lower-case b and an E that place nothing.
const std::string kMaterial = R"(objects:
  - name: Acid - Corrosion
    slots:
      Temperature: "50 to 300"
      Concentration: {number: 100}
      Type: "Acid"
      M1: "B -[(140,100)]"
      M2: "C+ -[(130,90),(150,110)]"
      M3: "D"
  - name: Mix - Corrosion
    slots:
      Temperature: "0 to 400"
      Concentration: "0 to 100"
      M1: "B"
      M2: "C+"
      M3: "C+\nC+ -[(100,100)]"
      M4: "b"
      M5: "E"
  - name: Lower - Corrosion
    slots:
      Temperature: "0 to 400"
      Concentration: "0 to 100"
      M4: "b"
  - name: Typed - Corrosion
    slots:
      Temperature: {number: 20}
      Concentration: "100"
      type: "A"
  - name: Defaults - Corrosion
    slots:
      Number: {number: 20, units: DEG F}
      Text: "20 to 200"
      Blank: "  "
      Words: "abc"
      List: ["1", "2"]
)";

// Oleum has no corrosion object of its own and leads to Acid. Brine leads to Salt, for which
// kMaterial has no object. Mix points to Acid although "Mix - Corrosion" exists, so a lookup that
// asked PXPROP first would show up as the wrong object name.
const std::string kPxprop = R"(objects:
  - name: Oleum
    slots:
      Representative Chemical: "Acid"
  - name: Brine
    slots:
      Representative Chemical: "Salt"
  - name: Mix
    slots:
      Representative Chemical: "Acid"
)";

// Every material exists in PLATE with a limit of 650 F; APPLICA exists.
const std::string kPlate = R"(objects:
  - name: M1
    slots: {"MAX T": "I = 650 F"}
  - name: M2
    slots: {"MAX T": "I = 650 F"}
  - name: M3
    slots: {"MAX T": "I = 650 F"}
  - name: M4
    slots: {"MAX T": "I = 650 F"}
)";

// The single object has no slots and is none of M1 to M4, so the database opens but says nothing
// about the candidates.
const std::string kApplica = R"(objects:
  - name: Anything
    slots: {}
)";

KnowledgeBase Full() {
    return KnowledgeBase(
        {{"MATERIAL", kMaterial}, {"PXPROP", kPxprop}, {"PLATE", kPlate}, {"APPLICA", kApplica}});
}

// M1 starts at 140 F and M2 at 130 F. With tolerances 10 and 20 the lowest edges reached are 120
// and 110, still above 100 F. At 40 they are 90 for M2 and exactly 100 for M1, and an edge counts
// as inside. M3 is a D line with the default range 50 to 300; it would have matched on the first
// sweep if D were within the desired grade.
TEST(GradingLoop, MatchAtFortyAfterTwoRelaxations) {
    KnowledgeBase kb({{"MATERIAL", kMaterial}, {"PLATE", kPlate}, {"APPLICA", kApplica}});
    Request request(100, "Acid");
    CPlate plate;
    RecordingSink sink;
    EXPECT_EQ(plate.SelectMaterials(request.get(), ""), 1);
    EXPECT_EQ(sink.passes, 1);
    EXPECT_EQ(sink.sweeps, 3);
    // Each relaxation multiplies the confidence by 0.95, so two of them give 0.9025.
    EXPECT_DOUBLE_EQ(request->confidence_factor, 0.9025);
    EXPECT_DOUBLE_EQ(plate.TemperatureTolerance(), 40);
    // Both tolerances double together, even though only the temperature was out of range.
    EXPECT_DOUBLE_EQ(plate.ConcentrationTolerance(), 40);
    // Grades B and C+ only: lists 0 and 1, no gap, the rest empty.
    const std::vector<std::vector<std::string>> expected = {
        {"B", "M1"}, {"C+", "M2"}, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(request.Lists(), expected);
}

// M3 has two lines, one with the default ranges and one for the point (100,100). Both match in the
// same sweep and each adds the name, so C+ lists M3 twice.
TEST(GradingLoop, EveryMatchOfTheFindingSweepIsGradedAndRepeatsStay) {
    KnowledgeBase kb = Full();
    Request request(100, "Mix");
    CPlate plate;
    EXPECT_EQ(plate.SelectMaterials(request.get(), "any"), 1);
    EXPECT_DOUBLE_EQ(request->confidence_factor, 1.0);
    const std::vector<std::vector<std::string>> expected = {
        {"B", "M1"}, {"C+", "M2", "M3", "M3"}, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(request.Lists(), expected);
}

// A pass that finds no corrosion object is repeated at lower confidence while that is above 0.4:
// 0.95^17 is about 0.418 and still goes on, 0.95^18 is about 0.397 and stops, hence 18 passes.
TEST(GradingLoop, NoCorrosionObjectRunsOutThePasses) {
    KnowledgeBase kb = Full();
    Request request(100, "Nothing");
    CPlate plate;
    RecordingSink sink;
    EXPECT_EQ(plate.SelectMaterials(request.get(), ""), 0);
    EXPECT_EQ(sink.passes, 18);
    EXPECT_NEAR(request->confidence_factor, std::pow(0.95, 18), 1e-12);  // pow may differ by ulps
    EXPECT_EQ(request.Lists(), std::vector<std::vector<std::string>>(8));
    ASSERT_FALSE(sink.diagnostics.empty());
    // PXPROP is present here; it has no object named Nothing, and that is reported with the file's
    // path.
    EXPECT_EQ(sink.diagnostics[0], "Could not open file " + kb.PathOf("PXPROP") + ".");
}

// Mix matches on the first sweep, so candidates exist when PLATE fails to open. This failure ends
// the run after one pass instead of relaxing, unlike a missing corrosion object, and the
// confidence stays at 1.
TEST(GradingLoop, MissingPlateStopsWithCandidatesAndCopiesNothing) {
    KnowledgeBase kb({{"MATERIAL", kMaterial}, {"APPLICA", kApplica}});
    Request request(100, "Mix");
    CPlate plate;
    RecordingSink sink;
    EXPECT_EQ(plate.SelectMaterials(request.get(), ""), 0);
    EXPECT_EQ(sink.passes, 1);
    EXPECT_EQ(request.Lists(), std::vector<std::vector<std::string>>(8));
    EXPECT_DOUBLE_EQ(request->confidence_factor, 1.0);
}

// A result of 1 means that the steps ran, not that a material was found, so a caller has to look
// at the lists.
TEST(GradingLoop, StepsThatLeaveNothingRunOutThePassesAndSucceed) {
    // No material has a limit for the BS code: each pass grades at once and then removes all.
    KnowledgeBase kb = Full();
    Request request(100, "Mix");
    request->design_code = "BS 5500";
    CPlate plate;
    RecordingSink sink;
    EXPECT_EQ(plate.SelectMaterials(request.get(), ""), 1);
    EXPECT_EQ(sink.passes, 18);
    EXPECT_NEAR(request->confidence_factor, std::pow(0.95, 18), 1e-12);  // pow may differ by ulps
    EXPECT_EQ(request.Lists(), std::vector<std::vector<std::string>>(8));
}

// The scale lookup ignores case, but list heads are compared exactly, so "b" matches and finds no
// list. If such a match did not end the sweeps, the first pass would spend the whole confidence on
// 18 sweeps and no second pass would follow.
TEST(GradingLoop, AMatchThatPlacesNothingStillStopsTheSweeps) {
    KnowledgeBase kb = Full();
    Request request(100, "Lower");
    CPlate plate;
    RecordingSink sink;
    EXPECT_EQ(plate.SelectMaterials(request.get(), ""), 1);
    // Each pass: one sweep that matches "b" and places nothing; the loop relaxes 18 times.
    EXPECT_EQ(sink.passes, 18);
    EXPECT_EQ(sink.sweeps, 18);
    EXPECT_EQ(request.Lists(), std::vector<std::vector<std::string>>(8));
}

TEST(GradingLoop, AbsentRequestOrDescriptionTouchesNothing) {
    Request request;
    // Seven is a value no run produces, since the factor goes down from 1, so a write to it would
    // show.
    request->confidence_factor = 7;
    CPlate plate;
    EXPECT_EQ(plate.SelectMaterials(nullptr, ""), 0);
    EXPECT_EQ(plate.SelectMaterials(request.get(), nullptr), 0);
    EXPECT_EQ(request->confidence_factor, 7);
    EXPECT_EQ(plate.Request(), nullptr);
}

// The grades are cut to the first four before empty lists are closed up. The C+ candidates of Mix
// sit at scale index 5 and are dropped; if the gaps were closed first, C+ would land in list 1.
TEST(GradingLoop, FewerListsThanGradesKeepOnlyThoseGrades) {
    KnowledgeBase kb = Full();
    Request request(100, "Mix");
    request->list_count = 4;  // A, B++, B+, B
    CPlate plate;
    EXPECT_EQ(plate.SelectMaterials(request.get(), ""), 1);
    EXPECT_EQ(request.List(0), (std::vector<std::string>{"B", "M1"}));
    EXPECT_TRUE(request.List(1).empty());
}

TEST(CorrosionLookup, RepresentativeChemicalStandsForTheFluid) {
    KnowledgeBase kb = Full();
    Request request(100, "Oleum");
    CPlate plate;
    // The lookup takes the fluid from the request, so the run has to begin before it.
    plate.BeginRun(request.get());
    EXPECT_EQ(plate.LocateCorrosionObject(), 1);
    EXPECT_EQ(plate.CorrosionObjectName(), "Acid - Corrosion");
}

TEST(CorrosionLookup, OwnObjectNeverConsultsPxprop) {
    KnowledgeBase kb({{"MATERIAL", kMaterial}});  // no PXPROP at all
    Request request(100, "Mix");
    CPlate plate;
    plate.BeginRun(request.get());
    EXPECT_EQ(plate.LocateCorrosionObject(), 1);
    EXPECT_EQ(plate.CorrosionObjectName(), "Mix - Corrosion");
}

// PXPROP knows Brine and gives Salt, but "Salt - Corrosion" is missing. That ends in 0 without a
// trace, in contrast to a fluid that PXPROP does not know.
TEST(CorrosionLookup, ChemicalWithoutCorrosionObjectFailsSilently) {
    KnowledgeBase kb = Full();
    Request request(100, "Brine");
    CPlate plate;
    plate.BeginRun(request.get());
    RecordingSink sink;
    EXPECT_EQ(plate.LocateCorrosionObject(), 0);
    EXPECT_TRUE(sink.diagnostics.empty());
}

TEST(CorrosionLookup, MissingMaterialDatabaseIsTraced) {
    KnowledgeBase kb({{"PXPROP", kPxprop}});
    Request request(100, "Mix");
    CPlate plate;
    plate.BeginRun(request.get());
    RecordingSink sink;
    EXPECT_EQ(plate.GradeByCorrosion(), 0);
    // Comparing the whole list shows that this is the single trace, although PXPROP has an entry
    // for Mix.
    EXPECT_EQ(sink.diagnostics,
              std::vector<std::string>{"Could not open file " + kb.PathOf("MATERIAL") + "."});
}

// Text that holds no range is traced once; a list value or a missing slot fails without a trace.
TEST(CorrosionLookup, DefaultRangeSlots) {
    struct Case {
        const char* slot;
        int result;
        engine::Range range;
        size_t traces;
    };
    const Case cases[] = {{"Number", 1, {20, 20}, 0}, {"Text", 1, {20, 200}, 0},
                          {"Blank", 0, {-1, -1}, 1},  {"Words", 0, {-1, -1}, 1},
                          {"List", 0, {-1, -1}, 0},   {"Missing", 0, {-1, -1}, 0}};
    KnowledgeBase kb = Full();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        Request request(100, "Defaults");
        CPlate plate;
        plate.BeginRun(request.get());
        plate.SetCorrosionObjectName("Defaults - Corrosion");
        RecordingSink sink;
        // The -1 pair is no range from the database, so finding it afterwards shows that a failed
        // read left the caller's range alone.
        engine::Range range{-1, -1};
        EXPECT_EQ(plate.ReadDefaultRange(c.slot, range), c.result);
        EXPECT_DOUBLE_EQ(range.low, c.range.low);
        EXPECT_DOUBLE_EQ(range.high, c.range.high);
        EXPECT_EQ(sink.diagnostics.size(), c.traces);
        if (c.traces) {
            EXPECT_EQ(sink.wheres[0].slot, c.slot);
        }
    }
}

TEST(CorrosionLookup, DesiredGradeBoundsTheGrades) {
    struct Case {
        const char* desired;
        int result;
        std::vector<std::string> first;  // grade list with candidates, best first
    };
    const std::vector<Case> cases = {
        {"c", 1, {"B", "M1"}},   // lower case accepted
        {"A", 1, {}},            // only A lines count, and "E" (not a grade) matching placed nothing
        {"B", 1, {"B", "M1"}},
        {"E", 0, {}},            // not a grade: traced, nothing scanned
    };
    KnowledgeBase kb = Full();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "desired " << c.desired);
        Request request(100, "Mix");
        request->desired_grade = c.desired;
        CPlate plate;
        plate.BeginRun(request.get());
        ASSERT_EQ(plate.LocateCorrosionObject(), 1);
        // Lines without a window, such as "B" in M1, take these default ranges, so both are read
        // before the scan and after the object has been located.
        ASSERT_EQ(plate.ReadDefaultRange("Temperature", plate.DefaultTemperature()), 1);
        ASSERT_EQ(plate.ReadDefaultRange("Concentration", plate.DefaultConcentration()), 1);
        RecordingSink sink;
        EXPECT_EQ(plate.ScanCorrosionRules(), c.result);
        // Each list begins with its grade, so a size above 1 means at least one material.
        std::vector<std::string> first;
        for (const GradeList& list : plate.GradeLists())
            if (list.size() > 1 && first.empty()) first = list;
        EXPECT_EQ(first, c.first);
        // The rule "E" in M5 would produce this same message, so a single entry shows that the
        // scan stopped before reading any rule.
        if (std::string(c.desired) == "E") {
            EXPECT_EQ(sink.diagnostics,
                      std::vector<std::string>{"obj==Mix - Corrosion\nUnknown class \"E\"."});
        }
    }
}

// The request at 20 F lies inside the default range 20 to 20, so "A" would match on the first
// sweep if the lower-case "type" were taken for a rule. An object without rules still sweeps until
// the confidence runs out.
TEST(CorrosionLookup, TypeSlotsInAnyCaseAreNeverRules) {
    KnowledgeBase kb = Full();
    Request request(20, "Typed");
    CPlate plate;
    RecordingSink sink;
    plate.BeginRun(request.get());
    EXPECT_EQ(plate.GradeByCorrosion(), 0);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(sink.sweeps, 18);
}

}  // namespace
