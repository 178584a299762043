// Checks the bundled knowledge base (kb/) and sample plants (examples/) as data: every file
// loads through the workbench's loaders, the texts the engine reads are in the forms this
// knowledge base writes them in, and every reference between databases, and from a plant
// into the knowledge base, resolves. Everything is read back through the host interface the
// module itself uses, from real database files in a temporary directory.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/component_codes.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "host/qv_services.h"
#include "support/fixture.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

// Ordered best to worst. GradeIndex turns a grade into its position here, so "C" (6) or better
// means index 0 to 6 and shuts out only "D" (7). The rate band test walks the same order, so
// moving an entry changes what both checks mean.
const std::vector<std::string> kGrades = {"A", "B++", "B+", "B", "C++", "C+", "C", "D"};
const std::vector<std::string> kDatabases = {"DESCRIP", "MENUTEXT", "MATERIAL", "PXPROP",
                                             "PLATE",   "APPLICA",  "TUBEMATL", "CLADMATL",
                                             "DESIGN",  "STD",      "COST"};
// The classes a DESCRIP entry may name on its first line; the only other word accepted there is
// "Allowance".
const std::set<std::string> kClasses = {"Plate", "Tube", "Clad Plate", "Casting"};
// Two objects of PLATE that are lookup tables, not materials: each slot is named after a plate and
// holds its tube or casting equivalent. PlateMaterials leaves them out, since they would fail the
// limit and price checks.
const char* const kTubeMap = "Equivalent tube materials";
const char* const kCastingMap = "Equivalent casting materials";

// An unknown grade gives -1, which would compare as better than "A". The caller passes only grades
// that the rule pattern has matched, and that pattern accepts just the eight in kGrades.
int GradeIndex(const std::string& grade) {
    for (std::size_t i = 0; i < kGrades.size(); ++i)
        if (kGrades[i] == grade) return static_cast<int>(i);
    return -1;
}

// std::from_chars ignores the locale, so the decimal point is a point everywhere. Text that does
// not start with a number leaves 0, which is why callers match the form with a regex first.
double Number(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Splits at each newline. An empty line inside the text is kept ("a\n\nb" gives three entries),
// while a newline at the very end adds none and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Copies each name into a std::string, so the result stays usable after the host's list is gone.
std::vector<std::string> Entries(const CStrList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetLength(); ++i) out.emplace_back(list.GetTextAt(i));
    return out;
}

