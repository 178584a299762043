// The project store's SQLite connection: its schema, cached prepared statements, transactions
// and the row operations the project handles are built on. A store is one file holding a tree
// of objects (the project; under it areas, streams, the simulation case, the configuration
// record and the criteria sections; components and trial items under areas; simulation-case
// objects under the simulation case), their ordered slots and the components' connectors.
// One connection per open store, shared (std::shared_ptr) by the store and every handle made
// from it, so a handle the module still holds stays usable after the store object is gone.
// Operations throw DbError on an SQLite failure; the host classes catch it at their boundary,
// since nothing may be thrown into the module.
//
// Speed: while a handle made for the module is alive (Hold), reads share one read
// transaction, ended before a write (which takes its own) and when the last such handle goes;
// and inside a transaction the answers of Exists and Find (the trial-name probes ask Find
// about a thousand names per trial) come from memory: kept up to date by this connection's
// own inserts, dropped on a removal or a rollback, and dropped whenever another connection has
// committed (PRAGMA data_version, asked at the start of each transaction).
// Host-internal: never included by the module.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "impl.h"

struct sqlite3;
struct sqlite3_stmt;

namespace wb::project {

// Object classes: the host's codes, plus internal ones for the rows that have none.
inline constexpr int kClassProject = -1;
inline constexpr int kClassSimCase = -2;
inline constexpr int kClassCriteria = -3;  // one per criteria section, named after it
inline constexpr int kClassArea = 155;
inline constexpr int kClassItem = 1705;  // component or trial item
inline constexpr int kClassConfig = 2205;
inline constexpr int kClassSimStream = 705;
inline constexpr int kClassSimUnit = 905;

// The stream types; 3005 and 3205 take their values from the simulation case.
bool IsStreamType(int type);
bool StreamHasOwnValues(int type);

// A file or folder name that stays inside the folder it is joined to: not empty, no
// separator or drive colon, not "." or "..". The store's own names are checked with it, so
// a crafted store cannot send reads, writes or removals elsewhere.
bool IsPlainName(const std::string& name);

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One use of a prepared statement: binds, steps, reads columns; resets the statement when it
// goes. Columns and parameters are numbered from 0 and 1 as in SQLite.
class Query {
public:
    // owned: a private statement finalised here; otherwise in_use is the cache entry's flag,
    // cleared here.
    Query(sqlite3* db, sqlite3_stmt* stmt, bool owned, bool* in_use);
    ~Query();
    Query(Query&& other) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& operator=(Query&&) = delete;

    Query& Bind(int index, std::int64_t value);
    Query& Bind(int index, double value);
    Query& Bind(int index, const std::string& value);
    // An absent text binds NULL.
    Query& Bind(int index, const std::optional<std::string>& value);
    Query& BindNull(int index);
    // true when a row is there; false when the statement is done.
    bool Step();
    // Runs a statement that gives no rows.
    void Run();
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool owned_;
    bool* in_use_;
};

struct ObjectRow {
    std::int64_t id = 0;
    int class_code = 0;
    std::int64_t parent = 0;  // 0 for the project
    std::string name;
    std::string line_name;                 // streams: the line name (defaults to the name)
    std::optional<std::string> category;   // components
    std::optional<std::string> item_type;  // components
    std::string description;  // components: file name of the description database, else ""
};

struct ConnectorRow {
    std::string name;
    std::optional<std::string> port_function;
    std::string object_name;
    int class_id = 0;
};

using SlotList = std::vector<std::pair<std::string, SlotValue>>;

// Remembered Find answers of one parent and class, by name (a row, or none). Entries lie side
// by side in the order they were first remembered, found through a small open-addressing
// table, so a search along names made one after another ("V-1-1", "V-1-2", ...) stays in
// memory that is close together.
class FoundNames {
public:
    // The remembered answer for name, or null when there is none.
    const std::optional<ObjectRow>* Lookup(const std::string& name) const;
    void Set(const std::string& name, std::optional<ObjectRow> row);

private:
    struct Entry {
        std::string name;
        std::optional<ObjectRow> row;
    };
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t entry = 0;  // index into entries_ plus one; 0 for an empty slot
    };
    std::size_t SlotOf(std::size_t hash, const std::string& name) const;
    void Grow();
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;  // a power of two, at most half full
};

class ProjectDb {
public:
    // Opens an existing store read-write (read-only when the file is write-protected).
    // Throws DbError when it is missing or not a project store.
    static std::shared_ptr<ProjectDb> Open(const std::string& path);
    // Makes a new store at path, which must not exist: schema, project row, configuration
    // record, unit system and the folder of the component descriptions (relative to the
    // store's folder).
    static std::shared_ptr<ProjectDb> Create(const std::string& path,
                                             const std::string& project_name, int unit_system,
                                             const std::string& description_dir);
    ~ProjectDb();
    ProjectDb(const ProjectDb&) = delete;
    ProjectDb& operator=(const ProjectDb&) = delete;

