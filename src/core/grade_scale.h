// The grade scale: eight corrosion-resistance grades, best first, ended by an empty entry.
// Every loop over grades runs over positions 0 .. kGradeCount-1 of this table.
#pragma once

constexpr int kGradeCount = 8;
extern const char* const kGradeScale[kGradeCount + 1];
