// The run's set-up: project criteria, knowledge-base location with its existence checks, the
// results database in the current directory, the component's codes, and the two project
// settings read later per entry (cladding option, pressure vessel design code).
#include "core/process_rules.h"
#include "core/run_status.h"
#include "core/component_codes.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "platform/os.h"
#include "core/database_paths.h"
#include "core/text.h"
#include "core/msresult.h"
#include "core/selection_request.h"

int CSelectionJob::RunSetup() {
    ReadProjectCriteria();
    if (!LocateKnowledgeBase()) return 0;
    if (!SetCorrosionAllowances()) return 0;  // needs the life and the MATERIAL path
    ReadComponentCodes();
    return 1;
}

// The objective and the equipment life as a run takes them (core/process_rules.h): missing
// or empty objective "C"; missing, zero or negative life 5 years, else the whole years.
int CSelectionJob::ReadProjectCriteria() {
    units_open();
    std::string objective;
    const bool objective_read =
        pxl_get_criteria_value_c(core::kCriteriaSection, core::kObjectiveCriterion, objective) != 0;
    desired_class_ = core::DesiredObjective(objective_read, objective);
    double life = 0;
    const bool life_read =
        pxl_get_and_adjust_criteria_n(core::kCriteriaSection, core::kLifeCriterion, &life,
                                      "Year") != 0;
    equipment_life_ = core::EquipmentLifeYears(life_read, life);
    units_close();
    return 1;
}

// Sets the paths, checks the knowledge base in its fixed order and makes sure the results
// database exists in the current directory, whatever the checks gave. Gives 0 without any
// status text (and with the paths unchanged) when a directory setting cannot be read, and
// without the status text when the results database can be neither found nor created.
int CSelectionJob::LocateKnowledgeBase() {
    std::string source_dir;
    if (!ZEKRegGetInstallDir("SourceDir", source_dir, 255)) return 0;
    std::string cache_dir;
    if (!ZEKRegGetInstallDir("SystemCacheDir", cache_dir, 255)) return 0;

    core::DatabasePaths& paths = databases_;
    auto place = [&](const core::DatabaseCheck& database) {
        if (database.folder == core::DatabaseFolder::kBare) return;
        const std::string& dir =
            database.folder == core::DatabaseFolder::kSource ? source_dir : cache_dir;
        paths.*database.path = platform::JoinPath(dir, database.name);
    };
    for (const core::DatabaseCheck& database : core::kDatabaseChecks) place(database);
    place(core::kCladdingDatabase);

    int ok = 1;
    for (const core::DatabaseCheck& database : core::kDatabaseChecks) {
        if (!DatabaseExists(paths.*database.path)) {
            ok = 0;
            break;
        }
    }

    // Without a readable current directory there is no place for the results database (an
    // empty directory would put it at the file system's root).
    std::string current_dir;
    if (!platform::GetCurrentDirectoryA(current_dir) || current_dir.empty()) return 0;
    paths.msresult = platform::JoinPath(current_dir, core::kResultsDatabase);
    if (!DatabaseExists(paths.msresult)) {
        CqvODB created(0, paths.msresult.c_str(), 1);
        if (!created.Exists()) return 0;
    }
    status_write(7, 4, core::kStatusDatabasesChecked);
    return ok;
}

int CSelectionJob::DatabaseExists(const std::string& path) {
    CqvODB database(0, path.c_str(), 0);
    return database.Exists() ? 1 : 0;
}

// Category code: exactly 4 characters (padded with blanks or cut). Item type code: five blanks
// appended, cut to 10. An empty code leaves its field as it was.
int CSelectionJob::ReadComponentCodes() {
    if (!component_) return 1;
    std::string category;
    component_->GetCategoryCode(category);
    if (!category.empty()) category_code_ = core::CategoryCode(category);
    std::string item_type;
    component_->GetItemTypeCode(item_type);
    if (!item_type.empty()) item_type_code_ = core::ItemTypeCode(item_type);
    return 1;
}

// Read afresh on every call; missing or empty counts as "No".
int CSelectionJob::IsCladdingExplored() {
    std::string option;
    const bool read =
        pxl_get_criteria_value_c(core::kCriteriaSection, core::kCladdingCriterion, option) != 0;
    return core::CladdingExplored(read, option) ? 1 : 0;
}

// 1 when the configuration record holds a non-empty design code; out is empty otherwise.
int CSelectionJob::ReadDesignCode(std::string& out) {
    out.clear();
    CqvProjectConfig config(project_, core::kConfigRecordType, nullptr, 0);
    if (config.IsValid()) {
        config.GetValue(core::kDesignCodeSlot, out);
        if (!out.empty()) return 1;
    }
    out.clear();
    return 0;
}
