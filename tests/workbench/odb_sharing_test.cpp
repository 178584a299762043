// What the workbench's speed-ups must not change: handles nested in a live handle share its
// connection and read transaction, yet see every write, leave no lock behind, and see a file
// that the workbench replaced; a written database (kept with a write-ahead log) is replaced
// whole or not at all; long host lists search like short ones; the host-call counters count
// and record what a module asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/qv_odb.h"
#include "host_counters.h"
#include "odb_store.h"
#include "support/fixture.h"
#include "workbench.h"

namespace {

class OdbSharingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wb::Host::Get().Reset();
        fixture::WriteDatabases(dir_.Path(), {{"DB", R"(
objects:
  - name: Plate
    slots: {Text: old, Lines: [a, b]}
  - name: Child
    inherits: Plate
)"}});
        db_ = dir_ / "DB";
    }
    fixture::TempDir dir_;
    std::string db_;
};

TEST_F(OdbSharingTest, NestedHandlesSeeWritesAndLeaveNoLock) {
    {
        CqvODB outer(0, db_.c_str(), 0);  // holds the connection, as a module's step does
        ASSERT_TRUE(outer.Exists());
        CqvGenericObject reader(0, db_.c_str(), "Plate", 0, nullptr, 0);
        std::string text;
        ASSERT_EQ(reader.GetValue("Text", text), 1);
        EXPECT_EQ(text, "old");
        {
            CqvGenericObject writer(0, db_.c_str(), "Plate", 0, nullptr, 0);
            ASSERT_EQ(writer.SetValue("Text", "new"), 1);
            CqvGenericObject made(0, db_.c_str(), "Made", 1, nullptr, 0);
            ASSERT_TRUE(made.IsValid());
        }
        EXPECT_EQ(reader.GetValue("Text", text), 1);
        EXPECT_EQ(text, "new");
        CqvGenericObject made(0, db_.c_str(), "Made", 0, nullptr, 0);
        ASSERT_TRUE(made.Exists());
        ASSERT_EQ(made.Delete(), 1);
        EXPECT_FALSE(CqvGenericObject(0, db_.c_str(), "Made", 0, nullptr, 0).IsValid());
        CqvGenericObject child(0, db_.c_str(), "Child", 0, nullptr, 0);
        EXPECT_EQ(child.GetValueWithInheritance("Lines", text), 1);
        EXPECT_EQ(text, "a\nb");
    }
    // No handle left: another connection writes without waiting for a lock of ours.
    auto other = wb::odb::Connection::Open(db_, wb::odb::Connection::Mode::kReadWrite);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->Exec("PRAGMA busy_timeout = 0"));
    ASSERT_TRUE(other->BeginWrite());
    EXPECT_TRUE(other->EndWrite());
}

// Names, existence and parents are remembered between a module's steps; a commit by another
// connection in between (objects made, removed, or the parent gone) is seen by the next step.
TEST_F(OdbSharingTest, RememberedObjectsFollowAnotherConnectionsCommits) {
    std::string text;
    const auto step = [&](const char* name) {
        CqvODB outer(0, db_.c_str(), 0);
        return CqvGenericObject(0, db_.c_str(), name, 0, nullptr, 0).IsValid() != 0;
    };
    const auto inherited = [&] {
        CqvODB outer(0, db_.c_str(), 0);
        CqvGenericObject child(0, db_.c_str(), "Child", 0, nullptr, 0);
        return child.GetValueWithInheritance("Lines", text) == 1;
    };
    ASSERT_FALSE(step("Late"));
    ASSERT_TRUE(step("Plate"));
    ASSERT_TRUE(inherited());
    {
        auto other = wb::odb::Connection::Open(db_, wb::odb::Connection::Mode::kReadWrite);
        ASSERT_TRUE(other);
        other->Hold();
        ASSERT_TRUE(other->BeginWrite());
        ASSERT_NE(other->CreateObject("Late", ""), 0);
        ASSERT_TRUE(other->DeleteObject(other->FindObject("Plate")));
        ASSERT_TRUE(other->EndWrite());
        other->Release();
    }
    EXPECT_TRUE(step("Late"));
    EXPECT_FALSE(step("Plate"));
    EXPECT_FALSE(inherited());
}

