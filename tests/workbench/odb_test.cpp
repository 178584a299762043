// Object databases through the host handles, on real SQLite files: value semantics, stored
// order, create / delete / valid, inheritance (with a cycle), bare-name lookup and files that
// are not object databases.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/qv_odb.h"
#include "odb_store.h"
#include "support/fixture.h"
#include "workbench.h"

namespace {

// Copies the list into a vector so that gtest compares whole lists in one check and prints both on
// a mismatch. Empty entries are kept, and an empty list gives an empty vector.
std::vector<std::string> Entries(const CStrList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetLength(); ++i) out.emplace_back(list.GetTextAt(i));
    return out;
}

// Gives every test its own directory with a freshly written database, so a test may change or
// delete objects without affecting the next. Plate holds one slot for each value form, Child
// overrides one of its slots, and the two Loop objects inherit from each other. The tests also
// assert the order of slots and objects, so an entry added here must be added to those lists too.
class OdbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The host is one object for the whole process. Resetting it first keeps settings and open
        // connections of an earlier test out of this one.
        wb::Host::Get().Reset();
        fixture::WriteDatabases(dir_.Path(), {{"DB", R"(
objects:
  - name: Plate
    slots:
      Text: 50 to 300
      Twenty: "20"
      Blank: "  7.5 "
      Length: {number: 3, units: MM}
      Bare: {number: 0.254}
      Small: {number: 1e-7}
      Lines: |-
        B -[(50,0)]

        C -[(50,10)]
      Grades: [SA-240 316, SA-240 317L]
      Empty list: []
  - name: Child
    inherits: Plate
    slots:
      Text: own
  - name: Loop A
    inherits: Loop B
  - name: Loop B
    inherits: Loop A
)"}});
        db_ = dir_ / "DB";
    }
    // gtest builds a new fixture object for each test, so this directory is not shared between
    // tests.
    fixture::TempDir dir_;
    std::string db_;
};

// Reads each slot through the three GetValue overloads: as text, as a number with units, and as a
// CqvSlot. The kind stays as stored even where another form answers: Twenty is a text slot, yet
// its number form gives 20.
TEST_F(OdbTest, ValueForms) {
    CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
    ASSERT_TRUE(plate.IsValid());
    struct Row {
        const char* slot;
        // A number's text form leaves out the units, so Length gives "3", and 1e-7 comes out as
        // "1e-07". A list is joined with newlines, and an empty list gives an empty text.
        const char* text;  // text form
        // A text answers as a number when the whole of it is one, blanks around it allowed: "  7.5
        // " gives 7.5, while "50 to 300" is refused.
        bool number_ok;    // number form answers
        double number;
        const char* units;
        CqvSlot::Kind kind;
    } rows[] = {
        {"Text", "50 to 300", false, 0, "", CqvSlot::kText},
        {"Twenty", "20", true, 20, "", CqvSlot::kText},
        {"Blank", "  7.5 ", true, 7.5, "", CqvSlot::kText},
        {"Length", "3", true, 3, "MM", CqvSlot::kNumber},
        {"Bare", "0.254", true, 0.254, "", CqvSlot::kNumber},
        {"Small", "1e-07", true, 1e-7, "", CqvSlot::kNumber},
        {"Lines", "B -[(50,0)]\n\nC -[(50,10)]", false, 0, "", CqvSlot::kText},
        {"Grades", "SA-240 316\nSA-240 317L", false, 0, "", CqvSlot::kList},
        {"Empty list", "", false, 0, "", CqvSlot::kList},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        // The marker tells an empty answer from no answer: Empty list must replace it with "".
        std::string text = "untouched";
        EXPECT_EQ(plate.GetValue(row.slot, text), 1);
        EXPECT_EQ(text, row.text);
        double number = -1;
        // On success the marker must be replaced even when the slot has no units, so Twenty leaves
        // an empty string here.
        std::string units = "untouched";
        EXPECT_EQ(plate.GetValue(row.slot, number, units), row.number_ok ? 1 : 0);
        if (row.number_ok) {
            EXPECT_DOUBLE_EQ(number, row.number);
            EXPECT_EQ(units, row.units);
        } else {
            // A refused number read must leave both outputs as the caller set them.
            EXPECT_EQ(number, -1);
            EXPECT_EQ(units, "untouched");
        }
        CqvSlot slot;
        EXPECT_EQ(plate.GetValue(row.slot, slot), 1);
        EXPECT_EQ(slot.IsText(), row.kind == CqvSlot::kText);
        EXPECT_EQ(slot.IsNumber(), row.kind == CqvSlot::kNumber);
        EXPECT_EQ(slot.IsList(), row.kind == CqvSlot::kList);
        // Units count only on a number slot and only when they are not empty, so of these rows
        // Length alone has them.
        EXPECT_EQ(slot.HasUnits(), std::string(row.units) != "" && row.kind == CqvSlot::kNumber);
    }
    std::string text = "untouched";
    EXPECT_EQ(plate.GetValue("Missing", text), 0);
    EXPECT_EQ(text, "untouched");
    CqvSlot slot;
    // The slot is filled first so that the check below proves a failed read clears it. The text
    // overload behaves differently and leaves its output alone.
    slot.SetText("old");
    EXPECT_EQ(plate.GetValue("Missing", slot), 0);
    EXPECT_FALSE(slot.IsValid());
    ASSERT_EQ(plate.GetValue("Grades", slot), 1);
    // Read as a list, the entries stay apart; the text form of the same slot joins them with a
    // newline.
    EXPECT_EQ(Entries(slot.List()), (std::vector<std::string>{"SA-240 316", "SA-240 317L"}));
}

