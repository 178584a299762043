// matsel-tools ends with matsel: a `matsel explain` killed while its tools process waits on a
// locked knowledge-base file leaves no tools process running (it would otherwise wait out the
// busy timeouts of its reads, alone).
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "faults_support.h"
#include "odb_store.h"

namespace fs = std::filesystem;

namespace {

// The process whose parent is parent, or 0.
pid_t ChildOf(pid_t parent) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
            ppid == parent && state != 'Z')
            return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

TEST(ChildProcesses, ToolsEndWithMatsel) {
    faults::Plant plant;
    // Another process holds MATERIAL locked for writing: every read of it waits.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        close(done[1]);
        auto conn = wb::odb::Connection::Open(plant.Kb() + "/MATERIAL",
                                              wb::odb::Connection::Mode::kReadWrite);
        const char answer = conn && conn->Exec("BEGIN EXCLUSIVE") ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(2);
        char c;
        while (read(done[0], &c, 1) < 0) {
        }
        _exit(0);
    }
    close(done[0]);
    close(ready[1]);
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    const pid_t matsel = fork();
    if (matsel == 0) {
        close(done[1]);
        close(ready[0]);
        const std::string bin = fixture::BinDir() + "/matsel";
        execl(bin.c_str(), bin.c_str(), "explain", "--project", plant.Store().c_str(),
              "--component", "E-101", "--kb", plant.Kb().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_t tools = 0;
    for (int i = 0; i < 500 && !tools; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tools = ChildOf(matsel);
    }
    ASSERT_NE(tools, 0) << "matsel-tools never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // it is waiting on the lock
    kill(matsel, SIGKILL);
    waitpid(matsel, nullptr, 0);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {  // well within one busy timeout (3 s)
        gone = !Alive(tools);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(done[1]);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(gone) << "matsel-tools " << tools << " still runs after matsel was killed";
    if (!gone) kill(tools, SIGKILL);
}

}  // namespace
#endif
