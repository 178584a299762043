// The project model through the host handles, on a real project store: streams by name and
// line name under their own type only, simulation-case values, connectors and port functions,
// component codes, configuration, create / valid / delete / commit and what persists.
#include <filesystem>
#include <string>
#include <vector>

#include "host/qv_project.h"
#include "plant.h"

namespace {

using plant::PlantTest;

// Each row opens a stream without creating it (last argument 0). The line_name column is what
// GetLineName must give: the stream's own line name whichever name opened it, so VAP-1 and L-VAP
// both give L-VAP, or the plain name where the plant text sets none, as for ST-1. A name under a
// wrong type, a class code that is no stream type (705) and an area's name must all give an
// invalid handle.
TEST_F(PlantTest, StreamsOpenByNameOrLineNameUnderTheirOwnTypeOnly) {
    auto store = Build();
    struct Row {
        const char* name;
        int type;
        bool valid;
        const char* line_name;
    } rows[] = {
        {"CW-1", 3305, true, "L-CW"},     {"L-CW", 3305, true, "L-CW"},
        {"CW-1", 3105, false, ""},        {"ST-1", 3105, true, "ST-1"},
        {"FEED-1", 3005, true, "FEED-1"}, {"FEED-1", 3305, false, ""},
        {"L-VAP", 3205, true, "L-VAP"},   {"VAP-1", 3205, true, "L-VAP"},
        {"NOPE", 3305, false, ""},        {"CW-1", 705, false, ""},
        {"AREA-100", 3305, false, ""},
    };
    for (const Row& row : rows) {
        CqvStream stream(row.name, row.type, store->Project(), 0);
        EXPECT_EQ(stream.IsValid(), row.valid ? 1 : 0) << row.name << " as " << row.type;
        // A fresh string for each row, so the empty text expected of an invalid stream cannot be
        // passed or spoiled by what an earlier row left behind.
        std::string line;
        EXPECT_EQ(stream.GetLineName(line), row.valid ? 1 : 0) << row.name;
        EXPECT_EQ(line, row.line_name) << row.name << " as " << row.type;
    }
    // A null owner must give an invalid handle, even for a name and type that are there.
    EXPECT_FALSE(CqvStream("CW-1", 3305, nullptr, 0).IsValid());
}

TEST_F(PlantTest, StreamValuesAndSimulationCaseValues) {
    auto store = Build();
    double number = 0;
    std::string units, text;
    // Opened by its line name, the handle must still reach the slots written under CW-1. The
    // number and units come back as written in the plant text, 30 and DEG C, with no conversion.
    CqvStream water("L-CW", 3305, store->Project(), 0);
    ASSERT_EQ(water.GetValueWithInheritance("Temperature", number, units), 1);
    EXPECT_EQ(number, 30);
    EXPECT_EQ(units, "DEG C");
    ASSERT_EQ(water.GetValueWithInheritance("Primary fluid component", text), 1);
    EXPECT_EQ(text, "Cooling water");

    // Streams of types 3005 and 3205 carry nothing: the simulation case holds their values.
    CqvStream feed("FEED-1", 3005, store->Project(), 0);
    ASSERT_TRUE(feed.IsValid());
    // The stream itself is valid, yet both reading and writing return 0. Only the result is
    // checked here, because number and units still hold what the previous reads put there.
    EXPECT_EQ(feed.GetValueWithInheritance("Temperature", number, units), 0);
    EXPECT_EQ(feed.SetValue("Temperature", 1.0, "K"), 0);

    ASSERT_NE(store->SimCase(), nullptr);
    ASSERT_TRUE(store->SimCase()->IsValid());
    // The simulation case files its objects under class codes of its own: FEED-1 is stream type
    // 3005 but case class 705, and VAP-1 is 3205 but 905. Name and class must match together,
    // which is why FEED-1 under 905 is invalid further down.
    CqvSimCaseObject feed_object("FEED-1", 705, store->SimCase(), 0);
    ASSERT_TRUE(feed_object.IsValid());
    ASSERT_EQ(feed_object.GetValueWithInheritance("Temperature", number, units), 1);
    EXPECT_EQ(number, 176);
    EXPECT_EQ(units, "DEG F");
    CqvSimCaseObject vapour("VAP-1", 905, store->SimCase(), 0);
    ASSERT_EQ(vapour.GetValueWithInheritance("Primary fluid component", text), 1);
    EXPECT_EQ(text, "Low pressure steam");
    EXPECT_FALSE(CqvSimCaseObject("FEED-1", 905, store->SimCase(), 0).IsValid());
    EXPECT_FALSE(CqvSimCaseObject("FEED-1", 705, nullptr, 0).IsValid());
}

// A project text with nothing but a name still builds a usable project. SimCase is then a null
// pointer, not an invalid object, so callers have to test the pointer before they call IsValid on
// it.
TEST_F(PlantTest, NoSimulationCaseGivesNull) {
    auto store = Build("project: Bare\n");
    EXPECT_EQ(store->SimCase(), nullptr);
    EXPECT_TRUE(store->Project()->IsValid());
    EXPECT_TRUE(store->ComponentNames().empty());
}

TEST_F(PlantTest, ConnectorsAndPortFunctions) {
    auto store = Build();
    std::unique_ptr<CqvProjectObject> exchanger(store->OpenComponent("E-101"));
    ASSERT_TRUE(exchanger && exchanger->IsValid());
    // The caller owns the returned list, hence the unique_ptr. The nodes from GetAt are not freed
    // here.
    std::unique_ptr<CqvConnectorList> list(exchanger->GetConnectors(0, 1, nullptr));
    ASSERT_TRUE(list);
    struct Row {
        const char* name;
        const char* object;
        int class_id;
        bool has_port_function;
        const char* port_function;
    } rows[] = {
        {"N1", "CW-1", 3305, true, "Shell side inlet"},
        {"N2", "VAP-1", 3205, false, ""},
        {"N3", "FEED-1", 3005, true, "Tube side inlet"},
    };
    ASSERT_EQ(list->GetLength(), 3);
    for (int i = 0; i < 3; ++i) {
        // Rows stand in the order of the connectors in the plant text. N1 and N2 name a stream and
        // N3 an object with its class, but all must resolve alike: N2 is written with the line
        // name L-VAP and has to report the stream's name VAP-1 and its type 3205.
        const Row& row = rows[i];
        const CqvConnectorInfoNode* node = list->GetAt(i);
        ASSERT_TRUE(node);
        EXPECT_STREQ(node->Name(), row.name);
        CqvConnectorInfoNode copy = *node;
        std::unique_ptr<CqvConnector> connector(copy.InstantiateConnector(store->Project(), 0));
        ASSERT_TRUE(connector) << row.name;
        ASSERT_TRUE(connector->GetConnectedInfo());
        EXPECT_STREQ(connector->GetConnectedInfo()->ObjectName(), row.object);
        EXPECT_EQ(connector->GetConnectedInfo()->ClassId(), row.class_id);
        std::string text;
        // The port function is asked of the component by connector name, not of the connector. N2
        // has none, so the result is 0 and the text stays empty.
        EXPECT_EQ(exchanger->GetPortFunction(row.name, text), row.has_port_function ? 1 : 0);
        EXPECT_EQ(text, row.port_function) << row.name;
        EXPECT_EQ(copy.InstantiateConnector(nullptr, 0), nullptr);
    }
    // Indexes run from 0 to GetLength() - 1; one past the end gives null.
    EXPECT_EQ(list->GetAt(3), nullptr);
    std::string text;
    EXPECT_EQ(exchanger->GetPortFunction("N9", text), 0);

    std::unique_ptr<CqvProjectObject> pump(store->OpenComponent("P-101 dilute acid pump"));
    ASSERT_TRUE(pump);
    // A component without connectors gives a null list, not an empty one, and so does an object
    // that is no component, such as the area below.
    EXPECT_EQ(pump->GetConnectors(0, 1, nullptr), nullptr);
    CqvProjectObject area("AREA-100", 155, store->Project(), 0);
    EXPECT_EQ(area.GetConnectors(0, 1, nullptr), nullptr);
}

TEST_F(PlantTest, CodesConfigurationAndComponents) {
    auto store = Build();
    std::unique_ptr<CqvProjectObject> exchanger(store->OpenComponent("E-101"));
    std::unique_ptr<CqvProjectObject> pump(store->OpenComponent("P-101 dilute acid pump"));
    ASSERT_TRUE(exchanger && pump);
    std::string category, item_type;
    EXPECT_EQ(exchanger->GetCategoryCode(category), 1);
    EXPECT_EQ(exchanger->GetItemTypeCode(item_type), 1);
    EXPECT_EQ(category, "HE");
    EXPECT_EQ(item_type, "TEMA");
    EXPECT_STREQ(exchanger->ObjectName(), "E-101");
    // The pump has neither code in the plant text. Only the results are checked, since both
    // strings still hold the exchanger's codes.
    EXPECT_EQ(pump->GetCategoryCode(category), 0);
    EXPECT_EQ(pump->GetItemTypeCode(item_type), 0);
    // OpenComponent answers with null for an unknown name and for a name that is no component,
    // unlike the handle constructors, which always give an object that must be asked IsValid.
    EXPECT_EQ(store->OpenComponent("AREA-100"), nullptr);
    EXPECT_EQ(store->OpenComponent("E-999"), nullptr);

    CqvProjectConfig config(store->Project(), 2205, nullptr, 0);
    ASSERT_TRUE(config.IsValid());
    std::string code;
    EXPECT_EQ(config.GetValue("Pressure vessel design code", code), 1);
    EXPECT_EQ(code, "ASME");
    EXPECT_FALSE(CqvProjectConfig(store->Project(), 2206, nullptr, 0).IsValid());

    EXPECT_EQ(store->ComponentNames(), (std::vector<std::string>{"E-101", "P-101 dilute acid pump"}));
}

TEST_F(PlantTest, DescriptionDatabaseIsAbsoluteAndHoldsZekComponent) {
    auto built = Build();
    // The building store is closed first, so the path below comes from a store opened anew through
    // a relative name.
    built.reset();
    std::string path;
    {
        fixture::ScopedCwd cwd(dir_.Path());
        auto store = wb::ProjectStore::Open("plant.prj");  // a relative store path
        path = store->DescriptionPath("E-101");
        EXPECT_EQ(store->DescriptionPath("E-999"), "");
    }
    // The path is used after the block with the changed working directory has ended. A path
    // relative to that directory would no longer lead to the database, so the test stops here if
    // it is not absolute.
    ASSERT_TRUE(std::filesystem::path(path).is_absolute()) << path;
    CqvGenericObject zek(0, path.c_str(), "ZEK Component", 0, nullptr, 0);
    ASSERT_TRUE(zek.IsValid());
    double number = 0;
    std::string units;
    EXPECT_EQ(zek.GetValue("Shell allowance", number, units), 1);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(units, "MM");
    CqvSlot slot;
    ASSERT_EQ(zek.GetValue("Tube material", slot), 1);
    // The description's Tube material is written as a two-item list, and must come back as a list
    // rather than as joined text.
    EXPECT_TRUE(slot.IsList());
}

TEST_F(PlantTest, OpenWithCreateZeroIsValidExactlyWhenTheObjectIsThere) {
    auto store = Build();
    CqvProjectObject area("AREA-100", 155, store->Project(), 0);
    ASSERT_TRUE(area.IsValid());
    struct Row {
        const char* name;
        int class_code;
        CqvBase* owner;
        bool valid;
    } rows[] = {
        {"AREA-100", 155, store->Project(), true},
        {"E-101", 1705, &area, true},
        {"AREA-999", 155, store->Project(), false},
        {"E-999", 1705, &area, false},
        {"E-101", 155, store->Project(), false},   // a component is no area
        {"E-101", 1705, store->Project(), false},  // a component's owner is an area
        {"AREA-100", 1705, &area, false},
        {"CW-1", 155, store->Project(), false},
        {"E-101", 1705, nullptr, false},
        {"", 155, store->Project(), false},
    };
    // An object is found only by name, class and owner together, so one wrong part is enough to
    // fail. Nothing is deleted in this test, so IsValid and Exists have to agree on every row.
    for (const Row& row : rows) {
        CqvProjectObject object(row.name, row.class_code, row.owner, 0);
        EXPECT_EQ(object.IsValid(), row.valid ? 1 : 0) << row.name << " " << row.class_code;
        EXPECT_EQ(object.Exists(), row.valid ? 1 : 0) << row.name << " " << row.class_code;
    }
    // Even with create 1, a null name makes no object.
    CqvProjectObject null_name(nullptr, 155, store->Project(), 1);
    EXPECT_FALSE(null_name.IsValid());
}

TEST_F(PlantTest, CreateCommitAndDeleteTrialItems) {
    auto store = Build();
    {
        CqvProjectObject area("__MSAREA_", 155, store->Project(), 1);
        ASSERT_TRUE(area.IsValid());
        EXPECT_EQ(area.Commit(), 1);
        CqvProjectObject item("E-101-1", 1705, &area, 1);
        ASSERT_TRUE(item.IsValid());
        EXPECT_EQ(item.SetValue("Shell material", "SA-240 316L"), 1);
        EXPECT_EQ(item.SetValue("Shell allowance", 3.175, "MM"), 1);

        // Uncommitted values: seen by the handle that set them, by no other.
        std::string text;
        EXPECT_EQ(item.GetValue("Shell material", text), 1);
        EXPECT_EQ(text, "SA-240 316L");
        // The item opens here before its first Commit: creating an object takes effect at once,
        // and only the values set on it wait for Commit.
        CqvProjectObject other("E-101-1", 1705, &area, 0);
        ASSERT_TRUE(other.IsValid());
        EXPECT_EQ(other.GetValue("Shell material", text), 0);

        EXPECT_EQ(item.Commit(), 1);
        // This handle was opened before the commit and still sees the new value, so a handle does
        // not keep the state it was opened on.
        EXPECT_EQ(other.GetValue("Shell material", text), 1);
        EXPECT_EQ(text, "SA-240 316L");

        // Values set and dropped without Commit leave nothing.
        {
            CqvProjectObject dropped("E-101-2", 1705, &area, 1);
            EXPECT_EQ(dropped.SetValue("Shell material", "lost"), 1);
        }
        CqvProjectObject second("E-101-2", 1705, &area, 0);
        ASSERT_TRUE(second.IsValid());
        EXPECT_EQ(second.GetValue("Shell material", text), 0);

        // A create 1 of a name that is there opens it.
        CqvProjectObject again("E-101-1", 1705, &area, 1);
        EXPECT_EQ(again.GetValue("Shell material", text), 1);
    }
    store.reset();
    store = wb::ProjectStore::Open(StorePath());
    CqvProjectObject area("__MSAREA_", 155, store->Project(), 0);
    ASSERT_TRUE(area.IsValid());
    CqvProjectObject item("E-101-1", 1705, &area, 0);
    ASSERT_TRUE(item.IsValid());
    double number = 0;
    std::string units;
    EXPECT_EQ(item.GetValue("Shell allowance", number, units), 1);
    EXPECT_EQ(number, 3.175);
    EXPECT_EQ(units, "MM");
    // Trial items are no components of the plant.
    EXPECT_EQ(store->ComponentNames(), (std::vector<std::string>{"E-101", "P-101 dilute acid pump"}));

    // Deleting the trial area takes its items with it.
    EXPECT_EQ(area.Delete(), 1);
    EXPECT_EQ(area.Exists(), 0);
    // The item's handle outlives the item. It turns invalid when the area goes, and later writes
    // and commits return 0 instead of bringing the item back. A second Delete of the area returns
    // 0 as well.
    EXPECT_EQ(item.IsValid(), 0);
    EXPECT_EQ(item.SetValue("Shell material", "x"), 0);
    EXPECT_EQ(item.Commit(), 0);
    EXPECT_EQ(area.Delete(), 0);
    EXPECT_FALSE(CqvProjectObject("__MSAREA_", 155, store->Project(), 0).IsValid());
    store.reset();
    store = wb::ProjectStore::Open(StorePath());
    EXPECT_FALSE(CqvProjectObject("__MSAREA_", 155, store->Project(), 0).IsValid());
}

TEST_F(PlantTest, CommittedComponentValuesPersistAcrossReopen) {
    auto store = Build();
    {
        std::unique_ptr<CqvProjectObject> exchanger(store->OpenComponent("E-101"));
        ASSERT_TRUE(exchanger);
        EXPECT_EQ(exchanger->SetValue("Shell material", "SA-240 316L"), 1);
        // Shell material is set first but is new, while cards is already in the plant text.
        // Overwriting keeps a slot's position and a new slot goes to the end, so the list after
        // reopening reads cards, Shell material.
        EXPECT_EQ(exchanger->SetValue("cards", "fixed=1"), 1);  // an existing slot
        EXPECT_EQ(exchanger->Commit(), 1);
    }
    store.reset();
    store = wb::ProjectStore::Open(StorePath());
    std::unique_ptr<CqvProjectObject> exchanger(store->OpenComponent("E-101"));
    ASSERT_TRUE(exchanger);
    CStrList names;
    ASSERT_EQ(exchanger->GetSlots(names), 1);
    ASSERT_EQ(names.GetLength(), 2);
    EXPECT_STREQ(names.GetTextAt(0), "cards");  // kept its place
    EXPECT_STREQ(names.GetTextAt(1), "Shell material");
    std::string text;
    EXPECT_EQ(exchanger->GetValue("cards", text), 1);
    EXPECT_EQ(text, "fixed=1");
}

TEST_F(PlantTest, OpenRefusesWhatIsNoProjectStore) {
    fixture::WriteFile(dir_ / "junk.prj", "not a database");
    fixture::WriteDatabases(dir_.Path(), {{"ODB", "objects: []\n"}});
    // Three kinds of refusal: a file that is not there, which Open must not create, a file that is
    // no database, and a database of another kind.
    for (const std::string& path : {dir_ / "missing.prj", dir_ / "junk.prj", dir_ / "ODB"}) {
        try {
            wb::ProjectStore::Open(path);
            // ADD_FAILURE records the failure and lets the loop go on, so the remaining paths are
            // still tried. An exception of another type is not caught here and fails the test.
            ADD_FAILURE() << path << " opened";
        } catch (const wb::InputError& e) {
            EXPECT_EQ(e.file(), path);
        }
    }
}

}  // namespace
