// The results of a run read from a folder that cannot be written (a colleague's work directory
// on a read-only share, a read-only copy): results, report and compare read them as they read
// the writable original and write nothing there; a copy taken while a run was writing (a
// write-ahead log with committed changes beside MSRESULT, no index) is refused, never read
// without the changes its log holds.
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "faults_support.h"
#include "odb_store.h"

namespace fs = std::filesystem;

namespace {

// Makes dir and everything below it read-only for the readers of the test: a read-only bind
// mount over it when the tests may mount, else its write permissions taken away (the readers
// then run as nobody when the tests run as root, for whom permissions do not hold, and
// everything in plant_dir, dir among it, is given to nobody). Undone when dropped.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const std::string& dir, const std::string& plant_dir) : dir_(dir) {
        if (faults::Root() && ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            mounted_ = true;
            if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) == 0) {
                how_ = "a read-only bind mount";
                return;
            }
            why_not_ = std::string("remount read-only refused: ") + std::strerror(errno);
            return;
        }
        faults::GiveToNobody(plant_dir);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write |
                                              fs::perms::others_write,
                            fs::perm_options::remove);
        fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write |
                                 fs::perms::others_write,
                        fs::perm_options::remove);
        chmodded_ = true;
        how_ = faults::Root() ? "write permissions removed, read as nobody"
                              : "write permissions removed";
    }
    ~ReadOnlyFolder() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        if (chmodded_) {
            std::error_code ec;
            fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
            for (const auto& entry : fs::recursive_directory_iterator(dir_, ec))
                fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        }
    }
    // "" when the folder is read-only for the readers, else why not.
    std::string Refused() const {
        if (!why_not_.empty()) return why_not_;
        if (faults::Root() && !mounted_) return {};  // nobody's permissions, not testable here
        const std::string probe = dir_ + "/probe";
        if (std::FILE* file = std::fopen(probe.c_str(), "wb")) {
            std::fclose(file);
            fs::remove(probe);
            return "the folder can still be written (" + how_ + ")";
        }
        return {};
    }
    faults::RunOptions Readers() const { return {.unprivileged = !mounted_}; }
    const std::string& How() const { return how_; }

private:
    std::string dir_;
    bool mounted_ = false;
    bool chmodded_ = false;
    std::string how_;
    std::string why_not_;
};

// What the reading commands give for a work directory: results as text and JSON, the report's
// CSV (written outside it), and compare against the writable original.
struct Readings {
    faults::Ran text, json, report, compare;
    std::string csv;
};

Readings Read(const faults::Plant& plant, const std::string& workdir,
              const faults::RunOptions& as) {
    Readings read;
    const std::string csv = plant.Dir() + "/report.csv";
    std::error_code ec;
    fs::remove(csv, ec);
    read.text = faults::Matsel({"results", "--workdir", workdir}, plant.Dir(), as);
    read.json = faults::Matsel({"results", "--workdir", workdir, "--json"}, plant.Dir(), as);
    read.report = faults::Matsel({"report", "--workdir", workdir, "--project", plant.Store(),
                                  "--kb", plant.Kb(), "--csv", csv},
                                 plant.Dir(), as);
    read.compare = faults::Matsel({"compare", "--workdir", plant.Work(), "--workdir", workdir},
                                  plant.Dir(), as);
    if (fs::exists(csv)) read.csv = fixture::ReadFile(csv);
    return read;
}

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.insert(entry.path().lexically_relative(dir).string());
    return names;
}

enum class Log { kNone, kEmpty, kCommitted };

// A copy of the work directory in to; with kCommitted as copied while a writer had committed
// a change to MSRESULT's log and not yet moved it into the file (its -wal copied, no -shm).
void CopyWorkDirectory(const faults::Plant& plant, const fs::path& to, Log log) {
    fs::create_directories(to);
    fs::copy(plant.Work(), to, fs::copy_options::recursive);
    if (log == Log::kEmpty) fixture::WriteFile((to / "MSRESULT-wal").string(), "");
    if (log != Log::kCommitted) return;
    const fs::path writer = fs::path(plant.Dir()) / "writer";
    fs::copy(plant.Work(), writer, fs::copy_options::recursive);
    const std::string db = (writer / "MSRESULT").string();
    auto conn = wb::odb::Connection::Open(db, wb::odb::Connection::Mode::kReadWrite);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->Exec("DELETE FROM slots; DELETE FROM objects;")) << conn->LastError();
    ASSERT_GT(fs::file_size(db + "-wal"), 0u);
    fs::copy_file(db, to / "MSRESULT", fs::copy_options::overwrite_existing);
    fs::copy_file(db + "-wal", to / "MSRESULT-wal");
}

