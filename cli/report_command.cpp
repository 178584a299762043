// matsel report: the plant's results with the cost of every alternative, as a self-contained
// HTML page, a CSV file and an XLSX workbook (report_model.h).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>

#include "c_number.h"
#include "commands.h"
#include "core/process_rules.h"
#include "core/selection_request.h"
#include "common.h"
#include "host/qv_project.h"
#include "host/qv_services.h"
#include "report_model.h"
#include "unit_table.h"
#include "workbench.h"
#include "workdir_lock.h"

namespace fs = std::filesystem;

namespace cli {

std::string FolderDigest(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return {};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::uint64_t hash = 1469598103934665603ULL;
    auto mix = [&hash](const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<unsigned char>(data[i]);
            hash *= 1099511628211ULL;
        }
    };
    std::vector<char> buffer(1 << 16);
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        mix(name.data(), name.size() + 1);  // with its terminator: names never run together
        std::ifstream in(file, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            mix(buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
    }
    return Hex64(hash);
}

namespace {

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&utc, "%Y-%m-%d %H:%M UTC");
    return text.str();
}

// A folder of the temporary directory for the report's own use, removed with everything in it
// when the report is done or has failed (a refused project text leaves nothing behind).
class ScratchFolder {
public:
    ScratchFolder()
        : path_(fs::temp_directory_path() /
                ("matsel-report-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Project, criteria and design code, read from the project store through the host's own
// services; a project text is built into a store in a temporary folder first.
void ReadProjectHeader(const std::string& project, ReportHeader& header) {
    const std::string path = Absolute(project);
    std::error_code ec;
    if (!fs::exists(path, ec)) throw wb::InputError(project, 0, "no such project file or store");
    std::optional<ScratchFolder> scratch;  // outlives the store built in it
    std::unique_ptr<wb::ProjectStore> store;
    if (IsSqliteFile(path)) {
        store = wb::ProjectStore::Open(path);
    } else {
        scratch.emplace();
        store = wb::ProjectStore::FromYaml(ReadTextFile(path), project,
                                           (scratch->Path() / "project.store").string());
    }
    header.project_file = path;
    header.project = fs::path(path).stem().string();
    if (header.temperature_units == 0) header.temperature_units = units_get_unit_type() ? 'C' : 'F';
    if (CqvProject* p = store->Project()) {
        if (const char* name = p->ObjectName(); name && *name) header.project = name;
        std::string code;
        CqvProjectConfig config(p, core::kConfigRecordType, nullptr, 0);
        if (config.IsValid() && config.GetValue(core::kDesignCodeSlot, code))
            header.design_code = code;
    }
    // Objective and life as the run took them, defaults included.
    std::string objective;
    const bool objective_read =
        pxl_get_criteria_value_c(core::kCriteriaSection, core::kObjectiveCriterion, objective) != 0;
    header.objective = core::DesiredObjective(objective_read, objective);
    double years = 0;
    const bool life_read =
        pxl_get_and_adjust_criteria_n(core::kCriteriaSection, core::kLifeCriterion, &years,
                                      "Year") != 0;
    const int life = core::EquipmentLifeYears(life_read, years);
    header.life = std::to_string(life) + (life == 1 ? " year" : " years");
}

}  // namespace

double ShownTemperature(double fahrenheit, char unit) {
    if (unit != 'C') return fahrenheit;
    return wb::units::Convert(fahrenheit, "DEG F", "DEG C").value_or(fahrenheit);
}

PlantReport GatherReport(const std::string& workdir, const std::string& project,
                         const std::string& kb, char temperature_units, bool conditions) {
    PlantReport report;
    report.header.temperature_units = temperature_units;
    const std::string dir = Absolute(workdir);
    report.header.workdir = dir;
    std::error_code ec;
    report.header.kb = !kb.empty() ? Absolute(kb)
                       : fs::is_directory(fs::path(dir) / "kb", ec)
                           ? (fs::path(dir) / "kb").string()
                           : dir;
    report.header.kb_digest = FolderDigest(report.header.kb);
    report.header.date = UtcNow();
    const std::vector<std::string> names = ResultComponentNames(dir);
    // matsel-tools finds the conditions while this process reads the costs and the header.
    std::future<std::vector<tools::EntryConditions>> found;
    if (conditions)
        found = std::async(std::launch::async, FindConditions, dir, project, kb, names.size());
    try {
        for (const std::string& name : names)
            if (std::optional<ComponentCosts> costs = LoadComponentCosts(dir, name))
                report.components.push_back(std::move(*costs));
        ReadProjectHeader(project, report.header);
    } catch (...) {
        if (found.valid()) found.wait();  // its processes end before the failure goes on
        throw;
    }
    if (found.valid()) AttachConditions(report.components, found.get());
    return report;
}

namespace {

// Refuses an output that cannot be written before any is (a folder, or a file in a folder
// that is not there), so that a refused command leaves every file as it was.
void CheckTarget(const std::string& option, const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    const std::string absolute = Absolute(path);
    if (fs::is_directory(absolute, ec))
        throw wb::InputError(path, 0, option + ": is a folder; name a file to write");
    const fs::path folder = fs::path(absolute).parent_path();
    if (!fs::is_directory(folder, ec))
        throw wb::InputError(path, 0, option + ": no folder " + folder.string() +
                                          " to write it in; create it first");
}

}  // namespace

int ReportCommand(const ReportOptions& options) {
    if (options.html.empty() && options.csv.empty() && options.xlsx.empty())
        throw UsageError("report: give at least one of --html, --csv, --xlsx");
    // Refused before anything is gathered or written, so no other file of the call is made.
    if (!options.xlsx.empty() && !XlsxWriterBuiltIn())
        throw UsageError("report: --xlsx " + options.xlsx +
                         ": this build of matsel has no XLSX writer (libxlsxwriter); write "
                         "--csv instead");
    CheckTarget("--html", options.html);
    CheckTarget("--csv", options.csv);
    CheckTarget("--xlsx", options.xlsx);
    char units = 0;
    if (!options.temperature_units.empty()) {
        if (options.temperature_units != "C" && options.temperature_units != "F")
            throw UsageError("report: --temperature-units takes C or F, not \"" +
                             options.temperature_units + "\"");
        units = options.temperature_units[0];
    }
    const auto lock = LockForReading(Absolute(options.workdir));
    const PlantReport report =
        GatherReport(options.workdir, options.project, options.kb, units, !options.html.empty());
    // The CSV text is made on a thread of its own while the page is (both only read the report).
    std::future<std::string> csv;
    if (!options.csv.empty()) csv = std::async(std::launch::async, CsvReport, std::cref(report));
    if (!options.html.empty()) WriteFileAtomically(Absolute(options.html), HtmlReport(report));
    if (csv.valid()) WriteFileAtomically(Absolute(options.csv), csv.get());
    if (!options.xlsx.empty()) WriteXlsxReport(report, Absolute(options.xlsx));
    return kExitOk;
}

}  // namespace cli
