// Databases made to do more than hold data: triggers that rewrite results as the run stores
// them, a view that recurses without end, a table defined otherwise than the workbench defines
// it. Each file is refused when opened, naming the database and the object that is not ours,
// and nothing in it runs: the run ends at once, and no result of the run is rewritten.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "faults_support.h"

namespace fs = std::filesystem;

namespace {

// A run, bounded in case the fault is back (a recursive view ran without end before).
constexpr long kBoundUs = 60'000'000;

struct CraftCase {
    const char* name;
    const char* file;  // under the plant's folder
    const char* sql;
    int exit_code;
    const char* says;  // besides the file's name
};

const CraftCase kCases[] = {
    {"a trigger in MSRESULT rewriting every stored text", "work/MSRESULT",
     "CREATE TRIGGER fake AFTER INSERT ON slots BEGIN"
     " UPDATE slots SET text = CAST('SA-36 FAKE' AS BLOB) WHERE kind = 0; END;",
     1, "holds trigger \"fake\" on \"slots\", which the workbench did not create"},
    {"a recursive view in MATERIAL", "kb/MATERIAL",
     "CREATE VIEW endless AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n)"
     " SELECT x FROM n;",
     1, "holds view \"endless\", which the workbench did not create"},
    {"a column added to PLATE's objects", "kb/PLATE",
     "ALTER TABLE objects ADD COLUMN extra TEXT DEFAULT 'x';", 1,
     "holds table \"objects\" defined differently"},
    {"a trigger in the project store", "plant.project",
     "CREATE TRIGGER fake AFTER UPDATE ON slots BEGIN"
     " UPDATE slots SET text = 'SA-36 FAKE'; END;",
     2, "holds trigger \"fake\" on \"slots\", which matsel did not create"},
    // The module reads names as C strings: "E-101\0b" would be E-101 a second time.
    {"a NUL in a component name of the project store", "plant.project",
     "UPDATE objects SET name = 'E-101' || char(0) || 'b' WHERE name = 'E-102';", 2,
     "a name holds a NUL byte (U+0000) at byte 6: the object"},
    {"a tab in a slot name of the project store", "plant.project",
     "UPDATE slots SET name = 'x' || char(9) || name WHERE id = (SELECT min(id) FROM slots);", 2,
     "a name holds a tab (U+0009) at byte 2: the slot of object"},
};

TEST(CraftedDatabases, RefusedWhenOpened) {
    for (const CraftCase& c : kCases) {
        SCOPED_TRACE(c.name);
        faults::Plant plant;
        ASSERT_EQ(plant.Run().exit_code, 0);
        const std::string report = fixture::ReadFile(plant.Report());
        faults::Sql(plant.Dir() + "/" + c.file, c.sql);
        faults::RunOptions bounded;
        bounded.kill_after_us = kBoundUs;
        const faults::Ran ran = plant.Run(bounded);
        EXPECT_EQ(ran.signal, 0) << "killed after " << kBoundUs / 1'000'000 << " s";
        EXPECT_EQ(ran.exit_code, c.exit_code) << ran.err;
        EXPECT_NE(ran.err.find(fs::path(c.file).filename().string()), std::string::npos)
            << ran.err;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
        EXPECT_EQ(fixture::ReadFile(plant.Report()), report);
        EXPECT_EQ(ran.out.find("SA-36 FAKE"), std::string::npos);
        EXPECT_EQ(faults::Sql(plant.Results(), "SELECT count(*) FROM slots WHERE "
                                               "CAST(text AS TEXT) = 'SA-36 FAKE';"),
                  "0\n");
    }
}

TEST(CraftedDatabases, KbCheckEndsOnARecursiveView) {
    faults::Plant plant;
    faults::Sql(plant.Kb() + "/MATERIAL",
                "CREATE VIEW endless AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1"
                " FROM n) SELECT x FROM n;");
    faults::RunOptions bounded;
    bounded.kill_after_us = kBoundUs;
    const faults::Ran ran = faults::Matsel({"kb", "check", "--kb", plant.Kb()}, plant.Dir(), bounded);
    EXPECT_EQ(ran.signal, 0) << "killed after " << kBoundUs / 1'000'000 << " s";
    EXPECT_NE(ran.exit_code, 0) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("MATERIAL: cannot be used: holds view \"endless\""), std::string::npos)
        << ran.out << ran.err;
}

}  // namespace
#endif
