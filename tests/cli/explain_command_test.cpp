// matsel explain through the matsel program: it starts matsel-tools beside itself, passes its
// output and exit code on, and leaves the work directory as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_support.h"
#include "support/fixture.h"

using clitest::Matsel;

namespace {

TEST(ExplainCommandTest, ExplainsWithoutTouchingTheWorkDirectory) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    clitest::Ran ran = Matsel({"explain", "--project", "plant.yaml", "--component", "V-1"},
                              dir.Path());
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    // Fragments are compared, not the whole report, so the text around them may change without
    // failing the test.
    for (const char* part : {"Component \"V-1\"", "Entry 1 of", "=> fluid \"Acid\" at 100 F",
                             "Why (pass 1 decided", "Stored in MSRESULT:"})
        EXPECT_NE(ran.out.find(part), std::string::npos) << part << "\n" << ran.out;
    // The report has a section about MSRESULT, yet neither that file nor the other two may be left
    // in the work directory.
    for (const char* file : {"MSRESULT", "MATL_SEL.MRP", "plant.store"})
        EXPECT_FALSE(std::filesystem::exists(dir / file)) << file;

    clitest::Ran json = Matsel(
        {"explain", "--project", "plant.yaml", "--component", "V-1", "--json"}, dir.Path());
    EXPECT_EQ(json.exit_code, 0) << json.err;
    // An assertion that ends the test is needed here, since front() on an empty string is
    // undefined.
    ASSERT_FALSE(json.out.empty());
    EXPECT_EQ(json.out.front(), '{');
    EXPECT_NE(json.out.find("\"component\": \"V-1\""), std::string::npos) << json.out;
}

// Covers an unknown component, a project file that does not exist, an unknown slot and a missing
// --project option. Each must end with exit code 2 and name the offending item on stderr. The
// first message lists the plant's components, so it changes with the vessel names in SmallPlant.
TEST(ExplainCommandTest, InputErrorsExitTwo) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"explain", "--project", "plant.yaml", "--component", "X-9"},
         "no component \"X-9\" in the project (it has: V-1, V-2 acid day tank)"},
        {{"explain", "--project", "nowhere.yaml", "--component", "V-1"}, "nowhere.yaml"},
        {{"explain", "--project", "plant.yaml", "--component", "V-1", "--slot", "Lid"},
         "no entry \"Lid\""},
        {{"explain", "--component", "V-1"}, "--project"},
    };
    // The expectations do not stop the loop, so one run shows each failing case; the streamed text
    // tells which one it was.
    for (const Case& c : cases) {
        clitest::Ran ran = Matsel(c.args, dir.Path());
        EXPECT_EQ(ran.exit_code, 2) << c.says << "\n" << ran.err;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << c.says << "\n" << ran.err;
    }
}

}  // namespace
