// The run object: one per call of call_mat_selection. Every operation of a run (set-up,
// analysis loop, process conditions, results database, report, cost optimisation) is a member,
// so a run's state lives in one place for exactly one call. The members are implemented in the
// folder of their concern (run/, results/, optimise/); all are public so the tests can drive
// each step on its own.
#pragma once

#include <string>

#include "host/qv_lists.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "run/grade_scale.h"
#include "run/selection_request.h"

class CSelectionJob {
public:
    CSelectionJob(CqvProject* project, CqvProjectObject* component, CqvSimCase* simcase,
                  const char* description_db_path);
    ~CSelectionJob();
    CSelectionJob(const CSelectionJob&) = delete;
    CSelectionJob& operator=(const CSelectionJob&) = delete;

    // Readiness: setting "Material Selection" is "Yes" (any case), project and component valid.
    int IsReady();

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

    // Fields, in the order of the run object.
    std::string category_code_;   // exactly 4 characters once set; empty until then
    std::string item_type_code_;  // at most 10 characters once set; empty until then
    std::string desired_class_;
    std::string report_file_;
    std::string description_db_path_;
    std::string grade_allowance_[kGradeCount];
    int equipment_life_ = 0;
    int grade_count_ = kGradeCount;
    CqvProject* project_ = nullptr;
    CqvSimCase* simcase_ = nullptr;
    CqvProjectObject* component_ = nullptr;
    LIST2_HANDLE* grade_result_lists_ = nullptr;
};
