// Starting matsel-tools: the same arguments, standard handles shared, waited for. The tools
// end with matsel: killed when matsel dies (Linux: PR_SET_PDEATHSIG; Windows: a job object
// that kills its processes when its last handle, matsel's, closes), so that a killed
// `matsel kb check` leaves nothing running.
#include "tool_process.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "common.h"
#include "module_loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace cli {

namespace {

#if defined(_WIN32)
constexpr const char* kToolsFile = "matsel-tools.exe";

// One argument quoted so that the program's command-line parser gives it back unchanged:
// backslashes are literal except before a quote, where they and the quote are escaped.
std::wstring QuoteArgument(const std::wstring& arg) {
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') ++it, ++backslashes;
        if (it == arg.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
            out.push_back(L'"');
        } else {
            out.append(backslashes, L'\\');
            out.push_back(*it);
        }
    }
    out.push_back(L'"');
    return out;
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}
#else
constexpr const char* kToolsFile = "matsel-tools";
#endif

}  // namespace

HandOverFile::HandOverFile(const std::string& what)
    : path_(fs::temp_directory_path() /
            ("matsel-" + what + "-" + RandomToken() + RandomToken() + ".json")) {
    // Made here, new and empty, before matsel-tools writes into it: a name planted in the
    // shared temporary folder (a link to another file) fails this instead of being written
    // through.
    std::FILE* made = CreateNewFile(path_.string());
    if (!made)
        throw std::runtime_error("cannot make the hand-over file " + path_.string() +
                                 Reason(errno));
    std::fclose(made);
}

HandOverFile::~HandOverFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
}

int RunTools(const std::vector<std::string>& args) {
    const std::string path = (fs::path(ExecutableDir()) / kToolsFile).string();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(_WIN32)
    std::wstring command = QuoteArgument(fs::path(path).wstring());
    for (const std::string& arg : args) command += L" " + QuoteArgument(Wide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // Kill on close: the job, and the tools with it, go when matsel's handle does.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(job);
            job = nullptr;
        }
    }
    if (!CreateProcessW(fs::path(path).wstring().c_str(), command.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
        if (job) CloseHandle(job);
        throw std::runtime_error("cannot start " + path + " (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    // A process already in a job that forbids nesting cannot join ours: it then runs as before.
    if (job) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (job) CloseHandle(job);
    return static_cast<int>(code);
#else
    std::vector<std::string> owned;
    owned.push_back(path);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // fork and exec rather than posix_spawn, for the death signal; the child reports an exec
    // failure through a pipe that a successful exec closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(errno));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
#if defined(__linux__)
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (::getppid() != parent) ::_exit(127);  // matsel died before the signal was set
        ::execve(path.c_str(), argv.data(), environ);
        const int error = errno;
        [[maybe_unused]] ssize_t n = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int exec_error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(exec_error));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("lost " + path + ": " + std::strerror(errno));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
#endif
}

}  // namespace cli
