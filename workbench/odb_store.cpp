// SQLite object databases: schema, statements, connection cache (see odb_store.h).
#include "odb_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <unordered_map>
#include <system_error>

#include "c_number.h"
#include "sqlite_guard.h"
#include "workbench.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace wb::odb {

namespace {

// Marks a SQLite file as one of our object databases ('QVOD'), and the schema's version.
constexpr int kApplicationId = 0x51564F44;
constexpr int kSchemaVersion = 1;
// A locked database waits this long, then the call fails.
constexpr int kBusyTimeoutMs = 3000;
// The page cache of a connection, in KiB. SQLite's default of 2 MB holds a small part of the
// larger files (PLATE is 52 MB at 100,000 materials, and a run reads about 33 MB of it; the
// candidate lists a run writes to MSRESULT and reads back are megabytes there): the rest came
// back from the operating system a page at a time, at every step. Pages are taken only as they
// are read, so a small file costs no more memory than before.
constexpr int kCacheKiB = 32 * 1024;

const char* const kSchema =
    "CREATE TABLE objects("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL UNIQUE,"
    "  inherits TEXT);"
    "CREATE TABLE slots("
    "  object_id INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  position INTEGER NOT NULL,"
    "  kind INTEGER NOT NULL,"  // 0 text, 1 number, 2 list
    "  text BLOB,"              // a text, or a list's entries each ended by a NUL
    "  number REAL,"            // a number, or a list's entry count
    "  units TEXT,"
    "  PRIMARY KEY(object_id, name)) WITHOUT ROWID;"
    "CREATE INDEX slots_in_order ON slots(object_id, position);";

const char* const kStatementText[] = {
    /* kBegin         */ "BEGIN",
    /* kBeginImmediate*/ "BEGIN IMMEDIATE",
    /* kCommit        */ "COMMIT",
    /* kRollback      */ "ROLLBACK",
    /* kSlotNames     */ "SELECT name FROM slots WHERE object_id = ?1 ORDER BY position",
    /* kFindObject    */ "SELECT id FROM objects WHERE name = ?1",
    /* kObjectExists  */ "SELECT 1 FROM objects WHERE id = ?1",
    /* kCreateObject  */ "INSERT INTO objects(name, inherits) VALUES(?1, ?2)",
    /* kInherits      */ "SELECT inherits FROM objects WHERE id = ?1",
    /* kDeleteSlots   */ "DELETE FROM slots WHERE object_id = ?1",
    /* kDeleteObject  */ "DELETE FROM objects WHERE id = ?1",
    /* kListObjects   */ "SELECT name FROM objects ORDER BY id",
    /* kReadSlot      */
    "SELECT kind, text, number, units FROM slots"
    " WHERE object_id = ?1 AND name = ?2",
    /* kWriteSlot     */
    "INSERT INTO slots(object_id, name, position, kind, text, number, units)"
    " VALUES(?1, ?2,"
    " (SELECT COALESCE(MAX(position), 0) + 1 FROM slots WHERE object_id = ?1),"
    " ?3, ?4, ?5, ?6)"
    " ON CONFLICT(object_id, name) DO UPDATE SET kind = excluded.kind,"
    " text = excluded.text, number = excluded.number, units = excluded.units",
    /* kListSlots     */
    "SELECT name, kind, text, number, units FROM slots"
    " WHERE object_id = ?1 ORDER BY position",
    /* kInsertSlot    */
    "INSERT INTO slots(object_id, name, position, kind, text, number, units)"
    " VALUES(?1, ?2, ?7, ?3, ?4, ?5, ?6)",
    /* kParentOf      */
    "SELECT p.id FROM objects o JOIN objects p ON p.name = o.inherits"
    " WHERE o.id = ?1 AND o.inherits <> ''",
    /* kDataVersion   */ "PRAGMA data_version",
};

// A prepared statement in use: reset and unbound when the scope ends, so the cached
// statement is ready for its next use and holds no read lock. Bound texts are not copied:
// they must outlive the Use (every caller binds its own arguments or locals declared first).
// A bind that SQLite refuses (a text longer than a value may be, say) is remembered, and Step
// then fails with its code instead of running with that parameter left NULL; a column that
// could not be read (out of memory) makes Ok() false.
class Use {
  public:
    explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Use() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void Bind(int index, const std::string& text) {
        if (Fits(text.size()))
            Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_STATIC));
    }
    void BindBlob(int index, const std::string& bytes) {
        if (Fits(bytes.size()))
            Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                    SQLITE_STATIC));
    }
    void Bind(int index, ObjectId id) { Check(sqlite3_bind_int64(stmt_, index, id)); }
    void Bind(int index, double number) { Check(sqlite3_bind_double(stmt_, index, number)); }
    void Bind(int index, int number) { Check(sqlite3_bind_int(stmt_, index, number)); }
    void BindNull(int index) { Check(sqlite3_bind_null(stmt_, index)); }
    // SQLITE_ROW, SQLITE_DONE or an error code (a refused bind's, without stepping).
    int Step() { return bind_error_ != SQLITE_OK ? bind_error_ : sqlite3_step(stmt_); }
    // Why a bind was refused ("" when none was).
    const std::string& BindProblem() const { return bind_problem_; }
    bool Ok() const { return !column_failed_; }
    std::string Text(int column) const {
        std::string text;
        TextInto(column, text);
        return text;
    }
    // The column's bytes into text, reusing its storage.
    void TextInto(int column, std::string& text) const {
        const void* bytes = sqlite3_column_blob(stmt_, column);
        int n = sqlite3_column_bytes(stmt_, column);
        if (bytes) {
            text.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(n));
        } else {
            text.clear();
            // NULL for a value that is not NULL: SQLite could not make the bytes.
            if (sqlite3_column_type(stmt_, column) != SQLITE_NULL && n > 0) column_failed_ = true;
        }
    }

  private:
    bool Fits(std::size_t size) {
        std::string why = sqlite::TooLong(sqlite3_db_handle(stmt_), size);
        if (why.empty()) return true;
        if (bind_error_ == SQLITE_OK) {
            bind_error_ = SQLITE_TOOBIG;
            bind_problem_ = why;
        }
        return false;
    }
    void Check(int rc) {
        if (rc == SQLITE_OK || bind_error_ != SQLITE_OK) return;
        bind_error_ = rc;
        bind_problem_ = sqlite3_errstr(rc);
    }

    sqlite3_stmt* stmt_;
    int bind_error_ = SQLITE_OK;
    std::string bind_problem_;
    mutable bool column_failed_ = false;
};

