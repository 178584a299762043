// bench_once: one run in a process of its own, so that the operating system's accounting of
// the process (its peak resident set, VmHWM of /proc/self/status) is that of one run and
// nothing else; bench_matsel starts it and reads the figures it writes. (getrusage's
// ru_maxrss is written too, but in a process forked from a bigger one it also holds what
// that one had resident before the exec.)
//   bench_once --kb DIR --pristine DIR --work DIR --component NAME [--ok] --figures FILE
//   bench_once --load YAML_DIR --work DIR --figures FILE
//   bench_once --plant PLANT.yaml --work DIR --figures FILE
// The second form loads every <DB>.yaml of YAML_DIR into DIR as `matsel odb load` does and
// reports the time of the whole load, its peak memory and the size of the text. The third
// builds the project store DIR/plant.project from the plant text as `matsel run` does (the
// file read as a stream) and reports the same of that.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "module.h"
#include "results.h"
#include "workbench.h"

namespace {
// VmHWM of /proc/self/status in MiB (0 when it cannot be read).
double HighWaterMark() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

int Load(const std::string& yaml_dir, const std::string& out_dir, const std::string& figures) {
    namespace fs = std::filesystem;
    try {
        double bytes = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& entry : fs::directory_iterator(yaml_dir)) {
            if (entry.path().extension() != ".yaml") continue;
            bytes += static_cast<double>(entry.file_size());
            wb::LoadObjectDatabaseFile(entry.path().string(), out_dir);
        }
        const auto t1 = std::chrono::steady_clock::now();
        bench::Figures out;
        out.Set("load.seconds", std::chrono::duration<double>(t1 - t0).count());
        out.Set("load.vm_hwm_mb", HighWaterMark());
        out.Set("load.yaml_mb", bytes / (1024.0 * 1024.0));
        if (!figures.empty()) out.Save(figures);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_once: %s\n", e.what());
        return 1;
    }
}
// The project store of a plant text, as matsel builds it before a run.
int LoadPlant(const std::string& plant, const std::string& out_dir, const std::string& figures) {
    namespace fs = std::filesystem;
    try {
        fs::create_directories(out_dir);
        const auto t0 = std::chrono::steady_clock::now();
        {
            std::ifstream in(plant, std::ios::binary);
            if (!in) throw std::runtime_error("cannot read " + plant);
            wb::ProjectStore::FromYaml(in, plant, (fs::path(out_dir) / "plant.project").string());
        }
        const auto t1 = std::chrono::steady_clock::now();
        bench::Figures out;
        out.Set("project_load.seconds", std::chrono::duration<double>(t1 - t0).count());
        out.Set("project_load.vm_hwm_mb", HighWaterMark());
        out.Set("project_load.yaml_mb", static_cast<double>(fs::file_size(plant)) / (1024.0 * 1024.0));
        if (!figures.empty()) out.Save(figures);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_once: %s\n", e.what());
        return 1;
    }
}
}  // namespace

int main(int argc, char** argv) {
    std::string kb, pristine, work, component, figures, load, plant_text;
    bool ok = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string* target = arg == "--kb"          ? &kb
                              : arg == "--pristine"  ? &pristine
                              : arg == "--work"      ? &work
                              : arg == "--component" ? &component
                              : arg == "--figures"   ? &figures
                              : arg == "--load"      ? &load
                              : arg == "--plant"     ? &plant_text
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
    if (!load.empty() && !work.empty()) return Load(load, work, figures);
    if (!plant_text.empty() && !work.empty()) return LoadPlant(plant_text, work, figures);
    if (kb.empty() || pristine.empty() || work.empty() || component.empty()) {
        std::fprintf(stderr,
                     "usage: bench_once --kb DIR --pristine DIR --work DIR --component NAME "
                     "[--ok] [--figures FILE]\n"
                     "       bench_once --load YAML_DIR --work DIR [--figures FILE]\n"
                     "       bench_once --plant PLANT.yaml --work DIR [--figures FILE]\n");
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
