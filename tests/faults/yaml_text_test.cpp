// Texts that once made the YAML loaders of databases and projects run without end (allocating
// until the process died) or quietly drop what follows the first document: each is refused
// with its line, and nothing is written. Collections nested past the reader's depth are
// refused with that reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fixture.h"
#include "workbench.h"

namespace {

struct TextCase {
    const char* name;
    const char* text;
    int line;  // of the refusal
};

const TextCase kCases[] = {
    {"a comma alone", ",\n", 1},
    {"a comma after an indented mapping", "  objects: []\n ,\n", 2},
    {"text after the comma is not dropped", "  objects: []\n ,\n  project: P\n", 2},
    {"a second document", "objects: []\n---\nobjects: []\n", 2},
};

TEST(YamlTexts, DatabaseLoaderRefusesWithTheLine) {
    fixture::TempDir dir;
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string db = dir / "DB";
        try {
            wb::LoadObjectDatabase(c.text, "db.yaml", db);
            ADD_FAILURE() << "accepted";
        } catch (const wb::InputError& e) {
            EXPECT_EQ(e.file(), "db.yaml");
            EXPECT_EQ(e.line(), c.line) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(db));
    }
}

TEST(YamlTexts, ProjectLoaderRefusesWithTheLine) {
    fixture::TempDir dir;
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            wb::ProjectStore::FromYaml(c.text, "plant.yaml", dir / "PLANT");
            ADD_FAILURE() << "accepted";
        } catch (const wb::InputError& e) {
            EXPECT_EQ(e.file(), "plant.yaml");
            EXPECT_EQ(e.line(), c.line) << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

TEST(YamlTexts, DeepNestingRefusedWithItsOwnReason) {
    const std::string deep = std::string(3000, '[') + std::string(3000, ']');
    fixture::TempDir dir;
    for (bool project : {false, true}) {
        SCOPED_TRACE(project ? "project" : "database");
        try {
            if (project)
                wb::ProjectStore::FromYaml("project: P\ncriteria:\n  A: " + deep + "\n",
                                           "plant.yaml", dir / "PLANT");
            else
                wb::LoadObjectDatabase("objects:\n  - name: O\n    slots:\n      A: " + deep + "\n",
                                       "db.yaml", dir / "DB");
            ADD_FAILURE() << "accepted";
        } catch (const wb::InputError& e) {
            EXPECT_EQ(e.line(), project ? 3 : 4) << e.what();
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

}  // namespace
