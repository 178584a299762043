// The project YAML loader. A refused text must be refused with an InputError and leave nothing
// in the folder; an accepted one must give a store that opens again, with a valid project and
// every component reachable by its name, its description database beside it.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "entries.h"
#include "host/qv_project.h"
#include "scratch.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {
bool Empty(const fs::path& dir) { return fs::is_empty(dir); }
}  // namespace

int ProjectYaml(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const fs::path dir = ScratchPath("project");
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string store_path = (dir / "PLANT").string();

    std::unique_ptr<wb::ProjectStore> store;
    try {
        store = wb::ProjectStore::FromYaml(text, "fuzz.yaml", store_path);
    } catch (const wb::InputError& e) {
        FUZZ_CHECK(std::string(e.what()).size() > 0, "a refusal without a reason");
        FUZZ_CHECK(e.line() >= 0, "a negative line");
        FUZZ_CHECK(Empty(dir), "a refused project left files behind");
        return 0;
    }
    FUZZ_CHECK(store && store->Project() && store->Project()->IsValid(), "no valid project");
    const auto names = store->ComponentNames();
    store.reset();

    std::unique_ptr<wb::ProjectStore> again;
    try {
        again = wb::ProjectStore::Open(store_path);
    } catch (const wb::InputError& e) {
        Fail(std::string("an accepted project does not open again: ") + e.what());
    }
    FUZZ_CHECK(again->ComponentNames() == names, "components differ when opened again");
    for (const std::string& name : names) {
        std::unique_ptr<CqvProjectObject> component(again->OpenComponent(name));
        FUZZ_CHECK(component && component->IsValid(), "component '" + name + "' does not open");
        FUZZ_CHECK(fs::exists(again->DescriptionPath(name)),
                   "no description database for '" + name + "'");
    }
    return 0;
}

}  // namespace fuzz
