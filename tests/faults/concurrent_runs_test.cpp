// matsel runs at the same time on one knowledge base and one project: ten in one work
// directory (different components and the same one three times), which wait for each other,
// and ten in ten work directories on one project store, which run side by side. Every run
// exits 0 and names its own report; every database stays whole; every component's results,
// final values and report are those of a run alone. And the lock itself: a second run says
// it waits and then runs, and --no-wait refuses at once with exit 1, writing nothing; readers
// of the results wait for a run, and kb import for another import of the same folder.
#if !defined(_WIN32)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "faults_support.h"
#include "odb_store.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kComponents = {"E-101", "E-102", "E-103", "T-101", "V-101",
                                              "V-102", "R-101", "E-101", "E-101", "P-101"};

std::string DemoPlant() { return fixture::SourceDir() + "/examples/demo-plant.yaml"; }

// matsel results as text, the final-values object's name left out: a rerun of a component in
// one MSRESULT names its object with "-1", "-2", ... appended, as the module does.
std::string Results(const std::string& workdir, const std::string& component) {
    faults::Ran ran =
        faults::Matsel({"results", "--workdir", workdir, "--component", component}, workdir);
    if (ran.exit_code != 0) return "results failed: " + ran.err;
    return std::regex_replace(ran.out, std::regex(R"(\(Final Slot Values--.*\))"), "(...)");
}

struct Alone {
    std::string results;
    std::string report;
};

// Each component run alone on the demo plant, in a work directory of its own.
const std::map<std::string, Alone>& RunsAlone(const faults::Plant& plant) {
    static std::map<std::string, Alone> alone;
    if (!alone.empty()) return alone;
    for (const std::string& component : kComponents) {
        if (alone.count(component)) continue;
        const std::string work = plant.Dir() + "/alone-" + component;
        faults::Ran ran =
            faults::Matsel({"run", "--project", DemoPlant(), "--component", component, "--kb",
                            plant.Kb(), "--workdir", work, "--yes", "--quiet"},
                           plant.Dir());
        EXPECT_EQ(ran.exit_code, 0) << component << ": " << ran.err;
        alone[component] = {Results(work, component),
                            fixture::ReadFile(work + "/" + component + ".MRP")};
    }
    return alone;
}

// Starts every args at once, each in a process of its own; gives what each run gave, in order.
std::vector<faults::Ran> AtOnce(const std::vector<std::vector<std::string>>& runs,
                                const std::string& dir, const fixture::TempDir& scratch) {
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const pid_t child = fork();
        if (child == 0) {
            faults::Ran ran = faults::Matsel(runs[i], dir);
            fixture::WriteFile(scratch / ("err-" + std::to_string(i)), ran.err);
            fixture::WriteFile(scratch / ("code-" + std::to_string(i)),
                               std::to_string(ran.exit_code));
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) waitpid(child, nullptr, 0);
    std::vector<faults::Ran> ran(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ran[i].err = fixture::ReadFile(scratch / ("err-" + std::to_string(i)));
        ran[i].exit_code = std::stoi(fixture::ReadFile(scratch / ("code-" + std::to_string(i))));
    }
    return ran;
}

std::size_t DescriptionFolders(const std::string& dir) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().find(".desc-") != std::string::npos;
    return n;
}