TEST_F(OdbTest, StoredOrderAndLoadAllSlots) {
    CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
    CStrList names, values;
    // Names and values are filled in parallel, so one index serves both lists: index 3 is Length
    // and index 4 is Bare.
    ASSERT_EQ(plate.LoadAllSlots(names, values, 0, QV_SLOT_ANY), 1);
    EXPECT_EQ(Entries(names), (std::vector<std::string>{"Text", "Twenty", "Blank", "Length", "Bare",
                                                        "Small", "Lines", "Grades", "Empty list"}));
    // Here the units follow the number on a second line, unlike the text form of GetValue, which
    // gives just "3". Bare has no units and gets no second line.
    EXPECT_EQ(Entries(values)[3], "3\nMM");
    EXPECT_EQ(Entries(values)[4], "0.254");

    // Setting an existing slot keeps its place; a new one goes last, in every kind.
    ASSERT_EQ(plate.SetValue("Twenty", 21.5, "K"), 1);
    ASSERT_EQ(plate.SetValue("New", "x"), 1);
    CStrList list;
    list.Append("a");
    list.Append("");
    // This changes the slot's kind from text to list, and it must still keep its first place.
    ASSERT_EQ(plate.SetValue("Text", list), 1);
    CStrList after;
    ASSERT_EQ(plate.GetSlots(after, 0, 0), 1);
    EXPECT_EQ(Entries(after),
              (std::vector<std::string>{"Text", "Twenty", "Blank", "Length", "Bare", "Small",
                                        "Lines", "Grades", "Empty list", "New"}));
    std::string text;
    EXPECT_EQ(plate.GetValue("Text", text), 1);
    // The two entries "a" and "" are joined by one newline, so the empty last entry shows as a
    // trailing newline.
    EXPECT_EQ(text, "a\n");

    CqvODB odb(0, db_.c_str(), 0);
    CStrList objects;
    ASSERT_EQ(odb.GetObjects(objects), 1);
    // Objects come in stored order, not sorted by name: Plate stands before Child.
    EXPECT_EQ(Entries(objects), (std::vector<std::string>{"Plate", "Child", "Loop A", "Loop B"}));
}

TEST_F(OdbTest, WritesPersistAfterTheHandle) {
    {
        // The fourth argument set to 1 creates the object if it is absent; with 0, a missing
        // object gives an invalid handle.
        CqvGenericObject object(0, db_.c_str(), "Fresh", 1, nullptr, 0);
        ASSERT_TRUE(object.IsValid());
        EXPECT_STREQ(object.ObjectName(), "Fresh");
        ASSERT_EQ(object.SetValue("A", 1.5, ""), 1);
        // A null text is stored as an empty one. The slot exists afterwards and is listed with the
        // value "".
        ASSERT_EQ(object.SetValue("B", nullptr), 1);
    }
    // Without this, the next handle could be served by the connection that did the writing, and
    // the test would prove nothing about the file.
    wb::Host::Get().Reset();  // also closes cached connections
    CqvGenericObject again(0, db_.c_str(), "Fresh", 0, nullptr, 0);
    ASSERT_TRUE(again.Exists());
    CStrList names, values;
    ASSERT_EQ(again.LoadAllSlots(names, values), 1);
    EXPECT_EQ(Entries(names), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Entries(values), (std::vector<std::string>{"1.5", ""}));
}

