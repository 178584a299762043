// gen_kb: writes a synthetic knowledge base (and optionally a plant) for the benchmarks, as the
// YAML text form of the object databases and projects, and builds the database files from it.
//   gen_kb --out DIR [--materials N] [--fluids M] [--lines L] [--components K]
//          [--trial-candidates T] [--seed S] [--yaml-only]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "kb_gen.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: gen_kb --out DIR [--materials N] [--fluids M] [--lines L]\n"
                 "              [--components K] [--trial-candidates T] [--seed S] [--yaml-only]\n"
                 "Writes DIR/yaml/<DB>.yaml, DIR/plant.yaml (K > 0), DIR/trial-plant.yaml\n"
                 "(T > 0, T = N) and, unless --yaml-only, the databases DIR/kb/<DB>.\n");
    return 2;
}

bool ReadInt(const char* text, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (!end || *end || parsed < 0 || parsed > 10000000) return false;
    value = static_cast<int>(parsed);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    bench::KbOptions options;
    std::string out;
    bool load = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--yaml-only") {
            load = false;
            continue;
        }
        if (arg == "--help" || arg == "-h") return Usage(), 0;
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        int number = 0;
        if (arg == "--out") {
            out = value;
        } else if (arg == "--seed" && ReadInt(value, number)) {
            options.seed = static_cast<unsigned>(number);
        } else if (!ReadInt(value, number)) {
            std::fprintf(stderr, "gen_kb: %s needs a count, not \"%s\"\n", arg.c_str(), value);
            return 2;
        } else if (arg == "--materials") {
            options.materials = number;
        } else if (arg == "--fluids") {
            options.fluids = number;
        } else if (arg == "--lines") {
            options.lines = number;
        } else if (arg == "--components") {
            options.components = number;
        } else if (arg == "--trial-candidates") {
            options.trial_candidates = number;
        } else {
            std::fprintf(stderr, "gen_kb: unknown option %s\n", arg.c_str());
            return Usage();
        }
    }
    if (out.empty()) return Usage();
    try {
        bench::Generate(options, out, load);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_kb: %s\n", e.what());
        return 1;
    }
    return 0;
}
