// Work folder, generated knowledge bases and file helpers of the benchmarks (see bench_env.h).
#include "bench_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "workbench.h"

namespace fs = std::filesystem;

namespace bench {

// A variable that is set but empty counts as unset and gives the compiled-in folder. The result is
// absolute, so it stays usable after a later ScopedCwd moves the current directory.
std::string WorkDir() {
    const char* env = std::getenv("MATSEL_BENCH_WORK");
    std::string dir = env && *env ? env : MATSEL_BENCH_WORK;
    fs::create_directories(dir);
    return fs::absolute(dir).string();
}
std::string SourceDir() { return MATSEL_SOURCE_DIR; }
std::string BinDir() { return MATSEL_BIN_DIR; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test matters: buffered bytes may reach the disk only here, and a failed
    // flush then sets the stream state checked next.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

KbOptions ScalingOptions(int materials) {
    KbOptions o;
    o.materials = materials;
    o.fluids = 20;
    o.lines = 3;
    o.components = 8;
    return o;
}

std::string SampleKb() {
    // The lambda runs on the first call only; if a load throws, the static stays unset and the
    // next call tries again.
    static const std::string dir = [] {
        const fs::path out = fs::path(WorkDir()) / "sample" / "kb";
        for (const auto& entry : fs::directory_iterator(fs::path(SourceDir()) / "kb"))
            if (entry.path().extension() == ".yaml")
                wb::LoadObjectDatabaseFile(entry.path().string(), out.string());
        return out.string();
    }();
    return dir;
}

std::string EnsureKb(const KbOptions& o) {
    const std::string stamp_text =
        "materials=" + std::to_string(o.materials) + " fluids=" + std::to_string(o.fluids) +
        " lines=" + std::to_string(o.lines) + " components=" + std::to_string(o.components) +
        " trials=" + std::to_string(o.trial_candidates) + " seed=" + std::to_string(o.seed) +
        " format=1 generator=" + std::to_string(kGeneratorVersion) + "\n";
    // With 1000 materials, 20 fluids, 3 lines and 8 components the name is kb-n1000-m20-l3-k8, as
    // long as there are no trial candidates and the seed is 1.
    std::string name = "kb-n" + std::to_string(o.materials) + "-m" + std::to_string(o.fluids) +
                       "-l" + std::to_string(o.lines);
    if (o.components) name += "-k" + std::to_string(o.components);
    if (o.trial_candidates) name += "-t" + std::to_string(o.trial_candidates);
    if (o.seed != 1) name += "-s" + std::to_string(o.seed);
    const fs::path dir = fs::path(WorkDir()) / name;
    const fs::path stamp = dir / "stamp";
    std::error_code ec;
    if (fs::exists(stamp, ec)) {
        try {
            if (ReadText(stamp.string()) == stamp_text) return dir.string();
        } catch (const std::exception&) {
        }
    }
    // Reached when the stamp is absent, unreadable or different, so leftovers of another build
    // never mix with the new one.
    fs::remove_all(dir, ec);
    Generate(o, dir.string(), true);
    // Written last: if Generate throws, no stamp exists and the next call rebuilds the folder.
    WriteText(stamp.string(), stamp_text);
    return dir.string();
}

ScopedCwd::ScopedCwd(const std::string& dir) : previous_(fs::current_path().string()) {
    fs::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    // The error_code overload keeps a failed return to the old folder from throwing out of the
    // destructor.
    std::error_code ec;
    fs::current_path(previous_, ec);
}

}  // namespace bench
