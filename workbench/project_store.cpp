// wb::ProjectStore: building a project store from its YAML text, opening one, and what the
// command line needs of it. A store is built whole into a temporary file beside the target,
// with its component descriptions in a new folder, and only then renamed over the target, so
// a refused text or a failure half-way leaves the old store as it was. The store names its
// description folder, and each folder name is new, so the rename switches both at once.
// The description databases are written without disk flushes while the store is built (the
// folder is thrown away on any failure) and flushed in one pass before the store's commit.
#include <filesystem>
#include <random>
#include <sstream>

#include "durable_files.h"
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

// Twelve hex digits, each drawn straight from the random device, give 48 bits. FromYaml draws one
// token per build and uses it for both the temporary store and the description folder, so the two
// belong visibly together.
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
    // Without MOVEFILE_REPLACE_EXISTING the call would fail whenever a store is already at the
    // target. The write-through flag holds the return back until the move has reached the disk. A
    // failure throws, which sends FromYaml into its clean-up.
    if (!MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw std::runtime_error("cannot rename " + from.string() + " to " + to.string());
#else
    // A POSIX rename replaces an existing target atomically. This overload throws on failure, so
    // both branches report trouble the same way.
    fs::rename(from, to);
#endif
}

// A file name made of the component's position and its name, with every character that
// could change the path (separators, drive colons, dots that could climb) replaced.
std::string DescriptionFile(std::size_t position, const std::string& component) {
    // Position 3 and the name "P-101/A.b" give "3-P-101_A_b". The test works on bytes, so a letter
    // stored as two UTF-8 bytes becomes two underscores.
    std::string safe;
    for (char c : component) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == ' ';
        safe += plain ? c : '_';
        // Cutting at 64 bytes can make two long names alike, as can the replacing of characters.
        // The position in front still keeps the files apart.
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

// Writes what a reading of the project text hands over into a new store, with the
// component descriptions in a new folder, inside one transaction that Finish commits. The
// objects go in as they come while the text keeps the store's order (streams, then the
// simulation case, then the areas, with the project's name and unit system before the first of
// them); a text in another order is marked OutOfOrder and built again by a StoreWriter that
// is given the header (Preset) and reads the text once per kind of object (Only). A failed
// write is kept (Failure) and nothing more is written; the caller removes the files.
class StoreWriter : public project::ProjectSink {
public:
    StoreWriter(fs::path store, fs::path desc_dir)
        : store_(std::move(store)),
          desc_dir_(std::move(desc_dir)),
          unflushed_(std::make_unique<odb::UnflushedFolder>(desc_dir_.string())) {}

    void Preset(const std::string& name, int unit_system) {
        name_ = name;
        unit_system_ = unit_system;
        preset_ = true;
    }
    // Writes only the objects of one kind: 1 streams, 2 the simulation case, 3 areas.
    void Only(int rank) { only_ = rank; }

    bool OutOfOrder() const { return out_of_order_; }
    const std::string& Failure() const { return failure_; }
    const std::string& Name() const { return name_; }
    int UnitSystem() const { return unit_system_; }

    // Puts the description databases on the disk (closed first, so that their logs are
    // folded into them), with the folder's entry beside the store; then commits the store and
    // closes it (the store is made now when no object made it yet).
    void Finish() {
        Db();
        odb::DropCachedConnections();
        unflushed_.reset();
        FlushFolder(desc_dir_);
        FlushFolderEntries(desc_dir_.parent_path());
        tx_->Commit();
        tx_.reset();
        db_.reset();
    }
    // Rolls back what Finish did not commit and closes the store.
    void Close() {
        tx_.reset();
        db_.reset();
        unflushed_.reset();
    }

    void Project(const std::string& name) override {
        if (preset_) return;
        if (db_) out_of_order_ = true;
        name_ = name;
    }
    void UnitSystem(int unit_system) override {
        if (preset_) return;
        if (db_) out_of_order_ = true;
        unit_system_ = unit_system;
    }
    void Criteria(SlotList&& slots) override {
        if (only_ <= 1) Write([&] { HoldOrWrite(criteria_, criteria_id_, std::move(slots)); });
    }
    void Config(SlotList&& slots) override {
        if (only_ <= 1) Write([&] { HoldOrWrite(config_, config_id_, std::move(slots)); });
    }
    void Stream(project::StreamDef&& stream) override {
        if (!Takes(1)) return;
        Write([&] {
            ProjectDb& db = Db();
            ObjectRow row;
            row.class_code = stream.type;
            row.parent = db.ProjectId();
            row.name = stream.name;
            row.line_name = stream.line_name;
            WriteSlots(db, db.Insert(row), stream.slots);
        });
    }
    void SimObject(const std::string& case_name, project::SimObjectDef&& object) override {
        if (!Takes(2)) return;
        Write([&] {
            ObjectRow row;
            row.class_code = object.class_code;
            row.parent = ParentId(sim_, project::kClassSimCase, case_name);
            row.name = object.name;
            WriteSlots(*db_, db_->Insert(row), object.slots);
        });
    }
    void SimCaseEnd(const std::string& name) override {
        if (Takes(2)) Write([&] { Named(sim_, project::kClassSimCase, name); });
    }
    void Component(const std::string& area_name, project::ComponentDef&& component) override {
        if (!Takes(3)) return;
        Write([&] {
            ObjectRow row;
            row.class_code = project::kClassItem;
            row.parent = ParentId(area_, project::kClassArea, area_name);
            row.name = component.name;
            row.category = component.category;
            row.item_type = component.item_type;
            row.description = DescriptionFile(++descriptions_, component.name);
            std::int64_t id = db_->Insert(row);
            WriteSlots(*db_, id, component.slots);
            for (const project::ConnectorRow& connector : component.connectors)
                db_->AddConnector(id, connector);
            WriteDescription(desc_dir_ / row.description, component.description);
        });
    }
    void AreaEnd(const std::string& name) override {
        if (Takes(3)) Write([&] { Named(area_, project::kClassArea, name); });
    }

private:
    // The simulation case or the area being written: its row, made with its objects' first
    // or at its end; until its name is known it bears a name no text can give (a control
    // character), renamed at its end.
    struct Container {
        std::int64_t id = 0;
        bool named = false;
    };

    // Whether an object of that rank is written now; one that comes after a later rank marks
    // the text out of order.
    bool Takes(int rank) {
        if (!failure_.empty() || out_of_order_) return false;
        if (only_) return rank == only_;
        if (rank < rank_) {
            out_of_order_ = true;
            return false;
        }
        rank_ = rank;
        return true;
    }

    template <typename Step>
    void Write(Step&& step) {
        if (!failure_.empty()) return;
        try {
            step();
        } catch (const std::exception& e) {
            failure_ = e.what();
            if (failure_.empty()) failure_ = "a write failed";
        }
    }

    // The store, made on first use: schema, project, configuration record, criteria section
    // and the description folder; slots held until then are written.
    ProjectDb& Db() {
        if (db_) return *db_;
        db_ = ProjectDb::Create(store_.string(), name_, unit_system_, desc_dir_.filename().string());
        tx_ = std::make_unique<ProjectDb::Transaction>(*db_);
        ObjectRow criteria;
        criteria.class_code = project::kClassCriteria;
        criteria.parent = db_->ProjectId();
        criteria.name = "Global";
        criteria_id_ = db_->Insert(criteria);
        config_id_ = db_->Children(db_->ProjectId(), project::kClassConfig).front().id;
        WriteSlots(*db_, criteria_id_, criteria_);
        WriteSlots(*db_, config_id_, config_);
        criteria_.clear();
        config_.clear();
        fs::create_directory(desc_dir_);
        return *db_;
    }

    void HoldOrWrite(SlotList& held, const std::int64_t& id, SlotList&& slots) {
        if (!db_) {
            held = std::move(slots);
            return;
        }
        WriteSlots(*db_, id, slots);
    }

    std::int64_t ParentId(Container& parent, int class_code, const std::string& name) {
        ProjectDb& db = Db();
        if (parent.id) return parent.id;
        ObjectRow row;
        row.class_code = class_code;
        row.parent = db.ProjectId();
        parent.named = !name.empty();
        row.name = parent.named ? name : "\x01" + std::to_string(++unnamed_);
        parent.id = db.Insert(row);
        return parent.id;
    }

    // The end of the simulation case or an area: its row gets its name; the next area is new.
    void Named(Container& parent, int class_code, const std::string& name) {
        const std::int64_t id = ParentId(parent, class_code, name);
        if (!parent.named) db_->Rename(id, name);
        parent = {};
    }

    fs::path store_, desc_dir_;
    std::unique_ptr<odb::UnflushedFolder> unflushed_;  // until Finish or Close
    std::shared_ptr<ProjectDb> db_;
    std::unique_ptr<ProjectDb::Transaction> tx_;
    std::string name_;
    int unit_system_ = 0;
    bool preset_ = false;
    int only_ = 0;
    int rank_ = 0;
    bool out_of_order_ = false;
    std::string failure_;
    SlotList criteria_, config_;  // until the store is made
    std::int64_t criteria_id_ = 0, config_id_ = 0;
    Container sim_, area_;
    std::size_t descriptions_ = 0;
    int unnamed_ = 0;
};

// The component names a reading hands over, area by area.
class NameList : public project::ProjectSink {
public:
    std::vector<std::string> names;
    void Project(const std::string&) override {}
    void UnitSystem(int) override {}
    void Criteria(SlotList&&) override {}
    void Config(SlotList&&) override {}
    void Stream(project::StreamDef&&) override {}
    void SimObject(const std::string&, project::SimObjectDef&&) override {}
    void SimCaseEnd(const std::string&) override {}
    void Component(const std::string&, project::ComponentDef&& component) override {
        names.push_back(std::move(component.name));
    }
    void AreaEnd(const std::string&) override {}
};

// The temporary store and description folder of one build beside the store.
struct BuildFiles {
    fs::path temp, desc_dir;
    explicit BuildFiles(const fs::path& store) {
        const std::string token = RandomToken();
        temp = store.parent_path() / (store.filename().string() + ".tmp-" + token);
        desc_dir = store.parent_path() / (store.filename().string() + ".desc-" + token);
    }
    void Remove() const;
};

// The description folder an existing store names, or "" (no store there, not one, or a
// name that is not one of ours: only our own folders are ever removed).
std::string OldDescriptionDir(const fs::path& store) {
    // The error code form keeps a failed look at the path from throwing; it then counts as no
    // store.
    std::error_code ec;
    if (!fs::exists(store, ec)) return {};
    try {
        std::string dir = ProjectDb::Open(store.string())->DescriptionDir();
        // For a store "plant.db" the folder name must begin with "plant.db.desc-" and go on after
        // it. The bare prefix gives "", and so does a folder named after another store.
        const std::string ours = store.filename().string() + ".desc-";
        if (dir.size() > ours.size() && dir.compare(0, ours.size(), ours) == 0) return dir;
    } catch (const std::exception&) {
    }
    return {};
}

// Removes a folder of description databases, closing cached connections to them first.
void RemoveFolder(const fs::path& dir) {
    odb::DropCachedConnections();
    // Errors are swallowed: a folder that cannot be deleted stays behind, and the caller carries
    // on. A folder that was never created is no error either.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BuildFiles::Remove() const {
    std::error_code ec;
    fs::remove(temp, ec);
    fs::remove(temp.string() + "-journal", ec);
    RemoveFolder(desc_dir);
}

}  // namespace

