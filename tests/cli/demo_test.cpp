// matsel demo on the bundled knowledge base and sample plant: every component of the plant
// gets its line with a direct cost and a kept report, and every material slot a material.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(DemoTest, SelectsForEveryComponentOfTheSamplePlant) {
    fixture::TempDir dir;
    clitest::Ran ran = clitest::Matsel({"demo", "--workdir", "out", "--quiet", "--log", "demo.log"},
                                       dir.Path());
    ASSERT_EQ(ran.exit_code, 0) << ran.out << ran.err;
    // The work directory is passed as a relative path, yet the report is expected in the output
    // under the full path built here.
    const fs::path work = fs::path(dir.Path()) / "out" / "demo-plant";
    int components = 0;
    for (const std::string& line : clitest::Lines(ran.out)) {
        if (line.find(": direct cost ") != std::string::npos) {
            ++components;
            // The component's name is what stands before the first colon, and its report is that
            // name with .MRP added.
            const std::string name = line.substr(0, line.find(':'));
            const std::string report = (work / (name + ".MRP")).string();
            EXPECT_NE(line.find(" USD; report " + report), std::string::npos) << line;
            EXPECT_TRUE(fs::exists(report)) << name;
        }
        // These three checks stand outside the condition, so they cover each line of the output,
        // not just those with a cost.
        EXPECT_EQ(line.find("no selection"), std::string::npos) << line;
        EXPECT_EQ(line.find("none chosen"), std::string::npos) << line;
        EXPECT_EQ(line.find("no candidate"), std::string::npos) << line;
    }
    // The count also guards the loop: if the wording of the cost line changed, nothing would match
    // and the checks inside would pass unseen. As a lower bound it lets the plant grow.
    EXPECT_GE(components, 8) << ran.out;
    EXPECT_TRUE(fs::exists(dir / "out/kb/DESCRIP"));
    EXPECT_NE(fixture::ReadFile(dir / "demo.log").find("question\t"), std::string::npos);
}

TEST(DemoTest, SourceWithoutKnowledgeBaseIsAnInputError) {
    fixture::TempDir dir;
    clitest::Ran ran = clitest::Matsel({"demo", "--source", ".", "--workdir", "out"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_NE(ran.err.find("no knowledge base (kb/*.yaml) here"), std::string::npos) << ran.err;
    // The refusal has to come before the work directory is made.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
