// matsel results: what MSRESULT holds for a component, as a table and as JSON (golden files
// of the small plant), and the answers when there is nothing to show or the file cannot be read.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/fixture.h"

using clitest::Matsel;

namespace {

// Each test gets a new fixture object, hence its own temporary folder and its own MSRESULT, so the
// tests that rewrite, cut short or edit the database cannot disturb one another. SetUp fills that
// database by running matsel itself: V-1 with the cost question answered yes, the second vessel
// with it answered no. The tests then compare what the results command says about the two.
class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clitest::WriteSmallKb(dir_.Path());
        fixture::WriteFile(dir_ / "plant.yaml", clitest::SmallPlant());
        // Both runs share one work directory, so a single MSRESULT holds both components. The
        // braced list needs its pairs to be of one type, which here means a name and an answer
        // that both deduce to const char*.
        for (auto [component, answer] : {std::pair{"V-1", "--yes"}, std::pair{clitest::kVessel2, "--no"}}) {
            clitest::Ran ran = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                       "work", "--component", component, answer, "--quiet"},
                                      dir_.Path());
            // A fatal failure here leaves SetUp, and gtest then skips the test body, so no test
            // runs on a half-filled database.
            ASSERT_EQ(ran.exit_code, 0) << ran.err;
        }
    }
    // Read from the source tree, not from the temporary folder, so the runs under test cannot
    // alter what they are compared with.
    static std::string Golden(const std::string& name) {
        return fixture::ReadFile(fixture::SourceDir() + "/tests/cli/golden/" + name);
    }
    fixture::TempDir dir_;
};

TEST_F(ResultsTest, OptimisedComponentAsJsonAndAsTable) {
    clitest::Ran json =
        Matsel({"results", "--workdir", "work", "--component", "V-1", "--json"}, dir_.Path());
    EXPECT_EQ(json.exit_code, 0) << json.err;
    // The whole output is compared byte for byte: a change of key order, spacing or number format
    // needs a new golden file.
    EXPECT_EQ(json.out, Golden("results-V-1.json"));
    clitest::Ran table = Matsel({"results", "--workdir", "work", "--component", "V-1"}, dir_.Path());
    EXPECT_EQ(table.exit_code, 0);
    EXPECT_EQ(table.out, Golden("results-V-1.txt"));
}

TEST_F(ResultsTest, ComponentWithoutOptimisationHasNullFinalValues) {
    clitest::Ran json = Matsel({"results", "--component", clitest::kVessel2, "--json"}, dir_ / "work");
    EXPECT_EQ(json.exit_code, 0) << "the work directory defaults to the current one";
    EXPECT_NE(json.out.find("\"final_values\": null,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"chosen\": null"), std::string::npos) << json.out;
    // A search that must find nothing would also pass on empty output; the two checks above show
    // that the JSON is really there.
    EXPECT_EQ(json.out.find("\"priced\": true"), std::string::npos) << "nothing was priced";
    // The object name is put together from slot, "-C-" and component: "Shell material" + "-C-" +
    // "V-2 acid day tank".
    EXPECT_NE(json.out.find("\"object\": \"Shell material-C-V-2 acid day tank\""),
              std::string::npos);
}

TEST_F(ResultsTest, PlantSummaryHasEveryComponentsChosenCandidate) {
    clitest::Ran table = Matsel({"results", "--workdir", "work"}, dir_.Path());
    EXPECT_EQ(table.exit_code, 0) << table.err;
    // A component without a chosen candidate keeps its row, with "(none)" and dashes, so the
    // summary still lists the whole plant.
    EXPECT_EQ(table.out,
              "component          slot            chosen  grade  allowance  direct cost\n"
              "V-1                Shell material  CS      C      5.08 MM    8248.78 USD\n"
              "V-2 acid day tank  Shell material  (none)         -          -\n");
    clitest::Ran json = Matsel({"results", "--workdir", "work", "--json"}, dir_.Path());
    EXPECT_NE(json.out.find("\"component\": \"V-2 acid day tank\""), std::string::npos) << json.out;
    // JSON carries the cost unrounded, where the table above rounds the same value to 8248.78.
    EXPECT_NE(json.out.find("\"direct_cost\": 8248.779999999999"), std::string::npos) << json.out;
}

