// The project store's SQLite layer (see project_db.h).
#include "project_db.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>

#include "name_text.h"
#include "sqlite_guard.h"
#include "workbench.h"

namespace wb::project {

namespace {

// How long a statement waits for another process's lock on the store before it fails.
constexpr int kBusyTimeoutMs = 5000;

// Create writes these two values into meta, and LoadMeta accepts a store only when both are equal
// to them. Changing either one makes every store already written fail to open.
constexpr const char* kFormat = "matsel project store";
constexpr const char* kVersion = "1";

// The names a store holds (objects, line names, slots, connectors), each with what it is.
constexpr const char* kNamesSql = R"sql(
SELECT 'object', id, name FROM objects
UNION ALL SELECT 'line name of object', id, line_name FROM objects WHERE line_name IS NOT NULL
UNION ALL SELECT 'slot of object', object, name FROM slots
UNION ALL SELECT 'connector of object', component, name FROM connectors)sql";

// Object ids use AUTOINCREMENT so that an id is never given twice: a handle on a deleted
// object must not come to name a later one.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE objects(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  class INTEGER NOT NULL,
  parent INTEGER REFERENCES objects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  line_name TEXT,
  category TEXT,
  item_type TEXT,
  description TEXT,
  UNIQUE(parent, class, name));
CREATE INDEX objects_line ON objects(parent, class, line_name);
CREATE TABLE slots(
  id INTEGER PRIMARY KEY,
  object INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  kind INTEGER NOT NULL,
  text TEXT,
  number REAL,
  units TEXT,
  UNIQUE(object, name));
CREATE TABLE slot_items(
  slot INTEGER NOT NULL REFERENCES slots(id) ON DELETE CASCADE,
  idx INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY(slot, idx));
CREATE TABLE connectors(
  id INTEGER PRIMARY KEY,
  component INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  port_function TEXT,
  object_name TEXT NOT NULL,
  class_id INTEGER NOT NULL,
  UNIQUE(component, name));
)sql";

// ReadObject takes the columns by position, so this order and its indexes must change together.
// FindComponent and Components spell out the same order with an "o." prefix and have to follow as
// well.
constexpr const char* kObjectColumns =
    "id, class, parent, name, line_name, category, item_type, description";

// Turns the NULLs of a row into the values callers see: no parent becomes 0, a missing line name
// becomes the object's name, and a missing description becomes an empty text. Category and item
// type stay unset, so there NULL and an empty text remain different.
ObjectRow ReadObject(const Query& q) {
    ObjectRow row;
    row.id = q.Int(0);
    row.class_code = static_cast<int>(q.Int(1));
    row.parent = q.IsNull(2) ? 0 : q.Int(2);
    row.name = q.Text(3);
    row.line_name = q.IsNull(4) ? row.name : q.Text(4);
    if (!q.IsNull(5)) row.category = q.Text(5);
    if (!q.IsNull(6)) row.item_type = q.Text(6);
    row.description = q.Text(7);
    return row;
}

// The range test accepts every number from kText to kList, so the cast is right only while the
// enumerators between them have no gaps.
SlotValue::Kind ReadKind(std::int64_t stored) {
    if (stored < SlotValue::kText || stored > SlotValue::kList) throw DbError("unknown slot kind");
    return static_cast<SlotValue::Kind>(stored);
}

std::string Message(sqlite3* db, const std::string& what) {
    return what + ": " + sqlite::ErrorText(db);
}

}  // namespace

// Tells whether a name can stand as one path component: "notes.txt" passes, while "a/b", "C:" and
// ".." do not. LoadMeta applies it to the stored description folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

// Insert stores a line name for these four types and leaves it NULL for other objects, which keeps
// FindStream's second lookup to streams.
bool IsStreamType(int type) { return type == 3005 || type == 3105 || type == 3205 || type == 3305; }
bool StreamHasOwnValues(int type) { return type == 3105 || type == 3305; }

// ---- Query

Query::Query(sqlite3* db, sqlite3_stmt* stmt, bool owned, bool* in_use)
    : db_(db), stmt_(stmt), owned_(owned), in_use_(in_use) {}

