// The dispatcher: class names, the MENUTEXT equipment text lookup and its cache, and which
// selector runs; the direct plate-equivalents call in the derived classes' corrosion step.
#include <gtest/gtest.h>

#include "engine/matl_sel.h"
#include "engine/selectors.h"
#include "engine_support.h"

namespace {

using enginetest::KnowledgeBase;
using enginetest::RecordingSink;
using enginetest::Request;

// VV is the equipment key that Request sets by default; other keys, such as HE, have no slot here.
const std::string kMenutext = R"(objects:
  - name: Process equipment
    slots:
      VV: "Vertical vessel"
)";

// Both ranges include the default request (temperature 100, concentration 100), so the fluid
// "Acid" yields M1 with grade B in all tests below.
const std::string kMaterial = R"(objects:
  - name: Acid - Corrosion
    slots:
      Temperature: "0 to 400"
      Concentration: "0 to 100"
      M1: "B"
)";

// Leads M1 on to one tube and one casting material. K1 has no object in these databases, and the
// casting test still expects it in its result.
const std::string kPlate = R"(objects:
  - name: M1
    slots: {"MAX T": "I = 650 F"}
  - name: Equivalent tube materials
    slots: {M1: "T1"}
  - name: Equivalent casting materials
    slots: {M1: "K1"}
)";

const std::string kTube = R"(objects:
  - name: T1
    slots: {"MAX T": "I = 650 F"}
)";

const std::string kClad = R"(objects:
  - name: Process Side Cladding Material
    slots: {M1: "yes"}
)";

// Needed for its presence, not its content: without an APPLICA database the limit filter removes
// nothing.
const std::string kApplica = R"(objects:
  - name: Anything
    slots: {}
)";

// Returns a new map each time, so a test can erase a database from its copy.
std::map<std::string, std::string> All() {
    return {{"MENUTEXT", kMenutext}, {"MATERIAL", kMaterial}, {"PLATE", kPlate},
            {"TUBEMATL", kTube},     {"CLADMATL", kClad},     {"APPLICA", kApplica}};
}

TEST(Dispatcher, ClassCodes) {
    // Case is ignored but the whole name must match: a blank before or after, a plural or the
    // short "Clad" give -1. The unknown code has to differ from 0, which is Plate.
    const std::vector<std::pair<const char*, int>> cases = {
        {"Plate", 0},  {"plate", 0},      {"TUBE", 1},       {"Tube", 1},  {"cLaD pLaTe", 2},
        {"Casting", 3}, {"Casting ", -1}, {"Clad", -1},      {"", -1},     {" Plate", -1},
        {"Plates", -1}};
    CMatlSel dispatcher;
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(testing::Message() << "class \"" << name << "\"");
        EXPECT_EQ(dispatcher.ClassCode(name), code);
    }
    EXPECT_EQ(dispatcher.ClassCode(nullptr), -1);
}

TEST(Dispatcher, EachClassRunsItsSelector) {
    KnowledgeBase kb(All());
    // The corrosion lookup gives M1 in each case. Plate keeps it, tube and casting replace it by
    // T1 and K1, and clad keeps it because the cladding object lists M1. The leading "B" is the
    // grade that heads the list.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"Plate", {"B", "M1"}}, {"tube", {"B", "T1"}}, {"CLAD PLATE", {"B", "M1"}},
        {"Casting", {"B", "K1"}}};
    for (const auto& [name, list] : cases) {
        SCOPED_TRACE(testing::Message() << "class \"" << name << "\"");
        Request request(100, "Acid");
        CMatlSel dispatcher;
        EXPECT_EQ(dispatcher.Select(request.get(), name), 1);
        EXPECT_EQ(request.List(0), list);
    }
}

TEST(Dispatcher, UnknownClassRunsNothing) {
    KnowledgeBase kb(All());
    for (const char* name : {"Casting ", "Clad", ""}) {
        SCOPED_TRACE(testing::Message() << "class \"" << name << "\"");
        Request request(100, "Acid");
        CMatlSel dispatcher;
        // Records only while it exists, so it must be created before Select.
        RecordingSink sink;
        EXPECT_EQ(dispatcher.Select(request.get(), name), 0);
        EXPECT_EQ(sink.passes, 0);
        EXPECT_TRUE(request.List(0).empty());
    }
    CMatlSel dispatcher;
    // A null request is refused even with a valid class name.
    EXPECT_EQ(dispatcher.Select(nullptr, "Plate"), 0);
}