TEST_F(ResultsTest, ARunReplacesTheComponentsTrials) {
    // SetUp already ran V-1 with --yes, so a trial left over from that run would show up as priced
    // below.
    clitest::Ran cancelled = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                     "work", "--component", "V-1", "--no", "--quiet"},
                                    dir_.Path());
    ASSERT_EQ(cancelled.exit_code, 0) << cancelled.err;
    clitest::Ran json =
        Matsel({"results", "--workdir", "work", "--component", "V-1", "--json"}, dir_.Path());
    EXPECT_EQ(json.out.find("\"priced\": true"), std::string::npos)
        << "a run without optimisation leaves no trial of the earlier one\n" << json.out;
}

TEST_F(ResultsTest, NothingToShow) {
    clitest::Ran unknown =
        Matsel({"results", "--workdir", "work", "--component", "V-9"}, dir_.Path());
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.err.find("holds no results for component \"V-9\""), std::string::npos);
    // Run without --workdir from the folder above "work", where no MSRESULT lies. A missing
    // database is exit 2, while a readable one that lacks the component is exit 1.
    clitest::Ran no_db = Matsel({"results", "--component", "V-1"}, dir_.Path());
    EXPECT_EQ(no_db.exit_code, 2);
    EXPECT_NE(no_db.err.find("MSRESULT: no results database here"), std::string::npos)
        << no_db.err;
}

// A results database cut short (a copy that stopped half-way) is said to be unreadable by
// every command that reads it, never shown as a plant or component without results.
TEST_F(ResultsTest, UnreadableResultsAreRefusedNotShownEmpty) {
    const std::string db = dir_ / "work/MSRESULT";
    const std::string whole = fixture::ReadFile(db);
    // The file still starts with a proper SQLite header and opening it raises no error, so a
    // command notices the damage only if it checks its reads.
    fixture::WriteFile(db, whole.substr(0, 4096));  // the header and the first page alone
    const std::vector<std::vector<std::string>> commands = {
        {"results", "--workdir", "work"},
        {"results", "--workdir", "work", "--json"},
        {"results", "--workdir", "work", "--component", "V-1"},
        {"report", "--workdir", "work", "--project", "plant.yaml", "--kb", "kb", "--csv", "r.csv"},
    };
    for (const std::vector<std::string>& args : commands) {
        // The last arguments differ between the four commands ("work", "--json", "V-1", "r.csv"),
        // so the trace tells which one failed.
        SCOPED_TRACE(args.back());
        clitest::Ran ran = Matsel(args, dir_.Path());
        EXPECT_EQ(ran.exit_code, 2) << ran.out << ran.err;
        EXPECT_NE(ran.err.find("MSRESULT: cannot be read: "), std::string::npos) << ran.err;
    }
    // The refusal has to come before the CSV file is created; an empty r.csv would look like a
    // plant without results.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "r.csv"));
}

// A results file crafted to hold control characters in a material's name: the table shows
// them written out, so they cannot clear or recolour the terminal; JSON escapes them itself.
TEST_F(ResultsTest, ControlCharactersOfACraftedFileAreShownWrittenOut) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "work/MSRESULT").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // char(27) is ESC, and ESC[2J tells a terminal to clear its screen. The casts matter: SQLite
    // does not treat a BLOB as equal to a text of the same bytes, so the comparison is made on
    // text and the new value is stored as a BLOB again.
    const int rc = sqlite3_exec(db,
                                "UPDATE slots SET text = CAST('CS' || char(27) || '[2J' AS BLOB) "
                                "WHERE kind = 0 AND CAST(text AS TEXT) = 'CS'",
                                nullptr, nullptr, &error);
    // Read before the handle is closed. The asserts wait until after the clean-up because a
    // failing ASSERT returns at once and would leave the database open.
    const int changed = sqlite3_changes(db);
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    // An UPDATE that matches no row still returns SQLITE_OK, and the checks below would then say
    // nothing about control characters.
    ASSERT_GT(changed, 0) << "no final value CS to craft";
    const clitest::Ran table =
        Matsel({"results", "--workdir", "work", "--component", "V-1"}, dir_.Path());
    EXPECT_EQ(table.exit_code, 0) << table.err;
    EXPECT_EQ(table.out.find('\x1B'), std::string::npos) << table.out;
    // The doubled backslash stands for one in the output: the single ESC byte is shown as the four
    // characters \x1B.
    EXPECT_NE(table.out.find("CS\\x1B[2J"), std::string::npos) << table.out;
    const clitest::Ran json =
        Matsel({"results", "--workdir", "work", "--component", "V-1", "--json"}, dir_.Path());
    EXPECT_NE(json.out.find("CS\\u001b[2J"), std::string::npos) << json.out;
}

}  // namespace
