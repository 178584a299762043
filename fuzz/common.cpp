// The target table, the failure report and the shared input helpers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "entries.h"
#include "input.h"

namespace fuzz {

// Does not return. The abort ends the process abnormally, which a fuzzer records as a crash; the
// flush comes first because abort need not write out buffers.
void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

double PickTemperature(Input& in) {
    static const double kTable[] = {
        100, 176, 32, 212, 0, -40, 50, 300, 350, 400, 650, 1000,
        1e308, -1e308, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::denorm_min(),
    };
    constexpr unsigned n = sizeof kTable / sizeof kTable[0];
    const unsigned choice = in.Byte();
    // Bytes below 240 pick from the 18 table values, so 20 gives entry 2, which is 32; the other
    // 16 byte values take a raw double from the input.
    if (choice < 0xF0) return kTable[choice % n];
    return in.RawDouble();
}

const std::vector<Target>& Targets() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Target> targets = {
        {"rule_text", RuleText},
        {"default_range", DefaultRange},
        {"temperature_limit", TemperatureLimit},
        {"odb_yaml", OdbYaml},
        {"project_yaml", ProjectYaml},
        {"selection", Selection},
    };
    return targets;
}

}  // namespace fuzz
