// Child processes with their resource accounting (see spawn.h).
#include "spawn.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace bench {

// Forks, redirects the child's streams, executes the program and waits for it, filling the result
// as each stage succeeds. If the fork fails, started stays false. A relative log is opened before
// the change of folder, so it is resolved against the caller's folder, whereas a relative program
// path is resolved against cwd.
ChildResult Spawn(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::string& log) {
    ChildResult result;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const std::string out = log.empty() ? "/dev/null" : log;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int sink = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || sink < 0 || dup2(in, 0) < 0 || dup2(sink, 1) < 0 || dup2(sink, 2) < 0 ||
            chdir(cwd.c_str()) != 0)
            _exit(127);
        // Returns only on failure; the caller then sees exit code 127 with started true, as for a
        // failed redirection.
        execv(args[0], args.data());
        _exit(127);
    }
    result.started = true;
    int status = 0;
    struct rusage usage {};
    // A signal may interrupt the wait, which is then simply repeated.
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) return result;
    result.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child ended by a signal keeps the default -1.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.user_seconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    result.system_seconds =
        static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    result.peak_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return result;
}

}  // namespace bench