// The equipment text is looked up before any selection starts: with the file missing there is one
// diagnostic, no pass and an untouched result list, whatever the class.
TEST(Dispatcher, MissingMenutextGivesZeroForEveryClass) {
    auto dbs = All();
    dbs.erase("MENUTEXT");
    KnowledgeBase kb(dbs);
    for (const char* name : {"Plate", "Tube", "Clad Plate", "Casting"}) {
        SCOPED_TRACE(testing::Message() << "class \"" << name << "\"");
        Request request(100, "Acid");
        CMatlSel dispatcher;
        RecordingSink sink;
        EXPECT_EQ(dispatcher.Select(request.get(), name), 0);
        EXPECT_EQ(sink.passes, 0);
        EXPECT_EQ(sink.diagnostics,
                  std::vector<std::string>{"Could not open file " + kb.PathOf("MENUTEXT") + "."});
        EXPECT_TRUE(request.List(0).empty());
    }
}

// A key without a slot is no error, unlike a missing MENUTEXT file.
TEST(Dispatcher, KeyWithoutSlotStillRuns) {
    KnowledgeBase kb(All());
    Request request(100, "Acid");
    request->equipment_key = "NO SUCH KEY";
    CMatlSel dispatcher;
    EXPECT_EQ(dispatcher.Select(request.get(), "Plate"), 1);
    EXPECT_EQ(request.List(0), (std::vector<std::string>{"B", "M1"}));
}

TEST(Dispatcher, SameKeyDoesNotReopenMenutext) {
    KnowledgeBase kb(All());
    CMatlSel dispatcher;
    RecordingSink sink;
    {
        Request request(100, "Acid");
        EXPECT_EQ(dispatcher.Select(request.get(), "Plate"), 1);
    }
    // With the file gone, the second Select can succeed only from what the dispatcher remembered.
    // The third asks for another key, has to open the file and fails.
    kb.Remove("MENUTEXT");
    {
        Request request(100, "Acid");
        EXPECT_EQ(dispatcher.Select(request.get(), "Plate"), 1);
        EXPECT_EQ(request.List(0), (std::vector<std::string>{"B", "M1"}));
    }
    {
        Request request(100, "Acid");
        request->equipment_key = "HE";
        EXPECT_EQ(dispatcher.Select(request.get(), "Plate"), 0);
    }
    EXPECT_EQ(sink.equipment, (std::vector<std::string>{"VV looked-up found", "VV cached found",
                                                        "HE looked-up missing"}));
}

// One dispatcher serves all three calls. Had the first failure stored the key as known, the second
// call would return 1 without reading anything. The third shows that the lookup is tried again
// once the file exists.
TEST(Dispatcher, FailedLookupIsNotTakenAsFoundNextTime) {
    auto dbs = All();
    dbs.erase("MENUTEXT");
    KnowledgeBase kb(dbs);
    CMatlSel dispatcher;
    Request first(100, "Acid");
    EXPECT_EQ(dispatcher.Select(first.get(), "Plate"), 0);
    Request second(100, "Acid");
    EXPECT_EQ(dispatcher.Select(second.get(), "Plate"), 0);
    kb.Write("MENUTEXT", kMenutext);
    Request third(100, "Acid");
    EXPECT_EQ(dispatcher.Select(third.get(), "Plate"), 1);
}

TEST(Dispatcher, DerivedCorrosionStepIncludesPlateEquivalents) {
    auto dbs = All();
    dbs.erase("PLATE");
    KnowledgeBase kb(dbs);
    struct Case {
        const char* name;
        std::unique_ptr<CPlate> selector;
        int result;
    };
    // PLATE is missing, so any step that reads plate equivalents returns 0. CPlate's corrosion
    // step does not read them and returns 1; the three derived classes do so within the same step
    // and fail.
    Case cases[] = {{"CPlate", std::make_unique<CPlate>(), 1},
                    {"CTube", std::make_unique<CTube>(), 0},
                    {"CClad", std::make_unique<CClad>(), 0},
                    {"CCast", std::make_unique<CCast>(), 0}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request request(100, "Acid");
        // The step is called directly, without Select, so the run has to be set up here first.
        c.selector->BeginRun(request.get());
        EXPECT_EQ(c.selector->GradeByCorrosion(), c.result);
        // The corrosion lookup itself ran in every class.
        EXPECT_EQ(c.selector->GradeLists()[3], (GradeList{"B", "M1"}));
    }
}

}  // namespace
