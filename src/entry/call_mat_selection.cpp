// The exported entry: checks the project and the component, opens the status window, lets one
// run object analyse the component, optionally optimise by cost, write and show the report,
// then closes the window. Every path past the two checks closes the window and destroys the
// run object before returning.
#include "core/run_status.h"
#include "entry/matsel_export.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "platform/afx.h"

namespace {

void OpenStatusWindow() {
    status_init(" ", "IMC_ZEK", "IMC_CALC");
    status_write(1, 4, core::kStatusStarting);
}

// Steps 4 to 6 of a run: the analysis, the optional optimisation and the report.
int RunJob(CSelectionJob& job) {
    int result;
    if (job.IsReady()) {
        result = job.RunAnalysis();
    } else {
        m_printf(core::kNotReadyMessage);
        result = 0;
    }
    if (result) {
        status_write(45, 3, core::kStatusCountingEvaluations);
        if (job.CountItemEvaluations()) {
            status_write(50, 3, core::kStatusOptimising);
            status_close();
            job.FindOptimumByCost();
            OpenStatusWindow();
        }
        status_write(90, 3, core::kStatusGeneratingReport);
        result = job.WriteReport(core::kReportFile);
        status_write(90, 3, core::kStatusLoadingReport);
        job.ShowReport();
    }
    return result;
}

}  // namespace

MATSEL_EXPORT int call_mat_selection(void*, void*, void*, void*, CqvProject* project,
                                     CqvProjectObject* component, CqvSimCase* simcase, void*,
                                     const char* description_db_path) {
    if (!project || !project->IsValid()) {
        AfxMessageBox("Project does not exist. Please recreate project.", MB_OK, 0);
        return 0;
    }
    if (!component || !component->IsValid()) {
        AfxMessageBox("Component has to be sized before performing material selection.", MB_OK,
                      0);
        return 0;
    }
    OpenStatusWindow();
    status_write(5, 3, core::kStatusProcessing);
    int result = 0;
    try {
        CSelectionJob job(project, component, simcase, description_db_path);
        result = RunJob(job);
    } catch (...) {
        // Nothing may cross the C boundary into the host; a run that threw has no report.
        result = 0;
    }
    status_write(95, 3, core::kStatusCompleted);
    status_write(95, 3, core::kStatusClosing);
    status_close();
    return result;
}