#if !defined(_WIN32)
// A child process writes through two open handles and dies before either ends. Neither the changed
// slot nor the new object may reach the file, which shows that writes become permanent when the
// handle ends, not at each SetValue.
TEST_F(OdbTest, CrashMidWayLeavesNoHalfWrittenObject) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
        CqvGenericObject fresh(0, db_.c_str(), "Half", 1, nullptr, 0);
        plate.SetValue("Text", "half");
        fresh.SetValue("A", "x");
        // _exit skips destructors and exit handlers, which is what makes this a crash and also
        // keeps the child from running on into gtest. The exit code tells the parent that both
        // handles were valid, so the test cannot pass just because the child failed to open them.
        _exit(plate.IsValid() && fresh.IsValid() ? 0 : 1);  // dies before the handles end
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    wb::Host::Get().Reset();
    CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
    std::string text;
    EXPECT_EQ(plate.GetValue("Text", text), 1);
    EXPECT_EQ(text, "50 to 300");
    // Half was created in the child and must be gone as a whole, not left as an object without
    // slots.
    EXPECT_FALSE(CqvGenericObject(0, db_.c_str(), "Half", 0, nullptr, 0).IsValid());
    EXPECT_EQ(plate.SetValue("Text", "whole"), 1);  // the database is not left locked
}
#endif

TEST_F(OdbTest, CreateValidDelete) {
    CqvGenericObject missing(0, db_.c_str(), "Nobody", 0, nullptr, 0);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(missing.Exists());
    // An invalid handle gives an empty name, not the name that was asked for.
    EXPECT_STREQ(missing.ObjectName(), "");
    CStrList names;
    EXPECT_EQ(missing.GetSlots(names), 0);
    EXPECT_EQ(missing.SetValue("A", "x"), 0);

    std::string nowhere = dir_ / "NO_SUCH_DB";
    // The create argument makes an object, not a database. SQLite by default creates a missing
    // file on opening, so the check below makes sure that none appears.
    CqvGenericObject no_db(0, nowhere.c_str(), "Plate", 1, nullptr, 0);
    EXPECT_FALSE(no_db.IsValid());
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    {
        CqvGenericObject made(0, db_.c_str(), "Nobody", 1, nullptr, 0);
        ASSERT_TRUE(made.IsValid());
        ASSERT_EQ(made.SetValue("A", "x"), 1);
        // The second handle must see the object while the handle that created it is still open.
        CqvGenericObject same(0, db_.c_str(), "Nobody", 0, nullptr, 0);
        EXPECT_TRUE(same.Exists());
        ASSERT_EQ(same.Delete(), 1);
        EXPECT_FALSE(same.IsValid());
        // Deleting through one handle makes the other handle on the same object invalid too, and a
        // second Delete then returns 0.
        EXPECT_FALSE(made.IsValid());
        EXPECT_EQ(same.Delete(), 0);
    }
    // The handle that created and wrote the object has ended by now; its end must not bring the
    // object back.
    CqvGenericObject gone(0, db_.c_str(), "Nobody", 0, nullptr, 0);
    EXPECT_FALSE(gone.IsValid());
    // A re-created object starts without the old slots and goes last.
    CqvGenericObject reborn(0, db_.c_str(), "Nobody", 1, nullptr, 0);
    CStrList slots;
    ASSERT_EQ(reborn.GetSlots(slots), 1);
    EXPECT_EQ(slots.GetLength(), 0);
}

TEST_F(OdbTest, Inheritance) {
    CqvGenericObject child(0, db_.c_str(), "Child", 0, nullptr, 0);
    std::string text;
    EXPECT_EQ(child.GetValueWithInheritance("Text", text), 1);
    // The object's own slot wins over the "50 to 300" of Plate.
    EXPECT_EQ(text, "own");
    // Child has no Grades slot, so the value comes from Plate, in the same joined text form as a
    // direct read.
    EXPECT_EQ(child.GetValueWithInheritance("Grades", text), 1);
    EXPECT_EQ(text, "SA-240 316\nSA-240 317L");
    double number = 0;
    std::string units;
    EXPECT_EQ(child.GetValueWithInheritance("Length", number, units), 1);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(units, "MM");
    EXPECT_EQ(child.GetValue("Grades", text), 0);  // own slots only

    CqvGenericObject loop(0, db_.c_str(), "Loop A", 0, nullptr, 0);
    // The variable still holds the Grades text, so it is cleared to let the last check show that a
    // failed lookup writes nothing.
    text = "";
    EXPECT_EQ(loop.GetValueWithInheritance("Anything", text), 0);  // a cycle ends
    EXPECT_EQ(text, "");
}

