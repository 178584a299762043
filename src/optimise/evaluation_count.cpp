// The question before the cost optimisation: how many trial items it would build (one per
// candidate material of every material slot stored by this run) and whether to go on.
#include <string>

#include "core/msresult.h"
#include "entry/selection_job.h"
#include "platform/afx.h"
#include "platform/os.h"

int CSelectionJob::CountItemEvaluations() {
    CStrList slots;
    ReadResultsSlotList(slots, core::kMaterialSlotList);
    unsigned total = 0;
    for (int i = 0; i < slots.GetLength(); ++i) {
        const char* slot = slots.GetTextAt(i, nullptr);
        if (!slot) continue;
        total += static_cast<unsigned>(CountSlotCandidates(slot));
    }
    const std::string question = platform::Format(
        "There will be approximately %u item evaluations done for finding the optimum "
        "materials. Press OK to continue.",
        total);
    return AfxMessageBox(question.c_str(), MB_OKCANCEL, 0) == IDCANCEL ? 0 : 1;
}
