// The run object: one per call of call_mat_selection. Every operation of a run (set-up,
// analysis loop, process conditions, results database, report, cost optimisation) is a member,
// so a run's state lives in one place for exactly one call. The members are implemented in the
// folder of their concern (run/, results/, optimise/); all are public so the tests can drive
// each step on its own. The fields are private: read through the accessors below, and set by
// the set-up (or, for a step driven on its own, by the setters).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/qv_lists.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "core/database_paths.h"
#include "core/grade_scale.h"
#include "core/selection_request.h"

class CSelectionJob {
public:
    CSelectionJob(CqvProject* project, CqvProjectObject* component, CqvSimCase* simcase,
                  const char* description_db_path);
    ~CSelectionJob();
    CSelectionJob(const CSelectionJob&) = delete;
    CSelectionJob& operator=(const CSelectionJob&) = delete;

    // Readiness: setting "Material Selection" is "Yes" (any case), project and component valid.
    int IsReady();
    // The component's object name, copied: the host's ObjectName text lasts only until its
    // next call, so the module never keeps that pointer. Empty without a component.
    std::string ComponentName() const;

    // Set-up: criteria, knowledge-base location, allowances, component codes.
    int RunSetup();
    int ReadProjectCriteria();
    int LocateKnowledgeBase();
    int DatabaseExists(const std::string& path);
    int ReadComponentCodes();
    int IsCladdingExplored();
    int ReadDesignCode(std::string& out);

    // Grade scale and allowances.
    int SetCorrosionAllowances();
    // The allowance text of grade (any case), or null when grade is not on the scale.
    const char* GradeAllowanceText(const char* grade) const;
    int GradeRank(const char* grade) const;
    int GradeText(int position, std::string& out) const;
    int MeetsObjective(const char* grade) const;

    // Analysis loop.
    int RunAnalysis();
    // Category code + item type code + blanks, trailing blanks removed.
    std::string SelectionLogicName() const;
    int LoadSelectionLogic(CStrList& names, CStrList& values, const char* logic_name);
    int CreateGradeResultLists(int count);
    void FreeGradeResultLists(int count);

    // Selection request.
    int SelectForEntry(const char* entry_name, const char* class_line, const char* fluid,
                       double temperature);
    SelectionRequest* NewSelectionRequest();
    int FillSelectionRequest(SelectionRequest* request, const char* entry_name,
                             const char* equipment_key, const char* fluid, double temperature);
    void FreeSelectionRequest(SelectionRequest* request);

    // Process conditions.
    int GetProcessConditions(const char* side_text, std::string& fluid, double& temperature);
    int GetConnectedStreams(CqvProjectObject* component, int direction, CStrList& names,
                            CStrList& port_functions);
    int StreamType(const char* name);
    void GetStreamConditions(const char* name, std::string& fluid, double& temperature);

    // Results database.
    int UpdateResultsDatabase();
    int StoreMaterialResults(const char* material_slot);
    int StoreAllowanceResults(const char* allowance_slot);
    void DeleteSlotResults(CqvGenericObject& results, const char* slot);
    int CreateUniqueResultObject(std::string& out, const char* first, const char* second);
    int ReadResultsSlotList(CStrList& list, const char* slot);
    int DeleteListedResults(CqvGenericObject& results, CStrList& names);
    int GetSlotCandidates(const char* material_slot, CStrList& materials, CStrList& grades);
    // Calls visit(material, grade) for each entry GetSlotCandidates would list, in its order,
    // without building the lists; gives what GetSlotCandidates gives.
    int ForEachSlotCandidate(const char* material_slot,
                             const std::function<void(const char*, const std::string&)>& visit);
    // The number of entries GetSlotCandidates would give, without building the lists.
    int CountSlotCandidates(const char* material_slot);

    // Report.
    int WriteReport(const char* file_name);
    int WriteFinalSelection();
    int WriteExtendedList();
    void ShowReport();

    // Cost optimisation.
    int CountItemEvaluations();
    int FindOptimumByCost();
    int OptimiseMaterialSlot(CqvProjectObject& area, CqvGenericObject& results,
                             const char* material_slot, const char* allowance_slot,
                             CStrList& final_names, CStrList& final_values);
    int PickCheapestTrial(const char* material_slot, const char* allowance_slot,
                          CStrList& final_names, CStrList& final_values, CStrList& trial_names,
                          CStrList& trial_costs, CqvProjectObject& area);
    int CreateTrialArea(std::string& area_name);
    int CreateTrialItem(CqvProjectObject& area, std::string& item_name);
    void EvaluateTrial(CqvProjectObject& area, const char* cards, const char* material_slot,
                       const char* material, const char* allowance_slot, double allowance,
                       const char* units, CStrList& trial_names, CStrList& trial_costs);
    void GetGradeAllowance(CqvGenericObject& results, const char* allowance_slot,
                           const char* grade, double& allowance, std::string& units);
    int GetAllowanceSlotName(const char* material_slot, std::string& out);
    void GetSlotUnits(const char* slot, std::string& units);

    // ---- Fields, for the steps' callers and for tests ----
    const std::string& CategoryCode() const { return category_code_; }
    const std::string& ItemTypeCode() const { return item_type_code_; }
    void SetComponentCodes(const std::string& category, const std::string& item_type) {
        category_code_ = category;
        item_type_code_ = item_type;
    }
    const std::string& DesiredClass() const { return desired_class_; }
    void SetDesiredClass(const std::string& grade) { desired_class_ = grade; }
    const std::string& ReportFile() const { return report_file_; }
    const std::string& DescriptionDbPath() const { return description_db_path_; }
    void SetDescriptionDbPath(const std::string& path) { description_db_path_ = path; }
    // The allowance text of grade position i (empty outside 0 .. kGradeCount-1).
    const std::string& GradeAllowance(int i) const;
    void SetGradeAllowance(int i, const std::string& text);
    int EquipmentLife() const { return equipment_life_; }
    void SetEquipmentLife(int years) { equipment_life_ = years; }
    int GradeCount() const { return grade_count_; }
    CqvProjectObject* Component() const { return component_; }
    const core::DatabasePaths& Databases() const { return databases_; }
    void SetDatabases(const core::DatabasePaths& paths) { databases_ = paths; }
    void SetDatabase(std::string core::DatabasePaths::*which, const std::string& path) {
        databases_.*which = path;
    }
    // The grade result lists while they exist: as many as CreateGradeResultLists made (never
    // more than the grade count), none before or after; null outside 0 .. count-1.
    int GradeResultListCount() const { return static_cast<int>(grade_result_lists_.size()); }
    LIST2_HANDLE GradeResultList(int i) const;

private:
    // Fields, in the order of the run object.
    std::string category_code_;   // exactly 4 characters once set; empty until then
    std::string item_type_code_;  // at most 10 characters once set; empty until then
    std::string desired_class_;
    std::string report_file_;
    std::string description_db_path_;
    std::string grade_allowance_[kGradeCount];
    int equipment_life_ = 0;
    const int grade_count_ = kGradeCount;
    CqvProject* project_ = nullptr;
    CqvSimCase* simcase_ = nullptr;
    CqvProjectObject* component_ = nullptr;
    // One host list per grade while an entry is selected; the count is the vector's size.
    std::vector<LIST2_HANDLE> grade_result_lists_;
    // The run's databases: set by LocateKnowledgeBase, read by every step and copied into each
    // selection request for the engine.
    core::DatabasePaths databases_;
};
