// wb::ProjectStore: building a project store from its YAML text, opening one, and what the
// command line needs of it. A store is built whole into a temporary file beside the target,
// with its component descriptions in a new folder, and only then renamed over the target, so
// a refused text or a failure half-way leaves the old store as it was. The store names its
// description folder, and each folder name is new, so the rename switches both at once.
#include <filesystem>
#include <random>

#include "host/qv_odb.h"
#include "odb_store.h"
#include "project_impl.h"
#include "project_yaml.h"
#include "workbench.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace wb {

using project::ObjectRow;
using project::ProjectDb;
using project::SlotList;

namespace {

std::string RandomToken() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string token;
    for (int i = 0; i < 12; ++i) token += "0123456789abcdef"[digit(device)];
    return token;
}

// Replaces to with from in one step.
void ReplaceFile(const fs::path& from, const fs::path& to) {
#if defined(_WIN32)
    if (!MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw std::runtime_error("cannot rename " + from.string() + " to " + to.string());
#else
    fs::rename(from, to);
#endif
}

// A file name made of the component's position and its name, with every character that
// could change the path (separators, drive colons, dots that could climb) replaced.
std::string DescriptionFile(std::size_t position, const std::string& component) {
    std::string safe;
    for (char c : component) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == ' ';
        safe += plain ? c : '_';
        if (safe.size() >= 64) break;
    }
    return std::to_string(position) + "-" + safe;
}

void WriteSlots(ProjectDb& db, std::int64_t object, const SlotList& slots) {
    for (const auto& [name, value] : slots) db.WriteSlot(object, name, value);
}

// The component description database: the object "ZEK Component" with the given slots.
void WriteDescription(const fs::path& path, const SlotList& slots) {
    const std::string file = path.string();
    {
        // Made here first for the reason when it cannot be (no file descriptor left, say).
        std::string why;
        if (!odb::Connection::Open(file, odb::Connection::Mode::kCreateNew, &why))
            throw std::runtime_error("cannot create the description database " + file + ": " + why);
    }
    CqvODB odb(0, file.c_str(), 1);
    if (!odb.IsValid() || !odb.Exists())
        throw std::runtime_error("cannot create the description database " + file);
    CqvGenericObject object(0, file.c_str(), "ZEK Component", 1, nullptr, 0);
    if (!object.IsValid()) throw std::runtime_error("cannot write " + file);
    for (const auto& [name, value] : slots) {
        int done = 0;
        switch (value.kind) {
            case SlotValue::kText:
                done = object.SetValue(name.c_str(), value.text.c_str());
                break;
            case SlotValue::kNumber:
                done = object.SetValue(name.c_str(), value.number, value.units.c_str());
                break;
            case SlotValue::kList: {
                CStrList list;
                for (const std::string& item : value.list) list.Append(item.c_str());
                done = object.SetValue(name.c_str(), list);
                break;
            }
        }
        if (!done) throw std::runtime_error("cannot write slot '" + name + "' to " + file);
    }
}

// Writes the model into the new store at store and the descriptions into desc_dir.
void Build(const project::ProjectDef& def, const fs::path& store, const fs::path& desc_dir) {
    std::shared_ptr<ProjectDb> db =
        ProjectDb::Create(store.string(), def.name, def.unit_system, desc_dir.filename().string());
    std::vector<std::pair<std::string, const SlotList*>> descriptions;
    {
        ProjectDb::Transaction tx(*db);
        const std::int64_t project = db->ProjectId();
        ObjectRow criteria;
        criteria.class_code = project::kClassCriteria;
        criteria.parent = project;
        criteria.name = "Global";
        WriteSlots(*db, db->Insert(criteria), def.criteria);
        WriteSlots(*db, db->Children(project, project::kClassConfig).front().id, def.config);
        for (const project::StreamDef& stream : def.streams) {
            ObjectRow row;
            row.class_code = stream.type;
            row.parent = project;
            row.name = stream.name;
            row.line_name = stream.line_name;
            WriteSlots(*db, db->Insert(row), stream.slots);
        }
        if (def.simulation_case) {
            ObjectRow sim;
            sim.class_code = project::kClassSimCase;
            sim.parent = project;
            sim.name = def.simulation_case->name;
            std::int64_t sim_id = db->Insert(sim);
            for (const project::SimObjectDef& object : def.simulation_case->objects) {
                ObjectRow row;
                row.class_code = object.class_code;
                row.parent = sim_id;
                row.name = object.name;
                WriteSlots(*db, db->Insert(row), object.slots);
            }
        }
        for (const project::AreaDef& area : def.areas) {
            ObjectRow area_row;
            area_row.class_code = project::kClassArea;
            area_row.parent = project;
            area_row.name = area.name;
            std::int64_t area_id = db->Insert(area_row);
            for (const project::ComponentDef& component : area.components) {
                ObjectRow row;
                row.class_code = project::kClassItem;
                row.parent = area_id;
                row.name = component.name;
                row.category = component.category;
                row.item_type = component.item_type;
                row.description = DescriptionFile(descriptions.size() + 1, component.name);
                std::int64_t id = db->Insert(row);
                WriteSlots(*db, id, component.slots);
                for (const project::ConnectorRow& connector : component.connectors)
                    db->AddConnector(id, connector);
                descriptions.emplace_back(row.description, &component.description);
            }
        }
        tx.Commit();
    }
    fs::create_directory(desc_dir);
    for (const auto& [file, slots] : descriptions) WriteDescription(desc_dir / file, *slots);
}

