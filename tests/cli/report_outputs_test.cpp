// matsel report's files (--html, --csv, --xlsx): a target that cannot be written fails the
// command with the file and the system's reason, and leaves nothing beside it (no temporary
// or half-written file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

using clitest::Matsel;

class ReportOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        clitest::WriteSmallKb(dir_.Path());
        fixture::WriteFile(dir_ / "plant.yaml", clitest::SmallPlant());
        const clitest::Ran run = Matsel({"run", "--project", "plant.yaml", "--kb", "kb",
                                         "--workdir", "work", "--quiet", "--yes", "--component",
                                         "V-1"},
                                        dir_.Path());
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    }
    clitest::Ran Report(const std::vector<std::string>& outputs) {
        std::vector<std::string> args = {"report", "--workdir", "work", "--project",
                                         "plant.yaml", "--kb", "kb"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        return Matsel(args, dir_.Path());
    }
    fixture::TempDir dir_;
};

TEST_F(ReportOutputs, UnwritableTargetFailsAndLeavesNothingBeside) {
    struct Case {
        const char* option;
        const char* target;  // in the folder "out"
        bool folder;         // the target is a folder; else its own folder is missing
        const char* reason;
    };
    const Case cases[] = {
        {"--html", "page.html", true, "Is a directory"},
        {"--csv", "rows.csv", true, "Is a directory"},
        {"--xlsx", "book.xlsx", true, "Is a directory"},
        {"--xlsx", "missing/book.xlsx", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.target);
        fs::remove_all(dir_ / "out");
        fs::create_directories(dir_ / "out");
        const std::string target = (fs::path(dir_ / "out") / c.target).string();
        if (c.folder) fs::create_directories(target);
        const clitest::Ran report = Report({c.option, target});
        EXPECT_EQ(report.exit_code, 2) << report.out << report.err;
        EXPECT_NE(report.err.find("cannot write " + target), std::string::npos) << report.err;
        EXPECT_NE(report.err.find(c.reason), std::string::npos) << report.err;
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_ / "out"))
            if (entry.path() != fs::path(target)) left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty()) << left.front() << " is left beside the target";
    }
}

}  // namespace