// The knowledge base built once from kb/*.yaml into a temporary directory.
class KnowledgeBase : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one set of database files and must not
    // change them. The directory is walked in no particular order, so no YAML file may count on
    // another having been loaded before it.
    static void SetUpTestSuite() {
        dir_ = new fixture::TempDir;
        for (const auto& entry : fs::directory_iterator(fs::path(fixture::SourceDir()) / "kb"))
            if (entry.path().extension() == ".yaml")
                wb::LoadObjectDatabaseFile(entry.path().string(), dir_->Path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // A database is opened by its path in the shared temporary directory, so a name here must
    // equal the file name the loader produced.
    static std::string Db(const std::string& name) { return *dir_ / name; }

    static bool Has(const std::string& db, const std::string& object) {
        CqvGenericObject o(0, Db(db).c_str(), object.c_str(), 0, nullptr, 0);
        return o.IsValid() && o.Exists();
    }
    // The slot as text, following inheritance; empty when missing.
    static std::string Text(const std::string& db, const std::string& object,
                            const std::string& slot) {
        CqvGenericObject o(0, Db(db).c_str(), object.c_str(), 0, nullptr, 0);
        std::string text;
        // The result of the read is not looked at, so callers cannot tell a missing object from a
        // missing slot. They notice either one as an empty text that matches no pattern.
        if (o.IsValid()) o.GetValueWithInheritance(slot.c_str(), text);
        return text;
    }
    static std::vector<std::string> Objects(const std::string& db) {
        CqvODB odb(0, Db(db).c_str(), 0);
        CStrList names;
        odb.GetObjects(names);
        return Entries(names);
    }
    static std::vector<std::string> Slots(const std::string& db, const std::string& object) {
        CqvGenericObject o(0, Db(db).c_str(), object.c_str(), 0, nullptr, 0);
        CStrList names;
        o.GetSlots(names);
        return Entries(names);
    }
    // Drops the two equivalence tables, so that what remains can be treated as plate names.
    static std::vector<std::string> PlateMaterials() {
        std::vector<std::string> plates;
        for (const std::string& name : Objects("PLATE"))
            if (name != kTubeMap && name != kCastingMap) plates.push_back(name);
        return plates;
    }
    // A number slot with the given units and a value above 0.
    static void ExpectPositiveNumber(const std::string& db, const std::string& object,
                                     const std::string& slot, const std::string& units) {
        CqvGenericObject o(0, Db(db).c_str(), object.c_str(), 0, nullptr, 0);
        CqvSlot value;
        // Reads with GetValue, not with the inheriting call that Text uses. The ASSERT leaves only
        // this helper when the slot is missing: the failure is recorded and the calling test goes
        // on with its next material.
        ASSERT_TRUE(o.IsValid() && o.GetValue(slot.c_str(), value))
            << db << " " << object << ": no \"" << slot << "\"";
        // Units are compared as exact text, so "USD/kg" would not pass for "USD/KG".
        EXPECT_TRUE(value.IsNumber() && value.Number() > 0 && value.Units() == units)
            << db << " " << object << " \"" << slot << "\" must be a number above 0 in "
            << units;
    }
    // A limit text as this knowledge base writes it: "TEMP HI = 650 F (code)".
    static void ExpectLimit(const std::string& db, const std::string& material,
                            const std::string& slot) {
        // Whole degrees only: "TEMP HI = 650 F (code)" matches and captures 650, while a decimal,
        // a minus sign or a missing " F" does not match. The bracketed remark is optional.
        static const std::regex form(R"(^TEMP HI = (\d+) F( \(.*\))?$)");
        std::smatch m;
        // The text needs a variable of its own because the match results point into it. The number
        // is read only after the pattern has matched, and a limit of 0 is then still refused.
        std::string text = Text(db, material, slot);
        EXPECT_TRUE(std::regex_match(text, m, form) && Number(m[1]) > 0)
            << db << " " << material << " \"" << slot << "\": '" << text << "'";
    }

    static fixture::TempDir* dir_;
};

fixture::TempDir* KnowledgeBase::dir_ = nullptr;

TEST_F(KnowledgeBase, HoldsEveryDatabase) {
    for (const std::string& name : kDatabases) {
        CqvODB odb(0, Db(name).c_str(), 0);
        EXPECT_TRUE(odb.Exists()) << name;
        EXPECT_FALSE(Objects(name).empty()) << name << " has no objects";
    }
}

TEST_F(KnowledgeBase, GivesEveryGradeARateBand) {
    // Group 1 is the lower end of the band and group 3 the upper; groups 2 and 4 are only their
    // decimals.
    static const std::regex band(R"(^(\d+(\.\d+)?) to (\d+(\.\d+)?) mpy$)");
    double previous_top = 0;
    for (const std::string& grade : kGrades) {
        std::string text = Text("MATERIAL", "Corrosion Rates - Plate", grade);
        std::smatch m;
        // Stops the test at the first malformed band, because each later band is compared with the
        // upper end of the one before it.
        ASSERT_TRUE(std::regex_match(text, m, band)) << grade << ": '" << text << "'";
        // The bands must join without gap or overlap, starting from 0: if "A" is "0 to 2 mpy",
        // "B++" must begin at 2. Exact comparison works because equal decimals, even 2 and 2.0,
        // parse to the same double.
        EXPECT_EQ(Number(m[1]), previous_top) << grade << " does not start where the last ended";
        EXPECT_GT(Number(m[3]), Number(m[1])) << grade;
        previous_top = Number(m[3]);
    }
}

// Every rule line is "GRADE -[(T1,C1),(T2,C2)]" with ordered windows whose concentration
// reaches the first tolerance around 100; every material is a plate; and the windows of grades
// "C" or better cover the whole default temperature range, so the first sweep finds a rule.
TEST_F(KnowledgeBase, WritesCorrosionRulesThatCoverTheirDefaultRange) {
    // Either one number or "low to high". Group 1 is the first number and group 4 the second,
    // which stays unmatched in the short form.
    static const std::regex range(R"(^(-?\d+(\.\d+)?)( to (-?\d+(\.\d+)?))?$)");
    // Two raw strings joined into one pattern, with the decimals left uncaptured so that the
    // groups are grade, T1, C1, T2 and C2. "B+ -[(50,90),(200,100)]" gives B+, 50, 90, 200 and
    // 100.
    static const std::regex rule(
        R"(^(A|B\+\+|B\+|B|C\+\+|C\+|C|D) -\[\((-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)\),)"
        R"(\((-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)\)\]$)");
    const std::string suffix = " - Corrosion";
    int fluids = 0;
    for (const std::string& object : Objects("MATERIAL")) {
        // Keeps only objects whose name ends in the suffix, so "Corrosion Rates - Plate" is passed
        // over. The length test comes first because the subtraction in the next condition would
        // wrap around on a shorter name; it also skips a name that is nothing but the suffix.
        if (object.size() <= suffix.size() ||
            object.compare(object.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        ++fluids;
        // Index 0 is temperature and index 1 concentration, in the order of range_slots.
        double low[2] = {0, 0}, high[2] = {0, 0};
        const char* range_slots[2] = {"Temperature", "Concentration"};
        for (int k = 0; k < 2; ++k) {
            std::string text = Text("MATERIAL", object, range_slots[k]);
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, range))
                << object << " \"" << range_slots[k] << "\": '" << text << "'";
            low[k] = Number(m[1]);
            // A single number is a range of one point: "100" gives low and high both 100.
            high[k] = m[4].matched ? Number(m[4]) : low[k];
        }
        // The concentration range, widened by 10 at each end, must contain 100. "85 to 95" passes,
        // as 75 <= 100 and 105 >= 100; "70 to 80" fails, as 90 falls short.
        EXPECT_LE(low[1] - 10, 100) << object;
        EXPECT_GE(high[1] + 10, 100) << object;

        std::vector<std::pair<double, double>> usable;  // temperature windows of "C" or better
        int materials = 0;
        for (const std::string& material : Slots("MATERIAL", object)) {
            // These three slots describe the fluid. Every other slot name is taken as a material,
            // so a new descriptive slot must be added here or it is reported as no plate.
            if (material == "Temperature" || material == "Concentration" || material == "Type")
                continue;
            ++materials;
            EXPECT_TRUE(Has("PLATE", material)) << object << ": " << material << " is no plate";
            for (const std::string& line : Lines(Text("MATERIAL", object, material))) {
                std::smatch m;
                if (!std::regex_match(line, m, rule)) {
                    // A malformed line is reported and skipped, so the remaining lines are still
                    // checked. It adds no window, and may therefore also show up below as a gap in
                    // the coverage.
                    ADD_FAILURE() << object << " " << material << ": '" << line << "'";
                    continue;
                }
                double t1 = Number(m[2]), c1 = Number(m[3]), t2 = Number(m[4]),
                       c2 = Number(m[5]);
                // Each window must be in order and its concentrations must come within 10 of 100:
                // C1 = 0 with C2 = 92 passes because 102 reaches 100, while C2 = 85 stops at 95
                // and fails.
                EXPECT_TRUE(t1 <= t2 && c1 <= c2 && c1 - 10 <= 100 && c2 + 10 >= 100)
                    << object << " " << material << ": '" << line << "'";
                // Windows of all materials go into one list: the fluid needs some usable material
                // at each temperature, not the same one throughout.
                if (GradeIndex(m[1]) <= GradeIndex("C")) usable.emplace_back(t1, t2);
            }
        }
        EXPECT_GE(materials, 4) << object;
        // Steps through the range one degree at a time. Both ends of a window count, so (50,100)
        // and (100,200) meet at 100 without a gap. A one-point range is tried once.
        for (double t = low[0]; t <= high[0]; t += 1) {
            bool covered = false;
            for (const auto& [from, to] : usable) covered = covered || (from <= t && t <= to);
            EXPECT_TRUE(covered) << object << ": no rule of grade C or better at " << t << " F";
            // One gap is reported once, not again for every further degree.
            if (!covered) break;
        }
    }
    // A lower bound on the fluids seen, so the test cannot pass merely because no object name
    // ended in the suffix.
    EXPECT_GE(fluids, 12);
}

// A stream fluid reaches PXPROP only after normalisation, so a name there that contains
// "Steam"/"steam" or "Water"/"water" could never be asked for.
TEST_F(KnowledgeBase, MapsFluidNamesToChemicalsWithCorrosionObjects) {
    std::vector<std::string> names = Objects("PXPROP");
    EXPECT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        // Follows the chain the lookup depends on: the PXPROP object is the fluid name, its slot
        // names a chemical, and that chemical plus " - Corrosion" must be an object of MATERIAL.
        std::string chemical = Text("PXPROP", name, "Representative Chemical");
        EXPECT_TRUE(Has("MATERIAL", chemical + " - Corrosion"))
            << "PXPROP " << name << ": '" << chemical << "' has no corrosion object";
        for (const char* word : {"Steam", "steam", "Water", "water"})
            EXPECT_EQ(name.find(word), std::string::npos)
                << "PXPROP " << name << " is normalised away before PXPROP is asked";
    }
}

