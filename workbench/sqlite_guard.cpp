// Defensive SQLite settings, the query time bound and the schema check (sqlite_guard.h).
#include "sqlite_guard.h"

#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace wb::sqlite {

namespace {

std::atomic<long long> g_limit_ms{20000};
std::atomic<int> g_length_limit{0};

// The clock of one connection: the trace callback marks a statement's start, the progress
// handler's first call in it (after kProgressSteps instructions) sets the deadline, and a later
// call stops the statement once it has run past the limit. Most statements end before the
// first progress call, so they never read the clock. Freed when the connection closes.
struct QueryClock {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool timing = false;  // the running statement's deadline is set
    bool said = false;
};

int OnTrace(unsigned event, void* context, void*, void*) {
    auto* clock = static_cast<QueryClock*>(context);
    if (event == SQLITE_TRACE_CLOSE) {
        delete clock;
    } else if (event == SQLITE_TRACE_STMT) {
        clock->timing = false;
    }
    return 0;
}

// Called every kProgressSteps virtual-machine instructions; non-zero stops the statement.
constexpr int kProgressSteps = 20000;

int OnProgress(void* context) {
    auto* clock = static_cast<QueryClock*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (!clock->timing) {
        clock->timing = true;
        clock->deadline = now + std::chrono::milliseconds(g_limit_ms.load(std::memory_order_relaxed));
        return 0;
    }
    if (now < clock->deadline) return 0;
    if (!clock->said) {
        clock->said = true;
        std::fprintf(stderr,
                     "workbench: a query ran past %lld ms and was stopped (a damaged or crafted "
                     "database?)\n",
                     g_limit_ms.load());
    }
    return 1;
}

bool Config(sqlite3* db, int option, int value, std::string* error) {
    int now = -1;
    if (sqlite3_db_config(db, option, value, &now) == SQLITE_OK && now == value) return true;
    if (error) *error = std::string("cannot apply a safety setting: ") + sqlite3_errmsg(db);
    return false;
}

using Entry = std::tuple<std::string, std::string, std::string>;  // type, table, sql
using Schema = std::map<std::string, Entry>;                      // by object name

// The schema of db; false when it cannot be read (another process's lock, say), which is not
// a schema without tables.
bool ReadSchema(sqlite3* db, Schema& schema) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return false;
    auto text = [&](int column) {
        const unsigned char* t = sqlite3_column_text(stmt, column);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        schema[text(1)] = Entry{text(0), text(2), text(3)};
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// The schema schema_sql makes, worked out once per text.
const Schema& Expected(const char* schema_sql) {
    static std::mutex mutex;
    static std::map<const char*, Schema> known;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.find(schema_sql);
    if (it != known.end()) return it->second;
    Schema schema;
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(memory, schema_sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        ReadSchema(memory, schema);
    sqlite3_close(memory);
    return known.emplace(schema_sql, std::move(schema)).first->second;
}

bool SqliteOwn(const std::string& name, const std::string& type) {
    // Automatic indexes of UNIQUE and PRIMARY KEY constraints (checked through their table),
    // the AUTOINCREMENT counters, and what ANALYZE keeps: SQLite makes them itself.
    if (type == "index" && name.rfind("sqlite_autoindex_", 0) == 0) return true;
    return type == "table" && (name == "sqlite_sequence" || name.rfind("sqlite_stat", 0) == 0);
}

// True when the file at path says it is a database in write-ahead-log mode (its header's
// read and write format versions are 2).
bool WalHeader(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::string header(20, '\0');  // the header's first 20 bytes hold both versions
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    return in.gcount() == static_cast<std::streamsize>(header.size()) && header[18] == 2 &&
           header[19] == 2;
}

// The first read of a connection, where SQLite finds out whether it can reach the write-ahead
// log and its index: true when it cannot, because the folder refuses new files (a read-only
// file system: the log or index cannot be opened; a folder this user may not write: SQLite
// says the directory makes the database read-only).
bool LogUnreachable(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    const int rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    return (rc & 0xff) == SQLITE_CANTOPEN || rc == SQLITE_READONLY_DIRECTORY;
}

// Opens path with flags and Harden's settings; null with the reason in *error.
Handle OpenHardened(const std::string& name, int flags, std::string* error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? ErrorText(db.get()) : sqlite3_errstr(rc);
        return nullptr;
    }
    if (!Harden(db.get(), error)) return nullptr;
    return db;
}

}  // namespace

void CloseConnection::operator()(sqlite3* db) const { sqlite3_close(db); }

std::string FileUri(const std::string& path, const std::string& query) {
    std::string name = path;
#if defined(_WIN32)
    for (char& c : name)
        if (c == '\\') c = '/';
#endif
    std::string uri = "file:";
    const bool drive = name.size() >= 2 && name[1] == ':';
    if (!name.empty() && name[0] == '/')
        uri += "//";
    else if (drive)
        uri += "///";
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || (byte != 0 && std::strchr("-._~/", byte)) ||
            (drive && i == 1)) {
            uri += name[i];
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        }
    }
    if (!query.empty()) uri += "?" + query;
    return uri;
}

