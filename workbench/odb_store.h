// Object databases as SQLite files: the schema, the statements on it, and the connections to
// the files. Host handles are created and destroyed very often (one per lookup), so open
// connections are kept in a small per-file cache: a cached connection is reused only while
// the path still names the same file (device and inode) with the same writability, and a
// connection that a handle still uses is never closed under it. A handle's writes form one
// transaction, committed when the last writing handle on that connection lets go, so a crash
// never leaves a half-written object.
//
// Speed: a module reads through many short-lived handles nested in a longer one (an object
// handle per material inside the database handle of a whole step), and SQLite pays a lock,
// a journal check and a file-header read for every statement outside a transaction. So while
// any handle holds a connection its reads share one read transaction, ended when the last
// handle lets go (or when a write begins, which starts its own); a handle opened on a path
// that a live handle already holds takes that connection without looking at the file again;
// and the answers of the objects table (an object's id by name, its existence, the object it
// inherits from) are kept in memory, used inside read transactions only while no other
// connection has committed to the file (PRAGMA data_version, asked as each read transaction
// starts), and dropped by any change of the objects table through this connection.
//
// A database the host writes (MSRESULT, component descriptions) is switched to SQLite's
// write-ahead log at its first write, synchronised at checkpoints rather than at every commit:
// a transaction is still all or nothing after a crash, and a commit costs no disk flush.
// Files in a folder being built whole (UnflushedFolder) are written without any disk flush and
// flushed at once when the folder is done.
// Host-internal: never included by the module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "impl.h"
#include "remembered_objects.h"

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
    // Why the last call failed: the workbench's own reason where it refused a value (too long
    // for a database, a list entry holding a NUL), else SQLite's last error text.
    std::string LastError() const;

    // Write transactions shared by the handles on this connection: the first BeginWrite
    // starts one; it commits when the matching last EndWrite comes and no handle holds the
    // connection any more (else at that Release), so the writes of nested handles, under an
    // outer handle that only reads too, are one transaction (a failed commit rolls back).
    // After a BeginWrite that failed, later ones fail at once until no handle holds it.
    bool BeginWrite();
    bool EndWrite();

    // A handle using the connection: while one is held, reads share a read transaction.
    void Hold() { ++holds_; }
    void Release();
    bool Held() const { return holds_ > 0; }
    // Non-zero while a transaction keeps what this connection sees from changing: the same
    // value means nothing changed in between. 0 when no transaction is open.
    std::uint64_t Stamp() const { return state_ == State::kNone ? 0 : epoch_; }

    // The paths (as given, absolute only) handles opened this connection by, for Acquire.
    bool Answers(const std::string& given) const;
    void AddAlias(const std::string& given);
    void ClearAliases() { aliases_.clear(); }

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
    // The slot's text form (SlotText of slot_text.h) straight into text, whose storage is
    // reused; text is untouched when there is no such slot.
    bool ReadSlotText(ObjectId id, const std::string& slot, std::string& text, bool inherited);
    // Slot names in stored order, each passed to add (context, text, length); false when the
    // object is missing.
    bool ListSlotNames(ObjectId id, void (*add)(void*, const char*, int), void* context);
    // An existing slot keeps its place; a new one goes after the others.
    bool WriteSlot(ObjectId id, const std::string& slot, const SlotValue& value);
    // For a loader filling an object it has just created: the slot goes at position (1 for
    // the first, then 2, ...), as WriteSlot would put it, without WriteSlot's checks for the
    // object and for a slot of that name (a second one fails).
    bool InsertNewSlot(ObjectId id, const std::string& slot, int position,
                       const SlotValue& value);
    bool ListSlots(ObjectId id, std::vector<std::pair<std::string, SlotValue>>& slots);

    // Runs plain SQL without parameters (transaction control).
    bool Exec(const char* sql);
    // Why the file is shorter than its header says, or "" when it is whole.
    std::string Truncation();
    // "delete", "wal", ... as SQLite reports it.
    std::string JournalMode();
    bool Wal() const { return wal_; }

    struct Identity {
        unsigned long long device = 0, inode = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity identity;  // of the file when opened (caching)

  private:
    enum Statement : int {
        kBegin,
        kBeginImmediate,
        kCommit,
        kRollback,
        kSlotNames,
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
        kInsertSlot,
        kParentOf,
        kDataVersion,
        kStatementCount
    };
    Connection() = default;
    sqlite3_stmt* Prepare(Statement which);
    // The object id names as the one it inherits from, in one statement; 0 when it inherits
    // nothing or names no object of the file.
    ObjectId ParentOf(ObjectId id);
    bool StoreSlot(Statement which, ObjectId id, const std::string& slot, int position,
                   const SlotValue& value);
    // Runs one of the transaction statements (prepared once, not parsed at every use).
    bool Run(Statement which);
    // Starts the shared read transaction when a handle is held and none is open.
    void EnsureRead();
    // Ends the shared read transaction when one is open.
    void EndRead();
    bool Commit();  // commits the write transaction; false when it was lost or failed
    // Notices a transaction that SQLite ended on its own (after an error).
    void Sync();
    // Switches to the write-ahead log (once per connection; stays as it is when SQLite cannot).
    void TryWal();
    // For a file in an UnflushedFolder: no disk flush at all, the rollback journal in memory.
    void SkipFlushes();
    void UseWal();
    // After a read transaction began: keeps the remembered answers when no other connection
    // committed since they were gathered, else drops them; they are used until it ends.
    void CheckVersion();
    // Drops the remembered answers of the objects table.
    void Forget();
    // The answers gathered now may be kept: a read transaction whose data_version was checked.
    bool Remembering() const { return remembering_ && state_ == State::kRead; }

    enum class State { kNone, kRead, kWrite };
    sqlite3* db_ = nullptr;
    std::string path_;
    bool read_only_ = false;
    bool wal_ = false;
    bool wal_tried_ = false;
    bool unflushed_ = false;  // in an UnflushedFolder
    int writers_ = 0;
    int holds_ = 0;
    bool write_refused_ = false;  // a write could not start while handles held the connection
    State state_ = State::kNone;
    std::uint64_t epoch_ = 1;
    std::vector<std::string> aliases_;
    std::string problem_;  // the workbench's reason for the last refused write
    // Remembered answers of the objects table (see Remembering): ids by name (0 for none),
    // the objects known to exist, and each object's parent (0 for none).
    RememberedObjects remembered_;
    std::int64_t data_version_ = -1;
    bool remembering_ = false;
    sqlite3_stmt* statements_[kStatementCount] = {};
};


