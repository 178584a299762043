// The trial-costs file (trial_costs.h).
#include "trial_costs.h"

#include <sqlite3.h>

#include "sqlite_guard.h"
#include "workbench.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace wb::trials {

namespace {

// A null Statement skips this deleter. Statements have to go before their connection, because
// sqlite3_close refuses to close one that still has unfinalized statements.
struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = wb::sqlite::Handle;
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Used twice: to create the table and, through ForeignSchema, as the text an existing file's
// stored SQL is compared with. Even a changed blank between the columns makes files written
// earlier count as "defined differently" and be refused.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS trial("
    " component TEXT NOT NULL, seq INTEGER NOT NULL, slot TEXT NOT NULL,"
    " material TEXT NOT NULL, grade TEXT NOT NULL, allowance REAL NOT NULL,"
    " allowance_units TEXT NOT NULL, direct_cost REAL NOT NULL, cost_units TEXT NOT NULL,"
    " won INTEGER NOT NULL, PRIMARY KEY(component, seq));";

// Call it before anything else uses db, since the reason is SQLite's message for the latest call.
// It does not return, so callers go on without testing for failure.
[[noreturn]] void Fail(const std::string& path, sqlite3* db, const std::string& what) {
    std::string reason = db ? sqlite3_errmsg(db) : "cannot open";
    throw std::runtime_error(path + ": trial costs: " + what + ": " + reason);
}

void Exec(const std::string& path, sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(path, db, sql);
}

Statement Prepare(const std::string& path, sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) Fail(path, db, "prepare");
    return Statement(raw);
}

// Binds text whole, or throws: a text too long for the connection is never stored as NULL.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3* db = sqlite3_db_handle(statement);
    if (std::string why = wb::sqlite::TooLong(db, text.size()); !why.empty())
        throw std::runtime_error("trial costs: " + why);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may die before the statement runs. The
    // check above also keeps the cast to int from overflowing.
    if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw std::runtime_error("trial costs: bind: " + wb::sqlite::ErrorText(db));
}

std::string ColumnText(sqlite3_stmt* statement, int index) {
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its length. Using the count keeps zero bytes inside a text; NULL becomes an empty string.
    const unsigned char* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

// Opens the file to write (creating it), or with write false to read it as every file the
// workbench only reads is read (wb::sqlite::OpenForReading).
Db Open(const std::string& path, bool write) {
    // Never through a link planted in the work directory (a link higher up the path is the
    // user's own choice of folder and is followed).
    if (std::string link = wb::SqliteFileLinkProblem(path); !link.empty())
        throw std::runtime_error(path + ": trial costs: " + link);
    Db db;
    if (write) {
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Owned before rc is looked at: SQLite usually hands back a connection even when opening
        // fails, and Fail needs it for the message before unwinding closes it.
        db.reset(raw);
        if (rc != SQLITE_OK) Fail(path, db.get(), "open");
        std::string refused;
        if (!wb::sqlite::Harden(db.get(), &refused)) Fail(path, db.get(), "open: " + refused);
    } else {
        std::string refused;
        db = wb::sqlite::OpenForReading(path, 0, &refused);
        // Fail has no connection to ask here, so the reason comes from refused.
        if (!db) throw std::runtime_error(path + ": trial costs: cannot be read: " + refused);
    }
    // Another process's lock is waited for up to 2 seconds before a statement fails as busy.
    sqlite3_busy_timeout(db.get(), 2000);
    return db;
}

// "" when a row of ReadTrials' select holds what a run writes: texts, finite numbers, won 0
// or 1 (SQLite keeps any value in any column); else which column holds what.
std::string BadColumn(sqlite3_stmt* row) {
    // The order is that of the select in ReadTrials, and the indexes below depend on it: 0 and 8
    // are integers, 4 and 6 numbers, the rest texts. Change both together.
    static const char* const kNames[] = {"seq",       "slot",           "material",
                                         "grade",     "allowance",      "allowance_units",
                                         "direct_cost", "cost_units",   "won"};
    for (int i = 0; i < 9; ++i) {
        const int type = sqlite3_column_type(row, i);
        const bool number = i == 4 || i == 6;
        const bool integer = i == 0 || i == 8;
        // The stored type is tested before any value is fetched as text, since such a fetch may
        // convert the column. NULL matches none of the accepted types.
        bool ok = number    ? (type == SQLITE_FLOAT || type == SQLITE_INTEGER) &&
                                  std::isfinite(sqlite3_column_double(row, i))
                  : integer ? type == SQLITE_INTEGER
                            : type == SQLITE_TEXT;
        if (ok && i == 8) ok = sqlite3_column_int64(row, i) == 0 || sqlite3_column_int64(row, i) == 1;
        // The result completes "holds ...": a won of 2 gives "a won that is not 0 or 1", a text in
        // allowance "an allowance that is not a finite number".
        if (!ok)
            return std::string(kNames[i][0] == 'a' ? "an " : "a ") + kNames[i] + " that is not " +
                   (number ? "a finite number" : integer ? (i == 8 ? "0 or 1" : "a whole number") : "a text");
    }
    return {};
}

// Refuses a file whose schema is another one (user_version other than 0 or 1).
void CheckVersion(const std::string& path, sqlite3* db) {
    Statement version = Prepare(path, db, "PRAGMA user_version");
    // SQLite opens files lazily, so a file that is no database can pass the open and fail only at
    // a statement such as this one.
    if (sqlite3_step(version.get()) != SQLITE_ROW) Fail(path, db, "not a database");
    const int value = sqlite3_column_int(version.get(), 0);
    // 0 is what a new file has until a recording commits; 1 is what Recording sets.
    if (value != 0 && value != 1)
        throw std::runtime_error(path + ": trial costs: unknown format version " +
                                 std::to_string(value));
}

}  // namespace