// Two databases share the name DB: the fixture's, which holds Plate, and one in the current
// directory, which holds Shadow.
TEST_F(OdbTest, BareNameLookup) {
    fixture::TempDir elsewhere;
    fixture::WriteDatabases(elsewhere.Path(), {{"LOCAL", "objects: [{name: Here}]\n"},
                                               {"DB", "objects: [{name: Shadow}]\n"}});
    wb::Host::Get().SetKnowledgeBase(dir_.Path());
    // Declared after the directory, so it is destroyed first and the working directory is given
    // back before that directory goes.
    fixture::ScopedCwd cwd(elsewhere.Path());
    struct Row {
        const char* db;
        const char* object;
        // DB with Plate is not found although the knowledge base has it: the search settles on the
        // first file with that name and does not go on when the object is missing there.
        bool found;
    } rows[] = {
        {"LOCAL", "Here", true},  // current directory
        {"DB", "Shadow", true},   // the current directory comes first
        {"DB", "Plate", false},  {"./DB", "Shadow", true}, {"NOWHERE", "Plate", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.db) + " / " + row.object);
        CqvGenericObject object(0, row.db, row.object, 0, nullptr, 0);
        EXPECT_EQ(object.IsValid() != 0, row.found);
    }
    wb::CloseIdleDatabases();  // an open file cannot be removed on Windows
    // With the nearer file gone, the same bare name now leads to the knowledge base and its Plate.
    std::filesystem::remove(elsewhere / "DB");
    CqvGenericObject from_source_dir(0, "DB", "Plate", 0, nullptr, 0);
    EXPECT_TRUE(from_source_dir.IsValid());
    CqvODB odb(0, "DB", 0);
    EXPECT_TRUE(odb.Exists());
    // The handle reports the name it was given, not the path found for it.
    EXPECT_STREQ(odb.DB(), "DB");
}

