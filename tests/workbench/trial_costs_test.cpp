// The trial-costs file: a recording replaces one component's set on commit only, so a run
// that ends without committing (killed, or failed before the end) leaves the earlier set.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/fixture.h"
#include "trial_costs.h"

namespace {

wb::trials::Trial Priced(const std::string& slot, const std::string& material, double cost) {
    wb::trials::Trial trial;
    trial.slot = slot;
    trial.material = material;
    trial.allowance = 3;
    trial.allowance_units = "MM";
    trial.direct_cost = cost;
    trial.cost_units = "USD";
    return trial;
}

TEST(TrialCosts, CommitReplacesOnlyThatComponentsSetAndAnUncommittedRunKeepsIt) {
    fixture::TempDir dir;
    const std::string path = (dir / wb::trials::kFileName);
    for (const char* component : {"E-1", "E-2"}) {
        wb::trials::Recording recording(path, component);
        wb::trials::RecordTrial(Priced("Shell", "CS", 100));
        wb::trials::RecordTrial(Priced("Shell", "SS", 300));
        std::vector<wb::trials::Trial> done = recording.Trials();
        done[0].grade = "C";
        done[0].won = true;
        recording.Commit(done);
    }
    {
        wb::trials::Recording unfinished(path, "E-1");
        wb::trials::RecordTrial(Priced("Shell", "TI", 900));
        EXPECT_EQ(unfinished.Trials().size(), 1u);
    }  // let go without a commit, as a run that is killed
    wb::trials::RecordTrial(Priced("Shell", "ignored", 1));  // no recording open: nothing

    const std::vector<wb::trials::Trial> kept = wb::trials::ReadTrials(path, "E-1");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].material, "CS");
    EXPECT_EQ(kept[0].grade, "C");
    EXPECT_TRUE(kept[0].won);
    EXPECT_EQ(kept[1].seq, 2);
    EXPECT_DOUBLE_EQ(kept[1].direct_cost, 300);

    {
        wb::trials::Recording rerun(path, "E-1");
        rerun.Commit({});
    }
    EXPECT_TRUE(wb::trials::ReadTrials(path, "E-1").empty());
    EXPECT_EQ(wb::trials::ReadTrials(path, "E-2").size(), 2u) << "another component's set stays";
    EXPECT_TRUE(wb::trials::ReadTrials((dir / "none"), "E-1").empty());
}

TEST(TrialCosts, AFileOfAnotherFormatIsRefusedWithItsPath) {
    fixture::TempDir dir;
    const std::string path = (dir / "other");
    fixture::WriteFile(path, "not a database at all, long enough to be read as a header......");
    EXPECT_THROW(wb::trials::ReadTrials(path, "E-1"), std::runtime_error);
    try {
        wb::trials::Recording recording(path, "E-1");
        FAIL() << "opened a file that is not SQLite";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// A file made otherwise (a view in place of the table, a table of another shape, values of
// the wrong kind or not finite) is refused with its path and what it holds, never read as
// trials without costs, at 0 or at inf.
TEST(TrialCosts, ACraftedFileIsRefusedNotReadAsCosts) {
    const struct {
        const char* sql;
        const char* words;
    } cases[] = {
        {"ALTER TABLE trial RENAME TO t2; CREATE VIEW trial AS SELECT * FROM t2",
         "which the workbench did not create"},
        {"CREATE TABLE log(x); CREATE TRIGGER t AFTER DELETE ON trial BEGIN INSERT INTO log "
         "VALUES(1); END",
         "holds table \"log\""},
        {"UPDATE trial SET direct_cost = 9e999", "a direct_cost that is not a finite number"},
        {"UPDATE trial SET direct_cost = 'cheap'", "a direct_cost that is not a finite number"},
        {"UPDATE trial SET allowance = X'00'", "an allowance that is not a finite number"},
        {"UPDATE trial SET won = 'x'", "a won that is not 0 or 1"},
        {"UPDATE trial SET material = X'41'", "a material that is not a text"},
    };
    for (const auto& c : cases) {
        fixture::TempDir dir;
        const std::string path = (dir / wb::trials::kFileName);
        {
            wb::trials::Recording recording(path, "E-1");
            wb::trials::RecordTrial(Priced("Shell", "CS", 100));
            recording.Commit(recording.Trials());
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
        sqlite3_close(db);
        try {
            wb::trials::ReadTrials(path, "E-1");
            ADD_FAILURE() << c.sql << ": read";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path), std::string::npos) << what;
            EXPECT_NE(what.find(c.words), std::string::npos) << c.sql << ": " << what;
        }
    }
}

}  // namespace
