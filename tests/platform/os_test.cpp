// Paths, the current directory and C-locale number conversions under a decimal-comma locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>

#include "platform/os.h"
#include "temp_dir.h"

namespace {

// JoinPath puts one separator between its parts and tidies nothing. A directory that already ends
// in one therefore gets a double separator, and an empty directory gives a path from the root.
TEST(Os, JoinPathUsesThePlatformSeparatorOnly) {
#if defined(_WIN32)
    EXPECT_EQ(platform::JoinPath("C:\\kb", "DESCRIP"), "C:\\kb\\DESCRIP");
#else
    EXPECT_EQ(platform::JoinPath("/kb", "DESCRIP"), "/kb/DESCRIP");
    EXPECT_EQ(platform::JoinPath("/kb/", "DESCRIP"), "/kb//DESCRIP");  // nothing removed
    EXPECT_EQ(platform::JoinPath("", "DESCRIP"), "/DESCRIP");
#endif
}

TEST(Os, CurrentDirectory) {
    platform_test::TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    std::string out;
    const bool read = platform::GetCurrentDirectoryA(out);
    // Restored before the first assertion, so a failure cannot leave the process inside a
    // directory that is about to be deleted.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(read);
    // Both sides are made canonical because the temporary directory may be reached through a
    // symbolic link, which the system resolves when it reports the path.
    EXPECT_EQ(std::filesystem::canonical(out), std::filesystem::canonical(dir.Path()));
}

// Sets a decimal-comma locale for the test's lifetime (skips when none is installed).
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because the buffer setlocale returns may be overwritten by the next
        // call. It is saved before the search, so TearDown can restore it even after a skip.
        previous_ = std::setlocale(LC_ALL, nullptr);
        // Locale names differ between systems; the first one accepted stays in force.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "German_Germany.1252"})
            if (std::setlocale(LC_ALL, name)) return;
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }
    std::string previous_;
};

TEST_F(CommaLocale, StrToDoubleReadsAPoint) {
    // Proves the locale is really in effect: strtod expects a comma here, so it stops at the point
    // and reads 3.
    ASSERT_EQ(std::strtod("3.5", nullptr), 3.0) << "the locale does not use a comma";
    // The used count includes leading blanks, so "  20 MM" uses 4 characters. Where no number
    // starts, it is 0 and the end pointer stays at the beginning; "3,5" stops at the comma after
    // 1.
    struct Case {
        const char* text;
        double value;
        std::size_t used;
    } cases[] = {
        {"3.5", 3.5, 3},      {"  20 MM", 20, 4}, {"5 to 20", 5, 1}, {"", 0, 0},
        {"abc", 0, 0},        {"-0.25x", -0.25, 5}, {"1e3", 1000, 3}, {"3,5", 3, 1},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_DOUBLE_EQ(platform::StrToDouble(c.text, &end), c.value) << '"' << c.text << '"';
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used) << '"' << c.text << '"';
    }
    EXPECT_EQ(platform::StrToDouble(nullptr, nullptr), 0);
}

// Plain decimals take a quicker way than strtod; every form must still read as strtod reads it.
TEST(StrToDouble, SameAsStrtod) {
    // Covers signs, missing digits on either side of the point, trailing text, hex, overflow,
    // subnormals and digit counts around what a double holds exactly. For example 9007199254740993
    // is 2^53 + 1, which has no double of its own and must be rounded as strtod rounds it.
    const char* const texts[] = {
        "0",       "-0",      "40",          "40,0)",   "12.5)",     "-7.25 F", "007",
        "5.",      ".5",      "-.5",         "+3",      " 3",        "3e2",     "3.5E-1",
        "0x1A",    "inf",     "nan",         "-",       "1.",        "1..2",    "2.5.3",
        "0.1",     "0.3",     "123456789012345678901234567890", "1e400",  "4.9e-324",
        "2.2250738585072011e-308", "9007199254740993", "0.000000000000000000000000000001",
        "999999999999999", "9999999999999999", "1234567.89012345", "1234567.890123456",
        "0.000000000000001", "-98765.4321", "0.1000000000000001",
        "1.7976931348623157e308",  "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792", "5e-324x",
    };
    for (const char* text : texts) {
        char* expected_end = nullptr;
        const double expected = std::strtod(text, &expected_end);
        const char* end = nullptr;
        const double value = platform::StrToDouble(text, &end);
        // Compares bytes because == would accept 0 for -0 and would reject a NaN even against
        // itself.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
            << '"' << text << "\" " << value << " against " << expected;
        EXPECT_EQ(end, expected_end) << '"' << text << '"';
    }
}

TEST_F(CommaLocale, FormatPrintsAPoint) {
    EXPECT_EQ(platform::Format("%g", 0.254), "0.254");
    EXPECT_EQ(platform::Format("%g", 5.08), "5.08");
    EXPECT_EQ(platform::Format("%f|%d|%s", 1.5, 42, "x"), "1.500000|42|x");
    EXPECT_EQ(platform::Format("%s", ""), "");
    // Either side of the first pass's room, and far past it.
    for (std::size_t size : {253u, 254u, 255u, 256u, 1000u}) {
        const std::string long_text(size, 'a');
        EXPECT_EQ(platform::Format("%s!", long_text.c_str()), long_text + "!") << size;
    }
    // The process locale is left as it was.
    EXPECT_NE(std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C"), 0);
}

}  // namespace