TEST(ReadOnlyResults, ReadAsTheWritableOriginalOrRefusedWithALeftoverLog) {
    faults::Plant plant;
    ASSERT_EQ(plant.Run().exit_code, 0);
    ASSERT_EQ(plant.Run({}, "P-101").exit_code, 0);
    wb::odb::DropCachedConnections();
    const Readings writable = Read(plant, plant.Work(), {});
    ASSERT_EQ(writable.text.exit_code, 0) << writable.text.err;
    ASSERT_EQ(writable.json.exit_code, 0) << writable.json.err;
    ASSERT_EQ(writable.report.exit_code, 0) << writable.report.err;
    ASSERT_NE(writable.text.out.find("E-101"), std::string::npos) << writable.text.out;
    ASSERT_NE(writable.csv.find("P-101"), std::string::npos) << writable.csv;

    struct Case {
        const char* name;
        Log log;
        bool reads;
    };
    const Case cases[] = {
        {"closed cleanly: no log", Log::kNone, true},
        {"an empty log", Log::kEmpty, true},
        {"a log of committed changes", Log::kCommitted, false},
    };
    // The URI SQLite is given escapes what would end or change the path in one.
    const fs::path share = fs::path(plant.Dir()) / "share #1 %41 ?x";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        ASSERT_NO_FATAL_FAILURE(
            CopyWorkDirectory(plant, share / ("copy " + std::to_string(i)), cases[i].log));
    wb::odb::DropCachedConnections();
    const std::set<std::string> before = Names(share.string());

    ReadOnlyFolder read_only(share.string(), plant.Dir());
    if (std::string why = read_only.Refused(); !why.empty())
        GTEST_SKIP() << "the folder could not be made read-only: " << why;
    std::printf("[ read-only folder: %s ]\n", read_only.How().c_str());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string workdir = (share / ("copy " + std::to_string(i))).string();
        const Readings read = Read(plant, workdir, read_only.Readers());
        if (c.reads) {
            EXPECT_EQ(read.text.exit_code, 0) << read.text.err;
            EXPECT_EQ(read.text.out, writable.text.out);
            EXPECT_EQ(read.json.out, writable.json.out);
            EXPECT_EQ(read.report.exit_code, 0) << read.report.err;
            EXPECT_EQ(read.csv, writable.csv);
            EXPECT_EQ(read.compare.exit_code, 0) << read.compare.out << read.compare.err;
            EXPECT_EQ(read.compare.out, "nothing changed\n");
            continue;
        }
        const std::string says = workdir + "/MSRESULT: cannot be read: not closed cleanly: its "
                                           "write-ahead log MSRESULT-wal holds committed changes";
        for (const faults::Ran* ran : {&read.text, &read.json, &read.report, &read.compare}) {
            EXPECT_EQ(ran->exit_code, 2) << ran->out << ran->err;
            EXPECT_NE(ran->err.find(says), std::string::npos) << ran->err;
            EXPECT_NE(ran->err.find("open it in a folder that can be written"), std::string::npos);
        }
        EXPECT_EQ(read.csv, "");
    }
    EXPECT_EQ(Names(share.string()), before) << "a file was made in the read-only folder";
}

// The user's own folder made read-only, MSRESULT in it still writable: SQLite could write it
// no more than in a read-only share (no log index can be made), so it is read as one.
TEST(ReadOnlyResults, WritableFileInAFolderThatIsNot) {
    faults::Plant plant;
    ASSERT_EQ(plant.Run().exit_code, 0);
    faults::GiveToNobody(plant.Dir());
    const faults::RunOptions as = {.unprivileged = true};
    const Readings writable = Read(plant, plant.Work(), as);
    ASSERT_EQ(writable.text.exit_code, 0) << writable.text.err;
    const std::set<std::string> before = Names(plant.Work());
    fs::permissions(plant.Work(), fs::perms::owner_write | fs::perms::group_write |
                                      fs::perms::others_write,
                    fs::perm_options::remove);
    const Readings read = Read(plant, plant.Work(), as);
    fs::permissions(plant.Work(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(read.text.exit_code, 0) << read.text.err;
    EXPECT_EQ(read.text.out, writable.text.out);
    EXPECT_EQ(read.json.out, writable.json.out);
    EXPECT_EQ(read.csv, writable.csv);
    EXPECT_EQ(Names(plant.Work()), before);
}

}  // namespace
#endif
