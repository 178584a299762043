// What a database connection refuses whatever the file holds: a query running past the time
// bound, a value longer than a database value may be (refused with its object and slot, never
// stored as NULL), and a database path that is a symbolic link; the URI a file is opened by
// names that file whatever its folder is called.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "odb_store.h"
#include "sqlite_guard.h"
#include "support/fixture.h"
#include "workbench.h"

namespace {

using wb::odb::Connection;

TEST(SqliteGuard, QueryPastTheTimeBoundIsStopped) {
    fixture::TempDir dir;
    auto conn = Connection::Open(dir / "DB", Connection::Mode::kCreateNew);
    ASSERT_TRUE(conn);
    const auto saved = wb::sqlite::QueryTimeLimit();
    wb::sqlite::SetQueryTimeLimit(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    // Without the bound this counts for minutes.
    EXPECT_FALSE(conn->Exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n"
                            " WHERE x < 10000000000) SELECT count(*) FROM n"));
    const auto took = std::chrono::steady_clock::now() - start;
    wb::sqlite::SetQueryTimeLimit(saved);
    EXPECT_NE(conn->LastError().find("interrupt"), std::string::npos) << conn->LastError();
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_TRUE(conn->Exec("SELECT 1"));  // the next statement has its own time
}

// Lowers the longest value for the connections opened in the test's scope.
struct ShortValues {
    explicit ShortValues(int bytes) { wb::sqlite::SetLengthLimit(bytes); }
    ~ShortValues() { wb::sqlite::SetLengthLimit(0); }
};

TEST(SqliteGuard, ValueTooLongForTheDatabaseIsRefusedWithItsPlace) {
    const std::string chunk(600, 'x');
    struct Case {
        const char* name;
        std::string yaml;
        const char* place;
    };
    const Case cases[] = {
        {"a list made of aliases",
         "objects:\n  - name: O\n    slots:\n      Short: &big " + chunk + "\n      Big: [*big, *big]\n",
         "object \"O\", slot \"Big\""},
        {"a text", "objects:\n  - name: O\n    slots:\n      Text: " + chunk + chunk + "\n",
         "object \"O\", slot \"Text\""},
        {"an object name", "objects:\n  - name: " + chunk + chunk + "\n", "object \"x"},
    };
    ShortValues limit(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        try {
            wb::LoadObjectDatabase(c.yaml, "db.yaml", dir / "DB");
            ADD_FAILURE() << "stored";
        } catch (const wb::InputError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.place), std::string::npos) << what;
            EXPECT_NE(what.find("more than a database value may hold (1000)"), std::string::npos)
                << what;
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

TEST(SqliteGuard, ListEntryHoldingANulIsRefused) {
    fixture::TempDir dir;
    try {
        wb::LoadObjectDatabase("objects:\n  - name: O\n    slots:\n      L: [\"a\\0b\"]\n",
                               "db.yaml", dir / "DB");
        ADD_FAILURE() << "stored";
    } catch (const wb::InputError& e) {
        EXPECT_NE(std::string(e.what()).find("slot \"L\" cannot be stored: a list entry holds a NUL"),
                  std::string::npos)
            << e.what();
    }
}

// Opened by its URI with mode=ro (which never makes a file), each database is found: a folder
// name that would end the path ('?', '#'), or change it ('%41', blanks) if left as it is.
TEST(SqliteGuard, FileUriNamesTheFile) {
    const std::vector<std::string> folders = {
        "blank and %41", "percent %25 and %", "dots . and ~tilde",
#if !defined(_WIN32)
        "hash # and query ?x=1", "colon : and back\\slash",
#endif
    };
    fixture::TempDir dir;
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(std::filesystem::path(dir.Path()) / folder);
        const std::string path = (std::filesystem::path(dir.Path()) / folder / "DB").string();
        ASSERT_TRUE(Connection::Open(path, Connection::Mode::kCreateNew));
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(wb::sqlite::FileUri(path, "mode=ro").c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        // Closed by the SQLite this test links (on Windows not the one inside the workbench).
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
        ASSERT_EQ(rc, SQLITE_OK) << wb::sqlite::FileUri(path, "mode=ro");
        EXPECT_EQ(sqlite3_exec(db.get(), "SELECT count(*) FROM objects", nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << wb::sqlite::FileUri(path, "mode=ro") << ": " << sqlite3_errmsg(db.get());
    }
}

#if !defined(_WIN32)
TEST(SqliteGuard, DatabaseReachedThroughALinkIsRefused) {
    fixture::TempDir dir;
    ASSERT_TRUE(Connection::Open(dir / "REAL", Connection::Mode::kCreateNew));
    std::filesystem::create_symlink(dir / "REAL", dir / "LINK");
    for (auto mode : {Connection::Mode::kReadOnly, Connection::Mode::kReadWrite}) {
        std::string error;
        EXPECT_FALSE(Connection::Open(dir / "LINK", mode, &error));
        EXPECT_NE(error.find("a symbolic link (to " + (dir / "REAL") + ")"), std::string::npos)
            << error;
    }
    EXPECT_NE(wb::DatabaseProblem(dir / "LINK").find("symbolic link"), std::string::npos);
}
#endif

}  // namespace
