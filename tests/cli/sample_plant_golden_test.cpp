// Every output of the sample plant, byte for byte against kept golden files: the demo's
// summary, each component's report, MSRESULT as dumped, `results` (table and JSON), `explain`
// (text and JSON) and `kb check` (the bundled knowledge base and a copy with planted faults).
// They change only when behaviour is meant to change; MATSEL_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

const char* const kComponents[] = {"E-101", "E-102", "E-103", "P-101", "P-102", "R-101",
                                   "T-101", "T-102", "V-101", "V-102", "V-103 methanol drum",
                                   "V-104", "V-105 rich amine flash drum"};

std::string GoldenDir() { return fixture::SourceDir() + "/tests/cli/golden/sample-plant"; }

// text with every occurrence of from replaced by to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class SamplePlantGolden : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "the golden files hold the paths and line ends of a POSIX run";
#endif
        clitest::Ran demo = clitest::Matsel({"demo", "--workdir", "out", "--quiet"}, dir_.Path());
        ASSERT_EQ(demo.exit_code, 0) << demo.err;
        Compare("demo.txt", demo.out);
    }

    // The output with the temporary directory and the source tree named by placeholders.
    std::string Portable(const std::string& text) const {
        return ReplaceAll(ReplaceAll(text, dir_.Path(), "<dir>"), fixture::SourceDir(),
                          "<source>");
    }

    void Compare(const std::string& name, const std::string& output) const {
        const std::string actual = Portable(output);
        const std::string path = GoldenDir() + "/" + name;
        if (const char* update = std::getenv("MATSEL_UPDATE_GOLDEN"); update && *update == '1') {
            fs::create_directories(GoldenDir());
            fixture::WriteFile(path, actual);
            return;
        }
        ASSERT_TRUE(fs::exists(path)) << "no golden file " << path;
        EXPECT_EQ(actual, fixture::ReadFile(path)) << name;
    }

    // Runs matsel in the work directory (or dir_ when work is false) and compares stdout.
    void CompareRun(const std::string& name, const std::vector<std::string>& args, int exit_code,
                    bool in_work = true) const {
        const std::string where = in_work ? dir_ / "out/demo-plant" : dir_.Path();
        clitest::Ran ran = clitest::Matsel(args, where);
        EXPECT_EQ(ran.exit_code, exit_code) << name << ": " << ran.err;
        Compare(name, ran.out);
    }

    fixture::TempDir dir_;
};

TEST_F(SamplePlantGolden, ReportsAndResultsDatabase) {
    for (const char* component : kComponents) {
        const std::string report = std::string(component) + ".MRP";
        Compare(report, fixture::ReadFile(dir_ / ("out/demo-plant/" + report)));
    }
    Compare("MATL_SEL.MRP", fixture::ReadFile(dir_ / "out/demo-plant/MATL_SEL.MRP"));
    CompareRun("MSRESULT.yaml", {"odb", "dump", "MSRESULT"}, 0);
}

TEST_F(SamplePlantGolden, ResultsAsTableAndJson) {
    for (const std::string component : kComponents) {
        CompareRun("results-" + component + ".txt", {"results", "--component", component}, 0);
        CompareRun("results-" + component + ".json",
                   {"results", "--component", component, "--json"}, 0);
    }
}

TEST_F(SamplePlantGolden, ExplainAsTextAndJson) {
    const std::string project = fixture::SourceDir() + "/examples/demo-plant.yaml";
    for (const std::string component : kComponents) {
        const std::vector<std::string> args = {"explain", "--project", project, "--component",
                                               component, "--kb", "out/kb"};
        CompareRun("explain-" + component + ".txt", args, 0, false);
        std::vector<std::string> json = args;
        json.push_back("--json");
        CompareRun("explain-" + component + ".json", json, 0, false);
    }
}

TEST_F(SamplePlantGolden, ChecksOfTheSampleAndOfAPlantedCopy) {
    CompareRun("kb-check-sample.txt", {"kb", "check", fixture::SourceDir() + "/kb"}, 0, false);
    // The plant against its knowledge base: clean, every component.
    CompareRun("check-sample.txt",
               {"check", "--project", fixture::SourceDir() + "/examples/demo-plant.yaml", "--kb",
                fixture::SourceDir() + "/kb"},
               0, false);
    // The bundled YAML files with a fault planted in several of them.
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> planted = {
        {"MATERIAL.yaml", {"B: 4 to 5 mpy", "B: 4 5 mpy"}},
        {"PLATE.yaml", {"TEMP HI = 1000 F", "TEMP = 1000 F"}},
        {"PXPROP.yaml", {"Representative Chemical: ", "Representative Chemical: No such "}},
        {"DESCRIP.yaml", {"Plate", "Plates"}},
    };
    fs::create_directories(dir_ / "badkb");
    for (const auto& entry : fs::directory_iterator(fixture::SourceDir() + "/kb")) {
        if (entry.path().extension() != ".yaml") continue;
        std::string text = fixture::ReadFile(entry.path().string());
        for (const auto& [file, change] : planted)
            if (entry.path().filename() == file) {
                const std::size_t at = text.find(change.first);
                ASSERT_NE(at, std::string::npos) << file << ": " << change.first;
                text.replace(at, change.first.size(), change.second);
            }
        fixture::WriteFile(dir_ / ("badkb/" + entry.path().filename().string()), text);
    }
    CompareRun("kb-check-planted.txt", {"kb", "check", "badkb"}, 1, false);
}

}  // namespace