TEST_F(KnowledgeBase, GivesPlatesLimitsEquivalentsAndPrices) {
    std::vector<std::string> plates = PlateMaterials();
    EXPECT_GE(plates.size(), 15u);
    int bs = 0, jis = 0;
    std::set<std::string> tubes, castings;
    for (const std::string& plate : plates) {
        ExpectLimit("PLATE", plate, "MAX T");
        // The BS and JIS limits are optional per plate, but a limit that is present must have the
        // proper form. The counters make sure that at least one plate carries each, so these
        // branches are really exercised.
        if (!Text("PLATE", plate, "MAX T -BS").empty()) {
            ++bs;
            ExpectLimit("PLATE", plate, "MAX T -BS");
        }
        if (!Text("PLATE", plate, "MAX T -JIS").empty()) {
            ++jis;
            ExpectLimit("PLATE", plate, "MAX T -JIS");
        }
        for (const std::string& equivalent :
             Lines(Text("PLATE", plate, "Equivalent plate materials")))
            EXPECT_TRUE(Has("PLATE", equivalent))
                << plate << ": equivalent '" << equivalent << "' is no plate";
        // Here the table is the object and the plate is the slot, the reverse of the other reads
        // in this loop.
        std::string tube = Text("PLATE", kTubeMap, plate);
        std::string casting = Text("PLATE", kCastingMap, plate);
        EXPECT_FALSE(tube.empty()) << plate << " has no tube equivalent";
        EXPECT_FALSE(casting.empty()) << plate << " has no casting equivalent";
        // Several plates may share an equivalent; the sets make each one be checked once.
        tubes.insert(tube);
        castings.insert(casting);
        ExpectPositiveNumber("COST", plate, "Cost per kg", "USD/KG");
        ExpectPositiveNumber("COST", plate, "Density", "KG/M3");
    }
    EXPECT_GT(bs, 0);
    EXPECT_GT(jis, 0);
    // The opposite direction to the loop above: every slot of the two tables must name an object
    // of PLATE, which catches entries left behind when a plate is renamed or removed.
    for (const std::string& map : {std::string(kTubeMap), std::string(kCastingMap)})
        for (const std::string& plate : Slots("PLATE", map))
            EXPECT_TRUE(Has("PLATE", plate)) << map << ": '" << plate << "' is no plate";
    for (const std::string& tube : tubes) {
        EXPECT_TRUE(Has("TUBEMATL", tube)) << "tube " << tube << " is not in TUBEMATL";
        ExpectLimit("TUBEMATL", tube, "MAX T");
    }
    // Tubes and castings both need a price and a density. Only tubes are also looked up in a
    // material database of their own.
    std::set<std::string> priced = tubes;
    priced.insert(castings.begin(), castings.end());
    for (const std::string& material : priced) {
        ExpectPositiveNumber("COST", material, "Cost per kg", "USD/KG");
        ExpectPositiveNumber("COST", material, "Density", "KG/M3");
    }
}