Handle OpenForReading(const std::string& path, int flags, std::string* error) {
    Handle db = OpenHardened(path, flags | SQLITE_OPEN_READONLY, error);
    if (!db || !LogUnreachable(db.get()) || !WalHeader(path)) return db;
    // The folder cannot hold the log's index. Without a log holding changes the file is
    // whole, and is read as it is.
    std::error_code ec;
    const std::string log = path + "-wal";
    const bool logged = std::filesystem::exists(log, ec) || ec;
    if (logged && (std::filesystem::file_size(log, ec) != 0 || ec)) {
        if (error)
            *error = "not closed cleanly: its write-ahead log " +
                     std::filesystem::path(log).filename().string() +
                     " holds committed changes, which SQLite reads only where it can write "
                     "beside the file; open it in a folder that can be written (a copy of the "
                     "folder with its -wal file)";
        return nullptr;
    }
    db.reset();
    return OpenHardened(FileUri(path, "mode=ro&immutable=1"),
                        flags | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, error);
}

bool Harden(sqlite3* db, std::string* error) {
    // Defensive mode: no writes to the schema tables, no journal tricks, no shadow-table writes.
    if (!Config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, error)) return false;
    // Functions named in the schema (defaults, checks, generated columns) run only when safe.
    if (!Config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, error)) return false;
    // A file's triggers and views are never run: the workbench makes neither.
    if (!Config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, error)) return false;
    if (!Config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, error)) return false;
    if (!Config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, error)) return false;
    auto* clock = new QueryClock();
    if (sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, OnTrace, clock) != SQLITE_OK) {
        delete clock;
        if (error) *error = "cannot bound the time of a query";
        return false;
    }
    sqlite3_progress_handler(db, kProgressSteps, OnProgress, clock);
    if (const int limit = g_length_limit.load(); limit > 0) sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limit);
    return true;
}

std::string ForeignSchema(sqlite3* db, const char* schema_sql) {
    const Schema& expected = Expected(schema_sql);
    if (expected.empty()) return "the workbench's own schema could not be built";
    Schema found;
    if (!ReadSchema(db, found))
        throw std::runtime_error("cannot read what the file holds: " + ErrorText(db));
    for (const auto& [name, entry] : found) {
        const auto& [type, table, sql] = entry;
        if (SqliteOwn(name, type)) {
            if (type == "index" && expected.count(table) == 0)
                return "index \"" + name + "\" on \"" + table + "\", a table it did not create";
            continue;
        }
        auto mine = expected.find(name);
        if (mine == expected.end()) {
            std::string what = type + " \"" + name + "\"";
            if (type == "trigger" || type == "index") what += " on \"" + table + "\"";
            return what;
        }
        if (mine->second != entry) return type + " \"" + name + "\" defined differently";
    }
    for (const auto& [name, entry] : expected)
        if (found.count(name) == 0) return "no " + std::get<0>(entry) + " \"" + name + "\"";
    return {};
}

std::chrono::milliseconds QueryTimeLimit() { return std::chrono::milliseconds(g_limit_ms.load()); }

void SetQueryTimeLimit(std::chrono::milliseconds limit) { g_limit_ms = limit.count(); }

std::string ErrorText(sqlite3* db) {
    if (!db) return "out of memory";
    std::string text = sqlite3_errmsg(db);
    if (const int system = sqlite3_system_errno(db); system != 0 && sqlite3_errcode(db) != SQLITE_OK)
        text += std::string(" (") + std::strerror(system) + ")";
    return text;
}

void SetLengthLimit(int bytes) { g_length_limit = bytes; }

bool StoppedByTimeLimit(sqlite3* db) { return db && sqlite3_errcode(db) == SQLITE_INTERRUPT; }

std::string TooLong(sqlite3* db, std::size_t size) {
    const int limit = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
    if (size <= static_cast<std::size_t>(limit) && size <= static_cast<std::size_t>(INT_MAX))
        return {};
    return std::to_string(size) + " bytes, more than a database value may hold (" +
           std::to_string(limit) + ")";
}

}  // namespace wb::sqlite
