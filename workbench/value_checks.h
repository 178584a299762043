// Values that no plant or knowledge base can mean: an equipment life that is not a positive
// number of years, a temperature below absolute zero, a price or density below 0,
// a desired objective that is not a grade. The module takes such values without a word (a life
// of -20 becomes its default of 5 years, a negative price makes the dearest alloy the cheapest),
// so the loaders refuse them with their place and `kb check` reports them. Each rule reads the
// value the way the module, or the workbench's cost evaluator, reads it. Host-internal.
#pragma once

#include <string>

#include "impl.h"

namespace wb::values {

// Longest equipment life taken, in years.
constexpr double kLongestLife = 200;

// Each gives why the value cannot be used, or "" when it can.

// "Maximum Life of Equipment": a number (or a text holding one) of years, in units that convert
// to Year (none means years), from 1 to kLongestLife. Below 1 the module's whole years make it 0.
std::string EquipmentLifeProblem(const SlotValue& value);
// A stream's "Temperature": a number (or a text holding one) in a temperature unit the
// workbench knows (none means DEG F, as the module takes it), finite and not below absolute
// zero once in DEG F.
std::string TemperatureProblem(const SlotValue& value);
// How a run reads a "Temperature" the loaders take, where that is likely not what was meant,
// for the plant checks' warning ("" otherwise): a text that is no number, or a list, reads as
// 0 F, so the stream never supplies its fluid; a number, or a text holding one, without units
// reads as DEG F.
std::string TemperatureWarning(const SlotValue& value);
// "Desired Objective": empty (the module then takes "C") or a grade of the module's scale, in
// any letter case.
std::string DesiredObjectiveProblem(const SlotValue& value);
// How a run reads an "Explore Cladding Option" that is neither "Yes" nor "No" (any letter
// case), for the plant checks' warning ("" otherwise, and for an empty option, which a run
// takes as "No" by design): only "Yes" explores cladding, so "Y", "true" or "yes please" is
// taken as No.
std::string CladdingOptionWarning(const SlotValue& value);
// "Cost per kg" and "Density" of a COST object, as numbers. Below 0 or not finite they are
// refused: a part would cost less than nothing and its material win every comparison. At 0 the
// part costs nothing, as a test bench may mean (a trial that costs nothing in all is never
// taken), so that is only a warning of `kb check`: WarnedPrice and WarnedDensity.
std::string PriceProblem(double cost_per_kg);
std::string DensityProblem(double density);
std::string WarnedPrice(double cost_per_kg);
std::string WarnedDensity(double density);

// The rules above by the slot they apply to; "" for any other slot or a value that is sound.
std::string CriterionProblem(const std::string& criterion, const SlotValue& value);
// The warnings above by the criterion they apply to; "" for any other criterion.
std::string CriterionWarning(const std::string& criterion, const SlotValue& value);
std::string StreamValueProblem(const std::string& slot, const SlotValue& value);
// A slot of an object of the COST database; a value that is not a number is left to the cost
// evaluator (which cannot price it) and to `kb check`.
std::string CostValueProblem(const std::string& slot, const SlotValue& value);

}  // namespace wb::values
