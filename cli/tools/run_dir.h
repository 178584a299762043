// Where matsel-tools runs the module: a directory of its own (a new temporary one, removed with
// its contents, or one the caller names and keeps) made the current directory for the length
// of a run, since the module's set-up makes its results database in the current directory.
#pragma once

#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "workbench.h"

namespace tools {

namespace fs = std::filesystem;

// A new directory under the system's temporary directory, removed with its contents (the host
// first lets go of every database file in it).
class RunDir {
public:
    explicit RunDir(const std::string& given) {
        if (!given.empty()) {
            path_ = fs::absolute(given);
            return;
        }
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::ostringstream name;
            name << "matsel-explain-" << std::hex << random() << random();
            fs::path candidate = fs::temp_directory_path() / name.str();
            if (fs::create_directory(candidate)) {
                path_ = candidate;
                owned_ = true;
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary directory in " +
                                 fs::temp_directory_path().string());
    }
    ~RunDir() {
        if (!owned_) return;
        wb::Host::Get().Reset();  // closes cached database connections
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool owned_ = false;
};

class CurrentDir {
public:
    explicit CurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~CurrentDir() {
        std::error_code ec;
        fs::current_path(previous_, ec);
    }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    fs::path previous_;
};

}  // namespace tools
