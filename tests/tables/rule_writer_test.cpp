// The rule writer read back by the engine's own parser: every window and default range comes
// back as the same doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/rule_writer.h"
#include "rule_reading.h"

namespace {

TEST(RuleWriterTest, WindowsReadBackExactly) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Values that lose digits easily: 0.1 + 0.2 is not 0.3, 140.00000000000003 lies right beside
    // 140, and tiny is the smallest positive double. For -0.0 the sign is not tested, since it
    // compares equal to 0.
    const core::RuleWindow cases[] = {
        {32, 140, 0, 100},          {-28, 120, 93, 99},      {0.1 + 0.2, 1e300, 0, 100},
        {-0.0, 1e-7, 99.5, 100},    {tiny, 2.5e-308, 0, 0},  {140.00000000000003, 212, 0, 100},
        {37.77777777777778, 37.77777777777778, 100, 100},
    };
    // None of these numbers occurs in the cases, so a bound the parser filled from the defaults
    // would show up as a mismatch.
    const core::RuleWindow defaults{1, 2, 3, 4};
    for (const core::RuleWindow& w : cases) {
        const std::string line = core::RuleLine("B++", w);
        const auto read = tools::ReadRuleLine(line, defaults);
        ASSERT_TRUE(read) << line;
        EXPECT_FALSE(read->noted) << line;
        EXPECT_EQ(read->grade, "B++") << line;
        EXPECT_EQ(read->window.t_low, w.t_low) << line;
        EXPECT_EQ(read->window.t_high, w.t_high) << line;
        EXPECT_EQ(read->window.c_low, w.c_low) << line;
        EXPECT_EQ(read->window.c_high, w.c_high) << line;
    }
    // The text pairs the bounds by corner, (t_low,c_low) then (t_high,c_high), whereas the struct
    // lists both temperatures first.
    EXPECT_EQ(core::RuleLine("C", {32, 140, 0, 100}), "C -[(32,0),(140,100)]");
}

TEST(RuleWriterTest, DefaultRangesReadBackExactly) {
    const std::pair<double, double> cases[] = {{32, 212}, {-30, 300}, {20, 20}, {0.1, 1e20}};
    for (const auto& [low, high] : cases) {
        const std::string text = core::DefaultRangeText(low, high);
        const auto read = tools::ReadDefaultRange(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(read->first, low) << text;
        EXPECT_EQ(read->second, high) << text;
    }
    // Equal bounds collapse to one number, which the reader must turn back into both.
    EXPECT_EQ(core::DefaultRangeText(20, 20), "20");
    EXPECT_EQ(core::DefaultRangeText(-28, 120), "-28 to 120");
}

}  // namespace