Query::Query(Query&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), owned_(other.owned_), in_use_(other.in_use_) {
    // With no statement the moved-from Query does nothing in its destructor, so the statement is
    // released once and the cache entry is not marked free while the new Query still uses it.
    other.stmt_ = nullptr;
    other.in_use_ = nullptr;
}

// A cached statement is reset and its bindings are cleared, so the next user starts from the
// beginning with all parameters NULL. A private one is finalized. The in-use mark goes last, when
// the statement is ready to be handed out again.
Query::~Query() {
    if (!stmt_) return;
    if (owned_) {
        sqlite3_finalize(stmt_);
    } else {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    if (in_use_) *in_use_ = false;
}

// Parameters count from 1, while the columns read by Int, Real and Text count from 0. All values
// must be bound before the first Step, because SQLite refuses to bind to a statement that is
// running.
Query& Query::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw DbError(Message(db_, "bind"));
    return *this;
}

Query& Query::Bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) throw DbError(Message(db_, "bind"));
    return *this;
}

Query& Query::Bind(int index, const std::string& value) {
    // The length is checked before it is cast to int for SQLite.
    if (std::string why = sqlite::TooLong(db_, value.size()); !why.empty())
        throw DbError("a text of " + why);
    // SQLITE_TRANSIENT makes SQLite take its own copy, so callers may pass a temporary, as
    // LoadMeta does with its key.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw DbError(Message(db_, "bind"));
    return *this;
}

// An unset value becomes NULL, but an empty string is stored as an empty text.
Query& Query::Bind(int index, const std::optional<std::string>& value) {
    return value ? Bind(index, *value) : BindNull(index);
}

Query& Query::BindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) throw DbError(Message(db_, "bind"));
    return *this;
}

// Returns true while there is a row to read and false at the end. Any other result throws,
// including a lock that outlasted the busy timeout and a broken UNIQUE or foreign key constraint.
bool Query::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(Message(db_, "project store"));
}

void Query::Run() {
    while (Step()) {
    }
}

// A NULL column reads as 0 here and in Real; callers that must tell the two apart ask IsNull
// first.
std::int64_t Query::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Query::Real(int column) const { return sqlite3_column_double(stmt_, column); }
// The text is fetched before its byte count because fetching may convert the value and change its
// length. Building the string from that count keeps any zero bytes inside it.
std::string Query::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    if (!text && sqlite3_column_type(stmt_, column) != SQLITE_NULL)
        throw DbError(Message(db_, "read"));  // SQLite could not make the text (out of memory)
    return text ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}
bool Query::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// ---- ProjectDb

