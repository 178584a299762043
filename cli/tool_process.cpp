/*
 * Builds the path of a helper program in this program's own folder, starts it with the given
 * arguments and blocks until it ends, turning its end into an int. One branch uses CreateProcessW,
 * which takes a single command line, so the arguments are widened and quoted first; the other uses
 * posix_spawn, which takes them as a vector. Buffered output is flushed before either start, and a
 * failed start throws instead of giving a code.
 */
#include "tool_process.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "module_loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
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

int RunTools(const std::vector<std::string>& args) {
    const std::string path = (fs::path(ExecutableDir()) / kToolsFile).string();
    // The child writes to the same streams, so text still buffered here would otherwise appear
    // after its output.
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
    if (!CreateProcessW(fs::path(path).wstring().c_str(), command.data(), nullptr, nullptr, TRUE,
                        0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start " + path + " (error " +
                                 std::to_string(GetLastError()) + ")");
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays 2 if the exit code cannot be read.
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
#else
    // All strings must be in place before pointers into them are taken below, since a growing
    // vector may move them.
    std::vector<std::string> owned;
    owned.push_back(path);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("lost " + path + ": " + std::strerror(errno));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
#endif
}

}  // namespace cli
