// matsel report's files (--html, --csv, --xlsx): a target that cannot be written fails the
// command, naming the file and why, and nothing is written: no other target, no temporary or
// half-written file beside it.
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
    const std::string too_long(250, 'x');  // its temporary name is past a file name's 255 bytes
#if defined(_WIN32)  // that build has no XLSX writer: --xlsx is refused before the target is seen
    const std::string xlsx_folder = "no XLSX writer", xlsx_missing = "no XLSX writer";
#else
    const std::string xlsx_folder = "--xlsx: is a folder; name a file to write",
                      xlsx_missing = "--xlsx: no folder ";
#endif
    struct Case {
        std::vector<std::string> outputs;  // option and file, in the folder "out"
        const char* folder;                // made as a folder in "out" first ("": none)
        std::string message;
    };
    const Case cases[] = {
        {{"--html", "page.html"}, "page.html", "--html: is a folder; name a file to write"},
        {{"--csv", "rows.csv"}, "rows.csv", "--csv: is a folder; name a file to write"},
        {{"--xlsx", "book.xlsx"}, "book.xlsx", xlsx_folder},
        // One target refused: none is written, not even those that could be.
        {{"--html", "page.html", "--csv", "rows.csv", "--xlsx", "missing/book.xlsx"}, "",
         xlsx_missing},
#if !defined(_WIN32)  // the system's own text for it differs there
        {{"--xlsx", too_long + ".xlsx"}, "", "File name too long"},
        {{"--html", too_long + ".html"}, "", "File name too long"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputs.front() + " " + c.outputs.back().substr(0, 20));
        const fs::path out = fs::path(dir_.Path()) / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        if (*c.folder) fs::create_directories(out / c.folder);
        std::vector<std::string> outputs = c.outputs;
        for (std::size_t i = 1; i < outputs.size(); i += 2) outputs[i] = (out / outputs[i]).string();
        const clitest::Ran report = Report(outputs);
        EXPECT_EQ(report.exit_code, 2) << report.out << report.err;
        EXPECT_NE(report.err.find(c.message), std::string::npos) << report.err;
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out))
            if (entry.path() != out / c.folder) left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty()) << left.front() << " is written";
    }
}

}  // namespace
