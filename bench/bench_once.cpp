// bench_once: one run in a process of its own, so that the operating system's accounting of
// the process (its peak resident set, VmHWM of /proc/self/status) is that of one run and
// nothing else; bench_matsel starts it and reads the figures it writes. (getrusage's
// ru_maxrss is written too, but in a process forked from a bigger one it also holds what
// that one had resident before the exec.)
//   bench_once --kb DIR --pristine DIR --work DIR --component NAME [--ok] --figures FILE
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "module.h"
#include "results.h"

namespace {
// VmHWM of /proc/self/status in MiB (0 when it cannot be read).
double HighWaterMark() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string kb, pristine, work, component, figures;
    bool ok = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string* target = arg == "--kb"          ? &kb
                              : arg == "--pristine"  ? &pristine
                              : arg == "--work"      ? &work
                              : arg == "--component" ? &component
                              : arg == "--figures"   ? &figures
                                                     : nullptr;
        if (arg == "--ok") {
            ok = true;
        } else if (target && i + 1 < argc) {
            *target = argv[++i];
        } else {
            std::fprintf(stderr, "bench_once: unknown or incomplete option %s\n", arg.c_str());
            return 2;
        }
    }
    if (kb.empty() || pristine.empty() || work.empty() || component.empty()) {
        std::fprintf(stderr,
                     "usage: bench_once --kb DIR --pristine DIR --work DIR --component NAME "
                     "[--ok] [--figures FILE]\n");
        return 2;
    }
    try {
        bench::Plant plant(kb, "", work, pristine);
        plant.Fresh(ok);
        bench::Module module;
        const int result = module.Call(plant.Store(), component);
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        bench::Figures out;
        out.Set("once.result", result);
        out.Set("once.ru_maxrss_mb", static_cast<double>(usage.ru_maxrss) / 1024.0);
        out.Set("once.vm_hwm_mb", HighWaterMark());
        if (!figures.empty()) out.Save(figures);
        return result == 1 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_once: %s\n", e.what());
        return 1;
    }
}
