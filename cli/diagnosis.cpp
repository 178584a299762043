// One-line diagnosis of a failed call (diagnosis.h). Each branch follows the step of the run
// whose status text was the last one shown, and checks what that step needs.
#include "diagnosis.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/component_codes.h"
#include "core/corrosion_rate.h"
#include "core/database_paths.h"
#include "core/run_status.h"
#include "core/selection_logic.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "core/msresult.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace cli {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Cuts at the first CR or LF, so a message of several lines still fits a one-line diagnosis; a
// text that starts with a line break gives an empty string.
std::string FirstLine(const std::string& text) {
    std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

bool DatabaseExists(const std::string& path) { return CqvODB(0, path.c_str(), 0).Exists() != 0; }

// The fallback stands in only for a setting that is not set; one that is set to an empty text
// comes back empty.
std::string SettingOr(const std::string& name, const std::string& fallback) {
    std::string value;
    return wb::Host::Get().Setting(name, value) ? value : fallback;
}

// Tells a setting that is missing from one that holds another value, and quotes that value so that
// stray blanks or an empty text can be seen.
std::string NotReady() {
    std::string value;
    if (!wb::Host::Get().Setting("Material Selection", value))
        return "not ready: the installation setting \"Material Selection\" is not set (it must "
               "read \"Yes\"; --set \"Material Selection=Yes\")";
    return "not ready: the installation setting \"Material Selection\" is " + Quoted(value) +
           ", not \"Yes\"";
}

// Why path (a file, or a folder to make one in) cannot be written, as the system says it, or
// "" when it can; a file system without free space counts as one that cannot.
std::string WriteRefusal(const std::string& path) {
#if defined(_WIN32)
    // Mode 2 asks for write permission only; free space is not looked at on this platform.
    if (_access(path.c_str(), 2) != 0) return std::strerror(errno);
#else
    if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    struct statvfs space;
    // f_bavail counts the blocks open to ordinary users, so a disk with nothing but reserved
    // blocks left counts as full. When statvfs itself fails, the path passes as writable.
    if (statvfs(path.c_str(), &space) == 0 && space.f_bavail == 0) return std::strerror(ENOSPC);
#endif
    return {};
}

// Set-up stopped before checking the databases: a directory setting, or MSRESULT.
std::string SetupFailed(const std::string& workdir) {
    // The first name that is not set is reported, so with both missing the message speaks of
    // SourceDir.
    for (const char* name : {"SourceDir", "SystemCacheDir"}) {
        std::string value;
        if (!wb::Host::Get().Setting(name, value))
            return std::string("the installation setting \"") + name +
                   "\" is not set (use --kb DIR)";
    }
    const std::string results = core::JoinPath(workdir, core::kResultsDatabase);
    std::error_code ec;
    // An existing database is asked for its own problem; for one still to be created, it is the
    // folder that must be writable.
    if (fs::exists(results, ec)) {
        const std::string why = wb::DatabaseWriteProblem(results);
        return "the results database MSRESULT in " + workdir + " cannot be opened" +
               (why.empty() ? std::string() : ": " + why);
    }
    const std::string why = WriteRefusal(workdir);
    return "the results database MSRESULT cannot be created in " + workdir +
           (why.empty() ? std::string() : " (the folder cannot be written: " + why + ")");
}

// The first database the set-up found missing, in the order it checks them.
std::string MissingDatabase() {
    const std::string source = SettingOr("SourceDir", "");
    const std::string cache = SettingOr("SystemCacheDir", "");
    for (const core::DatabaseCheck& database : core::kDatabaseChecks) {
        const std::string name = database.name;
        if (database.folder == core::DatabaseFolder::kBare) {
            if (DatabaseExists(name)) continue;
            const std::string problem = wb::DatabaseProblem(name);
            // The exact text decides the wording: if wb::DatabaseProblem phrased a missing file
            // otherwise, the message would say "cannot be used" and leave out where it was looked
            // for.
            if (problem == "no such file")
                return "knowledge-base database " + name +
                       " not found (looked in the work directory and in " + source + ")";
            return "knowledge-base database " + name + " cannot be used: " + problem;
        }
        // Bare names were dealt with above; of the rest, whatever is not kSource is looked for in
        // the cache folder.
        const std::string path =
            core::JoinPath(database.folder == core::DatabaseFolder::kSource ? source : cache, name);
        if (DatabaseExists(path)) continue;
        const std::string problem = wb::DatabaseProblem(path);
        if (problem == "no such file")
            return "knowledge-base database " + name + " not found (looked for " + path + ")";
        return "knowledge-base database " + name + " (" + path + ") cannot be used: " + problem;
    }
    // Reached when each database in the list is found now, so no single one can be named.
    return "a knowledge-base database in " + source + " could not be opened";
}

// After "Updating results database...": the results reset or the selection logic failed.
std::string LogicFailed(CqvProjectObject& component, const std::string& workdir) {
    // The logic's name is derived from the component's two codes, which is why the messages for a
    // missing logic show them as well.
    std::string category, item_type;
    component.GetCategoryCode(category);
    component.GetItemTypeCode(item_type);
    const std::string name =
        core::SelectionLogicName(core::CategoryCode(category), core::ItemTypeCode(item_type));
    const std::string descrip = core::JoinPath(SettingOr("SourceDir", ""), "DESCRIP");
    const std::string codes =
        " (category " + Quoted(category) + ", item type " + Quoted(item_type) + ")";
    CStrList names, values;
    std::string type;
    // Reads the selection logic again to see how far it gets. Any result but kLoaded explains the
    // stop; kLoaded rules the logic out and leaves the results database as the cause.
    switch (core::ReadSelectionLogic(descrip.c_str(), names, values, name.c_str(), type)) {
        case core::LogicLoad::kNoLogic:
            return "DESCRIP has no selection logic " + Quoted(name) + " for this component" +
                   codes;
        case core::LogicLoad::kNoType:
            return "selection logic " + Quoted(name) + " names the type " + Quoted(type) +
                   ", which DESCRIP does not have";
        case core::LogicLoad::kNoEntries:
            // type is filled when the logic names another one to use; the empty entry list is then
            // that one's, so it is quoted instead of name.
            return "selection logic " + Quoted(type.empty() ? name : type) + " has no entries";
        case core::LogicLoad::kLoaded:
            break;
    }
    const std::string why =
        wb::DatabaseWriteProblem(core::JoinPath(workdir, core::kResultsDatabase));
    return "the results database MSRESULT in " + workdir + " could not be updated" +
           (why.empty() ? std::string() : ": " + why);
}

}  // namespace

