// The run object's grade result lists: one new host list per grade while a material entry is
// analysed; the engine's output is copied into them and the results store reads them.
#include <new>

#include "entry/selection_job.h"

// Lists left over from an earlier entry are freed first, so none is ever lost.
int CSelectionJob::CreateGradeResultLists(int count) {
    FreeGradeResultLists(grade_count_);
    if (count <= 0) return 0;
    LIST2_HANDLE* lists = new (std::nothrow) LIST2_HANDLE[count];
    if (!lists) return 0;
    grade_result_lists_ = lists;
    for (int i = 0; i < count; ++i) lists[i] = list2_create();
    return 1;
}

void CSelectionJob::FreeGradeResultLists(int count) {
    if (!grade_result_lists_) return;
    for (int i = 0; i < count; ++i) {
        if (grade_result_lists_[i]) list2_delete(grade_result_lists_[i]);
        grade_result_lists_[i] = nullptr;
    }
    delete[] grade_result_lists_;
    grade_result_lists_ = nullptr;
}