// Members are destroyed in reverse order, so the simulation case and the project go before the
// database handle they were built on.
struct ProjectStore::State {
    std::string path;
    fs::path folder;  // absolute: the module may run in another current directory
    std::shared_ptr<ProjectDb> db;
    std::unique_ptr<CqvProject> project;
    std::unique_ptr<CqvSimCase> simcase;
};

ProjectStore::ProjectStore() : state_(std::make_unique<State>()) {}
// Defined here, where State is a complete type; the unique_ptr could not delete it from a place
// that sees only a forward declaration.
ProjectStore::~ProjectStore() = default;

std::unique_ptr<ProjectStore> ProjectStore::FromYaml(const std::string& yaml_text,
                                                     const std::string& source,
                                                     const std::string& store_path) {
    std::istringstream in(yaml_text);
    return FromYaml(in, source, store_path);
}

std::unique_ptr<ProjectStore> ProjectStore::FromYaml(std::istream& in, const std::string& source,
                                                     const std::string& store_path) {
    const fs::path store = fs::absolute(store_path);
    const std::string old_dir = OldDescriptionDir(store);
    const std::istream::pos_type start = in.tellg();
    BuildFiles files(store);
    auto writer = std::make_unique<StoreWriter>(files.temp, files.desc_dir);
    // Removes what the build wrote, on every way out but the last rename.
    struct Discard {
        std::unique_ptr<StoreWriter>& writer;
        BuildFiles& files;
        bool keep = false;
        ~Discard() {
            if (keep) return;
            writer->Close();
            files.Remove();
        }
    } discard{writer, files};
    auto failed = [&](const std::string& why) {
        return InputError(store_path, 0, "cannot build the project store: " + why);
    };
    const project::StreamIndex streams = project::ReadProject(in, source, *writer);
    if (!writer->Failure().empty()) throw failed(writer->Failure());
    if (writer->OutOfOrder()) {
        // Built again, the objects of each kind from a reading of their own.
        writer->Close();
        files.Remove();
        files = BuildFiles(store);
        auto again = std::make_unique<StoreWriter>(files.temp, files.desc_dir);
        again->Preset(writer->Name(), writer->UnitSystem());
        writer = std::move(again);
        for (int rank = 1; rank <= 3; ++rank) {
            in.clear();
            in.seekg(start);
            if (!in) throw InputError(source, 0, "cannot read the file again");
            writer->Only(rank);
            project::ReadProject(in, source, *writer, &streams);
            if (!writer->Failure().empty()) throw failed(writer->Failure());
        }
    }
    try {
        writer->Finish();
        ReplaceFile(files.temp, store);
    } catch (const std::exception& e) {
        throw failed(e.what());
    }
    discard.keep = true;
    // The old folder goes only once the rename is on the disk: a crash before then may
    // leave the old store, which names it.
    bool renamed = true;
    try {
        FlushFolderEntries(store.parent_path());
    } catch (const std::exception&) {
        renamed = false;  // the old folder is left behind rather than risked
    }
    if (renamed && !old_dir.empty() && old_dir != files.desc_dir.filename().string())
        RemoveFolder(store.parent_path() / old_dir);
    return Open(store_path);
}