ProjectDb::ProjectDb(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {
    // The timeout is set first, so that the later statements on this connection already wait for a
    // lock.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    std::string why;
    // SQLite enforces foreign keys only on connections that ask for it. Without this, deleting an
    // object would leave its children, slots and connectors behind, since ON DELETE CASCADE would
    // not act.
    if (sqlite::Harden(db_, &why) &&
        sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = Message(db_, "cannot turn on foreign keys");
    // A constructor that throws gets no destructor call, so the connection has to be closed here.
    if (!why.empty()) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(why);
    }
}

// Every statement must be finalized before the close, because sqlite3_close refuses a connection
// that still has some. For the same reason no Query may outlive its ProjectDb.
ProjectDb::~ProjectDb() {
    EndRead();
    sqlite3_finalize(version_stmt_);
    for (auto& [sql, entry] : statements_) sqlite3_finalize(entry.stmt);
    sqlite3_close(db_);
}

// While someone holds the store, the first query opens a read transaction that later queries
// share, so they all see one state of the store and remembered answers stay valid. It does nothing
// without a hold or inside a transaction that is already open. If BEGIN fails, the query simply
// runs on its own.
void ProjectDb::EnsureRead() {
    // Some errors make SQLite roll back by itself; autocommit is then on again although in_read_
    // still says otherwise.
    if (in_read_ && sqlite3_get_autocommit(db_)) in_read_ = false;  // ended by an error
    if (holds_ == 0 || in_read_ || !sqlite3_get_autocommit(db_)) return;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    in_read_ = true;
    ++transactions_;
    CheckVersion();
}

// Commits only a transaction that EnsureRead began, never one that belongs to a Transaction
// object.
void ProjectDb::EndRead() {
    if (!in_read_) return;
    in_read_ = false;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

// Only the last holder ends the shared read: with two holds the first Release leaves it open.
void ProjectDb::Release() {
    if (holds_ > 0 && --holds_ == 0) EndRead();
}

// SQLite's data_version changes when another connection has committed to the store, but not for
// commits made here. So an equal number lets the remembered answers live on into the new
// transaction, and a different one drops them. If it cannot be read, version stays -2, everything
// is forgotten, and checked_ = 0 turns remembering off.
void ProjectDb::CheckVersion() {
    std::int64_t version = -2;
    if (!version_stmt_)
        sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &version_stmt_, nullptr);
    if (version_stmt_ && sqlite3_step(version_stmt_) == SQLITE_ROW)
        version = sqlite3_column_int64(version_stmt_, 0);
    // Without the reset the statement would stay active and could keep its read of the store open.
    if (version_stmt_) sqlite3_reset(version_stmt_);
    if (version < 0 || version != data_version_) Forget();
    data_version_ = version;
    checked_ = version < 0 ? 0 : transactions_;
}

// Answers may be used only inside the transaction whose data version was checked. Once it has
// ended, another process may write, so the autocommit test turns this false until the next
// transaction is checked.
bool ProjectDb::Remembering() const {
    return checked_ != 0 && checked_ == transactions_ && !sqlite3_get_autocommit(db_);
}

void ProjectDb::Forget() {
    ++changes_;
    // last_found_ points into found_, so it must not survive the clear below.
    last_found_ = nullptr;
    exists_.clear();
    found_.clear();
}

// ---- FoundNames

std::size_t FoundNames::SlotOf(std::size_t hash, const std::string& name) const {
    // The table size is a power of two, so the mask works as a remainder: with 64 slots, hash 130
    // starts at slot 2. The search moves on one slot at a time, wrapping at the end, and returns
    // either the slot of this name or the first empty one. It ends because Set keeps at least half
    // of the slots empty. The caller must make sure that the table is not empty.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].entry != 0) {
        // A slot's entry is an index plus one, which leaves 0 to mean empty. Comparing the stored
        // hashes first avoids most of the string comparisons.
        if (slots_[i].hash == hash && entries_[slots_[i].entry - 1].name == name) return i;
        i = (i + 1) & mask;
    }
    return i;
}

// There are two kinds of "no": nullptr means the name was never asked for, while a pointer to an
// empty optional means the store is known not to have it. Copy the row before the next Set, which
// may move the entries.
const std::optional<ObjectRow>* FoundNames::Lookup(const std::string& name) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[SlotOf(std::hash<std::string>{}(name), name)];
    return slot.entry ? &entries_[slot.entry - 1].row : nullptr;
}

void FoundNames::Set(const std::string& name, std::optional<ObjectRow> row) {
    // Keeps the table at most half full. The first name makes 2 > 0 and creates 64 slots; the 33rd
    // makes 66 > 64 and doubles them to 128. This must come before SlotOf, since growing changes
    // where names belong.
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const std::size_t hash = std::hash<std::string>{}(name);
    Slot& slot = slots_[SlotOf(hash, name)];
    if (slot.entry) {
        entries_[slot.entry - 1].row = std::move(row);
        return;
    }
    entries_.push_back(Entry{name, std::move(row)});
    slot.hash = hash;
    // Taken after the push, the size is the new entry's index plus one.
    slot.entry = static_cast<std::uint32_t>(entries_.size());
}

