// Report copies named after their components (report_files.h).
#include "report_files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common.h"
#include "core/run_status.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr std::size_t kLongestBase = 120;  // bytes; file systems allow 255
constexpr std::size_t kCutBase = 60;
constexpr int kMostTwins = 1000;  // "-2" ... how far a search for a free name goes

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The n-th candidate file name (n = 1: no suffix), never MATL_SEL.MRP itself.
std::string Candidate(const std::string& base, int n) {
    std::string file = n == 1 ? base + ".MRP" : base + "-" + std::to_string(n) + ".MRP";
    return core::EqualNoCase(file, core::kReportFile) ? std::string() : file;
}

// The component a report names: the fourth line of its header, less the 30 blanks before it.
std::string ReportComponent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < 4 && std::getline(in, line); ++i) {
    }
    if (!in && !in.eof()) return {};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.size() >= 30 ? line.substr(30) : std::string();
}

}  // namespace

std::string ReportBaseName(const std::string& component) {
    std::string base = SafeFileName(component);
    if (base.size() <= kLongestBase) return base;
    std::size_t cut = kCutBase;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    return base.substr(0, cut) + "~" + Hex64(Fnv1a(component));
}

std::string KeepReport(const std::string& workdir, const std::string& component) {
    const std::string base = ReportBaseName(component);
    for (int n = 1; n <= kMostTwins; ++n) {
        const std::string file = Candidate(base, n);
        if (file.empty()) continue;
        const fs::path path = fs::path(workdir) / file;
        std::error_code ec;
        // A free name, or this component's own copy from an earlier run.
        if (!fs::exists(fs::symlink_status(path, ec)) || ReportComponent(path) == component) {
            CopyFileAtomically((fs::path(workdir) / core::kReportFile).string(), path.string());
            return path.string();
        }
    }
    throw std::runtime_error("no free file name for the report of \"" + component + "\" in " +
                             workdir + " (" + base + ".MRP and " + std::to_string(kMostTwins - 1) +
                             " numbered ones are other components' reports)");
}

std::string FindReport(const std::string& workdir, const std::string& component) {
    const std::string base = ReportBaseName(component);
    for (int n = 1; n <= kMostTwins; ++n) {
        const std::string file = Candidate(base, n);
        if (file.empty()) continue;
        const fs::path path = fs::path(workdir) / file;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec))) return {};
        if (ReportComponent(path) == component) return path.string();
    }
    return {};
}

}  // namespace cli