std::vector<std::string> ProjectStore::CheckYaml(const std::string& yaml_text,
                                                 const std::string& source) {
    std::istringstream in(yaml_text);
    return CheckYaml(in, source);
}

std::vector<std::string> ProjectStore::CheckYaml(std::istream& in, const std::string& source) {
    NameList list;
    project::ReadProject(in, source, list);
    return std::move(list.names);
}

std::unique_ptr<ProjectStore> ProjectStore::Open(const std::string& store_path) {
    std::unique_ptr<ProjectStore> store(new ProjectStore);
    State& s = *store->state_;
    s.path = store_path;
    try {
        s.folder = fs::absolute(store_path).parent_path();
        s.db = ProjectDb::Open(store_path);
        std::optional<ObjectRow> project = s.db->Get(s.db->ProjectId());
        // Thrown inside the try block, so it reaches the caller as an InputError with the store
        // path, like other failures to open.
        if (!project) throw project::DbError("no project");
        s.project = std::make_unique<CqvProject>(new project::ProjectImpl(s.db, *project));
        // Only the first simulation case is used; with none, the pointer stays null.
        std::vector<ObjectRow> sims = s.db->Children(project->id, project::kClassSimCase);
        if (!sims.empty())
            s.simcase = std::make_unique<CqvSimCase>(new project::SimCaseImpl(s.db, sims.front()));
    } catch (const std::exception& e) {
        throw InputError(store_path, 0, e.what());
    }
    // Placed after the try block, so a store that fails to open never replaces the current
    // project.
    project::SetCurrentProject(s.db);
    return store;
}

const std::string& ProjectStore::Path() const { return state_->path; }
// This pointer and the one from SimCase() belong to the store and end with it.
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

// Gives "" for an unknown component, for a file name that IsPlainName refuses, and for a store
// that names no folder. Whether the file exists is not checked.
std::string ProjectStore::DescriptionPath(const std::string& component) const {
    std::optional<ObjectRow> row = state_->db->FindComponent(component);
    if (!row || !project::IsPlainName(row->description) || state_->db->DescriptionDir().empty())
        return {};
    return (state_->folder / state_->db->DescriptionDir() / row->description).string();
}

}  // namespace wb