void FoundNames::Grow() {
    // Only the slots are laid out anew; the entries keep their indexes. The names are already
    // distinct, so each slot needs just the next free place, found from its stored hash without
    // reading the name.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.entry) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].entry) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

// ---- ProjectDb

FoundNames& ProjectDb::FoundUnder(std::int64_t parent, int class_code) {
    // Class codes lie between -16 and 65519; object ids are far below 2^47.
    const std::int64_t key = parent * 65536 + (class_code + 16);
    // The low 65536 values of the key hold the class, so pairs cannot collide: parent 2 with class
    // 5 gives 131072 + 21 = 131093. Lookups that repeat the last pair skip the map.
    if (!last_found_ || key != last_under_) {
        last_found_ = &found_[key];  // stays in place while found_ grows
        last_under_ = key;
    }
    return *last_found_;
}

// Opens an existing store and hands it out only after its schema, its meta values and its names
// have been checked. The file is never created here.
std::shared_ptr<ProjectDb> ProjectDb::Open(const std::string& path) {
    std::error_code ec;
    if (std::string link = SqliteFileLinkProblem(path); !link.empty()) throw DbError(link);
    if (!std::filesystem::is_regular_file(path, ec)) throw DbError("no such project store");
    sqlite3* raw = nullptr;
    // One thread at a time uses the store: SQLite's locking of each call is not needed.
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. The error text is read from it
        // before it is closed.
        std::string why = Message(raw, "cannot open");
        sqlite3_close(raw);
        throw DbError(why);
    }
    std::shared_ptr<ProjectDb> db(new ProjectDb(raw, path));
    // The path may have changed between the first check and the opening, so it is looked at again.
    // From here on db owns the connection, and a throw closes it.
    if (std::string link = LinkProblem(path); !link.empty()) throw DbError(link);
    std::string foreign, bad_name;
    try {
        foreign = sqlite::ForeignSchema(db->db_, kSchema);
        if (foreign.empty()) {
            db->LoadMeta();
            bad_name = db->ControlCharacterInNames();
        }
    } catch (const std::exception& e) {
        // A store another process is writing is still a store: say so, not "not one".
        const int code = sqlite3_errcode(raw) & 0xff;
        // Extended result codes are on, so only the low byte is compared: SQLITE_BUSY_SNAPSHOT is
        // 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw DbError("busy: another process kept it locked for more than " +
                          std::to_string(kBusyTimeoutMs / 1000) + " s (" + e.what() +
                          "); run again when it has ended");
        throw DbError("not a project store");
    }
    // This and the next error are thrown outside the try block; inside it, the handler would
    // replace them with "not a project store".
    if (!foreign.empty())
        throw DbError("the store holds " + foreign +
                      ", which matsel did not create; it is not used (build it again from its "
                      "project text)");
    if (!bad_name.empty())
        throw DbError(bad_name + "; it is not used (build it again from its project text)");
    return db;
}

std::shared_ptr<ProjectDb> ProjectDb::Create(const std::string& path,
                                             const std::string& project_name, int unit_system,
                                             const std::string& description_dir) {
    if (std::string link = SqliteFileLinkProblem(path); !link.empty()) throw DbError(link);
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string why = Message(raw, "cannot create");
        sqlite3_close(raw);
        throw DbError(why);
    }
    std::shared_ptr<ProjectDb> db(new ProjectDb(raw, path));
    // The schema, the meta values and the first two objects are committed together. On an error
    // tx, declared after db, is destroyed first and rolls back while the connection is still open.
    // A file that already holds these tables makes the CREATE TABLE fail and is left as it was.
    Transaction tx(*db);
    db->Exec(kSchema);
    auto meta = [&](const char* key, const std::string& value) {
        db->Prepare("INSERT INTO meta(key, value) VALUES(?, ?)")
            .Bind(1, std::string(key))
            .Bind(2, value)
            .Run();
    };
    meta("format", kFormat);
    meta("version", kVersion);
    meta("unit_system", std::to_string(unit_system));
    meta("description_dir", description_dir);
    ObjectRow project;
    project.class_code = kClassProject;
    project.name = project_name;
    std::int64_t project_id = db->Insert(project);
    ObjectRow config;
    config.class_code = kClassConfig;
    config.parent = project_id;
    config.name = "Configuration";
    db->Insert(config);
    tx.Commit();
    // Reads the values back to fill project_id_, unit_system_ and description_dir_, under the same
    // checks that Open applies.
    db->LoadMeta();
    return db;
}

std::string ProjectDb::ControlCharacterInNames() {
    // For slots and connectors the id column is that of the object they belong to, so the message
    // always leads to an object.
    Query q = Prepare(kNamesSql);
    while (q.Step()) {
        const std::string name = q.Text(2);
        if (std::string what = ControlCharacterIn(name); !what.empty()) {
            // The name is shown up to its first control character ("... at byte N").
            const std::size_t plain = std::stoul(what.substr(what.rfind(' ') + 1)) - 1;
            // If the finding ends in "at byte 3", plain is 2 and only the first two bytes of the
            // name are shown.
            return "a name holds " + what + ": the " + q.Text(0) + " " + std::to_string(q.Int(1)) +
                   " named \"" + name.substr(0, plain) + "...\"";
        }
    }
    return {};
}