// Walks the records in order. The first message shown settles the answer at once, whatever
// statuses came before it; without a message, the last status that marks a step picks the branch.
std::string DiagnoseFailure(const std::vector<wb::Record>& records, CqvProjectObject& component,
                            const std::string& workdir) {
    std::string last_status;
    for (const wb::Record& record : records) {
        if (record.kind == wb::Record::kMessage) {
            // This message has a cause that can be looked up, so the setting is read and explained
            // instead of repeating the text.
            if (record.text == core::kNotReadyMessage) return NotReady();
            return FirstLine(record.text);
        }
        // The completed and closing texts are passed over because they would hide the step that
        // stopped: kStatusUpdatingResults followed by kStatusClosing must still lead to
        // LogicFailed.
        if (record.kind == wb::Record::kStatus && record.text != core::kStatusCompleted &&
            record.text != core::kStatusClosing)
            last_status = record.text;
    }
    if (last_status.empty()) return "the module gave 0 without showing anything";
    if (last_status == core::kStatusSetup) return SetupFailed(workdir);
    if (last_status == core::kStatusDatabasesChecked) return MissingDatabase();
    if (last_status == core::kStatusCorrosionRates)
        return "MATERIAL has no object " + Quoted(core::kCorrosionRatesObject);
    if (last_status == core::kStatusUpdatingResults) return LogicFailed(component, workdir);
    if (last_status == core::kStatusLoadingReport) {
        const std::string report = core::JoinPath(workdir, core::kReportFile);
        // Asked before the write check, since access follows links and would judge the link's
        // target instead of the report's own path.
        if (std::string link = wb::LinkProblem(report); !link.empty())
            return "the report " + std::string(core::kReportFile) + " in " + workdir + " is " +
                   link;
        std::error_code ec;
        // A report already there must itself be writable; otherwise the folder must allow a new
        // one.
        const std::string why = WriteRefusal(fs::exists(report, ec) ? report : workdir);
        return "the report " + std::string(core::kReportFile) + " could not be written in " +
               workdir + (why.empty() ? std::string() : ": " + why);
    }
    // For a status without a branch of its own, the text is all there is to go by.
    return "the selection stopped after the status " + Quoted(last_status);
}

// Compares what the optimisation should have left with what MSRESULT holds: each slot with a
// candidate needs a final value, and the slots without one are listed in a single message.
std::string CheckOptimisation(const std::vector<wb::Record>& records,
                              const std::vector<std::string>& problems,
                              const std::string& workdir, const std::string& component) {
    bool agreed = false;
    for (const wb::Record& record : records)
        if (record.kind == wb::Record::kQuestion && record.ok) agreed = true;
    // Without a question answered OK no optimisation was asked for, so missing final values are no
    // fault and the database is not opened.
    if (!agreed) return {};
    const std::string msresult = (fs::path(workdir) / core::kResultsDatabase).string();
    std::optional<core::ComponentResults> results = core::ReadResults(msresult, component);
    if (!results) return "the cost optimisation found no results of the component in " + msresult;
    std::string missing;
    for (const core::MaterialSlotResult& slot : results->material_slots) {
        bool candidates = false;
        // One grade with a material is enough. A slot whose grades are all empty had nothing to
        // choose from and is not reported.
        for (const core::GradeResult& grade : slot.grades) candidates |= !grade.materials.empty();
        if (candidates && !results->FinalValue(slot.slot))
            missing += (missing.empty() ? "" : ", ") + Quoted(slot.slot);
    }
    if (missing.empty()) return {};
    // Only the first problem is spelled out, the others are counted: three problems give the first
    // one's text and "; and 2 more". With none noted, a general reason takes its place.
    std::string why = problems.empty() ? "none of its candidates could be costed" : problems.front();
    if (problems.size() > 1) why += "; and " + std::to_string(problems.size() - 1) + " more";
    return "the cost optimisation chose nothing for " + missing + " (" + why +
           "); the component keeps its earlier values there";
}

}  // namespace cli
