// The run object's life: construction from the call's arguments, destruction, and the
// readiness check that gates the analysis.
#include "entry/selection_job.h"

#include "host/qv_services.h"
#include "core/text.h"

CSelectionJob::CSelectionJob(CqvProject* project, CqvProjectObject* component,
                             CqvSimCase* simcase, const char* description_db_path)
    : description_db_path_(description_db_path ? description_db_path : ""),
      project_(project),
      simcase_(simcase),
      component_(component) {}

// The grade result lists belong to the run object while they exist; the host's project,
// component and simulation case are only borrowed.
CSelectionJob::~CSelectionJob() { FreeGradeResultLists(grade_count_); }

const std::string& CSelectionJob::GradeAllowance(int i) const {
    static const std::string kNone;
    return i >= 0 && i < kGradeCount ? grade_allowance_[i] : kNone;
}

void CSelectionJob::SetGradeAllowance(int i, const std::string& text) {
    if (i >= 0 && i < kGradeCount) grade_allowance_[i] = text;
}

LIST2_HANDLE CSelectionJob::GradeResultList(int i) const {
    return i >= 0 && i < GradeResultListCount() ? grade_result_lists_[static_cast<size_t>(i)]
                                                : nullptr;
}

int CSelectionJob::IsReady() {
    std::string setting;
    int read = QvRegGetInstallSetting("Material Selection", setting, 255);
    return read && core::EqualNoCase(setting, "Yes") && project_ && project_->IsValid() &&
           component_ &&
                   component_->IsValid()
               ? 1
               : 0;
}

std::string CSelectionJob::ComponentName() const {
    if (!component_) return {};
    const char* name = component_->ObjectName();
    return name ? std::string(name) : std::string();
}
