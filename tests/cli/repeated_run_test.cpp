// The same components run again in one work directory: a rerun replaces what the run before it
// stored, whatever the length of the component's name. Names are taken on both sides of the
// lengths at which a string library stops keeping a text inside the string object itself
// (15/16 in one library, 22/23 in another) and of its first capacity steps, so that a name
// read from the host and kept while the host hands out a new copy is caught on every side.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "host/qv_odb.h"
#include "support/fixture.h"

using clitest::Matsel;

namespace {

// A readable component name of exactly length characters.
std::string NameOfLength(std::size_t length) {
    std::string name = "E-" + std::to_string(length) + " feed preheater";
    while (name.size() < length) name += " shell side";
    name.resize(length);
    if (name.back() == ' ') name.back() = 'x';  // YAML would drop a trailing blank
    return name;
}

std::string Component(const std::string& name) {
    return "      - name: " + name + R"(
        category: VES
        item_type: VERT
        slots:
          cards: "part=Shell material; material=CS; volume=1; area=10; allowance=Corrosion allowance"
        description: {Shell material: CS}
        connectors:
          - {name: N1, port_function: Inlet, stream: S1}
)";
}

std::set<std::string> ObjectNames(const std::string& path) {
    std::set<std::string> names;
    CqvODB db(0, path.c_str(), 0);
    CStrList list;
    db.GetObjects(list);
    for (int i = 0; i < list.GetLength(); ++i) names.insert(list.GetTextAt(i));
    return names;
}

TEST(RepeatedRun, SecondRunOfAComponentReplacesItsResultsAtEveryNameLength) {
    std::vector<std::string> names = {"E-1001 feed preheater"};
    for (std::size_t length : {1, 15, 16, 17, 23, 24, 32, 100})
        names.push_back(NameOfLength(length));
    std::string extra;
    for (const std::string& name : names) extra += Component(name);

    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant(extra));
    auto run = [&](const std::string& name) {
        return Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir", "work",
                       "--component", name, "--yes", "--quiet"},
                      dir.Path());
    };

    std::vector<std::string> first_reports;
    for (const std::string& name : names) {
        clitest::Ran ran = run(name);
        ASSERT_EQ(ran.exit_code, 0) << name << ": " << ran.err;
        first_reports.push_back(fixture::ReadFile(dir / "work/MATL_SEL.MRP"));
    }
    const std::set<std::string> after_first = ObjectNames(dir / "work/MSRESULT");

    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE("component \"" + name + "\" (" + std::to_string(name.size()) + " characters)");
        clitest::Ran ran = run(name);
        ASSERT_EQ(ran.exit_code, 0) << ran.err;
        EXPECT_EQ(fixture::ReadFile(dir / "work/MATL_SEL.MRP"), first_reports[i]);
        clitest::Ran results =
            Matsel({"results", "--workdir", "work", "--component", name, "--json"}, dir.Path());
        EXPECT_EQ(results.exit_code, 0) << results.err;
        EXPECT_NE(results.out.find("\"object\": \"Shell material-C-" + name + "\""),
                  std::string::npos)
            << results.out;
        // The earlier final-values object stays, so the new one is the base name with "-1".
        EXPECT_NE(results.out.find("\"object\": \"Final Slot Values--" + name + "-1\""),
                  std::string::npos)
            << results.out;
    }

    std::set<std::string> expected = after_first;
    for (const std::string& name : names) expected.insert("Final Slot Values--" + name + "-1");
    const std::set<std::string> after_second = ObjectNames(dir / "work/MSRESULT");
    EXPECT_EQ(after_second, expected) << "a rerun replaces its objects and adds none but the "
                                         "second final-values object";
    for (const std::string& object : after_second) {
        bool named = false;
        for (const std::string& name : names)
            named = named || object == name || object.find("-" + name) != std::string::npos;
        EXPECT_TRUE(named) << "MSRESULT object \"" << object << "\" names no component";
    }
}

}  // namespace