// The table behind those answers: names found through its growth, "no such object" kept as 0,
// a name's first id kept, the facts of ids in its range only, nothing after a Clear.
TEST(RememberedObjectsTest, AnswersWhatWasSetAndNothingElse) {
    using wb::odb::RememberedObjects;
    RememberedObjects r;
    constexpr int kNames = 5000;
    for (int i = 0; i < kNames; ++i) r.SetId("M" + std::to_string(i), i % 7 ? i + 1 : 0);
    r.SetId("M3", 99);
    std::int64_t id = -1;
    for (int i = 0; i < kNames; ++i) {
        ASSERT_TRUE(r.FindId("M" + std::to_string(i), id)) << i;
        EXPECT_EQ(id, i % 7 ? i + 1 : 0) << i;
    }
    EXPECT_FALSE(r.FindId("M" + std::to_string(kNames), id));
    EXPECT_FALSE(r.FindId("", id));

    r.SetExists(5);
    r.SetParent(5, 0);
    r.SetParent(6, 2);
    r.SetExists(RememberedObjects::kIdsBelow);
    r.SetExists(-1);
    std::int64_t parent = -1;
    EXPECT_TRUE(r.KnownToExist(5));
    EXPECT_FALSE(r.KnownToExist(6));
    EXPECT_FALSE(r.KnownToExist(RememberedObjects::kIdsBelow));
    EXPECT_FALSE(r.KnownToExist(-1));
    ASSERT_TRUE(r.FindParent(5, parent));
    EXPECT_EQ(parent, 0);
    ASSERT_TRUE(r.FindParent(6, parent));
    EXPECT_EQ(parent, 2);
    EXPECT_FALSE(r.FindParent(7, parent));

    r.Clear();
    EXPECT_FALSE(r.FindId("M1", id));
    EXPECT_FALSE(r.KnownToExist(5));
    EXPECT_FALSE(r.FindParent(6, parent));
}

TEST_F(OdbSharingTest, ReplacedFileIsSeenWhileAHandleIsOpen) {
    CqvODB outer(0, db_.c_str(), 0);
    ASSERT_TRUE(CqvGenericObject(0, db_.c_str(), "Plate", 0, nullptr, 0).IsValid());
#if defined(_WIN32)
    // Windows cannot replace a file that is open: the load fails and the database stays.
    EXPECT_THROW(wb::LoadObjectDatabase("objects: [{name: Fresh}]\n", "fresh.yaml", db_),
                 std::exception);
    EXPECT_TRUE(CqvGenericObject(0, db_.c_str(), "Plate", 0, nullptr, 0).IsValid());
#else
    wb::LoadObjectDatabase("objects: [{name: Fresh}]\n", "fresh.yaml", db_);
    EXPECT_TRUE(CqvGenericObject(0, db_.c_str(), "Fresh", 0, nullptr, 0).IsValid());
    EXPECT_FALSE(CqvGenericObject(0, db_.c_str(), "Plate", 0, nullptr, 0).IsValid());
#endif
}

