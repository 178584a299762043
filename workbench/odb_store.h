// Object databases as SQLite files: the schema, the statements on it, and the connections to
// the files. Host handles are created and destroyed very often (one per lookup), so open
// connections are kept in a small per-file cache: a cached connection is reused only while
// the path still names the same file (device and inode) with the same writability, and a
// connection that a handle still uses is never closed under it. A handle's writes form one
// transaction, committed when the last writing handle on that connection lets go, so a crash
// never leaves a half-written object. Host-internal: never included by the module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "impl.h"

struct sqlite3;
struct sqlite3_stmt;

namespace wb::odb {

using ObjectId = std::int64_t;

class Connection {
  public:
    enum class Mode { kReadOnly, kReadWrite, kCreateNew };
    // Opens path. kCreateNew makes a new file (refused when one is there) with the schema;
    // otherwise the file must exist and hold our schema. null on any failure, with the reason
    // in *error when given.
    static std::shared_ptr<Connection> Open(const std::string& path, Mode mode,
                                            std::string* error = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ReadOnly() const { return read_only_; }
    const std::string& Path() const { return path_; }
    // The last SQLite error text of this connection.
    std::string LastError() const;

    // Write transactions shared by the handles on this connection: the first BeginWrite
    // starts one, the matching last EndWrite commits it (a failed commit rolls back).
    bool BeginWrite();
    bool EndWrite();

    // 0 when there is no such object.
    ObjectId FindObject(const std::string& name);
    bool ObjectExists(ObjectId id);
    // Appends a new object (after all others); 0 on failure (a taken name included).
    ObjectId CreateObject(const std::string& name, const std::string& inherits);
    // The object's inherits text (empty when none); false when the object is missing.
    bool Inherits(ObjectId id, std::string& inherits);
    bool DeleteObject(ObjectId id);
    // Object names in stored order.
    bool ListObjects(std::vector<std::string>& names);

    bool ReadSlot(ObjectId id, const std::string& slot, SlotValue& value);
    // Own slot, else the object it inherits from, and so on; stops at a cycle.
    bool ReadSlotInherited(ObjectId id, const std::string& slot, SlotValue& value);
    // An existing slot keeps its place; a new one goes after the others.
    bool WriteSlot(ObjectId id, const std::string& slot, const SlotValue& value);
    bool ListSlots(ObjectId id, std::vector<std::pair<std::string, SlotValue>>& slots);

    // Runs plain SQL without parameters (transaction control).
    bool Exec(const char* sql);

    struct Identity {
        unsigned long long device = 0, inode = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity identity;  // of the file when opened (caching)

  private:
    enum Statement : int {
        kFindObject,
        kObjectExists,
        kCreateObject,
        kInherits,
        kDeleteSlots,
        kDeleteObject,
        kListObjects,
        kReadSlot,
        kWriteSlot,
        kListSlots,
        kStatementCount
    };
    Connection() = default;
    sqlite3_stmt* Prepare(Statement which);

    sqlite3* db_ = nullptr;
    std::string path_;
    bool read_only_ = false;
    int writers_ = 0;
    sqlite3_stmt* statements_[kStatementCount] = {};
};

// A database path as the host reads it: a bare name (no directory part) is looked up in the
// current directory, then in the installation setting "SourceDir"; when found in neither it
// stays as given (so create 1 makes it in the current directory).
std::string ResolvePath(const std::string& path);

// The open object database at path (after ResolvePath), from the cache when possible. With
// create, a missing file is made (an existing empty file is given the schema); a file that is
// not an object database is never touched. null when there is no object database there.
// Knowledge-base files that are not writable are opened read-only.
std::shared_ptr<Connection> Acquire(const std::string& path, bool create);

// Closes every cached connection not in use (before a file is replaced or removed).
void DropCachedConnections();

}  // namespace wb::odb
