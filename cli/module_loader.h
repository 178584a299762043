// Loading the material-selection module at run time, as a real host loads its plug-in: by the
// file name beside this program and by the one exported name, call_mat_selection. This pair
// of files is the only place that calls dlopen / LoadLibrary (and finds the program's own
// folder); everything else of the command line stays free of the operating system.
#pragma once

#include <memory>
#include <string>

#include "entry/matsel_export.h"

namespace cli {

// The folder that holds the running program; throws std::runtime_error when it cannot be found.
std::string ExecutableDir();

class Module {
public:
    // Loads libmatsel.so (matsel.dll on Windows) from ExecutableDir() and looks up
    // call_mat_selection; throws std::runtime_error naming the file and the loader's reason.
    static std::unique_ptr<Module> Load();
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    call_mat_selection_fn Entry() const { return entry_; }
    const std::string& Path() const { return path_; }

private:
    Module() = default;
    void* handle_ = nullptr;
    call_mat_selection_fn entry_ = nullptr;
    std::string path_;
};

}  // namespace cli
