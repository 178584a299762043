// Symbolic links where matsel writes: a link planted in the work directory under the name of a
// file the run writes (MSRESULT, TRIAL_COSTS and the files SQLite keeps beside them,
// MATL_SEL.MRP, the project store built from a project text, the knowledge-base folder built
// there) is refused with its name before anything is written, and the file it points to stays
// as it was. --log writes the file in place: through a link to it (the link stays), to a
// device, never over a folder.
// Also the system's reasons: too few file descriptors, a report viewer that does not exist.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "faults_support.h"

namespace fs = std::filesystem;

namespace {

const char kVictimText[] = "not to be written\n";

struct LinkCase {
    const char* name;  // in the work directory
    bool project_text;  // run from examples/demo-plant.yaml (its store is built in the work dir)
};

const LinkCase kLinkCases[] = {
    {"MSRESULT", false},     {"MSRESULT-journal", false},    {"MSRESULT-wal", false},
    {"MATL_SEL.MRP", false}, {"demo-plant.project", true},   {"demo-plant.project-journal", true},
    {"TRIAL_COSTS", false},  {"TRIAL_COSTS-journal", false},
};

TEST(Links, PlantedInTheWorkDirectoryAreRefused) {
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        faults::Plant plant;
        const std::string victim = plant.Dir() + "/victim";
        fixture::WriteFile(victim, kVictimText);
        fs::create_symlink(victim, plant.Work() + "/" + c.name);
        const std::string project = c.project_text
                                        ? fixture::SourceDir() + "/examples/demo-plant.yaml"
                                        : plant.Store();
        const faults::Ran ran =
            faults::Matsel({"run", "--project", project, "--component", "E-101", "--kb",
                            plant.Kb(), "--workdir", plant.Work(), "--yes", "--quiet"},
                           plant.Work());
        EXPECT_EQ(ran.exit_code, 2) << ran.err;
        EXPECT_NE(ran.err.find(c.name), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("is a symbolic link (to " + victim + "), which is not followed"),
                  std::string::npos)
            << ran.err;
        EXPECT_EQ(fixture::ReadFile(victim), kVictimText);
        EXPECT_TRUE(fs::is_symlink(plant.Work() + "/" + c.name));
    }
}

TEST(Links, KnowledgeBaseFolderBuiltInTheWorkDirectory) {
    // --kb names YAML files: they are built into WORKDIR/kb, which is a link to another folder.
    faults::Plant plant;
    const std::string elsewhere = plant.Dir() + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::create_symlink(elsewhere, plant.Work() + "/kb");
    const faults::Ran ran = faults::Matsel(
        {"run", "--project", plant.Store(), "--component", "E-101", "--kb",
         fixture::SourceDir() + "/kb", "--workdir", plant.Work(), "--yes", "--quiet"},
        plant.Work());
    EXPECT_EQ(ran.exit_code, 2) << ran.err;
    EXPECT_NE(ran.err.find(plant.Work() + "/kb: is a symbolic link"), std::string::npos) << ran.err;
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(Log, WrittenInPlace) {
    faults::Plant plant;
    const std::string target = plant.Dir() + "/target.log";
    fixture::WriteFile(target, "old\n");
    fs::create_symlink(target, plant.Dir() + "/link.log");
    fs::create_symlink("/proc/self/fd/1", plant.Dir() + "/stdout");  // as /dev/stdout is
    fs::create_directories(plant.Dir() + "/folder");
    struct Case {
        const char* name;
        std::string log;
        int exit_code;
    };
    const Case cases[] = {
        {"a link to a file", plant.Dir() + "/link.log", 0},
        {"a link to standard output", plant.Dir() + "/stdout", 0},
        {"a folder", plant.Dir() + "/folder", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const faults::Ran ran =
            faults::Matsel({"run", "--project", plant.Store(), "--component", "E-101", "--kb",
                            plant.Kb(), "--workdir", plant.Work(), "--yes", "--quiet", "--log",
                            c.log},
                           plant.Work());
        EXPECT_EQ(ran.exit_code, c.exit_code) << ran.err;
        if (c.exit_code == 2) {
            EXPECT_NE(ran.err.find("is a folder"), std::string::npos) << ran.err;
        }
    }
    EXPECT_TRUE(fs::is_symlink(plant.Dir() + "/link.log"));
    EXPECT_EQ(fixture::ReadFile(target).rfind("status\t", 0), 0u) << fixture::ReadFile(target);
    EXPECT_TRUE(fs::is_symlink(plant.Dir() + "/stdout"));
    EXPECT_TRUE(fs::is_directory(plant.Dir() + "/folder"));
}

TEST(Log, StandardOutputGetsTheLog) {
    faults::Plant plant;
    const faults::Ran ran =
        faults::Matsel({"run", "--project", plant.Store(), "--component", "E-101", "--kb",
                        plant.Kb(), "--workdir", plant.Work(), "--yes", "--quiet", "--log",
                        "/dev/stdout"},
                       plant.Work());
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_NE(ran.out.find("status\t"), std::string::npos) << ran.out;
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

TEST(SystemReasons, TooFewFileDescriptors) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks open files too (their type checks then fail at the limit).
    GTEST_SKIP() << "not under the sanitizers";
#endif
    faults::Plant plant;
    ASSERT_EQ(plant.Run().exit_code, 0);
    faults::RunOptions options;
    options.max_open_files = 16;
    const faults::Ran ran = plant.Run(options);
    EXPECT_NE(ran.exit_code, 0);
    EXPECT_NE(ran.err.find("Too many open files"), std::string::npos) << ran.err;
}

TEST(SystemReasons, ReportViewerThatDoesNotExist) {
    faults::Plant plant;
    const faults::Ran ran = faults::Matsel(
        {"run", "--project", plant.Store(), "--component", "E-101", "--kb", plant.Kb(),
         "--workdir", plant.Work(), "--yes", "--quiet", "--set",
         "Report viewer=/no/such/viewer"},
        plant.Work());
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_NE(ran.err.find("the report viewer \"/no/such/viewer\" (setting \"Report viewer\") "
                           "could not be started: No such file or directory"),
              std::string::npos)
        << ran.err;
}

}  // namespace
#endif