// The description folder an existing store names, or "" (no store there, not one, or a
// name that is not one of ours: only our own folders are ever removed).
std::string OldDescriptionDir(const fs::path& store) {
    std::error_code ec;
    if (!fs::exists(store, ec)) return {};
    try {
        std::string dir = ProjectDb::Open(store.string())->DescriptionDir();
        const std::string ours = store.filename().string() + ".desc-";
        if (dir.size() > ours.size() && dir.compare(0, ours.size(), ours) == 0) return dir;
    } catch (const std::exception&) {
    }
    return {};
}

// Removes a folder of description databases, closing cached connections to them first.
void RemoveFolder(const fs::path& dir) {
    odb::DropCachedConnections();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

struct ProjectStore::State {
    std::string path;
    fs::path folder;  // absolute: the module may run in another current directory
    std::shared_ptr<ProjectDb> db;
    std::unique_ptr<CqvProject> project;
    std::unique_ptr<CqvSimCase> simcase;
};

ProjectStore::ProjectStore() : state_(std::make_unique<State>()) {}
ProjectStore::~ProjectStore() = default;

std::unique_ptr<ProjectStore> ProjectStore::FromYaml(const std::string& yaml_text,
                                                     const std::string& source,
                                                     const std::string& store_path) {
    project::ProjectDef def = project::ParseProject(yaml_text, source);
    const fs::path store = fs::absolute(store_path);
    const std::string token = RandomToken();
    const fs::path temp = store.parent_path() / (store.filename().string() + ".tmp-" + token);
    const fs::path desc_dir = store.parent_path() / (store.filename().string() + ".desc-" + token);
    const std::string old_dir = OldDescriptionDir(store);
    auto discard = [&] {
        std::error_code ec;
        fs::remove(temp, ec);
        fs::remove(temp.string() + "-journal", ec);
        RemoveFolder(desc_dir);
    };
    try {
        Build(def, temp, desc_dir);
        ReplaceFile(temp, store);
    } catch (const std::exception& e) {
        discard();
        throw InputError(store_path, 0, std::string("cannot build the project store: ") + e.what());
    }
    if (!old_dir.empty() && old_dir != desc_dir.filename().string())
        RemoveFolder(store.parent_path() / old_dir);
    return Open(store_path);
}

std::vector<std::string> ProjectStore::CheckYaml(const std::string& yaml_text,
                                                 const std::string& source) {
    const project::ProjectDef parsed = project::ParseProject(yaml_text, source);
    std::vector<std::string> names;
    for (const project::AreaDef& area : parsed.areas)
        for (const project::ComponentDef& component : area.components)
            names.push_back(component.name);
    return names;
}

std::unique_ptr<ProjectStore> ProjectStore::Open(const std::string& store_path) {
    std::unique_ptr<ProjectStore> store(new ProjectStore);
    State& s = *store->state_;
    s.path = store_path;
    try {
        s.folder = fs::absolute(store_path).parent_path();
        s.db = ProjectDb::Open(store_path);
        std::optional<ObjectRow> project = s.db->Get(s.db->ProjectId());
        if (!project) throw project::DbError("no project");
        s.project = std::make_unique<CqvProject>(new project::ProjectImpl(s.db, *project));
        std::vector<ObjectRow> sims = s.db->Children(project->id, project::kClassSimCase);
        if (!sims.empty())
            s.simcase = std::make_unique<CqvSimCase>(new project::SimCaseImpl(s.db, sims.front()));
    } catch (const std::exception& e) {
        throw InputError(store_path, 0, e.what());
    }
    project::SetCurrentProject(s.db);
    return store;
}

const std::string& ProjectStore::Path() const { return state_->path; }
CqvProject* ProjectStore::Project() { return state_->project.get(); }
CqvSimCase* ProjectStore::SimCase() { return state_->simcase.get(); }

CqvProjectObject* ProjectStore::OpenComponent(const std::string& name) {
    try {
        std::optional<ObjectRow> row = state_->db->FindComponent(name);
        if (!row) return nullptr;
        return new CqvProjectObject(new project::ItemImpl(state_->db, *row));
    } catch (const std::exception& e) {
        // A store that cannot be read now (busy, say) is not one without the component.
        throw InputError(state_->path, 0, e.what());
    }
}

std::string ProjectStore::NoSuchComponent(const std::string& name,
                                          const std::vector<std::string>& known) {
    std::string list;
    for (const std::string& other : known) list += (list.empty() ? "" : ", ") + other;
    return "no component \"" + name + "\" in the project" +
           (list.empty() ? std::string(" (it has none)") : " (it has: " + list + ")");
}

std::vector<std::string> ProjectStore::ComponentNames() const {
    std::vector<std::string> names;
    for (const ObjectRow& row : state_->db->Components()) names.push_back(row.name);
    return names;
}

void ProjectStore::LetOthersWrite() { state_->db->EndSharedRead(); }

std::string ProjectStore::DescriptionPath(const std::string& component) const {
    std::optional<ObjectRow> row = state_->db->FindComponent(component);
    if (!row || !project::IsPlainName(row->description) || state_->db->DescriptionDir().empty())
        return {};
    return (state_->folder / state_->db->DescriptionDir() / row->description).string();
}

}  // namespace wb
