// The module by its exported name, and plants copied from a pristine store (see module.h).
#include "module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

#include "bench_env.h"
#include "entry/matsel_export.h"

namespace fs = std::filesystem;

namespace bench {

// Loads the selection library at run time and runs it on a disposable work copy of a plant's
// store. A Module resolves the entry point once, and Call passes it objects taken from the store.
// A Plant prepares its pristine store on construction but holds no open store until Fresh has
// copied and opened it, so Fresh must come before Store, and again after Close. Fresh also changes
// the process's current directory and the one shared host.
Module::Module() {
    const std::string path = (fs::path(BinDir()) / "libmatsel.so").string();
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error("cannot load " + path + ": " + dlerror());
    entry_ = dlsym(library_, "call_mat_selection");
    if (!entry_) throw std::runtime_error(path + " does not export call_mat_selection");
}

Module::~Module() {
    if (library_) dlclose(library_);
}

int Module::Call(wb::ProjectStore& store, const std::string& component) const {
    std::unique_ptr<CqvProjectObject> item(store.OpenComponent(component));
    if (!item) throw std::runtime_error("no component " + component);
    // Held in a local so that the pointer from c_str() stays valid for the whole call; item
    // likewise lives until the call returns.
    const std::string description = store.DescriptionPath(component);
    auto call = reinterpret_cast<call_mat_selection_fn>(entry_);
    return call(nullptr, nullptr, nullptr, nullptr, store.Project(), item.get(), store.SimCase(),
                nullptr, description.c_str());
}

void SetHost(const std::string& kb, bool ok) {
    wb::Host& host = wb::Host::Get();
    host.SetQuiet(true);
    host.SetKnowledgeBase(kb);
    host.SetAnswer(ok ? wb::Answer::kOk : wb::Answer::kCancel);
    host.ClearRecords();
}

Plant::Plant(std::string kb, const std::string& plant_yaml, std::string dir,
             const std::string& pristine)
    : kb_(std::move(kb)), dir_(std::move(dir)) {
    pristine_ = pristine.empty() ? (fs::path(dir_) / "pristine").string() : pristine;
    work_ = (fs::path(dir_) / "work").string();
    const std::string pristine_store = (fs::path(pristine_) / "plant.db").string();
    if (!plant_yaml.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(pristine_);
        auto store = wb::ProjectStore::FromYaml(ReadText(plant_yaml), plant_yaml, pristine_store);
        components_ = store->ComponentNames();
    } else {
        // The store is opened only to read the names and closes with this statement, before any
        // copy is made.
        components_ = wb::ProjectStore::Open(pristine_store)->ComponentNames();
        fs::create_directories(dir_);
    }
    store_path_ = (fs::path(work_) / "plant.db").string();
}

Plant::~Plant() {
    store_.reset();
    std::error_code ec;
    fs::remove_all(work_, ec);
}

void Plant::Fresh(bool ok) {
    store_.reset();
    // Steps out of the work folder, which an earlier Fresh made current, before it is removed.
    fs::current_path(dir_);
    wb::Host::Get().Reset();  // closes cached connections before their files go
    std::error_code ec;
    fs::remove_all(work_, ec);
    // Existing files are not overwritten: if the removal above left some behind, the copy throws
    // instead of mixing two runs.
    fs::copy(pristine_, work_, fs::copy_options::recursive);
    store_ = wb::ProjectStore::Open(store_path_);
    fs::current_path(work_);
    SetHost(kb_, ok);
}

}  // namespace bench