TEST_F(OdbSharingTest, WrittenDatabaseIsReplacedWholeOrNotAtAll) {
    {
        CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
        ASSERT_EQ(plate.SetValue("Text", "written"), 1);
        // A handle on the written file is still open: its log must not be given to a new file.
        EXPECT_THROW(wb::LoadObjectDatabase("objects: [{name: Fresh}]\n", "fresh.yaml", db_),
                     wb::InputError);
        std::string text;
        EXPECT_EQ(plate.GetValue("Text", text), 1);
        EXPECT_EQ(text, "written");
    }
    wb::LoadObjectDatabase("objects: [{name: Fresh}]\n", "fresh.yaml", db_);
    EXPECT_TRUE(CqvGenericObject(0, db_.c_str(), "Fresh", 0, nullptr, 0).IsValid());
    EXPECT_FALSE(CqvGenericObject(0, db_.c_str(), "Plate", 0, nullptr, 0).IsValid());
    wb::Host::Get().Reset();
    EXPECT_FALSE(std::filesystem::exists(db_ + "-wal"));
}

TEST(HostListTest, LongListsSearchLikeShortOnes) {
    // One row per change made to a list of 40 entries "e0".."e39" (e5 also at the end).
    struct Row {
        const char* change;
        const char* wanted;
        int position;
    } rows[] = {
        {"", "e5", 5},           {"", "e39", 39},       {"", "none", -1},
        {"append x", "x", 41},   {"remove 0", "e5", 4}, {"insert 0 e7", "e7", 0},
        {"set 5 y", "e5", 40},   {"set 5 y", "y", 5},   {"delete e5", "e5", 39},
        {"clear", "e5", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.change) + " / " + row.wanted);
        CStrList list;
        for (int i = 0; i < 40; ++i) list.Append(("e" + std::to_string(i)).c_str());
        list.Append("e5");
        ASSERT_EQ(list.Find("e1"), 1);  // the first search builds the index
        const std::string change = row.change;
        if (change == "append x") list.Append("x");
        if (change == "remove 0") list.RemoveAt(0);
        if (change == "insert 0 e7") list.InsertAt(0, "e7");
        if (change == "set 5 y") list.SetTextAt(5, "y");
        if (change == "delete e5") list.Delete("e5");
        if (change == "clear") list.RemoveAll();
        EXPECT_EQ(list.Find(row.wanted), row.position);
        EXPECT_EQ(list.IsMember(row.wanted), row.position >= 0 ? 1 : 0);
        CStrList copy(list);
        EXPECT_EQ(copy.Find(row.wanted), row.position);
    }
}

TEST_F(OdbSharingTest, CountersCountAndRecordReads) {
    namespace c = wb::counters;
    c::Reset();
    {
        CqvGenericObject uncounted(0, db_.c_str(), "Plate", 0, nullptr, 0);
        EXPECT_TRUE(uncounted.IsValid());
    }
    EXPECT_EQ(c::Snapshot()[c::kObjectOpen], 0u);  // off by default
    c::Enable(true);
    c::RecordReads(true);
    {
        CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
        EXPECT_TRUE(plate.IsValid() && plate.Exists());
        std::string text;
        plate.GetValue("Text", text);
        CStrList names;
        plate.GetSlots(names);
        plate.SetValue("Text", "x");
    }
    c::RecordReads(false);
    c::Enable(false);
    const c::Counts counts = c::Snapshot();
    EXPECT_EQ(counts[c::kObjectOpen], 1u);
    EXPECT_EQ(counts[c::kObjectCheck], 2u);
    EXPECT_EQ(counts[c::kOdbRead], 1u);
    EXPECT_EQ(counts[c::kOdbList], 1u);
    EXPECT_EQ(counts[c::kOdbWrite], 1u);
    ASSERT_EQ(c::Reads().size(), 3u);
    EXPECT_EQ(c::Reads()[0].op, c::Read::kLookup);
    EXPECT_EQ(c::Reads()[0].text, "Plate");
    EXPECT_EQ(c::Reads()[1].op, c::Read::kSlot);
    EXPECT_EQ(c::Reads()[1].text, "Text");
    EXPECT_EQ(c::Reads()[2].op, c::Read::kSlotNames);
    ASSERT_EQ(c::Paths().size(), 1u);
    c::Reset();
    EXPECT_TRUE(c::Reads().empty());
}

}  // namespace