TEST(ConcurrentRuns, TenAtOnceGiveWhatEachGivesAlone) {
    struct Case {
        const char* name;
        bool one_workdir;  // else one work directory each, on the plant's one store
    };
    const Case cases[] = {{"ten runs in one work directory, project from YAML", true},
                          {"ten work directories on one project store", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faults::Plant plant;
        const std::map<std::string, Alone>& alone = RunsAlone(plant);
        std::vector<std::vector<std::string>> runs;
        std::vector<std::string> workdirs;
        for (std::size_t i = 0; i < kComponents.size(); ++i) {
            workdirs.push_back(c.one_workdir ? plant.Work()
                                             : plant.Work() + "-" + std::to_string(i));
            runs.push_back({"run", "--project", c.one_workdir ? DemoPlant() : plant.Store(),
                            "--component", kComponents[i], "--kb", plant.Kb(), "--workdir",
                            workdirs[i], "--yes", "--quiet"});
        }
        fixture::TempDir scratch;
        const std::vector<faults::Ran> ran = AtOnce(runs, plant.Dir(), scratch);
        for (std::size_t i = 0; i < ran.size(); ++i) {
            const std::string& component = kComponents[i];
            EXPECT_EQ(ran[i].exit_code, 0) << component << ": " << ran[i].err;
            const std::string report = workdirs[i] + "/" + component + ".MRP";
            EXPECT_NE(ran[i].err.find("matsel: report " + report + "\n"), std::string::npos)
                << component << ": " << ran[i].err;
            EXPECT_EQ(Results(workdirs[i], component), alone.at(component).results) << component;
            EXPECT_EQ(fixture::ReadFile(report), alone.at(component).report) << component;
        }
        plant.ExpectDatabasesWhole();
        if (c.one_workdir)
            EXPECT_EQ(DescriptionFolders(plant.Work()), 1u) << "one store, one description folder";
        else
            EXPECT_EQ(DescriptionFolders(plant.Dir()), 1u) << "the plant's store alone";
    }
}

// The test holds the work directory's lock as another run would.
class HeldWorkdir {
  public:
    explicit HeldWorkdir(const std::string& dir)
        : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldWorkdir() { Release(); }
    bool Held() const { return held_; }
    // Closes this process's descriptor; the lock goes with the last one (a forked child
    // shares it: the child closes its copy first).
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
    bool held_ = false;
};

TEST(ConcurrentRuns, SecondRunWaitsOrWithNoWaitRefusesAtOnce) {
    faults::Plant plant;
    {
        HeldWorkdir held(plant.Work());
        ASSERT_TRUE(held.Held());
        faults::Ran refused =
            faults::Matsel({"run", "--project", plant.Store(), "--component", "E-101", "--kb",
                            plant.Kb(), "--workdir", plant.Work(), "--yes", "--quiet", "--no-wait"},
                           plant.Dir());
        EXPECT_EQ(refused.exit_code, 1) << refused.err;
        EXPECT_NE(refused.err.find("another matsel run is using " + plant.Work()),
                  std::string::npos)
            << refused.err;
        EXPECT_TRUE(fs::is_empty(plant.Work())) << "nothing written";

        // A run that waits: started now, the lock let go a second later.
        const pid_t child = fork();
        if (child == 0) {
            held.Release();
            faults::Ran ran = plant.Run();
            fixture::WriteFile(
                plant.Dir() + "/waited",
                std::to_string(ran.exit_code) + "\n" + std::to_string(ran.micros) + "\n" + ran.err);
            _exit(0);
        }
        sleep(1);
        held.Release();
        waitpid(child, nullptr, 0);
    }
    const std::string waited = fixture::ReadFile(plant.Dir() + "/waited");
    EXPECT_EQ(waited.rfind("0\n", 0), 0u) << waited;
    EXPECT_NE(waited.find("matsel: waiting for another matsel run in " + plant.Work() + "\n"),
              std::string::npos)
        << waited;
    EXPECT_GE(std::stol(waited.substr(2)), 900000) << "it ran only once the lock was let go";
    EXPECT_GT(plant.ExpectResultsWhole(), 0);
}

// A run on a store in another work directory, while that directory's run builds the store
// again from its text: the rebuild replaces the file and its description folder under the
// folder's lock, and the run, which opened the store before, takes up the new one at its call.
TEST(ConcurrentRuns, StoreRebuiltBetweenOpeningAndCallIsTakenUp) {
    faults::Plant plant;
    {
        HeldWorkdir held(plant.Dir());
        ASSERT_TRUE(held.Held());
        const pid_t child = fork();
        if (child == 0) {
            held.Release();
            faults::Ran ran = plant.Run();
            fixture::WriteFile(plant.Dir() + "/ran",
                               std::to_string(ran.exit_code) + "\n" + ran.err);
            _exit(0);
        }
        sleep(1);  // the run has opened the store and waits for its folder
        wb::ProjectStore::FromYaml(fixture::ReadFile(DemoPlant()), "demo-plant.yaml",
                                   plant.Store());
        wb::odb::DropCachedConnections();
        held.Release();
        waitpid(child, nullptr, 0);
    }
    const std::string ran = fixture::ReadFile(plant.Dir() + "/ran");
    EXPECT_EQ(ran.rfind("0\n", 0), 0u) << ran;
    EXPECT_NE(ran.find("matsel: waiting for another matsel run in " + plant.Dir() + "\n"),
              std::string::npos)
        << ran;
    EXPECT_GT(plant.ExpectResultsWhole(), 0);
    plant.ExpectDatabasesWhole();
}

// Runs args in a child process while held is kept, does meanwhile after a second (as another
// writer would while holding the lock) and lets the lock go; gives what the child gave.
faults::Ran RunWhileHeld(HeldWorkdir& held, const std::vector<std::string>& args,
                         const std::string& dir, const std::function<void()>& meanwhile) {
    const std::string out = dir + "/.held-run";
    const pid_t child = fork();
    if (child == 0) {
        held.Release();
        faults::Ran ran = faults::Matsel(args, dir);
        fixture::WriteFile(out, std::to_string(ran.exit_code) + "\n" +
                                    std::to_string(ran.micros) + "\n" + ran.err);
        _exit(0);
    }
    sleep(1);
    meanwhile();
    held.Release();
    waitpid(child, nullptr, 0);
    const std::string text = fixture::ReadFile(out);
    fs::remove(out);
    faults::Ran ran;
    const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
    ran.exit_code = std::stoi(text.substr(0, first));
    ran.micros = std::stol(text.substr(first + 1, second - first - 1));
    ran.err = text.substr(second + 1);
    return ran;
}

// A run stores its results in steps (the reset, each grade, the final values, the trial
// costs): a reader between them saw the component without final values, or not at all, with
// exit 0. Readers share the work directory's lock and wait for the run that holds it.
TEST(ConcurrentRuns, ReadersWaitForTheRunThatHoldsTheWorkDirectory) {
    faults::Plant plant;
    ASSERT_EQ(plant.Run().exit_code, 0);
    const std::vector<std::vector<std::string>> readers = {
        {"results", "--all", "--json", "--workdir", plant.Work()},
        {"report", "--workdir", plant.Work(), "--project", plant.Store(), "--csv",
         plant.Dir() + "/plant.csv"},
        {"compare", "--workdir", plant.Work(), "--workdir", plant.Work()},
    };
    for (const auto& args : readers) {
        HeldWorkdir held(plant.Work());
        ASSERT_TRUE(held.Held());
        const faults::Ran ran = RunWhileHeld(held, args, plant.Dir(), [] {});
        EXPECT_EQ(ran.exit_code, 0) << args[0] << ": " << ran.err;
        EXPECT_NE(ran.err.find("matsel: waiting for the matsel run in " + plant.Work() + " to end\n"),
                  std::string::npos)
            << args[0] << ": " << ran.err;
        EXPECT_GE(ran.micros, 900000) << args[0] << " read only once the lock was let go";
    }
}

// Two imports at once each read MATERIAL.yaml, added their fluid and wrote it back: one
// fluid was lost (eight at once kept one of eight), with exit 0. An import holds the
// knowledge-base folder's lock from its first read to its write; here the test holds it and
// adds a fluid meanwhile, as another import would, and both fluids stay.
TEST(ConcurrentRuns, KbImportWaitsForAnotherAndKeepsItsFluids) {
    fixture::TempDir dir;
    const std::string kb = dir / "kb";
    fs::copy(fixture::SourceDir() + "/kb", kb, fs::copy_options::recursive);
    fixture::WriteFile(dir / "t.csv", "fluid,material,grade,t_from,t_to,units\n"
                                      "Imported fluid,SA-516 70,A,0,500,F\n");
    HeldWorkdir held(kb);
    ASSERT_TRUE(held.Held());
    const faults::Ran ran = RunWhileHeld(held, {"kb", "import", "--kb", kb, "t.csv"}, dir.Path(), [&] {
        const std::string other = "  - name: Other fluid - Corrosion\n"
                                  "    slots: {Temperature: 0 to 500, Concentration: 0 to 100}\n";
        std::string text = fixture::ReadFile(kb + "/MATERIAL.yaml");
        fixture::WriteFile(kb + "/MATERIAL.yaml", text + "\n" + other);
    });
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_NE(ran.err.find("matsel: waiting for another matsel kb import in " + kb + "\n"),
              std::string::npos)
        << ran.err;
    const std::string after = fixture::ReadFile(kb + "/MATERIAL.yaml");
    EXPECT_NE(after.find("Imported fluid - Corrosion"), std::string::npos);
    EXPECT_NE(after.find("Other fluid - Corrosion"), std::string::npos) << "kept";
}

}  // namespace

#endif
