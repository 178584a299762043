// The class-specific steps on real databases: plate equivalents, tube and casting mappings, the
// cladding filter, and the database and temperature-limit filter with its limit texts.
#include <gtest/gtest.h>

#include "engine/selectors.h"
#include "engine_support.h"
#include "host/qv_odb.h"

namespace {

using enginetest::KnowledgeBase;
using enginetest::RecordingSink;
using enginetest::Request;

// Each entry serves a case below. N1 leads on to X1 to show whether equivalents are expanded in
// turn, H has its equivalent only through Base, P3 maps to itself, P4 to the head of grade list
// "B", and X to P9, which has a mapping of its own. The \n sequences are YAML escapes, since the
// string is raw.
const std::string kPlate = R"(objects:
  - name: Base
    slots:
      Equivalent plate materials: "INH1"
      MAX T: "I = 700 F"
  - name: M
    slots:
      Equivalent plate materials: ["N1", "N2"]
  - name: N1
    slots:
      Equivalent plate materials: "X1"
  - name: G
    slots:
      Equivalent plate materials: "E1\n\n\nE2\nE1"
  - name: H
    inherits: Base
    slots: {}
  - name: Equivalent tube materials
    slots:
      P1: "T1"
      P2: "T1"
      P3: "P3"
      P4: "B"
      P5: "P6"
      P6: "T2"
      P7: "P3"
      P8: "Q"
      P9: "T3"
      X: "P9"
  - name: Equivalent casting materials
    slots:
      P1: "K1"
      P3: "P3"
)";

// The object's name and content play no part; the filter tests only need the database to exist. It
// also stands in as a CLADMATL that lacks the cladding object.
const std::string kApplica = R"(objects:
  - name: Anything
    slots: {}
)";

// Selector with one grade list "B" holding the given materials.
template <typename Selector>
struct WithList {
    // Create the KnowledgeBase first: get() puts the paths current at that moment into the request
    // handed to BeginRun.
    explicit WithList(std::vector<std::string> materials, double temperature = 100)
        : request(temperature) {
        selector.BeginRun(request.get());
        // Entry 0 of a grade list is its head, here "B", and the materials follow it, which is why
        // the expected lists begin with "B".
        GradeList& list = selector.GradeLists()[3];
        list.insert(list.end(), materials.begin(), materials.end());
    }
    GradeList& List() { return selector.GradeLists()[3]; }
    // Declared before selector, so the request is destroyed after the selector that was given it.
    Request request;
    Selector selector;
};

