// Where the benchmarks keep their generated knowledge bases and plants, and the few helpers
// they share: a generated knowledge base built once per set of options and reused by later
// runs, a scoped current directory, and the sizes every benchmark uses.
#pragma once

#include <string>

#include "kb_gen.h"

namespace bench {

// The work folder (MATSEL_BENCH_WORK, else build/<preset>/bench-work), the source tree and
// the folder of the built programs.
std::string WorkDir();
std::string SourceDir();
std::string BinDir();

// The knowledge base of these options under WorkDir(), generated and loaded when it is not
// there yet (a stamp file holds the options it was made with). Gives its folder: the
// databases are in <folder>/kb, the texts in <folder>/yaml.
std::string EnsureKb(const KbOptions& options);

// The options of the scaling runs: N materials, 20 fluids, 3 lines a material, and a plant of
// 8 components (one of each kind, two exchangers and two vertical vessels).
KbOptions ScalingOptions(int materials);

// The bundled kb/ loaded into the work folder (once per process); gives the databases' folder.
std::string SampleKb();

class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    std::string previous_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

}  // namespace bench
