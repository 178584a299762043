// The entries of a selection logic in DESCRIP: each slot names a material or allowance slot of
// the component, and its value's lines say what to select: the first the material class (or a
// text with "Allowance"), the second the side of the equipment ("All Fluid" when missing or
// empty), a material entry's third the allowance slot. The run, the plant checks and explain
// read an entry here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The material classes, in the order of the dispatcher's selector codes 0 .. 3.
inline constexpr const char* kMaterialClasses[] = {"Plate", "Tube", "Clad Plate", "Casting"};
// The selector code of a class line (any case, the whole line), else -1 (null too).
int MaterialClassCode(const char* class_line);

// The side an entry without a side line reads.
inline constexpr const char* kAllFluid = "All Fluid";

// Line n (from 0) of an entry value, cut at line feeds; nothing when the value has fewer
// lines. An empty value has one empty line; a value ending in a line feed has an empty last
// line (as the host's list of the value's lines has).
std::optional<std::string_view> EntryLine(std::string_view value, int n);

// True when the class line makes an allowance entry (it contains "Allowance").
bool IsAllowanceEntry(std::string_view class_line);
// The side of an entry: its second line, or kAllFluid when that is missing or empty.
std::string EntrySide(std::string_view value);

}  // namespace core
