// Helpers of the fault tests: the sample plant (bundled knowledge base and demo plant) set up
// in a temporary directory with a project store beside a separate work directory, the built
// matsel run in a child process (optionally as an unprivileged user, so that permissions
// hold when the tests run as root, or killed after a delay), a database's integrity check and
// its text form, and the checks that the results of a run are whole.
// POSIX only: the faults are made with processes, signals, permissions and mounts.
#pragma once

#if !defined(_WIN32)

#include <string>
#include <vector>

#include "support/fixture.h"

namespace faults {

struct Ran {
    int exit_code = -1;  // -1 when ended by a signal
    int signal = 0;      // the signal that ended it, or 0
    long micros = 0;     // how long it ran
    std::string out;
    std::string err;
};

struct RunOptions {
    bool unprivileged = false;  // when the tests run as root: run as nobody (65534)
    long kill_after_us = -1;    // SIGKILL after this many microseconds, unless it ended first
    int max_open_files = 0;     // when above 0: the child's limit of open file descriptors
};

// Runs the built matsel with args in dir, stdin empty.
Ran Matsel(const std::vector<std::string>& args, const std::string& dir,
           const RunOptions& options = {});

bool Root();
// Gives dir and everything in it to nobody, when the tests run as root (nothing otherwise).
void GiveToNobody(const std::string& dir);

// Runs sql on the SQLite file at path with the sqlite3 shell (no defensive settings: the way a
// crafted file is made); gives the shell's output, throws when it fails.
std::string Sql(const std::string& path, const std::string& sql);

// PRAGMA integrity_check of the SQLite file at path, opened as the next run would open it
// (a journal left by a killed writer is rolled back first): "ok" when whole.
std::string IntegrityCheck(const std::string& path);
// The object database at path in its YAML text form (read in a child process, so that this
// process keeps no connection to it).
std::string Dump(const std::string& path);

// The sample plant: DIR/kb (the bundled knowledge base as databases), DIR/plant.project (the
// demo plant's store, its description databases beside it) and DIR/work, the work directory.
class Plant {
public:
    Plant();
    const std::string& Dir() const { return dir_.Path(); }
    std::string Kb() const { return dir_ / "kb"; }
    std::string Store() const { return dir_ / "plant.project"; }
    std::string Work() const { return dir_ / "work"; }
    std::string Results() const { return dir_ / "work/MSRESULT"; }
    std::string Report() const { return dir_ / "work/MATL_SEL.MRP"; }
    // matsel run --project STORE --component COMPONENT --kb KB --workdir WORK --yes --quiet.
    Ran Run(const RunOptions& options = {}, const std::string& component = "E-101") const;
    // Every SQLite file of the plant (results, store, description databases) whole.
    void ExpectDatabasesWhole() const;
    // Every object the component's results object names exists, a grade result object with
    // its "Class" and "Material", an allowance result object with a slot; gives how many.
    int ExpectResultsWhole(const std::string& component = "E-101") const;

private:
    fixture::TempDir dir_;
};

}  // namespace faults

#endif