void FillValue(const Use& row, int first, SlotValue& value) {
    value = SlotValue();
    int kind = sqlite3_column_int(row.get(), first);
    double number = sqlite3_column_double(row.get(), first + 2);
    if (kind == 1) {
        value.kind = SlotValue::kNumber;
        value.number = number;
        row.TextInto(first + 3, value.units);
    } else if (kind == 2) {
        // The entries straight from the column's bytes, each ended by a NUL.
        value.kind = SlotValue::kList;
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(row.get(), first + 1));
        const int n = sqlite3_column_bytes(row.get(), first + 1);
        if (!bytes) {
            std::string none;
            row.TextInto(first + 1, none);  // notes a column SQLite could not make
            return;
        }
        const char* end = bytes + n;
        for (const char* start = bytes; start < end;) {
            const char* nul = static_cast<const char*>(std::memchr(start, '\0', end - start));
            if (!nul) break;  // bytes after the last NUL are no entry
            value.list.emplace_back(start, nul);
            start = nul + 1;
        }
    } else {
        value.kind = SlotValue::kText;
        row.TextInto(first + 1, value.text);
    }
}

// The text form of a row's value (kind, text, number) straight into text: a text as it is, a
// number printed with "%g", a list's entries (each stored with a NUL after it) joined by line
// feeds.
void FillText(const Use& row, int first, std::string& text) {
    int kind = sqlite3_column_int(row.get(), first);
    if (kind == 1) {
        text = num::FormatG(sqlite3_column_double(row.get(), first + 2));
        return;
    }
    row.TextInto(first + 1, text);
    if (kind == 2) {
        if (!text.empty()) text.pop_back();  // the last entry's NUL
        for (char& c : text)
            if (c == '\0') c = '\n';
    }
}

bool HasDirectoryPart(const std::string& path) {
#if defined(_WIN32)
    return path.find_first_of("/\\:") != std::string::npos;
#else
    return path.find('/') != std::string::npos;
#endif
}

