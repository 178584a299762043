// The project's YAML text form: what is refused, with the line and why, and that a refused
// text leaves the store that was there untouched (and no leftovers beside it).
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "plant.h"

namespace {

using plant::PlantTest;

// Gathers the bare names directly inside the folder. A subfolder counts as one name and what it
// holds is not looked at. The set sorts them, so two listings compare equal whatever order the
// directory iterator gives, which the standard leaves open.
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Feeds the rows one after another to FromYaml with the same target path. As each one must be
// refused, no row can depend on a store left by an earlier one.
TEST_F(PlantTest, RefusedTextsNameTheLineAndTheReason) {
    struct Row {
        const char* text;
        int line;
        const char* reason;  // part of the message
    } rows[] = {
        {"project: P\ncolour: red\n", 2, "unknown key 'colour'"},
        {"unit_system: 1\n", 1, "needs 'project'"},
        {"project: P\nunit_system: metric\n", 2, "whole number"},
        {"project: \"\"\n", 1, "must not be empty"},
        {"project: P\nproject: Q\n", 2, "given twice"},
        {"project: P\nstreams:\n  - {name: S, type: 3305, colour: red}\n", 3,
         "unknown key 'colour'"},
        {"project: P\nstreams:\n  - {name: S, type: 3000}\n", 3, "3005, 3105, 3205 or 3305"},
        {"project: P\nstreams:\n  - {name: S}\n", 3, "needs 'type'"},
        {"project: P\nstreams:\n  - name: S\n    type: 3005\n    slots: {Temperature: 1}\n", 5,
         "carries no values of its own"},
        {"project: P\nstreams:\n  - {name: S, type: 3305}\n  - {name: T, type: 3105, line_name: "
         "S}\n",
         4, "already names stream S"},
        {"project: P\nstreams:\n  - {name: S, type: 3305, slots: {Temperature: }}\n", 3,
         "has no value"},
        {"project: P\nstreams:\n  - {name: S, type: 3305, slots: {T: {number: hot}}}\n", 3,
         "is not a number"},
        {"project: P\nstreams:\n  - {name: S, type: 3305, slots: {T: {number: 3, unit: MM}}}\n", 3,
         "unknown key 'unit'"},
        {"project: P\nstreams:\n  - {name: S, type: 3305, slots: {T: [a, [b]]}}\n", 3,
         "must be a text"},
        {"project: P\nsimulation_case:\n  name: Base\n  objects:\n    - {name: F, class: 700}\n", 5,
         "705 or 905"},
        {"project: P\nsimulation_case:\n  objects: []\n", 3, "needs 'name'"},
        {"project: P\nareas:\n  - name: A\n    components:\n      - {name: E, colour: red}\n", 5,
         "unknown key 'colour'"},
        {"project: P\nareas:\n  - {name: A, components: [{name: E}]}\n"
         "  - {name: B, components: [{name: E}]}\n",
         4, "component E is given twice"},
        {"project: P\nareas:\n  - {name: A}\n  - {name: A}\n", 4, "area A is given twice"},
        {"project: P\nareas:\n  - name: A\n    components:\n      - name: E\n        connectors:\n"
         "          - {name: N1, stream: S, object: S, class: 3305}\n",
         7, "give one far end"},
        {"project: P\nareas:\n  - name: A\n    components:\n      - name: E\n        connectors:\n"
         "          - {name: N1, stream: NOPE}\n",
         7, "no stream named 'NOPE'"},
        {"project: P\nareas:\n  - name: A\n    components:\n      - name: E\n        connectors:\n"
         "          - {name: N1, object: F}\n",
         7, "needs 'class'"},
        {"project: P\nareas:\n  - name: A\n    components:\n      - name: E\n        connectors:\n"
         "          - {name: N1, port_function: Shell side inlet}\n",
         7, "needs 'stream' or 'object'"},
        {"project: P\nareas:\n  - name: A\n    components:\n      - name: E\n        connectors:\n"
         "          - {name: N1, object: F, class: 1}\n          - {name: N1, object: F, class: "
         "1}\n",
         8, "connector N1 of E is given twice"},
        {"project: P\ncriteria: [a]\n", 2, "must be a map"},
        {"project: P\ncriteria:\n  Life: 1\n  Life: 2\n", 4, "given twice"},
        {"project: P\nareas: [unclosed\n", 3, ""},  // YAML syntax: the parser's own reason
        {"", 0, "holds no project"},
        {"- project: P\n", 1, "must be a map"},
    };
    for (const Row& row : rows) {
        try {
            // The text is handed over directly, so "bad.yaml" is just the label the error must
            // carry. The returned store is dropped because the call is expected to throw.
            wb::ProjectStore::FromYaml(row.text, "bad.yaml", dir_ / "bad.prj");
            // Without this an accepted text would pass unnoticed, as no exception means no check
            // below runs. The failure is not fatal, so the remaining rows are still tried.
            ADD_FAILURE() << "accepted:\n" << row.text;
        } catch (const wb::InputError& e) {
            EXPECT_EQ(e.file(), "bad.yaml") << row.text;
            // The row's text is streamed into each failure, since the assertion alone would not
            // tell which row it came from.
            EXPECT_EQ(e.line(), row.line) << row.text << e.what();
            EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos)
                << row.text << "gave: " << e.what();
        }
    }
    // Checked once after the loop, so a leftover of any row fails here, but the message does not
    // say which row made it.
    EXPECT_TRUE(Entries(dir_.Path()).empty());  // nothing written
}