TEST_F(OdbTest, FilesThatAreNotObjectDatabases) {
    struct Row {
        // A zero-length file counts for SQLite as an empty database, so EMPTY can be turned into
        // an object database. TRUNCATED_SQLITE has just the first 15 characters of a header that
        // should be 100 bytes long.
        const char* name;
        std::string content;
        bool after_create;  // Exists after CqvODB(..., 1)
    } rows[] = {
        {"TEXT", "objects: []\n", false},
        {"EMPTY", "", true},
        {"TRUNCATED_SQLITE", "SQLite format 3", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = dir_ / row.name;
        fixture::WriteFile(path, row.content);
        CqvODB odb(0, path.c_str(), 0);
        EXPECT_FALSE(odb.Exists());
        CStrList names;
        EXPECT_EQ(odb.GetObjects(names), 0);
        // Asking to create an object does not set up the database around it, not even in the empty
        // file.
        CqvGenericObject object(0, path.c_str(), "X", 1, nullptr, 0);
        EXPECT_FALSE(object.IsValid());
        CqvODB created(0, path.c_str(), 1);
        EXPECT_EQ(created.Exists() != 0, row.after_create);
        if (!row.after_create) {
            // A refused file must keep its content exactly, even though creation was asked for.
            EXPECT_EQ(fixture::ReadFile(path), row.content);
        }
    }
#if !defined(_WIN32)  // made with the sqlite3 program, which Windows does not have
    // A SQLite database of some other schema.
    std::string other = dir_ / "OTHER";
    ASSERT_EQ(std::system(("sqlite3 '" + other + "' 'CREATE TABLE t(x)'").c_str()), 0);
    // The file is a valid SQLite database, but it belongs to something else, so it is refused even
    // with the create argument.
    EXPECT_FALSE(CqvODB(0, other.c_str(), 1).Exists());
#endif
}

TEST_F(OdbTest, CreateDatabase) {
    std::string path = dir_ / "MSRESULT";
    EXPECT_FALSE(CqvODB(0, path.c_str(), 0).Exists());
    {
        CqvODB made(0, path.c_str(), 1);
        EXPECT_TRUE(made.Exists());
        CStrList names;
        // An empty database answers 1 with an empty list, while a file that is no object database
        // answers 0.
        EXPECT_EQ(made.GetObjects(names), 1);
        EXPECT_EQ(names.GetLength(), 0);
    }
    EXPECT_TRUE(CqvODB(0, path.c_str(), 0).Exists());
    std::string in_missing_dir = dir_ / "no/such/dir/MSRESULT";
    // Missing parent folders are not made along the way, so no database comes into being.
    EXPECT_FALSE(CqvODB(0, in_missing_dir.c_str(), 1).Exists());
}

TEST_F(OdbTest, LockedDatabaseFailsCleanly) {
    // Another connection holds the write lock for as long as this test runs.
    auto other = wb::odb::Connection::Open(db_, wb::odb::Connection::Mode::kReadWrite);
    ASSERT_TRUE(other);
    // Takes the write lock at once, before any change is made, and holds it until EndWrite.
    ASSERT_TRUE(other->BeginWrite());
    {
        CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
        std::string text;
        EXPECT_EQ(plate.GetValue("Text", text), 1);       // reading goes on
        EXPECT_EQ(plate.SetValue("Text", "changed"), 0);  // writing waits, then fails
    }
    EXPECT_TRUE(other->EndWrite());
    CqvGenericObject plate(0, db_.c_str(), "Plate", 0, nullptr, 0);
    // The same write succeeds once the lock is released, so the refused attempt left nothing
    // behind that blocks later ones.
    EXPECT_EQ(plate.SetValue("Text", "changed"), 1);
}

// Knowledge-base files and write-protected files are read, never written; the knowledge base
// in the current directory shares it with the results database, which must stay writable.
TEST_F(OdbTest, ReadOnlyFilesAreReadNotWritten) {
    struct Row {
        const char* name;
        bool protect;         // the file is write-protected
        const char* setting;  // a knowledge-base folder setting naming the file's folder
        bool in_cwd;          // the current directory is the file's folder
        // Expected both for changing a slot and for creating an object. In the fourth row
        // SourceDir names the folder, but it is also the current directory, and that decides for
        // writable.
        bool writable;
    } rows[] = {
        {"write-protected file", true, nullptr, false, false},
        {"in SourceDir", false, "SourceDir", false, false},
        {"in SystemCacheDir", false, "SystemCacheDir", false, false},
        {"in the knowledge base that is the current directory", false, "SourceDir", true, true},
        {"elsewhere", false, nullptr, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fixture::TempDir dir;
        fixture::WriteDatabases(dir.Path(), {{"DB", "objects: [{name: Plate, slots: {T: x}}]\n"}});
        const std::string db = dir / "DB";
        if (row.protect)
            std::filesystem::permissions(
                db, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        wb::Host::Get().Reset();
        // The setting ends in a slash while the database path was built without one, so the folder
        // comparison has to cope with both spellings.
        if (row.setting) wb::Host::Get().SetSetting(row.setting, dir.Path() + "/");
        // A pointer, because just one row changes the directory. It is released at the end of the
        // round, before the temporary directory declared above it.
        std::unique_ptr<fixture::ScopedCwd> cwd;
        if (row.in_cwd) cwd = std::make_unique<fixture::ScopedCwd>(dir.Path());
        CqvGenericObject plate(0, db.c_str(), "Plate", 0, nullptr, 0);
        ASSERT_TRUE(plate.IsValid());
        std::string text;
        EXPECT_EQ(plate.GetValue("T", text), 1);
#if defined(_WIN32)
        const bool root_writes = false;  // the read-only attribute holds for everyone
#else
        const bool root_writes = ::geteuid() == 0;
#endif
        // Permission bits do not hold root back, so the write checks would tell nothing. The
        // reading checks above have run by then.
        if (row.protect && root_writes) continue;  // root writes anyway
        EXPECT_EQ(plate.SetValue("T", "changed"), row.writable ? 1 : 0);
        CqvGenericObject made(0, db.c_str(), "New", 1, nullptr, 0);
        EXPECT_EQ(made.IsValid() != 0, row.writable);
    }
    wb::Host::Get().Reset();
}

}  // namespace