// Every missing or unfit value throws, and so does std::stoi on a text that is no number; Open
// turns all of these into one message.
void ProjectDb::LoadMeta() {
    auto read = [&](const char* key) {
        Query q = Prepare("SELECT value FROM meta WHERE key = ?");
        q.Bind(1, std::string(key));
        if (!q.Step()) throw DbError(std::string("missing ") + key);
        return q.Text(0);
    };
    if (read("format") != kFormat || read("version") != kVersion) throw DbError("not a store");
    unit_system_ = std::stoi(read("unit_system"));
    description_dir_ = read("description_dir");
    if (!description_dir_.empty() && !IsPlainName(description_dir_))
        throw DbError("bad description folder");
    // The project is the object without a parent; its id is the starting point for the stream and
    // component lookups.
    Query q = Prepare("SELECT id FROM objects WHERE class = ? AND parent IS NULL");
    q.Bind(1, std::int64_t{kClassProject});
    if (!q.Step()) throw DbError("no project");
    project_id_ = q.Int(0);
}

void ProjectDb::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied before being freed.
        std::string why = error ? error : "error";
        sqlite3_free(error);
        throw DbError("project store: " + why);
    }
}

// Statements are cached by their SQL text. A free one is reused; when the cached one is still held
// by a live Query, the caller gets a private statement that is finalized with its Query. This lets
// loops over the same SQL nest. The Query keeps a pointer to entry.in_use, so entries of
// statements_ must not move or be erased while in use.
Query ProjectDb::Prepare(const std::string& sql) {
    EnsureRead();
    CachedStatement& entry = statements_[sql];
    if (entry.stmt && !entry.in_use) {
        entry.in_use = true;
        return Query(db_, entry.stmt, false, &entry.in_use);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
        throw DbError(Message(db_, "prepare"));
    if (!entry.stmt) {
        entry.stmt = stmt;
        entry.in_use = true;
        return Query(db_, stmt, false, &entry.in_use);
    }
    return Query(db_, stmt, true, nullptr);
}

ProjectDb::Transaction::Transaction(ProjectDb& db) : db_(db) {
    db_.EndRead();  // a write takes its own transaction
    // IMMEDIATE takes the write lock at once, so waiting for another process happens here and not
    // halfway through the changes. SQLite does not nest transactions, so a second Transaction
    // inside this one throws.
    db_.Exec("BEGIN IMMEDIATE");
    // Counted before CheckVersion, which copies the number into checked_; the other way round,
    // nothing would be remembered in this transaction.
    ++db_.transactions_;
    db_.CheckVersion();
}

ProjectDb::Transaction::~Transaction() {
    if (done_) return;
    // The result is ignored, because SQLite may have rolled back already and a destructor should
    // not throw.
    sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    db_.Forget();  // what this transaction inserted is gone again
}

void ProjectDb::Transaction::Commit() {
    db_.Exec("COMMIT");
    // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back.
    done_ = true;
}

bool ProjectDb::Exists(std::int64_t id) {
    EnsureRead();
    // Asked after EnsureRead, which may just have opened and checked the transaction. Both answers
    // are remembered, also that an id does not exist.
    const bool remembering = Remembering();
    if (remembering) {
        auto it = exists_.find(id);
        if (it != exists_.end()) return it->second;
    }
    bool exists = false;
    {
        Query q = Prepare("SELECT 1 FROM objects WHERE id = ?");
        q.Bind(1, id);
        exists = q.Step();
    }
    if (remembering) exists_[id] = exists;
    return exists;
}

std::optional<ObjectRow> ProjectDb::Get(std::int64_t id) {
    Query q = Prepare(std::string("SELECT ") + kObjectColumns + " FROM objects WHERE id = ?");
    q.Bind(1, id);
    if (!q.Step()) return std::nullopt;
    return ReadObject(q);
}

std::optional<ObjectRow> ProjectDb::Find(std::int64_t parent, int class_code,
                                         const std::string& name) {
    EnsureRead();
    const bool remembering = Remembering();
    if (remembering) {
        // Any known answer ends the search here, including an empty one for a name that is not in
        // the store.
        if (const auto* known = FoundUnder(parent, class_code).Lookup(name)) return *known;
    }
    static const std::string sql = std::string("SELECT ") + kObjectColumns +
                                   " FROM objects WHERE parent = ? AND class = ? AND name = ?";
    std::optional<ObjectRow> row;
    {
        Query q = Prepare(sql);
        q.Bind(1, parent).Bind(2, std::int64_t{class_code}).Bind(3, name);
        if (q.Step()) row = ReadObject(q);
    }
    if (remembering) FoundUnder(parent, class_code).Set(name, row);
    return row;
}

// An object's own name wins over a line name. Line names need not be unique, so of several matches
// the one with the lowest id is taken.
std::optional<ObjectRow> ProjectDb::FindStream(int type, const std::string& name_or_line) {
    if (auto row = Find(project_id_, type, name_or_line)) return row;
    Query q = Prepare(std::string("SELECT ") + kObjectColumns +
                      " FROM objects WHERE parent = ? AND class = ? AND line_name = ?"
                      " ORDER BY id LIMIT 1");
    q.Bind(1, project_id_).Bind(2, std::int64_t{type}).Bind(3, name_or_line);
    if (!q.Step()) return std::nullopt;
    return ReadObject(q);
}

// Class code 0 selects children of every class; the code is bound twice, once for that test and
// once for the comparison.
std::vector<ObjectRow> ProjectDb::Children(std::int64_t parent, int class_code) {
    Query q = Prepare(std::string("SELECT ") + kObjectColumns +
                      " FROM objects WHERE parent = ? AND (? = 0 OR class = ?) ORDER BY id");
    q.Bind(1, parent).Bind(2, std::int64_t{class_code}).Bind(3, std::int64_t{class_code});
    std::vector<ObjectRow> rows;
    while (q.Step()) rows.push_back(ReadObject(q));
    return rows;
}

// Looks for items two levels down, below the project's areas. A name is unique only within one
// area, so several may match: "description IS NULL" is 0 for a described item and sorts it first.
// With item 7 undescribed and item 9 described, 9 is returned.
std::optional<ObjectRow> ProjectDb::FindComponent(const std::string& name) {
    Query q = Prepare(
        "SELECT o.id, o.class, o.parent, o.name, o.line_name, o.category, o.item_type,"
        " o.description FROM objects o JOIN objects a ON o.parent = a.id"
        " WHERE a.parent = ? AND a.class = ? AND o.class = ? AND o.name = ?"
        " ORDER BY o.description IS NULL, o.id LIMIT 1");
    q.Bind(1, project_id_).Bind(2, std::int64_t{kClassArea}).Bind(3, std::int64_t{kClassItem});
    q.Bind(4, name);
    if (!q.Step()) return std::nullopt;
    return ReadObject(q);
}

// Lists only items that have a description, grouped by area, so FindComponent may return an item
// that is absent here.
std::vector<ObjectRow> ProjectDb::Components() {
    Query q = Prepare(
        "SELECT o.id, o.class, o.parent, o.name, o.line_name, o.category, o.item_type,"
        " o.description FROM objects o JOIN objects a ON o.parent = a.id"
        " WHERE a.parent = ? AND a.class = ? AND o.class = ? AND o.description IS NOT NULL"
        " ORDER BY a.id, o.id");
    q.Bind(1, project_id_).Bind(2, std::int64_t{kClassArea}).Bind(3, std::int64_t{kClassItem});
    std::vector<ObjectRow> rows;
    while (q.Step()) rows.push_back(ReadObject(q));
    return rows;
}

std::int64_t ProjectDb::Insert(const ObjectRow& row) {
    Query q = Prepare(
        "INSERT INTO objects(class, parent, name, line_name, category, item_type, description)"
        " VALUES(?, ?, ?, ?, ?, ?, ?)");
    std::optional<std::string> line;
    if (IsStreamType(row.class_code)) line = row.line_name.empty() ? row.name : row.line_name;
    std::optional<std::string> description;
    // An empty description is stored as NULL, because Components and FindComponent test for NULL
    // to tell described items from others.
    if (!row.description.empty()) description = row.description;
    q.Bind(1, std::int64_t{row.class_code});
    // Parent 0 has to become NULL: no object has id 0, so the foreign key would refuse it.
    if (row.parent) {
        q.Bind(2, row.parent);
    } else {
        q.BindNull(2);
    }
    q.Bind(3, row.name).Bind(4, line).Bind(5, row.category).Bind(6, row.item_type);
    q.Bind(7, description);
    q.Run();
    ++changes_;
    // Read before any other insert on this connection can replace it.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    if (Remembering()) {
        // As Find would read it back.
        ObjectRow stored = row;
        stored.id = id;
        stored.line_name = line ? *line : row.name;
        exists_[id] = true;
        FoundUnder(row.parent, row.class_code).Set(row.name, std::move(stored));
    }
    return id;
}

