// Figures files and the keeping reporter (see results.h).
#include "results.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

// Holds benchmark figures in sorted maps that go to a text file and back, and collects run times
// for figures derived in the same process. Get gives 0 for a missing number, so Has is needed to
// tell that from a stored 0. Load adds to what is already held, replacing equal keys.
// KeepingReporter fills its map as runs are reported, and Find looks them up afterwards.
double Figures::Get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void Figures::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    char number[64];
    for (const auto& [key, value] : values_) {
        std::snprintf(number, sizeof number, "%.9g", value);
        out << key << ' ' << number << '\n';
    }
    for (const auto& [key, text] : texts_) out << key << " \"" << text << "\"\n";
    out.close();
    // Checked after close, so a failure while flushing the last buffered text is caught too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool Figures::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        // The first space ends the key, so a key must not contain one; text may: the line a.b "x
        // y" gives key a.b and text x y.
        if (space == std::string::npos || space == 0) continue;
        const std::string key = line.substr(0, space);
        const std::string rest = line.substr(space + 1);
        if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
            texts_[key] = rest.substr(1, rest.size() - 2);
        } else {
            std::istringstream number(rest);
            number.imbue(std::locale::classic());
            double value = 0;
            if (number >> value) values_[key] = value;
        }
    }
    return true;
}

void KeepingReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        Kept kept;
        // The adjusted time is in the run's own unit and the multiplier is units per second: 2.5
        // ms / 1000 = 0.0025 s.
        kept.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [name, counter] : run.counters) kept.counters[name] = counter.value;
        kept_[run.benchmark_name()] = kept;
    }
}

const KeepingReporter::Kept* KeepingReporter::Find(const std::string& name) const {
    auto it = kept_.find(name);
    if (it != kept_.end()) return &it->second;
    // The slash test keeps BM_Run from matching BM_RunAll, while BM_Run/8 does match; with several
    // such names the first in map order wins.
    for (const auto& [kept_name, kept] : kept_)
        if (kept_name.size() > name.size() && kept_name.compare(0, name.size(), name) == 0 &&
            kept_name[name.size()] == '/')
            return &kept;
    return nullptr;
}

std::string TakeFiguresOption(int& argc, char** argv) {
    std::string file;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // A last --figures with no value after it is not taken and stays in argv for the next
        // parser.
        if (std::strcmp(argv[i], "--figures") == 0 && i + 1 < argc) {
            file = argv[++i];
            continue;
        }
        if (std::strncmp(argv[i], "--figures=", 10) == 0) {
            file = argv[i] + 10;
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    // The benchmarks change the current directory: the file is named from where we started.
    return file.empty() ? file : std::filesystem::absolute(file).string();
}

}  // namespace bench