struct Recording::State {
    std::string path;
    std::string component;
    // Declared before insert so that it is destroyed after it: the statement must be finalized
    // before the connection closes.
    Db db;
    Statement insert;
    std::vector<Trial> trials;
    bool committed = false;
};

namespace {

// The recording that RecordTrial writes to, or null. It does not own the State; Commit and the
// destructor clear it before the State goes away.
Recording::State* g_open = nullptr;

void WriteRow(Recording::State& s, const Trial& trial) {
    sqlite3_stmt* insert = s.insert.get();
    // A statement that has been stepped refuses new bindings until it is reset. All ten parameters
    // are bound again, so nothing of the previous row remains.
    sqlite3_reset(insert);
    // The recording's component is written, not trial.component; seq is taken from the trial, and
    // a repeated one breaks the primary key and throws.
    BindText(insert, 1, s.component);
    sqlite3_bind_int(insert, 2, trial.seq);
    BindText(insert, 3, trial.slot);
    BindText(insert, 4, trial.material);
    BindText(insert, 5, trial.grade);
    sqlite3_bind_double(insert, 6, trial.allowance);
    BindText(insert, 7, trial.allowance_units);
    sqlite3_bind_double(insert, 8, trial.direct_cost);
    BindText(insert, 9, trial.cost_units);
    sqlite3_bind_int(insert, 10, trial.won ? 1 : 0);
    if (sqlite3_step(insert) != SQLITE_DONE) Fail(s.path, s.db.get(), "write");
}

}  // namespace

// If a step here throws, the destructor does not run, but state_ is still destroyed; closing the
// connection then rolls back the open transaction and the file keeps its earlier rows.
Recording::Recording(const std::string& path, const std::string& component)
    : state_(std::make_unique<State>()) {
    if (g_open) throw std::runtime_error(path + ": trial costs: a recording is already open");
    state_->path = path;
    state_->component = component;
    state_->db = Open(path, true);
    sqlite3* db = state_->db.get();
    CheckVersion(path, db);
    // Takes the write lock at once, so a second writer fails here and not halfway through a run.
    // The transaction stays open until Commit or the destructor, and other connections see the old
    // rows until then.
    Exec(path, db, "BEGIN IMMEDIATE");
    // Comes before the schema check so that a new file passes it. An existing trial table with
    // other columns is left as it is and caught by the check.
    Exec(path, db, kSchema);
    std::string foreign;
    try {
        foreign = wb::sqlite::ForeignSchema(db, kSchema);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": trial costs: " + e.what());
    }
    if (!foreign.empty())
        throw std::runtime_error(path + ": trial costs: holds " + foreign +
                                 ", which the workbench did not create; remove the file");
    Exec(path, db, "PRAGMA user_version = 1");
    // Only this component's rows go. Left in place, its old row with seq 1 would collide with the
    // first new one; a rollback brings them back.
    Statement remove = Prepare(path, db, "DELETE FROM trial WHERE component = ?1");
    BindText(remove.get(), 1, component);
    if (sqlite3_step(remove.get()) != SQLITE_DONE) Fail(path, db, "replace");
    // No columns are named, so ?1 to ?10 follow the column order of kSchema.
    state_->insert = Prepare(path, db,
                             "INSERT INTO trial VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    // Set last, so a constructor that throws leaves no pointer to a destroyed State.
    g_open = state_.get();
}

