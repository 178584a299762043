// Runs a program as a child process and gives what the operating system accounted for it:
// wall time, user and system time, and the peak resident set (wait4's rusage). For the
// benchmarks that must measure a separate process: a whole plant through the matsel command
// line, and one run's peak memory.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildResult {
    bool started = false;
    int exit_code = -1;  // -1 when it did not exit normally
    double wall_seconds = 0;
    double user_seconds = 0;
    double system_seconds = 0;
    double peak_rss_mb = 0;  // ru_maxrss, in MiB (includes the parent's resident set at the fork)
};

// argv[0] is the program's path. The child runs in cwd with stdin from /dev/null and its
// standard output and error appended to log (or /dev/null when log is empty).
ChildResult Spawn(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::string& log);

}  // namespace bench
