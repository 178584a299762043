// Translations between grade texts and positions on the grade scale, the objective test and
// the lookup of a grade's corrosion allowance. Grade texts compare without regard to case.
#include "entry/selection_job.h"
#include "core/text.h"

const char* CSelectionJob::GradeAllowanceText(const char* grade) const {
    if (!grade) return nullptr;
    for (int i = 0; i < kGradeCount && kGradeScale[i][0] != '\0'; ++i)
        if (core::EqualNoCase(kGradeScale[i], grade)) return grade_allowance_[i].c_str();
    return nullptr;
}

// Whole texts only: "b+" gives 2, "B+ " gives -1.
int CSelectionJob::GradeRank(const char* grade) const {
    if (!grade) return -1;
    for (int i = 0; i < kGradeCount; ++i)
        if (core::EqualNoCase(kGradeScale[i], grade)) return i;
    return -1;
}

// Positions outside the scale leave out as it was.
int CSelectionJob::GradeText(int position, std::string& out) const {
    if (position >= 0 && position < kGradeCount) out = kGradeScale[position];
    return out.empty() ? 0 : 1;
}

// A text that is not a grade has rank -1 and so meets every objective.
int CSelectionJob::MeetsObjective(const char* grade) const {
    return GradeRank(grade) <= GradeRank(desired_class_.c_str()) ? 1 : 0;
}
