// What every SQLite connection of the workbench is opened with, so that a crafted file (an
// object database of a knowledge base, MSRESULT, a description database, a project store) can
// only be read as data: SQLite's defensive mode, schema functions not trusted, triggers and
// views never run, and no query running longer than a bound (a recursive query hangs nothing).
// A file's schema is also compared with the one the workbench creates, and a file holding
// anything else is refused with the name of the first object that is not ours. Every file the
// workbench only reads is opened here (OpenForReading), so that a database in a folder that
// cannot be written (a read-only share or copy) is read the same way everywhere.
// Host-internal: never included by the module.
#pragma once

#include <chrono>
#include <memory>
#include <string>

struct sqlite3;

namespace wb::sqlite {

// An open connection, closed when dropped.
struct CloseConnection {
    void operator()(sqlite3* db) const;
};
using Handle = std::unique_ptr<sqlite3, CloseConnection>;

// Opens the SQLite file at path for reading only, with Harden's settings; flags adds other
// SQLITE_OPEN_* flags (SQLITE_OPEN_NOMUTEX). SQLite reads a database in write-ahead-log mode
// only where it can make or use the shared index beside it (path-shm); in a folder that
// cannot hold one, the file is opened as immutable instead (nothing is written, no lock is
// taken) when no log of changes lies beside it (no path-wal, or an empty one: a database
// closed cleanly has moved its log into the file). With a log that holds changes, it is
// refused ("not closed cleanly ..."): the main file alone would lack committed changes.
// Whether the file holds a database is left to the caller's first statement. Null on failure,
// with the reason in *error when given.
Handle OpenForReading(const std::string& path, int flags, std::string* error = nullptr);

// The URI SQLite opens path by (with SQLITE_OPEN_URI): "file:" and the path with every byte
// but letters, digits, "-._~/" and a drive's colon percent-escaped (blanks, '%', '?', '#',
// ...); an absolute path after "file://" (a Windows one as "file:///C:/...", '\' as '/');
// then "?" and query when query is not empty.
std::string FileUri(const std::string& path, const std::string& query);

// Applies the defensive settings and the query time bound to a freshly opened connection.
// false (with SQLite's reason in *error) when SQLite refuses one of them.
bool Harden(sqlite3* db, std::string* error = nullptr);

// "" when the schema of db's main database is exactly what schema_sql creates (object types,
// names and SQL; SQLite's own automatic indexes and statistics tables are allowed), else what
// is there that the workbench did not create: `trigger "T" on slots`, `view "V"`, `table
// "objects" defined differently`, ... schema_sql is run on a memory database to know it.
// Throws std::runtime_error with SQLite's reason when the schema cannot be read (a lock held
// past the busy timeout), so that a busy file is never called one without our tables.
std::string ForeignSchema(sqlite3* db, const char* schema_sql);

// The longest a single statement may run before SQLite stops it (SQLITE_INTERRUPT); the
// statement then fails as any other error does, and the workbench says so on stderr once per
// connection. 20 s by default; tests shorten it. The time is counted from the end of the
// statement's first 20,000 virtual-machine instructions, so that the many short statements
// never read the clock.
std::chrono::milliseconds QueryTimeLimit();
void SetQueryTimeLimit(std::chrono::milliseconds limit);

// True when the last failure on db was the query time bound (for the caller's message).
bool StoppedByTimeLimit(sqlite3* db);

// SQLite's last error text on db, with the system's reason when a system call failed
// ("unable to open database file (Too many open files)").
std::string ErrorText(sqlite3* db);

// Tests: lowers the longest text or blob every connection opened afterwards may hold (SQLite's
// own limit, 1,000,000,000 bytes, otherwise); 0 restores it.
void SetLengthLimit(int bytes);

// Why text of size bytes cannot be bound on db (longer than the connection's length limit or
// than an int can count), or "" when it can.
std::string TooLong(sqlite3* db, std::size_t size);

}  // namespace wb::sqlite
