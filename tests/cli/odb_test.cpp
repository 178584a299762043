// matsel odb load / dump: a round trip keeps objects, slots, kinds and order; a set of files
// is loaded all or nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;
using clitest::Matsel;

namespace {

// Holds the kinds of slot side by side: short text, text of several lines, a number with and
// without units, and a list. Zeta stands before Alpha so that document order and alphabetical
// order differ, and so that the parent comes before the object that inherits from it. "No" is
// quoted because YAML readers may take the bare word for a boolean.
const char kDatabase[] = R"(objects:
  - name: Zeta
    slots:
      Note: 20
      Rule: |-
        B -[(50,0),(120,10)]
        C
      Thickness: {number: 3.5, units: MM}
      Count: {number: 7}
      Equivalents: [SA-240 316, SA-240 317L]
  - name: Alpha
    inherits: Zeta
    slots:
      Flag: "No"
)";

TEST(OdbTest, LoadThenDumpGivesBackTheSameObjectsSlotsKindsAndOrder) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "SAMPLE.yaml", kDatabase);
    clitest::Ran load = Matsel({"odb", "load", "SAMPLE.yaml", "--out", "dbs"}, dir.Path());
    ASSERT_EQ(load.exit_code, 0) << load.err;
    // The path is joined by the filesystem library, so the expected separator is that of the
    // platform.
    EXPECT_EQ(load.out, (fs::path("dbs") / "SAMPLE").string() + "\n") << "the databases written";
    clitest::Ran dump = Matsel({"odb", "dump", "dbs/SAMPLE"}, dir.Path());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    const std::string& text = dump.out;
    std::size_t zeta = text.find("name: Zeta"), alpha = text.find("name: Alpha");
    ASSERT_NE(zeta, std::string::npos) << text;
    EXPECT_LT(zeta, alpha) << "document order, not alphabetical";
    EXPECT_NE(text.find("inherits: Zeta"), std::string::npos) << text;
    EXPECT_LT(text.find("Note:"), text.find("Rule:"));
    EXPECT_LT(text.find("Thickness:"), text.find("Equivalents:"));

    // The dump loads again and dumps to the same text: every kind survived.
    fixture::WriteFile(dir / "AGAIN.yaml", text);
    // The database takes its name from the file, so AGAIN lands beside SAMPLE in the same folder
    // and does not replace it.
    ASSERT_EQ(Matsel({"odb", "load", "AGAIN.yaml", "--out", "dbs"}, dir.Path()).exit_code, 0);
    EXPECT_EQ(Matsel({"odb", "dump", "dbs/AGAIN"}, dir.Path()).out, text);
}

TEST(OdbTest, RefusedFileLoadsNothingOfTheSet) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "GOOD.yaml", kDatabase);
    fixture::WriteFile(dir / "BAD.yaml", "objects:\n  - name: X\n    slots:\n      S: {numbr: 1}\n");
    clitest::Ran ran = Matsel({"odb", "load", "GOOD.yaml", "BAD.yaml", "--out", "dbs"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_NE(ran.err.find("BAD.yaml:4:"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(dir / "dbs")) << "neither database nor folder is left";
}

TEST(OdbTest, InputErrorsExitTwo) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "GOOD.yaml", kDatabase);
    fixture::WriteFile(dir / "sub.yaml", "objects: []\n");
    fs::create_directories(dir / "other");
    // Same file name in another folder: both files would become the database GOOD in dbs, so the
    // pair must be refused.
    fixture::WriteFile(dir / "other/GOOD.yaml", kDatabase);
    fixture::WriteFile(dir / "text.txt", "objects: []\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"odb", "load", "GOOD.yaml"}, "--out is required"},
        {{"odb", "load", "GOOD.yaml", "other/GOOD.yaml", "--out", "dbs"}, "names the database GOOD"},
        {{"odb", "load", "text.txt", "--out", "dbs"}, "expected a .yaml file"},
        {{"odb", "load", "none.yaml", "--out", "dbs"}, "none.yaml: cannot read the file"},
        {{"odb", "dump", "GOOD.yaml"}, "GOOD.yaml: not an object database"},
        {{"odb", "dump", "nothing"}, "nothing: not an object database"},
    };
    for (const Case& c : cases) {
        clitest::Ran ran = Matsel(c.args, dir.Path());
        // Each case needs at least three arguments, because the failure text reads the second and
        // third.
        EXPECT_EQ(ran.exit_code, 2) << c.args[1] << " " << c.args[2];
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        // An error must leave stdout empty, so that a caller who redirects a dump to a file does
        // not take a message for data.
        EXPECT_EQ(ran.out, "");
    }
}

}  // namespace
