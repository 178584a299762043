// The grade scale: eight corrosion-resistance grades, best first, ended by an empty entry.
// Every loop over grades runs over positions 0 .. kGradeCount-1 of this table. Defined here
// in full so that the workbench's checks of project values read the same table.
#pragma once

constexpr int kGradeCount = 8;
inline constexpr const char* kGradeScale[kGradeCount + 1] = {"A", "B++", "B+", "B", "C++",
                                                             "C+", "C", "D", ""};
