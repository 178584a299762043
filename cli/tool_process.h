// Starting matsel-tools, the program beside matsel that links the module's internals (for
// explain and the rule-text check): by its path in this program's folder, with an argument
// vector and no shell, sharing this program's standard streams, and waiting for its end.
// This pair of files is the only place of the command line that starts a process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cli {

// The file a matsel-tools process hands its answer over in: a fresh name in the system's
// temporary folder (matsel-WHAT-TOKEN.json), created new and empty here (throws when it cannot
// be, e.g. a link planted under the name), removed when this goes out of scope, whatever the
// process left there.
class HandOverFile {
public:
    explicit HandOverFile(const std::string& what);
    ~HandOverFile();
    HandOverFile(const HandOverFile&) = delete;
    HandOverFile& operator=(const HandOverFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs ExecutableDir()/matsel-tools (matsel-tools.exe on Windows) with args and gives its exit
// code (a program ended by a signal gives 2). Throws std::runtime_error naming the file when it
// cannot be started.
int RunTools(const std::vector<std::string>& args);

}  // namespace cli