// Only additions are checked against the list; repeats already in it stay. For {"M", "N2"}, M
// offers N1 and N2, N2 is present, so N1 alone is appended. G offers E1, two empty lines, E2 and
// E1 again, which leaves E1, "" and E2.
TEST(PlateEquivalents, AppendedOnceAndNotExpandedAgain) {
    struct Case {
        std::vector<std::string> materials;
        GradeList expected;
    };
    const std::vector<Case> cases = {
        {{"M", "N2"}, {"B", "M", "N2", "N1"}},  // N2 there already; N1 not expanded in turn
        {{"M", "M"}, {"B", "M", "M", "N1", "N2"}},
        {{"G"}, {"B", "G", "E1", "", "E2"}},     // the empty line once, E1 once
        {{"H"}, {"B", "H", "INH1"}},             // read with inheritance
        {{"Unknown"}, {"B", "Unknown"}},         // no PLATE object: nothing added
        {{"N1", "X1"}, {"B", "N1", "X1"}},
    };
    KnowledgeBase kb({{"PLATE", kPlate}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first material " << c.materials[0]);
        WithList<CPlate> w(c.materials);
        // The step reports 1 even when it adds nothing, as for "Unknown".
        EXPECT_EQ(w.selector.ApplyEquivalents(), 1);
        EXPECT_EQ(w.List(), c.expected);
    }
}

TEST(PlateEquivalents, MissingPlateFailsThePlateStepOnly) {
    // An empty map writes no database, but the paths still lead into the temporary directory, so
    // PLATE is a missing file there.
    KnowledgeBase kb(std::map<std::string, std::string>{});
    WithList<CPlate> plate({"M"});
    // 0 is kept for a failed step. The tube, casting and cladding steps below return 1 without
    // their database and leave the list as it was.
    EXPECT_EQ(plate.selector.ApplyEquivalents(), 0);
    WithList<CTube> tube({"P1"});
    EXPECT_EQ(tube.selector.ApplyEquivalents(), 1);
    EXPECT_EQ(tube.List(), (GradeList{"B", "P1"}));
    WithList<CCast> cast({"P1"});
    EXPECT_EQ(cast.selector.ApplyEquivalents(), 1);
    EXPECT_EQ(cast.List(), (GradeList{"B", "P1"}));
    WithList<CClad> clad({"P1"});
    EXPECT_EQ(clad.selector.ApplyEquivalents(), 1);
    EXPECT_EQ(clad.List(), (GradeList{"B", "P1"}));
}

// Entries are handled in order against the list as it stands at that moment. A mapped name
// replaces its entry in place, unless the list, head and the entry itself included, already holds
// that name; then the entry is removed. For {"P9", "P9", "X"}, the first P9 becomes T3, the second
// is removed because T3 is there, and X may then become P9, which is not mapped again.
TEST(MappedEquivalents, TubeAndCasting) {
    struct Case {
        const char* what;
        bool tube;
        std::vector<std::string> materials;
        GradeList expected;
    };
    const std::vector<Case> cases = {
        {"two plates, one tube", true, {"P1", "P2"}, {"B", "T1"}},
        {"tube already there", true, {"T1", "P1"}, {"B", "T1"}},
        {"no tube slot stays", true, {"Q", "P1"}, {"B", "Q", "T1"}},
        {"tube equal to own name", true, {"P3"}, {"B"}},
        {"tube equal to the head", true, {"P4", "P1"}, {"B", "T1"}},
        {"tube equal to a later entry", true, {"P5", "P6"}, {"B", "T2"}},
        {"tube equal to a removed entry", true, {"P3", "P7"}, {"B", "P3"}},
        {"tube equal to a repeated entry", true, {"Q", "Q", "P8"}, {"B", "Q", "Q"}},
        {"repeat mapped, then its name free", true, {"P9", "P9", "X"}, {"B", "T3", "P9"}},
        {"casting", false, {"P1", "P2"}, {"B", "K1", "P2"}},
        {"casting equal to own name", false, {"P3", "P1"}, {"B", "K1"}},
    };
    KnowledgeBase kb({{"PLATE", kPlate}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tube) {
            WithList<CTube> w(c.materials);
            EXPECT_EQ(w.selector.ApplyEquivalents(), 1);
            EXPECT_EQ(w.List(), c.expected);
        } else {
            WithList<CCast> w(c.materials);
            EXPECT_EQ(w.selector.ApplyEquivalents(), 1);
            EXPECT_EQ(w.List(), c.expected);
        }
    }
}

TEST(Cladding, KeepsAdmissibleAndEmptyEntries) {
    // A material is admissible when the object has a slot of exactly its name; the slot's value
    // does not matter, so C2 with a number passes and "c1" does not.
    KnowledgeBase kb({{"CLADMATL", std::string(R"(objects:
  - name: Process Side Cladding Material
    slots:
      C1: "yes"
      C2: {number: 1}
)")}});
    WithList<CClad> w({"C1", "X", "", "C2", "c1"});
    EXPECT_EQ(w.selector.ApplyEquivalents(), 1);
    EXPECT_EQ(w.List(), (GradeList{"B", "C1", "", "C2"}));
}

TEST(Cladding, MissingObjectChangesNothing) {
    // CLADMATL exists here but has no cladding object, so there is nothing to filter by, and even
    // X stays.
    KnowledgeBase kb({{"CLADMATL", kApplica}});
    WithList<CClad> w({"C1", "X"});
    EXPECT_EQ(w.selector.ApplyEquivalents(), 1);
    EXPECT_EQ(w.List(), (GradeList{"B", "C1", "X"}));
}

// ---- database and temperature-limit filter ----

std::string LimitDatabase(const std::string& slot_yaml) {
    // slot_yaml becomes the inside of L's slot mapping. Heir has no slots of its own and reaches
    // 700 F only through Base.
    return "objects:\n  - name: Base\n    slots: {\"MAX T\": \"I = 700 F\"}\n"
           "  - name: L\n    slots: {" + slot_yaml + "}\n"
           "  - name: Heir\n    inherits: Base\n    slots: {}\n";
}

// The limit itself is still allowed: 650 passes at 650 F and 651 does not. A text with "I =" but
// no digits counts as limit 0, not as a failure, so "I = abc F" keeps the material at -10 F and
// drops it at 1 F. A text without a usable "I =" drops it.
TEST(TemperatureLimit, LimitTexts) {
    struct Case {
        const char* slot_yaml;  // the slots of material L
        double temperature;
        int kept;
    };
    const std::vector<Case> cases = {
        {R"("MAX T": "I = 650 F")", 650, 1},
        {R"("MAX T": "I = 650 F")", 651, 0},
        {R"("MAX T": "I=650F")", 650, 1},
        {R"("MAX T": "i =\t650 f")", 650, 1},
        {R"("MAX T": "Temp I  \u00a0= 650.0 F")", 650, 1},
        {R"("MAX T": "I = 700")", 700, 1},
        {R"("MAX T": "I = 1.2e3 F")", 1200, 1},
        {R"("MAX T": "650 F")", 100, 0},          // no I
        {R"("MAX T": "I 650 F")", 100, 0},        // not "=" after the first I
        {R"("MAX T": "LIMIT = 650 F")", 100, 0},  // the first I is in the word
        {R"("MAX T": "I")", 100, 0},              // ends after the I
        {R"("MAX T": "I =")", 100, 0},            // ends after the "="
        {R"("MAX T": "I =  ")", 100, 0},
        {R"("MAX T": "I = F")", 0, 1},            // no digits read as 0
        {R"("MAX T": "I = abc F")", -10, 1},
        {R"("MAX T": "I = abc F")", 1, 0},
        {R"("MAX T": "I = 0x28A F")", 1, 0},      // decimal only: 0, never 650
        {R"("MAX T": "I = 0x28A F")", 0, 1},
        {R"("MAX T": "I = inf")", 1, 0},
        {R"("MAX T": {number: 700})", 100, 0},    // a number has no I
        {R"("MAX T -BS": "I = 700 F")", 100, 0},  // ASME reads "MAX T": missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot_yaml << " at " << c.temperature << " F");
        // A fresh database for each row, created before the request so that the request carries
        // its paths.
        KnowledgeBase kb({{"PLATE", LimitDatabase(c.slot_yaml)}});
        Request request(c.temperature);
        CPlate plate;
        plate.BeginRun(request.get());
        CqvODB db(0, kb.PathOf("PLATE").c_str(), 0);
        EXPECT_EQ(plate.CheckTemperatureLimit(db, "L"), c.kept);
    }
}

TEST(TemperatureLimit, InheritedAndMissingObjects) {
    KnowledgeBase kb({{"PLATE", LimitDatabase(R"("MAX T": "I = 650 F")")}});
    // 690 lies between L's own 650 and the inherited 700, so the two materials must give different
    // answers. A material without an object is not kept.
    Request request(690);
    CPlate plate;
    plate.BeginRun(request.get());
    CqvODB db(0, kb.PathOf("PLATE").c_str(), 0);
    EXPECT_EQ(plate.CheckTemperatureLimit(db, "Heir"), 1);
    EXPECT_EQ(plate.CheckTemperatureLimit(db, "L"), 0);
    EXPECT_EQ(plate.CheckTemperatureLimit(db, "Nobody"), 0);
}

// At 500 F, ASME drops Both (100) and keeps Plain (900). Under BS, Both passes with 900, while
// Plain is dropped for lack of the BS slot: its "MAX T" of 900 is not used instead. Under JIS,
// Both fails with 50 and Plain again has no slot.
TEST(TemperatureLimit, DesignCodeChoosesTheSlot) {
    const std::string plate_yaml = R"(objects:
  - name: Both
    slots: {"MAX T": "I = 100 F", "MAX T -BS": "I = 900 F", "MAX T -JIS": "I = 50 F"}
  - name: Plain
    slots: {"MAX T": "I = 900 F"}
)";
    const std::vector<std::tuple<const char*, std::vector<std::string>>> cases = {
        {"ASME", {"Plain"}},
        {"BS 5500", {"Both"}},
        {"bs", {"Both"}},
        {"JIS", {}},
    };
    KnowledgeBase kb({{"PLATE", plate_yaml}, {"APPLICA", kApplica}});
    for (const auto& [code, kept] : cases) {
        SCOPED_TRACE(testing::Message() << "design code " << code);
        WithList<CPlate> w({"Both", "Plain"}, 500);
        w.request->design_code = code;
        // BeginRun resets the grade lists to their heads, so the materials have to be inserted
        // again after it. Without the reset they would appear twice, as the filter keeps repeats.
        w.selector.BeginRun(w.request.get());
        w.List().insert(w.List().end(), {"Both", "Plain"});
        EXPECT_EQ(w.selector.ApplyLimits(), 1);
        GradeList expected{"B"};
        expected.insert(expected.end(), kept.begin(), kept.end());
        EXPECT_EQ(w.List(), expected);
    }
}

// At 600 F, L passes with 650 and Heir with the inherited 700. The repeated L is kept twice, and a
// list that loses all its materials still keeps its head.
TEST(DatabaseFilter, MembershipThenLimitAcrossGradeLists) {
    KnowledgeBase kb({{"PLATE", LimitDatabase(R"("MAX T": "I = 650 F")")}, {"APPLICA", kApplica}});
    Request request(600);
    CPlate plate;
    plate.BeginRun(request.get());
    plate.GradeLists()[0].insert(plate.GradeLists()[0].end(), {"L", "Gone", "Heir", "L"});
    plate.GradeLists()[5].insert(plate.GradeLists()[5].end(), {"Gone", "Gone"});
    // Created after the set-up, so it records the limits traced by ApplyLimits.
    RecordingSink sink;
    EXPECT_EQ(plate.ApplyLimits(), 1);
    EXPECT_EQ(plate.GradeLists()[0], (GradeList{"A", "L", "Heir", "L"}));
    EXPECT_EQ(plate.GradeLists()[5], (GradeList{"C+"}));
    // The limit is read only for members.
    int read = 0;
    for (const engine::LimitTrace& t : sink.limits) read += t.in_database ? 1 : 0;
    // The three are L, Heir and the second L; the entries named Gone are not in the database.
    EXPECT_EQ(read, 3);
}

TEST(DatabaseFilter, MissingApplicaOrDatabaseRemovesNothing) {
    {
        // Without APPLICA the whole filter is skipped and still returns 1: Gone stays though PLATE
        // lacks it, and L stays at 900 F despite its limit of 650.
        KnowledgeBase kb({{"PLATE", LimitDatabase(R"("MAX T": "I = 650 F")")}});
        WithList<CPlate> w({"Gone", "L"}, 900);
        EXPECT_EQ(w.selector.ApplyLimits(), 1);
        EXPECT_EQ(w.List(), (GradeList{"B", "Gone", "L"}));
    }
    {
        KnowledgeBase kb({{"PLATE", LimitDatabase(R"("MAX T": "I = 650 F")")}, {"APPLICA", kApplica}});
        WithList<CTube> w({"Gone", "L"}, 100);  // no TUBEMATL
        EXPECT_EQ(w.selector.ApplyLimits(), 1);
        EXPECT_EQ(w.List(), (GradeList{"B", "Gone", "L"}));
    }
    {
        // With TUBEMATL present the tube filter does remove Gone. The casting and cladding lists
        // keep theirs, so that database decides for neither class.
        KnowledgeBase kb({{"TUBEMATL", LimitDatabase(R"("MAX T": "I = 650 F")")},
                          {"APPLICA", kApplica}});
        WithList<CTube> w({"Gone", "L"}, 100);
        EXPECT_EQ(w.selector.ApplyLimits(), 1);
        EXPECT_EQ(w.List(), (GradeList{"B", "L"}));
        WithList<CCast> cast({"Gone"}, 100);
        EXPECT_EQ(cast.selector.ApplyLimits(), 1);
        EXPECT_EQ(cast.List(), (GradeList{"B", "Gone"}));
        WithList<CClad> clad({"Gone"}, 100);
        EXPECT_EQ(clad.selector.ApplyLimits(), 1);
        EXPECT_EQ(clad.List(), (GradeList{"B", "Gone"}));
    }
}

}  // namespace
