// Where the run writes cannot be written: a read-only work directory (with and without the
// results of an earlier run), a read-only MATL_SEL.MRP, and a full disk under the report (a
// device that is always full, and a small full tmpfs, each mounted over the report file when
// the tests may mount). The run gives 0, matsel says what could not be written, and nothing is
// corrupted: the databases are whole, what was there before is unchanged, and the next run,
// the fault gone, succeeds.
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "faults_support.h"

namespace fs = std::filesystem;

namespace {

const fs::perms kReadOnlyDir = fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
const fs::perms kReadOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

void ExpectSays(const faults::Ran& ran, const std::string& what) {
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    EXPECT_NE(ran.err.find(what), std::string::npos) << ran.err;
}

TEST(WorkDirectory, ReadOnlyBeforeTheFirstRun) {
    faults::Plant plant;
    faults::GiveToNobody(plant.Dir());
    fs::permissions(plant.Work(), kReadOnlyDir);
    ExpectSays(plant.Run({.unprivileged = true}),
               "MSRESULT cannot be created in " + plant.Work() +
                   " (the folder cannot be written: Permission denied)");
    EXPECT_TRUE(fs::is_empty(plant.Work()));
    plant.ExpectDatabasesWhole();
    fs::permissions(plant.Work(), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(plant.Run({.unprivileged = true}).exit_code, 0);
}

TEST(WorkDirectory, ReadOnlyWithEarlierResults) {
    faults::Plant plant;
    ASSERT_EQ(plant.Run().exit_code, 0);
    faults::GiveToNobody(plant.Dir());
    const std::string results = faults::Dump(plant.Results());
    const std::string report = fixture::ReadFile(plant.Report());
    fs::permissions(plant.Work(), kReadOnlyDir);
    ExpectSays(plant.Run({.unprivileged = true}),
               "MSRESULT in " + plant.Work() +
                   " cannot be written (its folder cannot be written: Permission denied): "
                   "nothing was run");
    EXPECT_EQ(faults::Dump(plant.Results()), results);
    EXPECT_EQ(fixture::ReadFile(plant.Report()), report);
    plant.ExpectDatabasesWhole();
    fs::permissions(plant.Work(), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(plant.Run({.unprivileged = true}).exit_code, 0);
}

TEST(WorkDirectory, ReadOnlyReport) {
    faults::Plant plant;
    ASSERT_EQ(plant.Run().exit_code, 0);
    faults::GiveToNobody(plant.Dir());
    const std::string report = fixture::ReadFile(plant.Report());
    fs::permissions(plant.Report(), kReadOnlyFile);
    ExpectSays(plant.Run({.unprivileged = true}),
               "the report MATL_SEL.MRP could not be written in " + plant.Work() +
                   ": Permission denied");
    EXPECT_EQ(fixture::ReadFile(plant.Report()), report);
    plant.ExpectDatabasesWhole();
    EXPECT_GT(plant.ExpectResultsWhole(), 0);
    fs::permissions(plant.Report(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(plant.Run({.unprivileged = true}).exit_code, 0);
}

// Every file below dir with its contents, for comparing a folder before and after.
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[entry.path().string()] = entry.is_regular_file() ? fixture::ReadFile(entry.path().string()) : "";
    return files;
}

TEST(WorkDirectory, ResultsNotWritableLeaveEverythingAsItWas) {
    faults::Plant plant;
    const std::string yaml = plant.Dir() + "/plant.yaml";
    fs::copy_file(fixture::SourceDir() + "/examples/demo-plant.yaml", yaml);
    const std::vector<std::string> args = {"run",       "--project", yaml,     "--all", "--kb",
                                           plant.Kb(), "--workdir", plant.Work(), "--yes", "--quiet"};
    ASSERT_EQ(faults::Matsel(args, plant.Work()).exit_code, 0);
    faults::GiveToNobody(plant.Dir());
    fs::permissions(plant.Results(), kReadOnlyFile);
    const std::map<std::string, std::string> before = Files(plant.Work());
    const faults::Ran ran = faults::Matsel(args, plant.Work(), {.unprivileged = true});
    ExpectSays(ran, "the results database MSRESULT in " + plant.Work() +
                        " cannot be written (Permission denied): nothing was run");
    EXPECT_EQ(ran.out.find("reports in"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.err.find("reports in"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(plant.Results() + "-wal"));
    EXPECT_FALSE(fs::exists(plant.Results() + "-shm"));
    EXPECT_TRUE(Files(plant.Work()) == before) << "the work directory changed (store, kb, costs)";
    fs::permissions(plant.Results(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(faults::Matsel(args, plant.Work(), {.unprivileged = true}).exit_code, 0);
}

// A file system with no space left, mounted for the test (root only), removed afterwards.
class FullTmpfs {
public:
    explicit FullTmpfs(const std::string& dir) : dir_(dir) {
        fs::create_directories(dir_);
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0) return;
        mounted_ = true;
        std::FILE* f = std::fopen((dir_ + "/filler").c_str(), "wb");
        char block[1024] = {};
        while (f && std::fwrite(block, 1, sizeof block, f) == sizeof block) {
        }
        if (f) std::fclose(f);
    }
    ~FullTmpfs() {
        if (mounted_) ::umount(dir_.c_str());
    }
    bool Mounted() const { return mounted_; }

private:
    std::string dir_;
    bool mounted_ = false;
};

// A file or device mounted over another file (root only), unmounted afterwards: unlike a
// symbolic link, which the report writer refuses, the report file itself is then the full one.
class BindMount {
public:
    BindMount(const std::string& from, const std::string& onto) : onto_(onto) {
        mounted_ = ::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (mounted_) ::umount(onto_.c_str());
    }
    bool Mounted() const { return mounted_; }

private:
    std::string onto_;
    bool mounted_ = false;
};

TEST(WorkDirectory, FullDiskForTheReport) {
    if (!faults::Root()) GTEST_SKIP() << "needs root (bind mounts)";
    faults::Plant plant;
    ASSERT_EQ(plant.Run().exit_code, 0);
    FullTmpfs tmpfs(plant.Dir() + "/full");
    struct Target {
        const char* name;
        std::string path;
        std::string says;
    };
    const std::string says = "the report MATL_SEL.MRP could not be written in " + plant.Work();
    std::vector<Target> targets = {{"a device that is always full", "/dev/full", says}};
    if (tmpfs.Mounted()) {
        targets.push_back({"a full tmpfs", plant.Dir() + "/full/MATL_SEL.MRP",
                           says + ": No space left on device"});
        fixture::WriteFile(targets.back().path, "");  // a file fits: no data blocks yet
    } else {
        std::printf("[ no tmpfs (mounting refused): /dev/full only ]\n");
    }
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        fs::remove(plant.Report());
        fixture::WriteFile(plant.Report(), "");
        {
            BindMount mount(target.path, plant.Report());
            if (!mount.Mounted()) GTEST_SKIP() << "bind mount refused";
            ExpectSays(plant.Run(), target.says);
        }
        plant.ExpectDatabasesWhole();
        EXPECT_GT(plant.ExpectResultsWhole(), 0);
        fs::remove(plant.Report());
    }
    EXPECT_EQ(plant.Run().exit_code, 0);
}

}  // namespace
#endif