TEST_F(KnowledgeBase, OffersCladdingMaterialsThatArePricedPlates) {
    // The materials are the slot names of this object, not the slot values.
    std::vector<std::string> cladding = Slots("CLADMATL", "Process Side Cladding Material");
    EXPECT_GE(cladding.size(), 5u);
    for (const std::string& material : cladding) {
        EXPECT_TRUE(Has("PLATE", material)) << "cladding " << material << " is no plate";
        // Presence is enough here, because the price and density of every plate are checked in the
        // plate test.
        EXPECT_TRUE(Has("COST", material)) << "cladding " << material << " has no price";
    }
}

// Each DESCRIP object is a kind of equipment with a menu text; each entry names a class (or
// an allowance) on its first line and, on its third, an allowance entry of the same logic.
TEST_F(KnowledgeBase, DescribesSelectionLogicWithClassesSidesAndAllowances) {
    std::set<std::string> menu;
    // The menu's slot names must equal the DESCRIP object names to the character, including the
    // double spaces in names such as "HE  TEMA".
    for (const std::string& key : Slots("MENUTEXT", "Process equipment")) menu.insert(key);
    std::set<std::string> kinds;
    for (const std::string& kind : Objects("DESCRIP")) {
        EXPECT_TRUE(menu.count(kind)) << "DESCRIP " << kind << " has no MENUTEXT slot";
        std::string type = Text("DESCRIP", kind, "type");
        // An object with a type borrows the logic of the object it names, so that object must
        // exist and the type must be the only slot. Such objects are not added to kinds, so the
        // names required at the end must have logic of their own.
        if (!type.empty()) {
            EXPECT_TRUE(Has("DESCRIP", type)) << kind << ": type '" << type << "'";
            EXPECT_EQ(Slots("DESCRIP", kind).size(), 1u) << kind << " has a type and entries";
            continue;
        }
        std::vector<std::string> entries = Slots("DESCRIP", kind);
        // Allowances are gathered in a pass of their own, because an entry may refer to an
        // allowance that comes later in the list.
        std::set<std::string> allowances;
        for (const std::string& entry : entries) {
            std::vector<std::string> lines = Lines(Text("DESCRIP", kind, entry));
            if (!lines.empty() && lines[0] == "Allowance") allowances.insert(entry);
        }
        for (const std::string& entry : entries) {
            std::vector<std::string> lines = Lines(Text("DESCRIP", kind, entry));
            // The first line is read below without another length test, so a shorter entry has to
            // end the test here.
            ASSERT_GE(lines.size(), 2u) << kind << " " << entry;
            EXPECT_LE(lines.size(), 3u) << kind << " " << entry;
            EXPECT_TRUE(lines[0] == "Allowance" || kClasses.count(lines[0]))
                << kind << " " << entry << ": class '" << lines[0] << "'";
            if (lines.size() == 3) {
                // Only a material entry may carry a third line, and it must name an allowance of
                // this same object; an allowance cannot refer to another one.
                EXPECT_TRUE(lines[0] != "Allowance" && allowances.count(lines[2]))
                    << kind << " " << entry << ": allowance '" << lines[2] << "'";
            }
        }
        kinds.insert(kind);
    }
    for (const char* kind : {"VES VERT", "HE  TEMA", "TK  API650", "PUMPCENTRIF", "RX  CLAD"})
        EXPECT_TRUE(kinds.count(kind)) << "no selection logic for " << kind;
}

