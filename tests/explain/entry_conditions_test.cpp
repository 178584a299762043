// The report's conditions hand-over: what matsel-tools writes, matsel reads back unchanged
// (texts, exact and infinite numbers, placed lines, entries sharing a selection), each rule
// window written once however many selections read it; a document that does not hold
// together is refused with what is wrong.
#include "entry_conditions.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using tools::EntryConditions;
using tools::RuleWindow;
using tools::SelectionConditions;

// Stands for the open end of a window; the hand-over has to carry it although JSON has no number
// for infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ConditionsHandOver, RoundTrip) {
    auto hot = std::make_shared<SelectionConditions>();
    // The literal is split before the F because a hex escape takes in as many hex digits as
    // follow, and F is one of them.
    hot->corrosion_object =
        "Acid \"strong\"\tdeg \xc2\xb0"
        "F";
    hot->tolerance_known = true;
    // 0.1 has no exact binary form, so it comes back equal only if enough digits are written.
    hot->temperature_tolerance = 0.1;
    hot->pass = 2;
    hot->sweep = 3;
    // The values strain the number format: both infinities, a very small number and a third, which
    // has no finite decimal form. The placed flags differ so that a mix-up between lines shows.
    hot->windows = {{"SA-516 K02700", "A", -kInf, 100.125, false},
                    {"SA-516 K02700", "B", 100.125, kInf, true},
                    {"<script>", "C++", 1e-300, 1.0 / 3, true}};
    auto cold = std::make_shared<SelectionConditions>();
    // A copy inside a separate selection, so the writer has to recognise the line by its contents
    // and not by a shared pointer.
    cold->windows = {hot->windows[0]};  // the same line read by another selection
    // The first two entries hold the same selection pointer and the third holds another; the
    // pointer checks at the end of the test rely on this.
    const std::vector<EntryConditions> entries = {
        {"E-101", "Shell material", "Shell Side", "Water\nsea", 140.5, true, hot},
        {"E-102", "Shell material", "All Fluid", "Water\nsea", 140.5, false, hot},
        {"P-101", "Casing material", "All Fluid", "Steam", -40, true, cold}};

    const std::string text = tools::ConditionsToJson(entries);
    const std::string shared_line = R"(["SA-516 K02700","A",)";
    // The first and last occurrence coincide when the line is written once, although both
    // selections use it. The "A" in the searched text keeps the "B" window of the same material
    // from counting.
    EXPECT_EQ(text.find(shared_line), text.rfind(shared_line)) << text;
    const std::vector<EntryConditions> back = tools::ConditionsFromJson(text);
    ASSERT_EQ(back.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryConditions& a = entries[i];
        const EntryConditions& b = back[i];
        EXPECT_EQ(b.component, a.component);
        EXPECT_EQ(b.slot, a.slot);
        EXPECT_EQ(b.side, a.side);
        EXPECT_EQ(b.fluid, a.fluid);
        // Numbers are compared with exact equality here and below, not within a tolerance, because
        // the hand-over must not round them.
        EXPECT_EQ(b.temperature_f, a.temperature_f);
        EXPECT_EQ(b.matches_run, a.matches_run);
        // This stops the test on a null pointer, which the next checks would dereference; the size
        // check further down protects the indexing in the same way.
        ASSERT_TRUE(b.selection) << a.component;
        EXPECT_EQ(b.selection->corrosion_object, a.selection->corrosion_object);
        EXPECT_EQ(b.selection->tolerance_known, a.selection->tolerance_known);
        EXPECT_EQ(b.selection->temperature_tolerance, a.selection->temperature_tolerance);
        EXPECT_EQ(b.selection->pass, a.selection->pass);
        EXPECT_EQ(b.selection->sweep, a.selection->sweep);
        ASSERT_EQ(b.selection->windows.size(), a.selection->windows.size()) << a.component;
        for (std::size_t w = 0; w < a.selection->windows.size(); ++w) {
            const RuleWindow& x = a.selection->windows[w];
            const RuleWindow& y = b.selection->windows[w];
            EXPECT_EQ(y.material, x.material);
            EXPECT_EQ(y.grade, x.grade);
            EXPECT_EQ(y.low_f, x.low_f);
            EXPECT_EQ(y.high_f, x.high_f);
            // The flag belongs to a selection's use of a line, not to the shared window: in the
            // document, each selection lists its own lines and which of them were placed.
            EXPECT_EQ(y.placed, x.placed) << a.component << " window " << w;
        }
    }
    // Compares pointers, not contents: entries that shared a selection before writing must share
    // one object again after reading.
    EXPECT_EQ(back[0].selection, back[1].selection);  // read once, shared
    EXPECT_NE(back[0].selection, back[2].selection);
}

TEST(ConditionsHandOver, BrokenDocumentsAreRefused) {
    // Left open after its last comma so that a case can add the selection index; the selection
    // text below is left open in the same way for its lines and placed lists.
    const std::string entry = R"({"component":"E-101","slot":"S","side":"All Fluid",)"
                              R"("fluid":"Steam","temperature_f":100,"matches_run":true,)";
    const std::string selection = R"({"corrosion_object":"","tolerance_known":false,)"
                                  R"("temperature_tolerance":0,"pass":0,"sweep":0,)";
    const struct {
        std::string text;
        std::string says;  // part of the message
    } cases[] = {
        {"", "not a conditions document"},
        {"{\"entries\":[]}", "not a conditions document"},
        {R"({"windows":[],"selections":[],"entries":[)" + entry + R"("selection":0}]})",
         "names selection 0 of 0"},
        {R"({"windows":[],"selections":[)" + selection +
             R"("lines":[0],"placed":[]}],"entries":[]})",
         "names window 0 of 0"},
        {R"({"windows":[["M","A",1,2]],"selections":[)" + selection +
             R"("lines":[0],"placed":[1]}],"entries":[]})",
         "marks line 1 of 1"},
        {R"({"windows":[["M","A","warm",2]],"selections":[],"entries":[]})",
         "\"warm\" is not a number"},
    };
    for (const auto& c : cases) {
        // A document that is accepted reaches ADD_FAILURE. An exception of a type not derived from
        // std::runtime_error is not caught here and fails the test too.
        try {
            tools::ConditionsFromJson(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.text << "\n  gave: " << e.what();
        }
    }
}

}  // namespace
