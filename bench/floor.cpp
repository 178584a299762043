// Replays recorded object-database reads with plain prepared statements (see floor.h).
#include "floor.h"

#include <sqlite3.h>

#include <stdexcept>

namespace bench {

namespace {
// The enumerators index both kSql and Db::stmt, so a new statement needs its place in both lists,
// ahead of kStatementCount.
enum Statement { kLookup, kSlot, kParent, kSlotNames, kAllSlots, kObjects, kStatementCount };
const char* const kSql[kStatementCount] = {
    "SELECT id FROM objects WHERE name = ?1",
    "SELECT kind, text, number, units FROM slots WHERE object_id = ?1 AND name = ?2",
    "SELECT p.id FROM objects o JOIN objects p ON p.name = o.inherits WHERE o.id = ?1",
    "SELECT name FROM slots WHERE object_id = ?1 ORDER BY position",
    "SELECT name, kind, text, number, units FROM slots WHERE object_id = ?1 ORDER BY position",
    "SELECT name FROM objects ORDER BY id",
};

// Steps the statement to its end; gives the bytes of every column of every row.
std::uint64_t Drain(sqlite3_stmt* stmt, bool first_row_only, bool* any_row = nullptr) {
    std::uint64_t bytes = 0;
    bool row = false;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        row = true;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT ||
                sqlite3_column_type(stmt, c) == SQLITE_BLOB) {
                // The call makes SQLite fetch the value, which may lie on overflow pages; it comes
                // before sqlite3_column_bytes so that the length is that of the fetched form.
                sqlite3_column_blob(stmt, c);
                bytes += static_cast<std::uint64_t>(sqlite3_column_bytes(stmt, c));
            } else {
                // A number adds 1 if its integer form is not zero, else 0, and a NULL adds 0. The
                // column is read that way, but the sum is not an exact byte count.
                bytes += static_cast<std::uint64_t>(sqlite3_column_int64(stmt, c) != 0);
            }
        }
        if (first_row_only) break;
    }
    // The reset makes the statement ready for new bindings and ends its hold on the current row,
    // also when the loop stopped early.
    sqlite3_reset(stmt);
    if (any_row) *any_row = row;
    return bytes;
}
}  // namespace

// Owns one connection and its statements. The statements are finalized first because sqlite3_close
// refuses a connection that still has some; finalizing a null entry does nothing, so a
// half-prepared Db is cleaned up as well.
struct Floor::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt[kStatementCount] = {};
    ~Db() {
        for (sqlite3_stmt* s : stmt) sqlite3_finalize(s);
        sqlite3_close(db);
    }
};

Floor::Floor(const std::vector<std::string>& paths, std::vector<wb::counters::Read> reads)
    : reads_(std::move(reads)) {
    for (const std::string& path : paths) {
        // The owner exists before the open, since SQLite usually gives a handle to close even when
        // opening fails. NOMUTEX leaves out the connection's lock, so one Floor must not be used
        // by two threads at once.
        auto db = std::make_unique<Db>();
        if (sqlite3_open_v2(path.c_str(), &db->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("floor: cannot open " + path);
        for (int s = 0; s < kStatementCount; ++s)
            if (sqlite3_prepare_v3(db->db, kSql[s], -1, SQLITE_PREPARE_PERSISTENT, &db->stmt[s],
                                   nullptr) != SQLITE_OK)
                throw std::runtime_error("floor: " + path + ": " + sqlite3_errmsg(db->db));
        // The position in dbs_ equals the position in paths, and the recorded reads refer to their
        // file by that index.
        dbs_.push_back(std::move(db));
    }
}

Floor::~Floor() = default;

std::uint64_t Floor::Replay() {
    using wb::counters::Read;
    // One read transaction per file for the whole replay: a lock and a file-header check per
    // file, not per statement.
    for (auto& db : dbs_) sqlite3_exec(db->db, "BEGIN", nullptr, nullptr, nullptr);
    std::uint64_t bytes = 0;
    for (const Read& r : reads_) {
        Db& db = *dbs_[r.db];
        auto text = [&](sqlite3_stmt* s, int index) {
            // SQLITE_STATIC makes SQLite use the text in place; that holds because reads_ is not
            // changed while the replay runs.
            sqlite3_bind_text(s, index, r.text.data(), static_cast<int>(r.text.size()),
                              SQLITE_STATIC);
        };
        switch (r.op) {
            case Read::kLookup:
                text(db.stmt[kLookup], 1);
                bytes += Drain(db.stmt[kLookup], true);
                break;
            case Read::kSlot:
                sqlite3_bind_int64(db.stmt[kSlot], 1, r.object);
                text(db.stmt[kSlot], 2);
                bytes += Drain(db.stmt[kSlot], true);
                break;
            case Read::kInherited: {
                // Looks for the slot on the object itself and then on its parents. A slot found on
                // the grandparent costs three slot reads and two parent reads. An id of 0 means
                // there is no parent, and the limit of 64 levels stops a chain that loops.
                std::int64_t id = r.object;
                for (int depth = 0; id != 0 && depth < 64; ++depth) {
                    bool found = false;
                    sqlite3_bind_int64(db.stmt[kSlot], 1, id);
                    text(db.stmt[kSlot], 2);
                    bytes += Drain(db.stmt[kSlot], true, &found);
                    if (found) break;
                    sqlite3_bind_int64(db.stmt[kParent], 1, id);
                    id = sqlite3_step(db.stmt[kParent]) == SQLITE_ROW
                             ? sqlite3_column_int64(db.stmt[kParent], 0)
                             : 0;
                    // The parent id has been read out above, because a column's value is gone once
                    // its statement is reset.
                    sqlite3_reset(db.stmt[kParent]);
                }
                break;
            }
            case Read::kSlotNames:
                sqlite3_bind_int64(db.stmt[kSlotNames], 1, r.object);
                bytes += Drain(db.stmt[kSlotNames], false);
                break;
            case Read::kAllSlots:
                sqlite3_bind_int64(db.stmt[kAllSlots], 1, r.object);
                bytes += Drain(db.stmt[kAllSlots], false);
                break;
            case Read::kObjects:
                bytes += Drain(db.stmt[kObjects], false);
                break;
        }
    }
    // Ends the read transactions, so that the next Replay pays for its own locks again.
    for (auto& db : dbs_) sqlite3_exec(db->db, "COMMIT", nullptr, nullptr, nullptr);
    return bytes;
}

}  // namespace bench