// Steam is tested before water, so a name with both words becomes "Steam". "Cooling Water" becomes
// "Water - Neutral", and any other name, including one in capitals such as "STEAM", is returned
// unchanged.
std::string NormalisedFluid(const std::string& fluid) {
    if (fluid.find("Steam") != std::string::npos || fluid.find("steam") != std::string::npos)
        return "Steam";
    if (fluid.find("Water") != std::string::npos || fluid.find("water") != std::string::npos)
        return "Water - Neutral";
    return fluid;
}

// What one connector contributes to the later check of each side: the port function tells which
// side it feeds, and the temperature is kept in Fahrenheit whatever units the plant uses.
struct Connection {
    std::string connector, port_function, fluid;
    double temperature_f = 0;
};

// Every sample plant loads, and each of its components finds its selection logic, a fluid
// with a corrosion object on every side it is analysed for, priced materials in its cards and
// the units of its allowance values in its description.
TEST_F(KnowledgeBase, SamplePlantsResolveIntoTheKnowledgeBase) {
    int plants = 0;
    for (const auto& file : fs::directory_iterator(fs::path(fixture::SourceDir()) / "examples")) {
        if (file.path().extension() != ".yaml") continue;
        ++plants;
        const std::string plant = file.path().filename().string();
        // The store goes into the shared temporary directory under the plant file's stem, and the
        // ".store" ending keeps it apart from the knowledge base files there.
        auto store = wb::ProjectStore::FromYaml(fixture::ReadFile(file.path().string()), plant,
                                                *dir_ / (file.path().stem().string() + ".store"));
        std::vector<std::string> components = store->ComponentNames();
        EXPECT_GE(components.size(), 8u) << plant;
        std::set<std::string> logic_names;
        for (const std::string& name : components) {
            SCOPED_TRACE(plant + " " + name);
            std::unique_ptr<CqvProjectObject> component(store->OpenComponent(name));
            ASSERT_TRUE(component && component->IsValid());

            std::string category, item_type;
            component->GetCategoryCode(category);
            component->GetItemTypeCode(item_type);
            std::string logic = core::SelectionLogicName(core::CategoryCode(category),
                                                         core::ItemTypeCode(item_type));
            ASSERT_TRUE(Has("DESCRIP", logic)) << "no selection logic '" << logic << "'";
            // Recorded before the type is followed, so two kinds of equipment that share one logic
            // still count as two towards the minimum per plant.
            logic_names.insert(logic);
            // From here on logic names the object that holds the entries. One step is enough, as
            // an object reached through a type is read directly for its slots.
            if (std::string type = Text("DESCRIP", logic, "type"); !type.empty()) logic = type;

            std::vector<Connection> connections;
            std::unique_ptr<CqvConnectorList> list(component->GetConnectors(0, 1, nullptr));
            ASSERT_TRUE(list) << "no connectors";
            for (int i = 0; i < list->GetLength(); ++i) {
                Connection c;
                c.connector = list->GetAt(i)->Name();
                EXPECT_TRUE(component->GetPortFunction(c.connector.c_str(), c.port_function) &&
                            !c.port_function.empty())
                    << c.connector << " has no port function";
                std::unique_ptr<CqvConnector> connector(
                    list->GetAt(i)->InstantiateConnector(store->Project(), 0));
                ASSERT_TRUE(connector) << c.connector;
                std::string stream = connector->GetConnectedInfo()->ObjectName();
                std::unique_ptr<CqvValueObject> values;
                // The first type under which the stream opens decides, and the order matters: the
                // break is reached whether or not values were found. The first two types read the
                // stream itself; 3005 and 3205 read the simulation case as 705 and 905, so without
                // a case the assertion below fails.
                for (int type : {3305, 3105, 3005, 3205}) {
                    if (!CqvStream(stream.c_str(), type, store->Project(), 0).IsValid()) continue;
                    if (type == 3305 || type == 3105)
                        values.reset(new CqvStream(stream.c_str(), type, store->Project(), 0));
                    else if (store->SimCase())
                        values.reset(new CqvSimCaseObject(
                            stream.c_str(), type == 3005 ? 705 : 905, store->SimCase(), 0));
                    break;
                }
                ASSERT_TRUE(values) << c.connector << ": '" << stream << "' gives no values";
                double t = 0;
                std::string units, work;
                EXPECT_TRUE(values->GetValueWithInheritance("Temperature", t, units))
                    << stream << " has no temperature";
                // Converting first lets the test against 0 F work for any units: -10 C is 14 F and
                // counts as hot, -20 C is -4 F and does not.
                units_adjust(units.c_str(), "DEG F", &t, &c.temperature_f, work, "", "b");
                EXPECT_TRUE(values->GetValueWithInheritance("Primary fluid component", c.fluid))
                    << stream << " has no fluid";
                c.fluid = NormalisedFluid(c.fluid);
                // The normalised name may have a corrosion object directly; only if it has none is
                // it translated through PXPROP to its representative chemical.
                EXPECT_TRUE(Has("MATERIAL", c.fluid + " - Corrosion") ||
                            Has("MATERIAL",
                                Text("PXPROP", c.fluid, "Representative Chemical") + " - Corrosion"))
                    << stream << ": fluid '" << c.fluid << "' has no corrosion object";
                connections.push_back(c);
            }

            std::set<std::string> material_slots, allowance_slots;
            CqvGenericObject description(0, store->DescriptionPath(name).c_str(),
                                         "ZEK Component", 0, nullptr, 0);
            ASSERT_TRUE(description.IsValid() && description.Exists()) << "no description";
            for (const std::string& entry : Slots("DESCRIP", logic)) {
                std::vector<std::string> lines = Lines(Text("DESCRIP", logic, entry));
                // An entry without a second line applies to all fluids. The word taken from the
                // side is "Shell", "Tube" or empty, and the empty word matches every connection.
                std::string side = lines.size() > 1 ? lines[1] : "All Fluid";
                std::string word = side.find("Shell") != std::string::npos  ? "Shell"
                                   : side.find("Tube") != std::string::npos ? "Tube"
                                                                            : "";
                // One stream above 0 F on the right side is enough. For a "Tube" entry, a hot
                // stream whose port function mentions only "Shell" does not count.
                bool hot_stream = false;
                for (const Connection& c : connections)
                    hot_stream = hot_stream || ((word.empty() || c.port_function.find(word) !=
                                                                     std::string::npos) &&
                                                c.temperature_f > 0);
                EXPECT_TRUE(hot_stream) << entry << ": no stream above 0 F on side '" << side << "'";
                if (lines[0] == "Allowance") {
                    allowance_slots.insert(entry);
                    CqvSlot value;
                    // Only the units are required; the number in the slot is not checked.
                    EXPECT_TRUE(description.GetValue(entry.c_str(), value) && value.HasUnits())
                        << "the description gives no units for " << entry;
                } else {
                    material_slots.insert(entry);
                }
            }

            std::string cards;
            ASSERT_TRUE(component->GetValue("cards", cards)) << "no cards";
            // Group 1 is the part, 2 the material, 3 the volume, 5 the area and 8 the allowance
            // name, which is matched only when the optional tail is present. The fields must come
            // in this order, separated by "; ".
            static const std::regex part(
                R"(^part=([^;]+); material=([^;]+); volume=(\d+(\.\d+)?); area=(\d+(\.\d+)?)(; allowance=(.+))?$)");
            static const std::regex fixed(R"(^fixed=\d+(\.\d+)?$)");
            std::set<std::string> parts;
            for (const std::string& line : Lines(cards)) {
                std::smatch m;
                // A fixed cost names no part or material, so there is nothing to resolve.
                if (std::regex_match(line, fixed)) continue;
                if (!std::regex_match(line, m, part)) {
                    ADD_FAILURE() << "cards line '" << line << "'";
                    continue;
                }
                parts.insert(m[1]);
                EXPECT_TRUE(Has("COST", m[2])) << "cards material '" << m[2] << "' has no price";
                if (m[8].matched) {
                    EXPECT_TRUE(allowance_slots.count(m[8]))
                        << "cards allowance '" << m[8] << "' is no allowance entry";
                }
                std::string current;
                // A current material on the component is optional, but if one is set for this part
                // it needs a price as well as the material on the card.
                if (material_slots.count(m[1]) &&
                    component->GetValue(m[1].str().c_str(), current)) {
                    EXPECT_TRUE(Has("COST", current)) << m[1] << " '" << current << "' has no price";
                }
            }
            // Every material entry of the logic needs a card of the same name. The reverse is not
            // asked: a card may price a part that the logic does not select a material for.
            for (const std::string& slot : material_slots)
                EXPECT_TRUE(parts.count(slot)) << "the cards do not price " << slot;
        }
        EXPECT_GE(logic_names.size(), 5u) << plant << " uses few kinds of equipment";
    }
    // Guards against an examples folder without YAML files, in which case the loop would have
    // checked nothing.
    EXPECT_GE(plants, 1);
}

}  // namespace
