// The YAML text form of object databases: refusals name the line and write nothing; a dump
// loads back to the same objects, slots, kinds, values and order.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/qv_odb.h"
#include "impl.h"
#include "odb_store.h"
#include "support/fixture.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

// Everything a database holds, in order, as one comparable text.
std::string Contents(const std::string& db) {
    // A path that is not a database gives this fixed marker instead of a failure, so the caller's
    // comparison shows it as the actual text.
    auto conn = wb::odb::Acquire(db, false);
    if (!conn) return "<not a database>";
    std::ostringstream out;
    std::vector<std::string> names;
    conn->ListObjects(names);
    // Names are taken in the order ListObjects gives them and are not sorted here, so two
    // databases with the same objects in another order compare as different.
    for (const std::string& name : names) {
        auto id = conn->FindObject(name);
        std::string inherits;
        conn->Inherits(id, inherits);
        out << "object [" << name << "] inherits [" << inherits << "]\n";
        std::vector<std::pair<std::string, SlotValue>> slots;
        conn->ListSlots(id, slots);
        for (const auto& [slot, v] : slots) {
            // Each field is printed whatever the kind is, so a number slot that also carries a
            // stray text shows up. The brackets keep an empty text apart from one made of blanks.
            out << "  [" << slot << "] kind " << v.kind << " text [" << v.text << "] number "
                << v.number << " units [" << v.units << "] list";
            for (const std::string& e : v.list) out << " [" << e << "]";
            out << "\n";
        }
    }
    return out.str();
}

TEST(OdbYaml, Refusals) {
    struct Row {
        const char* yaml;
        // Lines count from 1. The empty text has no line to point at and is expected to report 0.
        int line;
        const char* reason;  // part of the message
    } rows[] = {
        {"objects: [\n", 2, ""},
        {"", 0, "expected a mapping"},
        {"things: []\n", 1, "unknown key 'things'"},
        {"objects: x\n", 1, "must be a list"},
        {"objects:\n  - name: A\n    colour: red\n", 3, "unknown key 'colour'"},
        {"objects:\n  - slots: {A: x}\n", 2, "without 'name'"},
        {"objects:\n  - name: \"\"\n", 2, "must not be empty"},
        {"objects:\n  - name: [A]\n", 2, "'name' must be a text"},
        {"objects:\n  - name: A\n  - name: A\n", 3, "given twice"},
        {"objects:\n  - name: A\n    slots:\n      S: x\n      S: y\n", 5, "given twice"},
        {"objects:\n  - name: A\n    inherits: B\n", 3, "not an object of this database"},
        {"objects:\n  - name: A\n    slots:\n      S: ~\n", 4, "has no value"},
        {"objects:\n  - name: A\n    slots:\n      S: {number: abc}\n", 4, "not a number"},
        {"objects:\n  - name: A\n    slots:\n      S: {number: 3, unit: MM}\n", 4,
         "unknown key 'unit'"},
        {"objects:\n  - name: A\n    slots:\n      S: {units: MM}\n", 4, "needs 'number'"},
        {"objects:\n  - name: A\n    slots:\n\n      S: [a, {b: c}]\n", 5, "must be a text"},
        {"objects:\n  - name: A\n    slots: [a]\n", 3, "'slots' must be a mapping"},
    };
    fixture::TempDir dir;
    std::string db = dir / "DB";
    // The database exists before the first bad text is loaded, so "writes nothing" here means that
    // an earlier database keeps its object Kept, not just that no file appears.
    wb::LoadObjectDatabase("objects: [{name: Kept}]\n", "first.yaml", db);
    const std::string before = Contents(db);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.yaml);
        try {
            wb::LoadObjectDatabase(row.yaml, "bad.yaml", db);
            // This failure does not end the test, so one wrongly accepted row still lets the
            // others run, and the trace names the YAML it came from.
            ADD_FAILURE() << "accepted";
        } catch (const wb::InputError& e) {
            EXPECT_EQ(e.file(), "bad.yaml");
            EXPECT_EQ(e.line(), row.line) << e.what();
            // A row with an empty reason passes this check with whatever message comes, since an
            // empty text is found at position 0. Such rows pin only the file and the line.
            EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos) << e.what();
        }
    }
    // Checked once after the loop: a change made by one of the rows would still be there.
    EXPECT_EQ(Contents(db), before);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"DB"});  // no temporary left behind
}