// The folder of the live UnflushedFolder (absolute, normalised), or empty.
fs::path& UnflushedKey() {
    static fs::path key;
    return key;
}

bool InUnflushedFolder(const std::string& path) {
    const fs::path& key = UnflushedKey();
    if (key.empty()) return false;
    std::error_code ec;
    return fs::absolute(path, ec).lexically_normal().parent_path() == key;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

// ---- Connection ----

std::shared_ptr<Connection> Connection::Open(const std::string& path, Mode mode,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Connection> {
        if (error) *error = why;
        return nullptr;
    };
    std::shared_ptr<Connection> conn(new Connection());
    conn->path_ = path;
    conn->read_only_ = mode == Mode::kReadOnly;
    const int flags = mode == Mode::kReadWrite ? SQLITE_OPEN_READWRITE
                                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // A link is refused before SQLite resolves it (it would open the file it points to).
    if (std::string link = SqliteFileLinkProblem(path); !link.empty()) return fail(link);
    if (mode == Mode::kCreateNew && FileExists(path)) {
        std::error_code ec;
        if (fs::file_size(path, ec) != 0 || ec) return fail("a file is already there");
    }
    // One thread uses a connection at a time (the host's calls are on one thread), so SQLite's
    // own locking of each call is not needed.
    if (mode == Mode::kReadOnly) {
        std::string why;
        sqlite::Handle db = sqlite::OpenForReading(path, SQLITE_OPEN_NOMUTEX, &why);
        if (!db) return fail(why);
        conn->db_ = db.release();
    } else {
        int rc = sqlite3_open_v2(path.c_str(), &conn->db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = conn->db_ ? sqlite::ErrorText(conn->db_) : sqlite3_errstr(rc);
            return fail(why);
        }
        // SQLite opens a file it may not write read-only without a word; read then, a
        // database in WAL mode leaves -wal and -shm files behind that this connection cannot
        // remove.
        if (sqlite3_db_readonly(conn->db_, "main") == 1)
            return fail("the file cannot be written by this user (" +
                        std::string(std::strerror(EACCES)) + ")");
        if (std::string why; !sqlite::Harden(conn->db_, &why)) return fail(why);
    }
    sqlite3_extended_result_codes(conn->db_, 1);
    sqlite3_busy_timeout(conn->db_, kBusyTimeoutMs);
    // The link check again, now that the file is open: a link put there in between is caught.
    if (std::string link = LinkProblem(path); !link.empty()) return fail(link);

    // Read the marks; a file that is not SQLite fails here.
    int application_id = 0, version = 0, tables = 0;
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(conn->db_,
                               "SELECT (SELECT application_id FROM pragma_application_id),"
                               " (SELECT user_version FROM pragma_user_version),"
                               " (SELECT COUNT(*) FROM sqlite_master)",
                               -1, &raw, nullptr) != SQLITE_OK)
            return fail(conn->LastError());
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            application_id = sqlite3_column_int(raw, 0);
            version = sqlite3_column_int(raw, 1);
            tables = sqlite3_column_int(raw, 2);
        }
        sqlite3_finalize(raw);
        if (rc != SQLITE_ROW) return fail(conn->LastError());
    }
    if (!conn->read_only_ && InUnflushedFolder(path)) conn->SkipFlushes();
    bool blank = application_id == 0 && version == 0 && tables == 0;
    if (blank && mode == Mode::kCreateNew) {
        std::string script = std::string("BEGIN IMMEDIATE;") + kSchema +
                             "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             ";PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                             ";COMMIT;";
        char* message = nullptr;
        if (sqlite3_exec(conn->db_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : "cannot create the schema";
            sqlite3_free(message);
            conn->Exec("ROLLBACK");
            return fail(why);
        }
    } else if (application_id != kApplicationId || version != kSchemaVersion) {
        return fail("not an object database");
    } else {
        std::string foreign;
        try {
            foreign = sqlite::ForeignSchema(conn->db_, kSchema);
        } catch (const std::exception& e) {
            return fail(e.what());  // busy, say: not a file without our tables
        }
        if (!foreign.empty())
            return fail("holds " + foreign +
                        ", which the workbench did not create; the file is "
                        "not used (rebuild it with matsel odb load)");
        if (std::string cut = conn->Truncation(); !cut.empty()) return fail(cut);
    }
    if (!conn->read_only_ && conn->JournalMode() == "wal") conn->UseWal();
    conn->Exec(("PRAGMA cache_size = -" + std::to_string(kCacheKiB)).c_str());
    return conn;
}