bool ProjectDb::Remove(std::int64_t id) {
    Forget();  // everything under it goes too
    Prepare("DELETE FROM objects WHERE id = ?").Bind(1, id).Run();
    // sqlite3_changes counts the rows deleted directly and not those removed by the cascade, so
    // true means that the object itself existed.
    return sqlite3_changes(db_) > 0;
}

// The line name stays as stored, so FindStream can still find a stream by it. A name already taken
// under the same parent and class throws, and an unknown id changes nothing.
void ProjectDb::Rename(std::int64_t id, const std::string& name) {
    Forget();  // the remembered answers for both names change
    Prepare("UPDATE objects SET name = ? WHERE id = ?").Bind(1, name).Bind(2, id).Run();
}

// Returns false and leaves value alone when the object has no such slot. Otherwise value is
// replaced as a whole; columns that do not belong to the kind are NULL and read as empty or 0.
bool ProjectDb::ReadSlot(std::int64_t object, const std::string& slot, SlotValue& value) {
    std::int64_t slot_id = 0;
    {
        Query q = Prepare(
            "SELECT id, kind, text, number, units FROM slots"
            " WHERE object = ? AND name = ?");
        q.Bind(1, object).Bind(2, slot);
        if (!q.Step()) return false;
        slot_id = q.Int(0);
        value = SlotValue{};
        value.kind = ReadKind(q.Int(1));
        value.text = q.Text(2);
        value.number = q.Real(3);
        value.units = q.Text(4);
    }
    if (value.kind == SlotValue::kList) {
        Query items = Prepare("SELECT text FROM slot_items WHERE slot = ? ORDER BY idx");
        items.Bind(1, slot_id);
        while (items.Step()) value.list.push_back(items.Text(0));
    }
    return true;
}