TEST(OdbYaml, ScalarsAreTextsAndRoundTrip) {
    // Unquoted Twenty and No must stay texts, and only the {number: ...} form makes a number.
    // SA-240 316L inherits from an object that stands after it, and "~" in quotes is a name, not a
    // null, that inherits from itself.
    const std::string yaml = R"(objects:
  - name: Sulfuric Acid - Corrosion
    slots:
      Temperature: 50 to 300
      Twenty: 20
      No: No
      Quoted null: "null"
      Empty: ""
      Tricky: "a: b # c, [d] {e} 'f' \"g\" \\ end "
      Tab and feed: "x\ty\n"
      Leading blank lines: "\n\nx"
      Indented: "  x\ny"
      Concentration: {number: 100}
      Thickness: {number: 3.25, units: MM}
      Tiny: {number: 1.0000000000000002e-300, units: ""}
      SA-240 316L: |-
        B -[(50,0),(120,10)]

        C -[(50,10),(150,40)]
  - name: SA-240 316L
    inherits: Austenitic plate
    slots:
      Equivalent plate materials: [SA-240 316, "SA-240, 317L", ""]
      None: []
  - name: Austenitic plate
  - name: "~"
    inherits: "~"
)";
    fixture::TempDir dir;
    wb::LoadObjectDatabase(yaml, "kb.yaml", dir / "ONE");
    const std::string contents = Contents(dir / "ONE");
    EXPECT_NE(contents.find("[Twenty] kind 0 text [20]"), std::string::npos) << contents;
    EXPECT_NE(contents.find("[No] kind 0 text [No]"), std::string::npos);
    // The |- block drops its indentation and its final newline but keeps the blank line inside,
    // hence the two newlines in a row between the B and C curves.
    EXPECT_NE(contents.find("text [B -[(50,0),(120,10)]\n\nC -[(50,10),(150,40)]]"),
              std::string::npos);

    std::ostringstream first;
    wb::DumpObjectDatabase(dir / "ONE", first);
    wb::LoadObjectDatabase(first.str(), "dump.yaml", dir / "TWO");
    // Two separate checks follow: the reloaded database holds the same contents, and dumping it
    // again gives the same text, so a dump is a fixed point of load and dump.
    EXPECT_EQ(Contents(dir / "TWO"), contents) << first.str();
    std::ostringstream second;
    wb::DumpObjectDatabase(dir / "TWO", second);
    EXPECT_EQ(second.str(), first.str());
    // Multi-line texts stay readable blocks.
    EXPECT_NE(first.str().find("SA-240 316L: |-\n        B -[(50,0),(120,10)]\n\n"),
              std::string::npos)
        << first.str();
}

// Slot names past a reader's 1024-character limit for keys written in line, plain, quoted and
// with escapes, dump to a text that loads back.
TEST(OdbYaml, LongSlotNamesRoundTrip) {
    // The lengths straddle the point where the dump changes form: 1000 characters are still
    // written in line, 1001 are not. The name of 601 quote marks is short in itself, but escaping
    // doubles it to 1202 bytes. The last name repeats a byte that is not valid UTF-8.
    const std::vector<std::string> names = {
        std::string(1000, 'k'), std::string(1001, 'k'), std::string(5000, 'k'),
        "units: MM, " + std::string(1100, 'x') + " \\ \"end",
        "\"" + std::string(600, '"'),  // two bytes each when quoted
        std::string(2000, '\xe7'),
    };
    fixture::TempDir dir;
    wb::LoadObjectDatabase("objects:\n  - name: A\n", "kb.yaml", dir / "ONE");
    {
        // The slots are set through the host's object class, so the names reach the database
        // without passing the YAML reader first. The block ends the object's life before the
        // database is read and dumped.
        CqvGenericObject object(0, (dir / "ONE").c_str(), "A", 0, nullptr, 0);
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(object.SetValue(names[i].c_str(), i % 2 ? "B -[(40,0)]\n\nC" : "x"), 1)
                << names[i].size();
    }
    const std::string contents = Contents(dir / "ONE");
    std::ostringstream first;
    wb::DumpObjectDatabase(dir / "ONE", first);
    ASSERT_NO_THROW(wb::LoadObjectDatabase(first.str(), "dump.yaml", dir / "TWO")) << first.str();
    EXPECT_EQ(Contents(dir / "TWO"), contents);
    std::ostringstream second;
    wb::DumpObjectDatabase(dir / "TWO", second);
    EXPECT_EQ(second.str(), first.str());
    EXPECT_NE(first.str().find("      " + names[0] + ": x\n"), std::string::npos);
    // The second name has an odd index and so a value of several lines: the explicit "? key" form
    // must work together with a block text.
    EXPECT_NE(first.str().find("      ? " + names[1] + "\n      : |-\n"), std::string::npos);
}

