// MSRESULT locked by another process's open write transaction (an object half written in
// it): the run waits the busy timeout once, then gives 0 and matsel says that another
// process holds the lock; when that process rolls back or is killed, no trace of its half
// object stays, the earlier results are as they were, and the next run succeeds.
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "faults_support.h"
#include "host/qv_odb.h"
#include "odb_store.h"

namespace {

// A child process holding a write transaction on a database until told to end it.
class LockHolder {
public:
    explicit LockHolder(const std::string& db) {
        int ready[2], done[2];
        if (pipe(ready) != 0 || pipe(done) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(done[1]);
            auto conn = wb::odb::Connection::Open(db, wb::odb::Connection::Mode::kReadWrite);
            const bool held = conn && conn->Exec("BEGIN IMMEDIATE") &&
                              conn->Exec("INSERT INTO objects(name) VALUES('half written')");
            const char answer = held ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            char c;
            while (read(done[0], &c, 1) < 0) {
            }
            conn->Exec("ROLLBACK");
            _exit(0);
        }
        close(ready[1]);
        close(done[0]);
        done_ = done[1];
        char answer = 'n';
        held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~LockHolder() { End(false); }
    bool Held() const { return held_; }
    // Lets it roll back and exit, or kills it with the transaction open.
    void End(bool kill_it) {
        if (pid_ <= 0) return;
        if (kill_it) kill(pid_, SIGKILL);
        close(done_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool held_ = false;
};

struct Case {
    const char* name;
    bool earlier_results;  // a run stored results before the lock was taken
    bool kill_holder;      // the holder is killed rather than rolling back
};

TEST(LockedResults, RunFailsCleanlyAfterOneBoundedWait) {
    const Case cases[] = {
        {"earlier results, holder rolls back", true, false},
        {"earlier results, holder killed", true, true},
        {"empty MSRESULT, holder killed", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faults::Plant plant;
        if (c.earlier_results) {
            ASSERT_EQ(plant.Run().exit_code, 0);
        } else {
            CqvODB made(0, plant.Results().c_str(), 1);
            ASSERT_TRUE(made.Exists());
        }
        wb::odb::DropCachedConnections();
        const std::string before = faults::Dump(plant.Results());
        const bool had_report = std::filesystem::exists(plant.Report());
        const std::string report = had_report ? fixture::ReadFile(plant.Report()) : "";

        LockHolder holder(plant.Results());
        ASSERT_TRUE(holder.Held());
        const faults::Ran ran = plant.Run();
        std::printf("[ %s: the locked run took %.1f s ]\n", c.name, ran.micros / 1e6);
        EXPECT_EQ(ran.exit_code, 1) << ran.err;
        EXPECT_NE(ran.err.find("MSRESULT"), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("another process holds its write lock"), std::string::npos)
            << ran.err;
        holder.End(c.kill_holder);

        plant.ExpectDatabasesWhole();
        const std::string after = faults::Dump(plant.Results());
        EXPECT_EQ(after, before);
        EXPECT_EQ(after.find("half written"), std::string::npos);
        EXPECT_EQ(std::filesystem::exists(plant.Report()), had_report);
        if (had_report) {
            EXPECT_EQ(fixture::ReadFile(plant.Report()), report);
        }

        EXPECT_EQ(plant.Run().exit_code, 0);
        EXPECT_GT(plant.ExpectResultsWhole(), 0);
    }
}

// A project store that another process keeps locked past the busy timeout is named busy,
// never taken for a file that is not a store or a store without the component.
TEST(LockedResults, StoreLockedByAnotherProcessIsCalledBusy) {
    faults::Plant plant;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        setpgid(0, 0);  // the shell and its sleep end with it
        dup2(out[1], 1);
        close(out[0]);
        // ".shell" writes at once; the shell's own output would wait in its buffer.
        execl("/usr/bin/sqlite3", "sqlite3", plant.Store().c_str(), "BEGIN EXCLUSIVE",
              ".shell printf held; sleep 30", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char held[5] = {};
    ASSERT_EQ(read(out[0], held, 4), 4);
    ASSERT_STREQ(held, "held");

    const faults::Ran ran = plant.Run();
    kill(-holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(out[0]);
    EXPECT_EQ(ran.exit_code, 2) << ran.err;
    EXPECT_NE(ran.err.find("busy: another process kept it locked for more than 5 s"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.err.find("not a project store"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(plant.Report()));

    EXPECT_EQ(plant.Run().exit_code, 0);
    plant.ExpectDatabasesWhole();
}

}  // namespace
#endif
