// Replays the fuzz targets' saved inputs through the same functions the fuzzers call: every file
// of fuzz/regression/<target>/ (inputs that once crashed or broke a check, kept after the fix)
// and of fuzz/corpus/<target>/ (the hand-written seeds). A broken check aborts the program
// with the check's text; the input being replayed is printed before it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "entries.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FilesOf(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzReplay, SavedInputsRunClean) {
    int replayed = 0;
    for (const fuzz::Target& target : fuzz::Targets()) {
        for (const char* folder : {"regression", "corpus"}) {
            for (const fs::path& file : FilesOf(fs::path(MATSEL_FUZZ_DIR) / folder / target.name)) {
                SCOPED_TRACE(file.string());
                std::fprintf(stderr, "replaying %s\n", file.string().c_str());
                const std::string bytes = fixture::ReadFile(file.string());
                EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size()),
                          0);
                ++replayed;
            }
        }
    }
    EXPECT_GT(replayed, 0);
}

// The empty input, and one of every byte value, decode to a case for every target.
TEST(FuzzReplay, TinyInputs) {
    for (const fuzz::Target& target : fuzz::Targets()) {
        SCOPED_TRACE(target.name);
        static const std::uint8_t kNone = 0;
        EXPECT_EQ(target.run(&kNone, 0), 0);
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<std::uint8_t>(b);
            EXPECT_EQ(target.run(&byte, 1), 0);
        }
    }
}

}  // namespace