TEST(OdbYaml, LoadFileNamesTheDatabase) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "MATERIAL.yaml", "objects: [{name: A, slots: {S: x}}]\n");
    std::string db = wb::LoadObjectDatabaseFile(dir / "MATERIAL.yaml", dir / "out");
    // The database takes the file's name without its extension, inside the given folder. Comparing
    // paths rather than strings lets the separators differ.
    EXPECT_EQ(std::filesystem::path(db), std::filesystem::path(dir / "out/MATERIAL"));
    CqvGenericObject object(0, db.c_str(), "A", 0, nullptr, 0);
    EXPECT_TRUE(object.IsValid());

    fixture::WriteFile(dir / "BAD.yaml", "objects:\n  - name: A\n    slots: {S: ~}\n");
    try {
        wb::LoadObjectDatabaseFile(dir / "BAD.yaml", dir / "out");
        ADD_FAILURE() << "accepted";
    } catch (const wb::InputError& e) {
        // The error carries the path as it was passed in, not just the file name.
        EXPECT_EQ(e.file(), dir / "BAD.yaml");
        EXPECT_EQ(e.line(), 3);
    }
    EXPECT_FALSE(fs::exists(dir / "out/BAD"));
    EXPECT_THROW(wb::LoadObjectDatabaseFile(dir / "MISSING.yaml", dir / "out"), wb::InputError);
    // The two kinds of file are swapped here and in the next line: a database read as YAML, then a
    // YAML file dumped as a database. Both must end in an InputError.
    EXPECT_THROW(wb::LoadObjectDatabaseFile(dir / "out/MATERIAL", dir / "out"), wb::InputError);
    EXPECT_THROW(wb::DumpObjectDatabase(dir / "BAD.yaml", std::cout), wb::InputError);
}

}  // namespace

// The text is read as a stream, object by object, but a refusal is the one a reader of the
// whole text gives: syntax and a second document first, then the document's keys, then the
// objects in order.
TEST(OdbYaml, RefusalsInTheOrderOfTheWholeText) {
    struct Row {
        const char* yaml;
        int line;
        const char* reason;
    } rows[] = {
        {"objects:\n  - name: A\n    colour: red\n  - name: [B\n", 5, ""},
        {"objects:\n  - name: A\n    colour: red\nthings: []\n", 4, "unknown key 'things'"},
        {"objects:\n  - colour: red\n---\nobjects: []\n", 3, "one document"},
        {"objects:\n  - name: A\n    inherits: Z\n  - name: A\n", 4, "given twice"},
        {"objects:\n  - &o\n    name: A\n    slots: {S: *o}\n", 4, "stands inside the node it names"},
        {"objects: &l\n  - name: A\n  - name: B\n    slots: {S: *l}\n", 4, "stands inside the node it names"},
    };
    fixture::TempDir dir;
    std::string db = dir / "DB";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.yaml);
        try {
            wb::LoadObjectDatabase(row.yaml, "bad.yaml", db);
            ADD_FAILURE() << "accepted";
        } catch (const wb::InputError& e) {
            EXPECT_EQ(e.file(), "bad.yaml");
            EXPECT_EQ(e.line(), row.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(fs::exists(db));
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(OdbYaml, AliasesAreCopiesOfTheirAnchors) {
    fixture::TempDir dir;
    std::string db = dir / "DB";
    // The anchors cover three uses: a scalar repeated inside a list, a whole slots mapping given
    // to a second object, and a scalar serving as an object name.
    wb::LoadObjectDatabase(R"(objects:
  - name: A
    slots: &s
      S: &t "text"
      L: [*t, b]
  - name: B
    slots: *s
  - name: *t
)",
                           "a.yaml", db);
    EXPECT_EQ(Contents(db),
              "object [A] inherits []\n"
              "  [S] kind 0 text [text] number 0 units [] list\n"
              "  [L] kind 2 text [] number 0 units [] list [text] [b]\n"
              "object [B] inherits []\n"
              "  [S] kind 0 text [text] number 0 units [] list\n"
              "  [L] kind 2 text [] number 0 units [] list [text] [b]\n"
              "object [text] inherits []\n");
}

// Aliases of aliases, each level ten times the one before: refused at the alias whose copy
// passes 64 MB, with nothing written.
TEST(OdbYaml, AliasExpansionIsBounded) {
    std::string yaml = "objects:\n  - name: A\n    slots:\n      S0: &a0 \"" +
                       std::string(1000, 'x') + "\"\n";
    for (int level = 1; level <= 5; ++level) {
        yaml += "      S" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
        for (int i = 0; i < 10; ++i) yaml += (i ? ", *a" : "*a") + std::to_string(level - 1);
        yaml += "]\n";
    }
    fixture::TempDir dir;
    std::string db = dir / "DB";
    try {
        wb::LoadObjectDatabase(yaml, "laughs.yaml", db);
        ADD_FAILURE() << "accepted";
    } catch (const wb::InputError& e) {
        EXPECT_EQ(e.file(), "laughs.yaml");
        EXPECT_EQ(e.line(), 9) << e.what();
        EXPECT_NE(std::string(e.what()).find("64 MB"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}