void ProjectDb::WriteSlot(std::int64_t object, const std::string& slot, const SlotValue& value) {
    // Adds the slot's name to the error, since the messages from binding and stepping do not say
    // which slot was being written.
    try {
        WriteSlotValue(object, slot, value);
    } catch (const DbError& e) {
        throw DbError("slot \"" + slot + "\": " + e.what());
    }
}

void ProjectDb::WriteSlotValue(std::int64_t object, const std::string& slot,
                               const SlotValue& value) {
    // SQLite stores a NaN as NULL, which would read back as 0.
    if (value.kind == SlotValue::kNumber && !std::isfinite(value.number))
        throw DbError("a slot number must be finite");
    // An upsert keeps the row, so a slot that is set again keeps its place.
    Query q = Prepare(
        "INSERT INTO slots(object, name, kind, text, number, units) VALUES(?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(object, name) DO UPDATE SET kind = excluded.kind, text = excluded.text,"
        " number = excluded.number, units = excluded.units");
    q.Bind(1, object).Bind(2, slot).Bind(3, std::int64_t{value.kind});
    // Columns the kind does not use are set to NULL, so a slot that changes from text to number
    // keeps nothing of its old value.
    if (value.kind == SlotValue::kText) {
        q.Bind(4, value.text).BindNull(5).BindNull(6);
    } else if (value.kind == SlotValue::kNumber) {
        q.BindNull(4).Bind(5, value.number).Bind(6, value.units);
    } else {
        q.BindNull(4).BindNull(5).BindNull(6);
    }
    q.Run();
    // The id is looked up because an upsert that updates a row does not set the last insert rowid.
    Query id = Prepare("SELECT id FROM slots WHERE object = ? AND name = ?");
    id.Bind(1, object).Bind(2, slot);
    if (!id.Step()) throw DbError("slot vanished");
    std::int64_t slot_id = id.Int(0);
    // Done for every kind: a list that becomes a text leaves no items behind, and a new list can
    // number from 0 again without meeting the old primary keys. The upsert, this delete and the
    // inserts are separate statements; a Transaction around the call makes them one unit.
    Prepare("DELETE FROM slot_items WHERE slot = ?").Bind(1, slot_id).Run();
    if (value.kind != SlotValue::kList) return;
    std::int64_t index = 0;
    for (const std::string& item : value.list)
        Prepare("INSERT INTO slot_items(slot, idx, text) VALUES(?, ?, ?)")
            .Bind(1, slot_id)
            .Bind(2, index++)
            .Bind(3, item)
            .Run();
}