Recording::~Recording() {
    // Compared first because, after a Commit, g_open may already belong to a later recording.
    if (g_open == state_.get()) g_open = nullptr;
    if (!state_->committed && state_->db)
        sqlite3_exec(state_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// The trials as RecordTrial numbered them; Commit does not change this list. The reference lasts
// as long as the recording.
const std::vector<Trial>& Recording::Trials() const { return state_->trials; }

// Swaps rows inside the transaction the constructor began. With trials 1, 2 and 3 recorded and
// only 1 and 2 in completed, two rows are left. If a step throws before COMMIT, the destructor
// rolls everything back.
void Recording::Commit(const std::vector<Trial>& completed) {
    State& s = *state_;
    if (s.committed) throw std::runtime_error(s.path + ": trial costs: committed twice");
    sqlite3* db = s.db.get();
    // Rows were written as the trials were evaluated; the completed set replaces them.
    Statement remove = Prepare(s.path, db, "DELETE FROM trial WHERE component = ?1");
    BindText(remove.get(), 1, s.component);
    if (sqlite3_step(remove.get()) != SQLITE_DONE) Fail(s.path, db, "replace");
    for (const Trial& trial : completed) WriteRow(s, trial);
    // From here RecordTrial does nothing, whether or not COMMIT succeeds.
    if (g_open == &s) g_open = nullptr;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Copied before ROLLBACK, which would replace the message. A COMMIT that fails as busy
        // leaves the transaction open, hence the explicit rollback.
        const std::string reason = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw std::runtime_error(s.path + ": trial costs: commit: " + reason);
    }
    s.committed = true;
}

// Does nothing without an open recording, so callers need not check. The caller's component and
// seq are overwritten: with two trials in the list, the next gets seq 3. The row is written before
// the list grows, so a failed write uses up no number.
void RecordTrial(Trial trial) {
    if (!g_open) return;
    trial.component = g_open->component;
    trial.seq = static_cast<int>(g_open->trials.size()) + 1;
    WriteRow(*g_open, trial);
    g_open->trials.push_back(std::move(trial));
}

std::vector<Trial> ReadTrials(const std::string& path, const std::string& component) {
    std::vector<Trial> out;
    std::error_code ec;
    // A missing file means no trials, not an error; a path that cannot be examined counts as
    // missing too.
    if (!std::filesystem::exists(path, ec)) return out;
    Db db = Open(path, false);
    CheckVersion(path, db.get());
    // A file without a schema yet (made, never committed) holds no trials; any other is ours
    // exactly or refused.
    Statement has = Prepare(path, db.get(), "SELECT 1 FROM sqlite_master");
    // Must precede ForeignSchema, which would report the absent trial table as a fault. Left on
    // its row, the statement also keeps the read transaction open, so the schema check and the
    // select see the same state of the file.
    if (sqlite3_step(has.get()) != SQLITE_ROW) return out;
    std::string foreign;
    try {
        foreign = wb::sqlite::ForeignSchema(db.get(), kSchema);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": trial costs: " + e.what());
    }
    if (!foreign.empty())
        throw std::runtime_error(path + ": trial costs: holds " + foreign +
                                 ", which the workbench did not create; remove the file (the "
                                 "next run of each component writes its costs again)");
    Statement select = Prepare(path, db.get(),
                               "SELECT seq, slot, material, grade, allowance, allowance_units,"
                               " direct_cost, cost_units, won FROM trial WHERE component = ?1"
                               " ORDER BY seq");
    BindText(select.get(), 1, component);
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        if (std::string bad = BadColumn(select.get()); !bad.empty())
            throw std::runtime_error(path + ": trial costs: the trial " +
                                     std::to_string(sqlite3_column_int(select.get(), 0)) + " of " +
                                     component + " holds " + bad +
                                     ", which no run writes; remove the file (the next run of "
                                     "each component writes its costs again)");
        Trial trial;
        trial.component = component;
        trial.seq = sqlite3_column_int(select.get(), 0);
        trial.slot = ColumnText(select.get(), 1);
        trial.material = ColumnText(select.get(), 2);
        trial.grade = ColumnText(select.get(), 3);
        trial.allowance = sqlite3_column_double(select.get(), 4);
        trial.allowance_units = ColumnText(select.get(), 5);
        trial.direct_cost = sqlite3_column_double(select.get(), 6);
        trial.cost_units = ColumnText(select.get(), 7);
        trial.won = sqlite3_column_int(select.get(), 8) != 0;
        out.push_back(std::move(trial));
    }
    // The loop also ends on an error, such as the query time bound; throwing keeps a partial list
    // from passing as complete.
    if (rc != SQLITE_DONE) Fail(path, db.get(), "read");
    return out;
}

}  // namespace wb::trials
