/*
 * Spells out the grade table, whose order gives each grade its position.
 */
#include "core/grade_scale.h"

const char* const kGradeScale[kGradeCount + 1] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D", ""};