std::string Connection::Truncation() {
    // A file cut short (a copy that stopped half-way) still opens: SQLite reads the pages that
    // are there and finds the others missing only when a lookup reaches them, so the objects on
    // them would just seem absent. Without a write-ahead log beside it, every page the header
    // counts must be in the file.
    if (FileExists(path_ + "-wal")) return {};
    sqlite3_int64 pages = 0, page_size = 0;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT * FROM pragma_page_count, pragma_page_size", -1, &raw,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW) {
        pages = sqlite3_column_int64(raw, 0);
        page_size = sqlite3_column_int64(raw, 1);
    }
    sqlite3_finalize(raw);
    std::error_code ec;
    const auto size = static_cast<sqlite3_int64>(fs::file_size(path_, ec));
    if (ec || pages * page_size <= size) return {};
    return "truncated: the file has " + std::to_string(size) + " of its " +
           std::to_string(pages * page_size) + " bytes";
}

std::string Connection::JournalMode() {
    std::string mode;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &raw, nullptr) == SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW && sqlite3_column_text(raw, 0))
        mode = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    sqlite3_finalize(raw);
    return mode;
}

void Connection::UseWal() {
    wal_ = true;
    Exec(unflushed_ ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = NORMAL");
}

void Connection::SkipFlushes() {
    unflushed_ = true;
    // Nothing else opens the folder's files while it is built: the lock is kept (no file
    // lock per transaction) and the log's index lives in memory, so no -shm file is made.
    Exec("PRAGMA locking_mode = EXCLUSIVE");
    Exec("PRAGMA synchronous = OFF");
    if (JournalMode() != "wal") Exec("PRAGMA journal_mode = MEMORY");
}

void Connection::TryWal() {
    wal_tried_ = true;
    sqlite3_stmt* raw = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &raw, nullptr) == SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW && sqlite3_column_text(raw, 0))
        wal = std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))) == "wal";
    sqlite3_finalize(raw);
    if (wal) UseWal();
}