    const std::string& Path() const { return path_; }
    std::int64_t ProjectId() const { return project_id_; }
    int UnitSystem() const { return unit_system_; }
    // Folder of the description databases, relative to the store's folder ("" when none).
    const std::string& DescriptionDir() const { return description_dir_; }

    // A cached prepared statement (a private one when the cached one is in use).
    Query Prepare(const std::string& sql);

    // A handle made for the module, held for its lifetime (see the file comment).
    void Hold() { ++holds_; }
    void Release();
    // Ends the shared read transaction now, though handles are held (the next read starts
    // another): between calls of the module, so that a process that keeps its handles does
    // not keep other processes from writing the store.
    void EndSharedRead() { EndRead(); }
    // Non-zero while remembered answers hold; it changes whenever an object may have come or
    // gone since (an insert, a removal, another transaction), so a handle that saw its object
    // at one stamp need not ask again at the same stamp.
    std::uint64_t Stamp() const { return Remembering() ? (transactions_ << 24) + changes_ : 0; }

    // BEGIN IMMEDIATE ... COMMIT; rolled back when it goes without Commit.
    class Transaction {
      public:
        explicit Transaction(ProjectDb& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

      private:
        ProjectDb& db_;
        bool done_ = false;
    };

    // Objects.
    bool Exists(std::int64_t id);
    std::optional<ObjectRow> Get(std::int64_t id);
    std::optional<ObjectRow> Find(std::int64_t parent, int class_code, const std::string& name);
    // A stream of that type under the project, by object name first, then by line name.
    std::optional<ObjectRow> FindStream(int type, const std::string& name_or_line);
    // Children in stored order; class_code 0 takes every class.
    std::vector<ObjectRow> Children(std::int64_t parent, int class_code);
    // The component of that name in any area: one of the project's own components (those with
    // a description database) before a trial item of the same name.
    std::optional<ObjectRow> FindComponent(const std::string& name);
    // The project's own components, area by area in stored order; trial items are left out.
    std::vector<ObjectRow> Components();
    // Inserts a row (the caller holds a transaction); gives its id.
    std::int64_t Insert(const ObjectRow& row);
    // Removes the object and everything under it (the caller holds a transaction).
    bool Remove(std::int64_t id);
    // Gives the object another name (the caller holds a transaction).
    void Rename(std::int64_t id, const std::string& name);

    // Slots (writes: the caller holds a transaction).
    bool ReadSlot(std::int64_t object, const std::string& slot, SlotValue& value);
    void WriteSlot(std::int64_t object, const std::string& slot, const SlotValue& value);
    SlotList ListSlots(std::int64_t object);

    // Connectors in stored order.
    std::vector<ConnectorRow> Connectors(std::int64_t component);
    std::optional<ConnectorRow> Connector(std::int64_t component, const std::string& name);
    void AddConnector(std::int64_t component, const ConnectorRow& row);

private:
    ProjectDb(sqlite3* db, std::string path);
    void Exec(const char* sql);
    void WriteSlotValue(std::int64_t object, const std::string& slot, const SlotValue& value);
    void LoadMeta();
    // "" when no name in the store holds a control character (name_text.h); otherwise which
    // name does and where in it. A store built otherwise than from a project text may hold
    // one, and the module would read "V-1\0b" as "V-1".
    std::string ControlCharacterInNames();
    // The shared read transaction (see the file comment).
    void EnsureRead();
    void EndRead();
    // At the start of a transaction: forgets what was remembered when another connection has
    // committed since the last look.
    void CheckVersion();
    // The remembered answers may be used: inside a transaction that CheckVersion looked at.
    bool Remembering() const;
    void Forget();
    // The remembered Find answers of one parent and class, by name.
    FoundNames& FoundUnder(std::int64_t parent, int class_code);

    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool in_use = false;
    };
    sqlite3* db_;
    std::string path_;
    std::int64_t project_id_ = 0;
    int unit_system_ = 0;
    std::string description_dir_;
    std::unordered_map<std::string, CachedStatement> statements_;

    int holds_ = 0;
    bool in_read_ = false;
    std::int64_t data_version_ = -1;
    std::uint64_t transactions_ = 0;  // transactions begun, read or write
    std::uint64_t checked_ = 0;       // the transaction CheckVersion last looked at
    std::uint64_t changes_ = 0;       // inserts, removals and forgettings, for Stamp
    std::unordered_map<std::int64_t, bool> exists_;
    std::unordered_map<std::int64_t, FoundNames> found_;  // by parent and class (FoundUnder)
    std::int64_t last_under_ = 0;                         // FoundUnder's last key and answer
    FoundNames* last_found_ = nullptr;
    sqlite3_stmt* version_stmt_ = nullptr;
};

}  // namespace wb::project
