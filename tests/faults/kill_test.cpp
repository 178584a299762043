// The run process killed (SIGKILL) at random points of `matsel run --yes`, round after round
// on the same work directory and project store: after every kill each SQLite file is whole,
// every object the results name is whole, and the next run succeeds with the report of an
// undisturbed run. MATSEL_KILL_ROUNDS sets the number of rounds (tools/faults runs many),
// MATSEL_KILL_SEED the random points; MATSEL_FAULT_FIGURES names a file to which a line
// "kill<TAB>rounds<TAB>killed<TAB>finished<TAB>seed" is appended.
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "faults_support.h"
#include "host/qv_odb.h"
#include "odb_store.h"
#include "workbench.h"

namespace {

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

TEST(KilledRuns, EveryKillLeavesWholeDatabasesAndTheNextRunSucceeds) {
    const long rounds = EnvNumber("MATSEL_KILL_ROUNDS", 8);
    const auto seed = static_cast<unsigned>(EnvNumber("MATSEL_KILL_SEED", 20261222));
    faults::Plant plant;
    const faults::Ran first = plant.Run();
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const faults::Ran again = plant.Run();  // as every later run: on results already there
    ASSERT_EQ(again.exit_code, 0) << again.err;
    const std::string reference = fixture::ReadFile(plant.Report());
    // The kill points spread over a whole run, from the program's start to just past its end.
    const long span = again.micros + again.micros / 10;
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> point(0, span);

    long killed = 0, finished = 0;
    for (long round = 1; round <= rounds; ++round) {
        const long delay = point(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " +
                     std::to_string(delay) + " us (seed " + std::to_string(seed) + ")");
        const faults::Ran cut = plant.Run({.kill_after_us = delay});
        if (cut.signal == SIGKILL) {
            ++killed;
        } else {
            ++finished;
            EXPECT_EQ(cut.exit_code, 0) << cut.err;
        }
        plant.ExpectDatabasesWhole();
        plant.ExpectResultsWhole();

        const faults::Ran next = plant.Run();
        ASSERT_EQ(next.exit_code, 0) << next.err;
        EXPECT_EQ(fixture::ReadFile(plant.Report()), reference);
        EXPECT_GT(plant.ExpectResultsWhole(), 0);
        if (HasFailure()) break;
    }
    std::printf("[ %ld rounds: %ld runs killed, %ld finished before the kill; a run takes %.2f s ]\n",
                rounds, killed, finished, again.micros / 1e6);
    if (const char* figures = std::getenv("MATSEL_FAULT_FIGURES"))
        std::ofstream(figures, std::ios::app)
            << "kill\t" << rounds << '\t' << killed << '\t' << finished << '\t' << seed << '\n';
}

// What a run does when it resets a component's results: an outer handle that only reads the
// index, inner handles that delete what it lists. A process that dies before the outer handle
// is closed leaves every listed object in place, not an index naming deleted objects.
TEST(KilledRuns, DeathInsideANestedOperationLeavesNoneOfItsWrites) {
    fixture::TempDir dir;
    const std::string db = dir / "MSRESULT";
    fixture::WriteDatabases(dir.Path(), {{"MSRESULT", R"(objects:
  - name: E-101
    slots:
      Shell material: [Shell material-A-E-101]
  - name: Shell material-A-E-101
    slots:
      Class: A
)"}});
    wb::odb::DropCachedConnections();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CqvGenericObject index(0, db.c_str(), "E-101", 0, nullptr, 0);
        std::string listed;
        index.GetValue("Shell material", listed);
        {
            CqvGenericObject entry(0, db.c_str(), listed.c_str(), 0, nullptr, 0);
            entry.Delete();
        }
        _exit(index.IsValid() ? 0 : 1);  // dies with the outer handle open
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(faults::IntegrityCheck(db), "ok");
    CqvGenericObject entry(0, db.c_str(), "Shell material-A-E-101", 0, nullptr, 0);
    EXPECT_TRUE(entry.IsValid());
}

}  // namespace
#endif