TEST_F(PlantTest, ARefusedTextLeavesTheStoreThatWasThere) {
    // The returned handle is released at once, so the listing below shows a store at rest and the
    // second build does not meet an open one.
    Build().reset();
    const std::set<std::string> before = Entries(dir_.Path());
    // The bad key sits deep in the text, on a component, after a valid project name and area. A
    // builder that wrote while it read would already have touched the store by then.
    EXPECT_THROW(Build("project: P\nareas:\n  - name: A\n    components: [{name: E, bad: 1}]\n"),
                 wb::InputError);
    // Compares names alone, which would miss a store overwritten in place. Reopening it below and
    // reading its component names covers the content.
    EXPECT_EQ(Entries(dir_.Path()), before);
    auto store = wb::ProjectStore::Open(StorePath());
    EXPECT_EQ(store->ComponentNames(), (std::vector<std::string>{"E-101", "P-101 dilute acid pump"}));
}

TEST_F(PlantTest, RebuildingReplacesTheStoreAndItsDescriptions) {
    auto first = Build();
    // Kept as a string of its own because it is needed after the first store is gone.
    const std::string old_description = first->DescriptionPath("E-101");
    first.reset();
    auto second = Build("project: Smaller\nareas:\n  - {name: A, components: [{name: V-1}]}\n");
    EXPECT_EQ(second->ComponentNames(), (std::vector<std::string>{"V-1"}));
    // E-101 is not in the smaller project, so its description has to be deleted, not merely left
    // without a reference.
    EXPECT_FALSE(std::filesystem::exists(old_description));
    const std::string description = second->DescriptionPath("V-1");
    EXPECT_TRUE(CqvGenericObject(0, description.c_str(), "ZEK Component", 0, nullptr, 0).IsValid());
    // Counts what lies beside the store as well: a temporary file or a second description folder
    // left by the rebuild would raise the number above 2.
    EXPECT_EQ(Entries(dir_.Path()).size(), 2u);  // the store and its description folder
}

// The descriptions are written without flushes and flushed at the end: what is left must be
// the databases alone, in the write-ahead log's format, and written to afterwards as any
// other database (the build's connections, which held their files' locks, are gone).
TEST_F(PlantTest, DescriptionsAreLeftWholeWithNothingBesideThem) {
    auto store = Build();
    const std::string description = store->DescriptionPath("E-101");
    const std::filesystem::path folder = std::filesystem::path(description).parent_path();
    // Looks at the whole folder rather than at E-101's file, so a leftover of another component's
    // description is found too.
    for (const std::string& name : Entries(folder.string())) {
        EXPECT_EQ(name.find("-wal"), std::string::npos) << name;
        EXPECT_EQ(name.find("-shm"), std::string::npos) << name;
        EXPECT_EQ(name.find("-journal"), std::string::npos) << name;
    }
    std::ifstream file(description, std::ios::binary);
    char header[20] = {};
    // Twenty bytes reach just as far as offset 19, the last one tested. A shorter file makes the
    // read fail, and the test stops here instead of comparing the zeros the array was filled with.
    ASSERT_TRUE(file.read(header, sizeof header));
    EXPECT_EQ(header[18], 2);  // the write-ahead log's read and write versions
    EXPECT_EQ(header[19], 2);
    {
        // The inner scope ends this handle before the next one is opened, so the note read below
        // has to come from the database and not from state held by the writer.
        CqvGenericObject object(0, description.c_str(), "ZEK Component", 0, nullptr, 0);
        ASSERT_TRUE(object.IsValid());
        EXPECT_TRUE(object.SetValue("Note", "written after the build"));
    }
    CqvGenericObject again(0, description.c_str(), "ZEK Component", 0, nullptr, 0);
    std::string note;
    EXPECT_TRUE(again.GetValue("Note", note));
    EXPECT_EQ(note, "written after the build");
}

TEST_F(PlantTest, AStoreThatCannotBeWrittenIsAnInputErrorNamingIt) {
    // The parent folder does not exist, so it is the writing of the store that fails here, not the
    // reading of the text.
    const std::string path = dir_ / "missing-folder/plant.prj";
    try {
        wb::ProjectStore::FromYaml(plant::kYaml, "plant.yaml", path);
        ADD_FAILURE() << "built in a missing folder";
    } catch (const wb::InputError& e) {
        // The error carries the store's path instead of the label "plant.yaml", which is how a
        // caller tells a bad target from a bad text.
        EXPECT_EQ(e.file(), path);
    }
    // The missing folder must not have been created on the way to the failure.
    EXPECT_TRUE(Entries(dir_.Path()).empty());
}

}  // namespace