SlotList ProjectDb::ListSlots(std::int64_t object) {
    SlotList slots;
    // Positions are kept because the elements may move while slots grows. The items are read in a
    // second pass, after the first query is finished.
    std::vector<std::pair<std::size_t, std::int64_t>> lists;  // position, slot id
    {
        Query q = Prepare(
            "SELECT id, name, kind, text, number, units FROM slots"
            " WHERE object = ? ORDER BY id");
        q.Bind(1, object);
        while (q.Step()) {
            SlotValue value;
            value.kind = ReadKind(q.Int(2));
            value.text = q.Text(3);
            value.number = q.Real(4);
            value.units = q.Text(5);
            // The size before the append is the index the slot is about to get: a list that comes
            // second is noted as position 1.
            if (value.kind == SlotValue::kList) lists.emplace_back(slots.size(), q.Int(0));
            slots.emplace_back(q.Text(1), std::move(value));
        }
    }
    for (const auto& [position, slot_id] : lists) {
        Query items = Prepare("SELECT text FROM slot_items WHERE slot = ? ORDER BY idx");
        items.Bind(1, slot_id);
        while (items.Step()) slots[position].second.list.push_back(items.Text(0));
    }
    return slots;
}

std::vector<ConnectorRow> ProjectDb::Connectors(std::int64_t component) {
    Query q = Prepare(
        "SELECT name, port_function, object_name, class_id FROM connectors"
        " WHERE component = ? ORDER BY id");
    q.Bind(1, component);
    std::vector<ConnectorRow> rows;
    while (q.Step()) {
        ConnectorRow row;
        row.name = q.Text(0);
        // A NULL port function stays unset, which differs from an empty one.
        if (!q.IsNull(1)) row.port_function = q.Text(1);
        row.object_name = q.Text(2);
        row.class_id = static_cast<int>(q.Int(3));
        rows.push_back(std::move(row));
    }
    return rows;
}

// UNIQUE(component, name) allows at most one match, so a single Step is enough.
std::optional<ConnectorRow> ProjectDb::Connector(std::int64_t component, const std::string& name) {
    Query q = Prepare(
        "SELECT name, port_function, object_name, class_id FROM connectors"
        " WHERE component = ? AND name = ?");
    q.Bind(1, component).Bind(2, name);
    if (!q.Step()) return std::nullopt;
    ConnectorRow row;
    row.name = q.Text(0);
    if (!q.IsNull(1)) row.port_function = q.Text(1);
    row.object_name = q.Text(2);
    row.class_id = static_cast<int>(q.Int(3));
    return row;
}

// Only adds: a second connector of the same name on a component throws, and so does a component id
// that does not exist.
void ProjectDb::AddConnector(std::int64_t component, const ConnectorRow& row) {
    Query q = Prepare(
        "INSERT INTO connectors(component, name, port_function, object_name,"
        " class_id) VALUES(?, ?, ?, ?, ?)");
    q.Bind(1, component).Bind(2, row.name).Bind(3, row.port_function);
    q.Bind(4, row.object_name).Bind(5, std::int64_t{row.class_id});
    q.Run();
}

}  // namespace wb::project
