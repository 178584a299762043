// A knowledge-base database that is corrupt (not SQLite, cut short) or cannot be read, and a
// results database that is not one: the run gives 0, matsel exits 1 naming the database and
// why, and neither MSRESULT nor the report changes (the set-up writes nothing when MSRESULT
// is there already).
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "faults_support.h"

namespace fs = std::filesystem;

namespace {

// The kinds of damage a case can ask for. The table pairs each with a database and the words
// expected in the message; Apply() carries the damage out on the file before the run. kUnreadable
// has effect only on a process without root's rights, since root reads files whatever their
// permission bits, which is why the damaged runs are started unprivileged.
enum class Damage { kNotSqlite, kTruncated, kUnreadable };

struct Case {
    const char* database;
    Damage damage;
    const char* reason;  // in the message
};

const Case kCases[] = {
    {"DESCRIP", Damage::kNotSqlite, "file is not a database"},
    {"MENUTEXT", Damage::kNotSqlite, "file is not a database"},
    {"MATERIAL", Damage::kNotSqlite, "file is not a database"},
    {"PXPROP", Damage::kNotSqlite, "file is not a database"},
    {"PLATE", Damage::kNotSqlite, "file is not a database"},
    {"APPLICA", Damage::kNotSqlite, "file is not a database"},
    {"TUBEMATL", Damage::kNotSqlite, "file is not a database"},
    {"DESIGN", Damage::kNotSqlite, "file is not a database"},
    {"STD", Damage::kNotSqlite, "file is not a database"},
    {"DESCRIP", Damage::kTruncated, "truncated"},
    {"MATERIAL", Damage::kTruncated, "truncated"},
    {"PLATE", Damage::kTruncated, "truncated"},
    {"STD", Damage::kTruncated, "truncated"},
    {"MENUTEXT", Damage::kUnreadable, "cannot be read: Permission denied"},
    {"MATERIAL", Damage::kUnreadable, "cannot be read: Permission denied"},
    {"TUBEMATL", Damage::kUnreadable, "cannot be read: Permission denied"},
};

const char* Name(Damage d) {
    return d == Damage::kNotSqlite ? "not SQLite" : d == Damage::kTruncated ? "truncated" : "unreadable";
}

void Apply(Damage damage, const std::string& path) {
    switch (damage) {
        case Damage::kNotSqlite:
            fixture::WriteFile(path, "objects:\n  - name: not a database file\n");
            break;
        case Damage::kTruncated: {
            // Cut within the last page: the header still counts it.
            const auto size = fs::file_size(path);
            // The sizes are unsigned, so the file must be longer than 1000 bytes or the difference
            // wraps to a huge length. With 4096-byte pages, a file of 8192 bytes becomes 7192: the
            // second page keeps 3096 bytes while the header still says two pages.
            fs::resize_file(path, size - 1000);
            break;
        }
        case Damage::kUnreadable:
            fs::permissions(path, fs::perms::none);
            break;
    }
}

TEST(KnowledgeBaseFiles, DamagedDatabaseStopsTheRunAndSaysWhichAndWhy) {
    faults::Plant plant;
    // A healthy run first, so that there are results and a report for each damaged run to leave
    // unchanged.
    ASSERT_EQ(plant.Run().exit_code, 0);
    faults::GiveToNobody(plant.Dir());
    const std::string results = faults::Dump(plant.Results());
    const std::string report = fixture::ReadFile(plant.Report());
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.database) + ", " + Name(c.damage));
        const std::string path = plant.Kb() + "/" + c.database;
        const std::string saved = path + ".saved";
        // The intact copy is taken before the damage, so each case starts from a whole knowledge
        // base and a failure can be put down to one database.
        fs::copy_file(path, saved, fs::copy_options::overwrite_existing);
        Apply(c.damage, path);

        const faults::Ran ran = plant.Run({.unprivileged = true});
        EXPECT_EQ(ran.exit_code, 1) << ran.err;
        EXPECT_NE(ran.err.find(std::string("knowledge-base database ") + c.database), std::string::npos)
            << ran.err;
        EXPECT_NE(ran.err.find(c.reason), std::string::npos) << ran.err;
        EXPECT_EQ(faults::Dump(plant.Results()), results);
        EXPECT_EQ(fixture::ReadFile(plant.Report()), report);

        // Removing a file needs write permission on its folder, not on the file, so this also
        // works after kUnreadable.
        fs::remove(path);
        fs::rename(saved, path);
    }
    // Shows that the restored copies are whole and that the failures came from the damage alone.
    plant.ExpectDatabasesWhole();
    EXPECT_EQ(plant.Run().exit_code, 0);
}

TEST(KnowledgeBaseFiles, ResultsDatabaseThatIsNotOneIsLeftAlone) {
    faults::Plant plant;
    const std::string text = "MSRESULT of some other program\n";
    // Written before any run, so the absence of a report at the end shows that the failed run did
    // not get as far as writing one.
    fixture::WriteFile(plant.Results(), text);
    const faults::Ran ran = plant.Run();
    EXPECT_EQ(ran.exit_code, 1);
    EXPECT_NE(ran.err.find("MSRESULT"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("file is not a database"), std::string::npos) << ran.err;
    EXPECT_EQ(fixture::ReadFile(plant.Results()), text);
    EXPECT_FALSE(fs::exists(plant.Report()));
}

}  // namespace
#endif
