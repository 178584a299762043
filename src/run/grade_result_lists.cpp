// The run object's grade result lists: one new host list per grade while a material entry is
// analysed; the engine's output is copied into them and the results store reads them.
#include "entry/selection_job.h"

// Lists left over from an earlier entry are freed first, so none is ever lost. At most the
// grade count of lists is made, whatever count asks for; 0 for a count of 0 or less.
int CSelectionJob::CreateGradeResultLists(int count) {
    FreeGradeResultLists(grade_count_);
    if (count <= 0) return 0;
    const int made = count < grade_count_ ? count : grade_count_;
    grade_result_lists_.reserve(static_cast<size_t>(made));
    for (int i = 0; i < made; ++i) grade_result_lists_.push_back(list2_create());
    return 1;
}

// Frees every list held (the count held is the only count that can be right).
void CSelectionJob::FreeGradeResultLists(int) {
    for (LIST2_HANDLE list : grade_result_lists_)
        if (list) list2_delete(list);
    grade_result_lists_.clear();
}
