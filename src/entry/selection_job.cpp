// The run object's life: construction from the call's arguments, destruction, and the
// readiness check that gates the analysis.
#include "entry/selection_job.h"

#include "host/qv_services.h"
#include "core/text.h"

CSelectionJob::CSelectionJob(CqvProject* project, CqvProjectObject* component,
                             CqvSimCase* simcase, const char* description_db_path)
    : description_db_path_(description_db_path ? description_db_path : ""),
      grade_count_(kGradeCount),
      project_(project),
      simcase_(simcase),
      component_(component),
      grade_result_lists_(nullptr) {}

// The grade result lists belong to the run object while they exist; the host's project,
// component and simulation case are only borrowed.
CSelectionJob::~CSelectionJob() { FreeGradeResultLists(grade_count_); }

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
