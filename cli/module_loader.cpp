// The dlopen / LoadLibrary seam (see module_loader.h).
#include "module_loader.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace cli {

namespace {
#if defined(_WIN32)
constexpr const char* kModuleFile = "matsel.dll";

// The error code is fetched before anything else, because later system calls may overwrite it.
// When Windows has no text for it, the pointer stays null and the result is the bare number, such
// as "error 126".
std::string LastErrorText() {
    DWORD code = GetLastError();
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text itself and expects the address of a
    // pointer, hence the cast. IGNORE_INSERTS is needed because no arguments are supplied for
    // placeholders such as %1.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string out = text ? text : ("error " + std::to_string(code));
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}
#else
constexpr const char* kModuleFile = "libmatsel.so";
#endif
}  // namespace

std::string ExecutableDir() {
#if defined(_WIN32)
    // A path that does not fit is cut and the buffer size returned, so only a smaller result is
    // complete. The buffer doubles until then: 260, 520, 1040 characters.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) throw std::runtime_error("cannot find the program's folder: " + LastErrorText());
        if (n < buffer.size()) return fs::path(buffer.data()).parent_path().string();
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find the program's folder: " + ec.message());
    return self.parent_path().string();
#endif
}

// The constructor is private, so std::make_unique cannot be used here.
std::unique_ptr<Module> Module::Load() {
    std::unique_ptr<Module> module(new Module);
    module->path_ = (fs::path(ExecutableDir()) / kModuleFile).string();
#if defined(_WIN32)
    HMODULE handle = LoadLibraryW(fs::path(module->path_).wstring().c_str());
    if (!handle) throw std::runtime_error("cannot load " + module->path_ + ": " + LastErrorText());
    // Stored before the symbol lookup, so that a throw below lets the destructor unload the
    // library.
    module->handle_ = handle;
    FARPROC entry = GetProcAddress(handle, "call_mat_selection");
    if (!entry)
        throw std::runtime_error(module->path_ + " does not export call_mat_selection: " +
                                 LastErrorText());
    // void (*)() is the generic function pointer both casts may pass through without a warning.
    module->entry_ = reinterpret_cast<call_mat_selection_fn>(reinterpret_cast<void (*)()>(entry));
#else
    // RTLD_NOW resolves the module's undefined functions at once, so a missing one fails here with
    // a message and not in the middle of a selection.
    void* handle = dlopen(module->path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw std::runtime_error("cannot load " + module->path_ + ": " + (why ? why : "unknown"));
    }
    module->handle_ = handle;
    // Clears any older error, so that the text read after dlsym belongs to dlsym.
    dlerror();
    void* entry = dlsym(handle, "call_mat_selection");
    if (!entry) {
        const char* why = dlerror();
        throw std::runtime_error(module->path_ + " does not export call_mat_selection" +
                                 (why ? std::string(": ") + why : std::string()));
    }
    module->entry_ = reinterpret_cast<call_mat_selection_fn>(entry);
#endif
    return module;
}

// The pointer from Entry() must not be called after this. The handle is null when loading itself
// failed.
Module::~Module() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

}  // namespace cli
