// Texts far beyond what fixed buffers would hold, through whole runs of matsel on a small
// knowledge base: names of 10,000 characters (component, material, fluid), a rule text of
// 1 MB, a single rule line of 1 MB, and 100,000 material slots in one corrosion object. Each
// run must end normally with the text carried whole wherever it goes; how long each took is
// printed (bounded means it finishes: no time is asserted).
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "faults_support.h"
#include "host/qv_odb.h"
#include "odb_store.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

// The knowledge base and plant each case starts from: fluid Acid grades SS "A" and CS "C".
struct Texts {
    std::string component = "V-1";
    std::string fluid = "Acid";
    std::string cheap = "CS";  // the cheapest material, graded "C"
    std::string cs_rules = "C -[(32,0),(300,100)]";
    std::string ss_rules = "A";
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// A row of the report's extended list: the material padded to 48, the grade to 20.
std::string Row(const std::string& material, const std::string& grade) {
    std::string row = "  " + material;
    if (material.size() < 48) row += std::string(48 - material.size(), ' ');
    return row + grade + std::string(20 - grade.size(), ' ') + "\n";
}

std::map<std::string, std::string> KnowledgeBase(const Texts& t) {
    return {
        {"DESCRIP", "objects:\n  - name: VES VERT\n    slots:\n      Shell material: \"Plate\\nAll "
                    "Fluid\\nCorrosion allowance\"\n      Corrosion allowance: \"Allowance\\nAll Fluid\"\n"},
        {"MENUTEXT", "objects:\n  - {name: Process equipment, slots: {VES VERT: Vertical vessel}}\n"},
        {"MATERIAL", "objects:\n  - name: Corrosion Rates - Plate\n    slots: {A: 0 to 1 mpy, B++: 1 to 2 "
                     "mpy, B+: 2 to 3 mpy, B: 3 to 5 mpy, C++: 5 to 8 mpy, C+: 8 to 10 mpy, C: 10 to "
                     "20 mpy, D: 20 to 50 mpy}\n  - name: " + Quote(t.fluid + " - Corrosion") +
                         "\n    slots:\n      Temperature: 32 to 300\n      Concentration: 0 to 100\n"},
        {"PXPROP", "objects: []\n"},
        {"PLATE", "objects:\n  - {name: " + Quote(t.cheap) + ", slots: {MAX T: TEMP HI = 1000 F}}\n"
                  "  - {name: SS, slots: {MAX T: TEMP HI = 800 F}}\n"},
        {"APPLICA", "objects: []\n"},
        {"TUBEMATL", "objects: []\n"},
        {"CLADMATL", "objects: []\n"},
        {"DESIGN", "objects: []\n"},
        {"STD", "objects: []\n"},
        {"COST", "objects:\n  - {name: " + Quote(t.cheap) + ", slots: {Cost per kg: {number: 1}, "
                 "Density: {number: 7850, units: KG/M3}}}\n  - {name: SS, slots: {Cost per kg: "
                 "{number: 4}, Density: {number: 7900, units: KG/M3}}}\n"},
    };
}

std::string Plant(const Texts& t) {
    return "project: Long Texts\nunit_system: 1\ncriteria:\n  Desired Objective: C\n"
           "streams:\n  - {name: S1, type: 3305, slots: {Temperature: {number: 100, units: DEG F}, "
           "Primary fluid component: " + Quote(t.fluid) + "}}\n"
           "areas:\n  - name: A1\n    components:\n      - name: " + Quote(t.component) +
           "\n        category: VES\n        item_type: VERT\n        slots:\n          cards: "
           "\"part=Shell material; material=" + t.cheap + "; volume=1; area=10; allowance=Corrosion "
           "allowance\"\n        connectors:\n          - {name: N1, port_function: Inlet, stream: S1}\n";
}

// Both materials graded as the knowledge base says, in rows of the report.
void ExpectGraded(const Texts& t, const std::string& report) {
    EXPECT_NE(report.find(Row("SS", "A")), std::string::npos);
    EXPECT_NE(report.find(Row(t.cheap, "C")), std::string::npos);
}

struct Case {
    const char* name;
    std::function<void(Texts&)> make;
    // Run after the knowledge base is written: adds what YAML would make slow (big slots).
    std::function<void(const std::string& material_db, const Texts&)> add;
    std::function<void(const Texts&, const std::string& report)> check;
};

void SetRules(const std::string& db, const Texts& t) {
    CqvGenericObject object(0, db.c_str(), (t.fluid + " - Corrosion").c_str(), 0, nullptr, 0);
    ASSERT_TRUE(object.IsValid());
    object.SetValue(t.cheap.c_str(), t.cs_rules.c_str());
    object.SetValue("SS", t.ss_rules.c_str());
}

TEST(LongTexts, WholeRunsCarryThemAndEnd) {
    const std::string long_name(10000, 'n');
    const Case cases[] = {
        {"component name of 10,000 characters",
         [&](Texts& t) { t.component = "V-" + long_name; }, nullptr,
         [&](const Texts& t, const std::string& report) {
             EXPECT_NE(report.find(std::string(30, ' ') + t.component + "\n"), std::string::npos);
             ExpectGraded(t, report);
         }},
        {"material name of 10,000 characters",
         [&](Texts& t) { t.cheap = "CS " + long_name; }, nullptr,
         ExpectGraded},
        {"fluid name of 10,000 characters", [&](Texts& t) { t.fluid = "Acid " + long_name; },
         nullptr, ExpectGraded},
        {"rule text of 1 MB",
         [&](Texts& t) {
             std::string rules;
             while (rules.size() < (1u << 20)) rules += "D -[(1,1),(2,2)]\n";
             t.ss_rules = rules + "A";
         },
         nullptr, ExpectGraded},
        {"one rule line of 1 MB",
         [&](Texts& t) { t.cs_rules += std::string(1u << 20, 'x'); }, nullptr, ExpectGraded},
        {"100,000 material slots in one corrosion object", nullptr,
         [&](const std::string& db, const Texts& t) {
             CqvGenericObject object(0, db.c_str(), (t.fluid + " - Corrosion").c_str(), 0,
                                     nullptr, 0);
             ASSERT_TRUE(object.IsValid());
             for (int i = 0; i < 100000; ++i)
                 object.SetValue(("M" + std::to_string(i)).c_str(), "D");  // below the objective
         },
         ExpectGraded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        Texts t;
        if (c.make) c.make(t);
        const std::string kb = dir / "kb";
        fs::create_directories(kb);
        for (const auto& [name, yaml] : KnowledgeBase(t))
            wb::LoadObjectDatabase(yaml, name + ".yaml", kb + "/" + name);
        SetRules(kb + "/MATERIAL", t);
        if (c.add) c.add(kb + "/MATERIAL", t);
        wb::ProjectStore::FromYaml(Plant(t), "plant.yaml", dir / "plant.project");
        wb::odb::DropCachedConnections();
        fs::create_directories(dir / "work");

        const faults::Ran ran = faults::Matsel({"run", "--project", dir / "plant.project",
                                                "--component", t.component, "--kb", kb,
                                                "--workdir", dir / "work", "--yes", "--quiet"},
                                               dir.Path());
        std::printf("[ %s: the run took %.2f s ]\n", c.name, ran.micros / 1e6);
        ASSERT_EQ(ran.exit_code, 0) << ran.err.substr(0, 2000);
        const std::string report = fixture::ReadFile(dir / "work/MATL_SEL.MRP");
        c.check(t, report);
        const faults::Ran shown =
            faults::Matsel({"results", "--component", t.component}, dir / "work");
        EXPECT_EQ(shown.exit_code, 0) << shown.err.substr(0, 2000);
    }
}

}  // namespace
#endif