Connection::~Connection() {
    if (writers_ > 0 || state_ == State::kWrite) {
        // Handles that still wrote are gone: keep what they did.
        writers_ = 0;
        Commit();
    }
    EndRead();
    for (sqlite3_stmt*& stmt : statements_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    sqlite3_close(db_);
}

std::string Connection::LastError() const {
    if (!problem_.empty()) return problem_;
    return db_ ? sqlite::ErrorText(db_) : "not open";
}

sqlite3_stmt* Connection::Prepare(Statement which) {
    sqlite3_stmt*& stmt = statements_[which];
    if (!stmt && sqlite3_prepare_v3(db_, kStatementText[which], -1, SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr) != SQLITE_OK)
        stmt = nullptr;
    return stmt;
}

bool Connection::Run(Statement which) {
    sqlite3_stmt* stmt = Prepare(which);
    if (!stmt) return false;
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

bool Connection::Exec(const char* sql) {
    Forget();  // the SQL may change the objects table
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Connection::Sync() {
    if (state_ != State::kNone && sqlite3_get_autocommit(db_)) {
        // A write transaction lost to an error (SQLite rolled it back) takes the writes of the
        // handles still open with it: theirs fail too, rather than commit half an operation.
        if (state_ == State::kWrite && holds_ > 0) write_refused_ = true;
        if (state_ == State::kWrite) Forget();  // rolled back: what it created is gone
        state_ = State::kNone;
        ++epoch_;
    }
}

void Connection::EnsureRead() {
    Sync();
    if (holds_ > 0 && state_ == State::kNone && Run(kBegin)) {
        state_ = State::kRead;
        ++epoch_;
        CheckVersion();
    }
}

void Connection::CheckVersion() {
    std::int64_t version = -1;
    if (sqlite3_stmt* stmt = Prepare(kDataVersion)) {
        if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int64(stmt, 0);
        sqlite3_reset(stmt);
    }
    if (version < 0 || version != data_version_) Forget();
    data_version_ = version;
    remembering_ = version >= 0;
}

void Connection::Forget() {
    remembered_.Clear();
    remembering_ = false;
}

void Connection::EndRead() {
    Sync();
    if (state_ != State::kRead) return;
    if (!Run(kCommit)) Run(kRollback);
    state_ = State::kNone;
    ++epoch_;
}

void Connection::Release() {
    if (holds_ > 0 && --holds_ == 0) {
        if (state_ == State::kWrite && writers_ == 0) Commit();
        EndRead();
        write_refused_ = false;
    }
}

bool Connection::Answers(const std::string& given) const {
    for (const std::string& alias : aliases_)
        if (alias == given) return true;
    return false;
}

void Connection::AddAlias(const std::string& given) {
    if (Answers(given)) return;
    constexpr std::size_t kMostAliases = 4;
    if (aliases_.size() >= kMostAliases) aliases_.erase(aliases_.begin());
    aliases_.push_back(given);
}

bool Connection::BeginWrite() {
    if (read_only_) return false;
    Sync();
    if (state_ != State::kWrite) {
        // Once a write could not start (another process holds the database's write lock past
        // the busy timeout, say), the other writes of the same host operation, the handles
        // still open, fail at once: they could not join that write's transaction anyway, and
        // waiting out the timeout again for each would stretch one failure into minutes.
        if (write_refused_ && holds_ > 0) return false;
        EndRead();  // a write takes its own transaction
        Forget();
        if (!wal_ && !wal_tried_) TryWal();
        if (!Run(kBeginImmediate)) {
            write_refused_ = holds_ > 0;
            return false;
        }
        state_ = State::kWrite;
        ++epoch_;
    }
    ++writers_;
    return true;
}

bool Connection::EndWrite() {
    if (writers_ <= 0) return false;
    // While handles still hold the connection, their operation goes on: it commits as a
    // whole when the last of them lets go (Release), so a process that dies in the middle of
    // an operation made of several handles' writes leaves none of them behind.
    if (--writers_ > 0 || holds_ > 0) return true;
    return Commit();
}

bool Connection::Commit() {
    Sync();
    if (state_ != State::kWrite) return false;  // the transaction was lost to an error
    state_ = State::kNone;
    ++epoch_;
    if (Run(kCommit)) return true;
    std::fprintf(stderr, "workbench: %s: changes not saved: %s\n", path_.c_str(),
                 LastError().c_str());
    Run(kRollback);
    return false;
}

ObjectId Connection::FindObject(const std::string& name) {
    EnsureRead();
    const bool remembering = Remembering();
    ObjectId id = 0;
    if (remembering && remembered_.FindId(name, id)) return id;
    Use q(Prepare(kFindObject));
    if (!q) return 0;
    q.Bind(1, name);
    const int rc = q.Step();
    id = rc == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
    if (remembering && (rc == SQLITE_ROW || rc == SQLITE_DONE)) {
        remembered_.SetId(name, id);
        if (id != 0) remembered_.SetExists(id);
    }
    return id;
}

bool Connection::ObjectExists(ObjectId id) {
    EnsureRead();
    const bool remembering = Remembering();
    if (remembering && remembered_.KnownToExist(id)) return true;
    Use q(Prepare(kObjectExists));
    if (!q) return false;
    q.Bind(1, id);
    const bool exists = q.Step() == SQLITE_ROW;
    if (remembering && exists) remembered_.SetExists(id);
    return exists;
}

ObjectId Connection::CreateObject(const std::string& name, const std::string& inherits) {
    problem_.clear();
    Forget();
    ++epoch_;
    Use q(Prepare(kCreateObject));
    if (!q) return 0;
    q.Bind(1, name);
    if (inherits.empty())
        q.BindNull(2);
    else
        q.Bind(2, inherits);
    if (q.Step() != SQLITE_DONE) {
        if (!q.BindProblem().empty()) problem_ = "the name or inherits text is " + q.BindProblem();
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

bool Connection::Inherits(ObjectId id, std::string& inherits) {
    EnsureRead();
    Use q(Prepare(kInherits));
    if (!q) return false;
    q.Bind(1, id);
    if (q.Step() != SQLITE_ROW) return false;
    inherits = q.Text(0);
    return q.Ok();
}

bool Connection::DeleteObject(ObjectId id) {
    if (!ObjectExists(id)) return false;
    Forget();
    ++epoch_;
    {
        Use q(Prepare(kDeleteSlots));
        if (!q) return false;
        q.Bind(1, id);
        if (q.Step() != SQLITE_DONE) return false;
    }
    Use q(Prepare(kDeleteObject));
    if (!q) return false;
    q.Bind(1, id);
    return q.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool Connection::ListObjects(std::vector<std::string>& names) {
    EnsureRead();
    Use q(Prepare(kListObjects));
    if (!q) return false;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) names.push_back(q.Text(0));
    return rc == SQLITE_DONE && q.Ok();
}

bool Connection::ReadSlot(ObjectId id, const std::string& slot, SlotValue& value) {
    EnsureRead();
    Use q(Prepare(kReadSlot));
    if (!q) return false;
    q.Bind(1, id);
    q.Bind(2, slot);
    if (q.Step() != SQLITE_ROW) return false;
    FillValue(q, 0, value);
    return q.Ok();
}

namespace {
// The objects an inheritance walk has been through: a few, so kept inline.
class Seen {
  public:
    // false when id was seen before.
    bool Insert(ObjectId id) {
        for (int i = 0; i < count_; ++i)
            if (inline_[i] == id) return false;
        for (ObjectId s : more_)
            if (s == id) return false;
        if (count_ < kInline)
            inline_[count_++] = id;
        else
            more_.push_back(id);
        return true;
    }

  private:
    static constexpr int kInline = 8;
    ObjectId inline_[kInline];
    int count_ = 0;
    std::vector<ObjectId> more_;
};
}  // namespace

bool Connection::ReadSlotInherited(ObjectId id, const std::string& slot, SlotValue& value) {
    Seen seen;
    while (id != 0 && seen.Insert(id)) {
        if (ReadSlot(id, slot, value)) return true;
        id = ParentOf(id);
    }
    return false;
}

ObjectId Connection::ParentOf(ObjectId id) {
    EnsureRead();
    const bool remembering = Remembering();
    ObjectId parent = 0;
    if (remembering && remembered_.FindParent(id, parent)) return parent;
    Use q(Prepare(kParentOf));
    if (!q) return 0;
    q.Bind(1, id);
    const int rc = q.Step();
    parent = rc == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
    if (remembering && (rc == SQLITE_ROW || rc == SQLITE_DONE)) remembered_.SetParent(id, parent);
    return parent;
}

bool Connection::ReadSlotText(ObjectId id, const std::string& slot, std::string& text,
                              bool inherited) {
    EnsureRead();
    Seen seen;
    // Along the chain only when asked, and never twice through one object.
    while (id != 0 && (!inherited || seen.Insert(id))) {
        {
            Use q(Prepare(kReadSlot));
            if (!q) return false;
            q.Bind(1, id);
            q.Bind(2, slot);
            if (q.Step() == SQLITE_ROW) {
                FillText(q, 0, text);
                return q.Ok();
            }
        }
        if (!inherited) return false;
        id = ParentOf(id);
    }
    return false;
}

bool Connection::ListSlotNames(ObjectId id, void (*add)(void*, const char*, int), void* context) {
    if (!ObjectExists(id)) return false;
    Use q(Prepare(kSlotNames));
    if (!q) return false;
    q.Bind(1, id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(q.get(), 0);
        add(context, bytes ? static_cast<const char*>(bytes) : "", sqlite3_column_bytes(q.get(), 0));
    }
    return rc == SQLITE_DONE;
}

bool Connection::WriteSlot(ObjectId id, const std::string& slot, const SlotValue& value) {
    problem_.clear();
    if (!ObjectExists(id)) return false;
    return StoreSlot(kWriteSlot, id, slot, 0, value);
}

bool Connection::InsertNewSlot(ObjectId id, const std::string& slot, int position,
                               const SlotValue& value) {
    return StoreSlot(kInsertSlot, id, slot, position, value);
}

bool Connection::StoreSlot(Statement which, ObjectId id, const std::string& slot, int position,
                           const SlotValue& value) {
    problem_.clear();
    ++epoch_;
    std::string bytes;  // a list's entries; bound below, so declared before the statement's use
    if (value.kind == SlotValue::kList) {
        for (const std::string& entry : value.list) {
            // Entries are stored each ended by a NUL: one holding a NUL cannot be kept whole.
            if (entry.find('\0') != std::string::npos) {
                problem_ = "a list entry holds a NUL character, which a list cannot store";
                return false;
            }
            bytes.append(entry);
            bytes.push_back('\0');
        }
    }
    Use q(Prepare(which));
    if (!q) return false;
    q.Bind(1, id);
    q.Bind(2, slot);
    if (which == kInsertSlot) sqlite3_bind_int(q.get(), 7, position);
    switch (value.kind) {
        case SlotValue::kText:
            q.Bind(3, 0);
            q.Bind(4, value.text);
            q.BindNull(5);
            q.BindNull(6);
            break;
        case SlotValue::kNumber:
            q.Bind(3, 1);
            q.BindNull(4);
            q.Bind(5, value.number);
            q.Bind(6, value.units);
            break;
        case SlotValue::kList:
            q.Bind(3, 2);
            q.BindBlob(4, bytes);
            q.Bind(5, static_cast<double>(value.list.size()));
            q.BindNull(6);
            break;
    }
    if (q.Step() == SQLITE_DONE) return true;
    if (!q.BindProblem().empty()) problem_ = "the value is " + q.BindProblem();
    return false;
}

bool Connection::ListSlots(ObjectId id, std::vector<std::pair<std::string, SlotValue>>& slots) {
    if (!ObjectExists(id)) return false;
    Use q(Prepare(kListSlots));
    if (!q) return false;
    q.Bind(1, id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        SlotValue value;
        FillValue(q, 1, value);
        slots.emplace_back(q.Text(0), std::move(value));
        if (!q.Ok()) return false;
    }
    return rc == SQLITE_DONE;
}

// ---- path resolution and the cache ----

std::string ResolvePath(const std::string& path) {
    if (path.empty() || HasDirectoryPart(path) || FileExists(path)) return path;
    std::string source_dir;
    if (Host::Get().Setting("SourceDir", source_dir) && !source_dir.empty()) {
        std::string candidate = (fs::path(source_dir) / path).string();
        if (FileExists(candidate)) return candidate;
    }
    return path;
}

#if defined(_WIN32)
// file_identity_win.cpp
bool InspectWindowsFile(const std::string& path, unsigned long long& volume,
                        unsigned long long& index, bool& writable);
#endif

namespace {

struct FileState {
    bool exists = false;
    bool writable = false;
    Connection::Identity identity;
};

FileState Inspect(const std::string& path) {
    FileState state;
#if defined(_WIN32)
    state.exists = InspectWindowsFile(path, state.identity.device, state.identity.inode,
                                      state.writable);
#else
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return state;
    state.exists = true;
    // SQLite writes a database only where it can make its journal or its log's index beside
    // it: a file in a folder that cannot be written is read as a file that cannot be.
    if (::access(path.c_str(), W_OK) == 0) {
        const fs::path folder = fs::path(path).parent_path();
        state.writable = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
    }
    state.identity.device = static_cast<unsigned long long>(info.st_dev);
    state.identity.inode = static_cast<unsigned long long>(info.st_ino);
#endif
    return state;
}

// Most recently used first. Connections not in use beyond this many are closed: enough for a
// whole run's databases (ten of the knowledge base, COST, MSRESULT, a component description)
// to stay open from one run to the next.
constexpr std::size_t kCachedIdle = 24;
std::list<std::shared_ptr<Connection>>& Cache() {
    static std::list<std::shared_ptr<Connection>> cache;
    return cache;
}

void Trim() {
    auto& cache = Cache();
    std::size_t idle = 0;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->use_count() == 1 && ++idle > kCachedIdle)
            it = cache.erase(it);
        else
            ++it;
    }
}

}  // namespace

namespace {
void Remember(const std::shared_ptr<Connection>& conn) {
    Cache().push_front(conn);
    Trim();
}

std::shared_ptr<Connection> Cached(const FileState& state) {
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (!((*it)->identity == state.identity)) continue;
        if ((*it)->ReadOnly() == !state.writable) {
            cache.splice(cache.begin(), cache, it);
            return cache.front();
        }
        // Writability changed: new handles get a fresh connection.
        cache.erase(it);
        break;
    }
    return nullptr;
}
}  // namespace

namespace {
std::shared_ptr<Connection> AcquireFile(const std::string& given, bool create);

bool IsAbsolute(const std::string& path) {
#if defined(_WIN32)
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
            (path[1] == '\\' || path[1] == '/'));
#else
    return !path.empty() && path[0] == '/';
#endif
}

// A connection a live handle opened by this same absolute path: the file it names is the one
// that handle uses, so it is not looked at again. Moved to the front, where the next handle
// (most often on the same file) finds it first.
std::shared_ptr<Connection> Live(const std::string& given) {
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if ((*it)->Held() && (*it)->Answers(given)) {
            if (it != cache.begin()) cache.splice(cache.begin(), cache, it);
            return cache.front();
        }
    return nullptr;
}

std::shared_ptr<Connection> Named(std::shared_ptr<Connection> conn, const std::string& given) {
    if (conn && IsAbsolute(given)) conn->AddAlias(given);
    return conn;
}
}  // namespace

std::shared_ptr<Connection> Acquire(const std::string& given, bool create) {
    if (given.empty()) return nullptr;
    if (auto conn = Live(given)) return conn;
    return Named(AcquireFile(given, create), given);
}

namespace {
// A folder as a comparable text: absolute, normalised, without a trailing separator.
fs::path FolderKey(const fs::path& folder) {
    std::error_code ec;
    fs::path key = fs::absolute(folder, ec).lexically_normal();
    if (!key.has_filename() && key.has_relative_path()) key = key.parent_path();
    return key;
}

// FolderKey of a folder text; that of an absolute text is remembered (per thread), since the
// same few folders (the settings, the current directory) are compared for every file a handle
// opens and normalising a path costs thousands of instructions.
const fs::path& FolderKeyOf(const std::string& text) {
    thread_local std::unordered_map<std::string, fs::path> keys;
    thread_local fs::path relative;
    if (!IsAbsolute(text)) {
        relative = FolderKey(text);
        return relative;
    }
    constexpr std::size_t kMostKeys = 64;
    if (keys.size() >= kMostKeys) keys.clear();
    auto it = keys.find(text);
    if (it == keys.end()) it = keys.emplace(text, FolderKey(text)).first;
    return it->second;
}

// The file lies in a knowledge-base folder (settings "SourceDir", "SystemCacheDir"), which
// is not also the current directory: there the module keeps its results database beside it.
bool InKnowledgeBase(const std::string& path) {
    std::error_code ec;
    const fs::path folder = fs::absolute(path, ec).lexically_normal().parent_path();
    bool in_kb = false;
    for (const char* setting : {"SourceDir", "SystemCacheDir"}) {
        std::string dir;
        if (Host::Get().Setting(setting, dir) && !dir.empty() && FolderKeyOf(dir) == folder)
            in_kb = true;
    }
    return in_kb && FolderKeyOf(fs::current_path(ec).string()) != folder;
}

// Acquire without the live-handle shortcut: resolves the path and looks at the file.
std::shared_ptr<Connection> AcquireFile(const std::string& given, bool create) {
    std::string path = ResolvePath(given);
    FileState state = Inspect(path);
    if (state.exists && InKnowledgeBase(path)) state.writable = false;  // read, never written
    if (!state.exists) {
        if (!create) return nullptr;
        auto conn = Connection::Open(path, Connection::Mode::kCreateNew);
        if (!conn) return nullptr;
        conn->identity = Inspect(path).identity;
        Remember(conn);
        return conn;
    }
    if (auto conn = Cached(state)) return conn;
    auto mode = state.writable ? Connection::Mode::kReadWrite : Connection::Mode::kReadOnly;
    auto conn = Connection::Open(path, mode);
    if (!conn && create && state.writable) {
        // An empty file is given the schema; anything else is left alone.
        std::error_code ec;
        if (fs::file_size(path, ec) == 0 && !ec)
            conn = Connection::Open(path, Connection::Mode::kCreateNew);
    }
    if (!conn) return nullptr;
    conn->identity = state.identity;
    Remember(conn);
    return conn;
}
}  // namespace

UnflushedFolder::UnflushedFolder(const std::string& folder) {
    std::error_code ec;
    UnflushedKey() = fs::absolute(folder, ec).lexically_normal();
}

UnflushedFolder::~UnflushedFolder() { UnflushedKey().clear(); }

void DropCachedConnections() {
    auto& cache = Cache();
    for (const auto& conn : cache) conn->ClearAliases();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->use_count() == 1)
            it = cache.erase(it);
        else
            ++it;
    }
}

}  // namespace wb::odb