// A database path as the host reads it: a bare name (no directory part) is looked up in the
// current directory, then in the installation setting "SourceDir"; when found in neither it
// stays as given (so create 1 makes it in the current directory).
std::string ResolvePath(const std::string& path);

// The open object database at path (after ResolvePath), from the cache when possible. With
// create, a missing file is made (an existing empty file is given the schema); a file that is
// not an object database is never touched. null when there is no object database there.
// Files in a knowledge-base folder (settings "SourceDir" and "SystemCacheDir", unless that
// folder is the current directory, where the results database is kept) and files that are not
// writable are opened read-only.
std::shared_ptr<Connection> Acquire(const std::string& path, bool create);

// While one is alive, the connections opened for writing on files directly in its folder write
// without SQLite's disk flushes (synchronous OFF, the rollback journal in memory until the
// write-ahead log): for a folder of new databases that is thrown away whole on any failure and
// flushed in one pass (FlushFolder of durable_files.h) before anything names it, so that a
// crash can leave no half-written file in use. One at a time; the files' contents are the same
// as with the flushes.
class UnflushedFolder {
  public:
    explicit UnflushedFolder(const std::string& folder);
    ~UnflushedFolder();
    UnflushedFolder(const UnflushedFolder&) = delete;
    UnflushedFolder& operator=(const UnflushedFolder&) = delete;
};

// Closes every cached connection not in use (before a file is replaced or removed), and makes
// the ones in use look at their path again for the next handle.
void DropCachedConnections();

}  // namespace wb::odb
