/*
 * Runs programs in child processes and inspects the databases they leave behind. Matsel, Sql,
 * IntegrityCheck and Dump all end in Spawn, which captures both output streams in files and
 * reports how the child ended. Plant builds its databases inside the test process through the
 * workbench library, then drops the cached connections so that the children work on files this
 * process no longer holds open. ExpectDatabasesWhole judges the files as SQLite databases, while
 * ExpectResultsWhole follows the names stored in the results from object to object.
 */
#include "faults_support.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "host/qv_lists.h"
#include "host/qv_odb.h"
#include "odb_store.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace faults {

namespace {

// Serves as user id and as group id, both for the child in Spawn and for the files in
// GiveToNobody, so an unprivileged child owns what was given away.
constexpr uid_t kNobody = 65534;

// Runs argv (argv[0] a path) in dir with output captured; see Matsel.
// library_dir, when not empty, becomes the child's LD_LIBRARY_PATH.
Ran Spawn(const std::vector<std::string>& argv, const std::string& dir, const RunOptions& options,
          const std::string& library_dir = "") {
    fixture::TempDir capture;
    const std::string out = capture / "out", err = capture / "err";
    fixture::WriteFile(out, "");  // there even when the child is killed before it opens them
    fixture::WriteFile(err, "");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // These files are opened before the change of user below, because open descriptors stay
        // usable afterwards even where nobody could not open the paths. From here to execv each
        // failure leaves through _exit, which skips the exit handlers and stdio buffers copied
        // from the test process: 126 means the setup failed, 127 that execv did.
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(126);
        if (chdir(dir.c_str()) != 0) _exit(126);
        // Soft and hard limit get the same value, so the program finds no higher hard limit to
        // raise itself to. Descriptors already open stay open.
        if (options.max_open_files > 0) {
            const rlimit limit{static_cast<rlim_t>(options.max_open_files),
                               static_cast<rlim_t>(options.max_open_files)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
        }
        // The group has to change first: once setuid has given up root, setgid would be refused.
        // Without root the option has no effect and the child keeps the user of the tests.
        if (options.unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        if (!library_dir.empty() && setenv("LD_LIBRARY_PATH", library_dir.c_str(), 1) != 0)
            _exit(126);
        // The pointers refer to the strings in argv, which outlive the call, and execv needs the
        // closing null pointer to find the end.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // Zero is a real delay, killing at the first poll that finds the child running; a negative
    // value waits without a bound. The deadline counts from before the fork, so a delay of 5000 us
    // includes process start and is noticed after roughly 25 sleeps of 200 us or fewer.
    if (options.kill_after_us >= 0) {
        // Sleep in small steps, so a child that ends early is not waited for to the end.
        const auto deadline = start + std::chrono::microseconds(options.kill_after_us);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                // The child may end by itself between the poll and this signal. It is not yet
                // reaped, so its process id cannot have been reused, and waitpid then reports its
                // own exit code instead of SIGKILL.
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            usleep(200);
        }
    } else {
        waitpid(child, &status, 0);
    }
    Ran ran;
    ran.micros = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
    // At most one of the two applies and the other field keeps its default: a killed child gives
    // exit_code -1 and signal 9, a normal end gives its code and signal 0.
    if (WIFEXITED(status)) ran.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
    ran.out = fixture::ReadFile(out);
    ran.err = fixture::ReadFile(err);
    return ran;
}

std::string Matsel() { return fixture::BinDir() + "/matsel"; }

// A copy of the built programs and libraries (matsel, matsel-tools, libmatsel, libworkbench)
// in a folder every user can enter, made once per test process and removed at its end. The
// build tree may sit in a folder only its owner can enter (a root user's home, a mktemp -d
// folder), which an unprivileged child could not reach. The copy's libraries are found through
// LD_LIBRARY_PATH, which comes before the programs' run path into the build tree.
class ReachableCopy {
public:
    ReachableCopy() {
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "matsel-programs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        for (const char* name : {"matsel", "matsel-tools", "libmatsel.so", "libworkbench.so"})
            fs::copy_file(fs::path(fixture::BinDir()) / name, dir_ / name);
        // mkdtemp creates the folder for its owner alone (0700); this opens it to 0755, so others
        // can enter and read but not write.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    ~ReachableCopy() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which would end the
        // process inside a destructor.
        fs::remove_all(dir_, ec);
    }
    std::string Dir() const { return dir_.string(); }

private:
    fs::path dir_;
};

}  // namespace

Ran Matsel(const std::vector<std::string>& args, const std::string& dir,
           const RunOptions& options) {
    std::vector<std::string> argv = {Matsel()};
    std::string library_dir;
    // Tests not running as root skip the copy, since Spawn then leaves the user unchanged and the
    // build tree stays reachable.
    if (options.unprivileged && Root()) {
        static const ReachableCopy copy;  // removed when the test process ends
        argv = {copy.Dir() + "/matsel"};
        library_dir = copy.Dir();
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, dir, options, library_dir);
}

bool Root() { return geteuid() == 0; }

void GiveToNobody(const std::string& dir) {
    if (!Root()) return;
    auto give = [](const fs::path& p) {
        // lchown changes a symbolic link itself, so a link pointing out of the folder does not
        // hand over its target.
        if (lchown(p.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown " + p.string());
    };
    // The iterator lists the contents but not dir itself, which therefore needs its own call.
    give(dir);
    for (const auto& entry : fs::recursive_directory_iterator(dir)) give(entry.path());
}

std::string IntegrityCheck(const std::string& path) {
    // The path must be absolute, because the child first changes into its parent folder: a
    // relative a/b would be looked up as a/a/b. The same holds for Sql and Dump.
    const Ran ran = Spawn({"/usr/bin/sqlite3", path, "PRAGMA integrity_check"},
                          fs::path(path).parent_path().string(), {});
    // Error text is joined in, so a shell that prints a complaint cannot yield a bare "ok".
    std::string text = ran.out + ran.err;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string Sql(const std::string& path, const std::string& sql) {
    const Ran ran = Spawn({"/usr/bin/sqlite3", path, sql}, fs::path(path).parent_path().string(), {});
    // A shell ended by a signal throws too, as its exit_code is -1. The output keeps its final
    // newline, so a count of zero comes back as "0\n".
    if (ran.exit_code != 0) throw std::runtime_error("sqlite3 " + path + ": " + ran.err);
    return ran.out;
}

std::string Dump(const std::string& path) {
    const Ran ran = Matsel({"odb", "dump", path}, fs::path(path).parent_path().string());
    return ran.exit_code == 0 ? ran.out : "dump failed: " + ran.err;
}

Plant::Plant() {
    fs::create_directories(dir_ / "work");
    for (const auto& entry : fs::directory_iterator(fixture::SourceDir() + "/kb"))
        if (entry.path().extension() == ".yaml")
            wb::LoadObjectDatabaseFile(entry.path().string(), dir_ / "kb");
    wb::ProjectStore::FromYaml(
        fixture::ReadFile(fixture::SourceDir() + "/examples/demo-plant.yaml"), "demo-plant.yaml",
        Store());
    wb::odb::DropCachedConnections();
}

Ran Plant::Run(const RunOptions& options, const std::string& component) const {
    return Matsel({"run", "--project", Store(), "--component", component, "--kb", Kb(),
                   "--workdir", Work(), "--yes", "--quiet"},
                  Work(), options);
}

void Plant::ExpectDatabasesWhole() const {
    for (const auto& entry : fs::recursive_directory_iterator(Dir())) {
        if (!entry.is_regular_file()) continue;
        std::FILE* f = std::fopen(entry.path().c_str(), "rb");
        if (!f) continue;
        char head[16] = {};
        const size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        // The SQLite header is 16 bytes, the 15 compared here and a closing NUL. Shorter files,
        // including empty ones, and files of other kinds such as reports are passed over.
        if (n < sizeof head || std::string(head, 15) != "SQLite format 3") continue;
        EXPECT_EQ(IntegrityCheck(entry.path().string()), "ok") << entry.path();
    }
}

int Plant::ExpectResultsWhole(const std::string& component) const {
    const std::string db = Results();
    wb::odb::DropCachedConnections();
    int objects = 0;
    {
        CqvGenericObject results(0, db.c_str(), component.c_str(), 0, nullptr, 0);
        // A run killed early may leave no results object for the component, which counts as zero
        // and not as a failure; a caller that expects results checks the count.
        if (!results.IsValid()) return 0;
        for (const char* index : {"Material Slot List", "Allowance Slot List"}) {
            CqvSlot listed;
            // The value is a list of slot names on this same object, and each of those slots names
            // further objects: a slot "Shell material" holding "Shell material-A-E-101" leads to
            // one object to open.
            results.GetValue(index, listed);
            std::vector<std::string> slots;
            if (listed.IsList())
                for (int i = 0; i < listed.List().GetLength(); ++i)
                    slots.emplace_back(listed.List().GetTextAt(i));
            for (const std::string& slot : slots) {
                CqvSlot names;
                if (!results.GetValue(slot.c_str(), names)) continue;  // no candidates stored
                std::vector<std::string> objects_named;
                // A slot may hold a single name as text or several as a list, and both forms end
                // up in the same vector.
                if (names.IsText()) objects_named.emplace_back(names.Text());
                if (names.IsList())
                    for (int i = 0; i < names.List().GetLength(); ++i)
                        objects_named.emplace_back(names.List().GetTextAt(i));
                for (const std::string& name : objects_named) {
                    SCOPED_TRACE(slot + " -> " + name);
                    CqvGenericObject object(0, db.c_str(), name.c_str(), 0, nullptr, 0);
                    EXPECT_TRUE(object.IsValid());
                    CStrList slot_names;
                    object.GetSlots(slot_names);
                    if (std::string(index) == "Material Slot List") {
                        EXPECT_TRUE(slot_names.IsMember("Class"));
                        EXPECT_TRUE(slot_names.IsMember("Material"));
                    }
                    // Names are counted, not distinct objects: one listed under two slots adds
                    // two.
                    ++objects;
                }
            }
        }
    }
    // The handles above are closed by the end of their block before the connections are dropped,
    // so the next child run does not meet one held here.
    wb::odb::DropCachedConnections();
    return objects;
}

}  // namespace faults

#endif
