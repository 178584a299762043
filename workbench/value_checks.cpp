// Values outside physical sense (value_checks.h).
#include "value_checks.h"

#include <cctype>
#include <cmath>

#include "c_number.h"
#include "core/cladding_option.h"
#include "core/grade_scale.h"
#include "core/project_names.h"
#include "host/qv_services.h"
#include "slot_text.h"

namespace wb::values {

namespace {

// Absolute zero in DEG F, and what a conversion's rounding may leave below it.
constexpr double kAbsoluteZeroF = -459.67;
constexpr double kRounding = 1e-9;

// A text or list is quoted, a number is followed by its units. The blank is added only when there
// are units, so 20 with Year reads "20 Year" and a bare 20 has no trailing blank.
std::string Shown(const SlotValue& value) {
    if (value.kind != SlotValue::kNumber) return "'" + SlotText(value) + "'";
    return num::FormatG(value.number) + (value.units.empty() ? "" : " " + value.units);
}

// Converts value in place. When units_adjust gives 0 the number is left as it was and this is
// false. An empty from also gives false, so the callers test for missing units first and take the
// number as already in the target unit.
bool Convert(const std::string& from, const char* to, double& value) {
    std::string work;
    units_open();
    // One address can serve as input and output because units_adjust copies the input before it
    // writes the output.
    const int done = units_adjust(from.c_str(), to, &value, &value, work, "", "b");
    units_close();
    return done != 0;
}

// The casts to unsigned char matter: toupper is undefined for a negative char, which a non-ASCII
// letter can be.
bool EqualNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must have ended together, or "Ye" would match "Yes".
    return i == a.size() && !b[i];
}

// "5 years": the life a run takes when the criterion gives none it can use.
std::string DefaultLife() { return std::to_string(core::kDefaultLifeYears) + " years"; }

std::string Grades() {
    std::string list;
    for (int i = 0; i < kGradeCount; ++i) list += (i ? ", " : "") + std::string(kGradeScale[i]);
    return list;
}

}  // namespace

// As in the other checks here, an empty result means no objection, and the first test that fails
// supplies the message. The order narrows the cases: each later test relies on the earlier ones
// having returned.
std::string EquipmentLifeProblem(const SlotValue& value) {
    double years = 0;
    std::string units;
    if (!SlotNumber(value, years, units))
        return Shown(value) +
               " is not a number of years (write {number: 20, units: Year}); the run would take "
               "the default of " + DefaultLife();
    // Year is the only time unit in the table, so a known spelling such as "yrs" leaves the number
    // unchanged, while "months" or a unit of another quantity such as MM is refused.
    if (!units.empty() && !Convert(units, "Year", years))
        return "'" + units +
               "' is not a unit of time the workbench knows: give the life in Year (the run "
               "would take the default of " + DefaultLife() + ")";
    // Must come before the range tests: NaN compares false with everything and would pass them
    // all.
    if (!std::isfinite(years)) return Shown(value) + " is not a finite number of years";
    if (years <= 0)
        return Shown(value) +
               " is not a positive number of years (give 1 to 200); the run would take the "
               "default of " + DefaultLife();
    // Only lives between 0 and 1 get here, such as 0.5, which holds no whole year.
    if (years < 1)
        return Shown(value) +
               " is less than one year: the run counts whole years, so every corrosion allowance "
               "would be 0 (give 1 to 200 years)";
    // The limit itself is accepted.
    if (years > kLongestLife)
        return Shown(value) + " is more than " + num::FormatG(kLongestLife) +
               " years, no equipment's life: the corrosion allowances would be absurd (give 1 to " +
               num::FormatG(kLongestLife) + " years)";
    return {};
}

std::string TemperatureProblem(const SlotValue& value) {
    double degrees = 0;
    std::string units;
    // A temperature written as text or without units is the plant check's warning
    // (TemperatureWarning), not a refusal: the user may run on with it, or refuse it with
    // --strict.
    if (!SlotNumber(value, degrees, units)) return {};
    // Without units the number is taken as DEG F. A known unit of another quantity, such as MM,
    // fails here just like an unknown one.
    if (!units.empty() && !Convert(units, "DEG F", degrees))
        return "'" + units +
               "' is not a temperature unit the workbench knows (DEG F, DEG C, K, DEG R)";
    // Tested after the conversion because a finite input can overflow in it: 1e308 DEG C would be
    // 1.8e308 DEG F, above the largest double. NaN would also slip through the comparison below.
    if (!std::isfinite(degrees))
        return Shown(value) +
               " is not a finite temperature once in DEG F: check the number "
               "and its units";
    // 0 K converts to -459.67 and passes, while -300 DEG C becomes -508 DEG F and is refused.
    if (degrees < kAbsoluteZeroF - kRounding)
        return Shown(value) +
               " is below absolute zero (-459.67 DEG F, -273.15 DEG C, 0 K): check the number "
               "and its units";
    return {};
}

// Covers the values TemperatureProblem lets through. A number with units gives no warning, even
// when the units are unknown, since that is refused there.
std::string TemperatureWarning(const SlotValue& value) {
    double degrees = 0;
    std::string units;
    // Lists go first, so that the messages below can quote value.text or the number.
    if (value.kind == SlotValue::kList)
        return "the temperature is a list, which a run reads as 0 F; write it as {number: N, "
               "units: DEG C}";
    if (!SlotNumber(value, degrees, units))
        return "the temperature \"" + value.text +
               "\" is text, which a run reads as 0 F; write it as {number: N, units: DEG C}";
    // A text reaches this point when SlotNumber finds a number in it. The message then quotes the
    // text as written but suggests the number that was read.
    if (units.empty())
        return "the temperature " +
               (value.kind == SlotValue::kText ? "\"" + value.text + "\""
                                                : num::FormatG(value.number)) +
               " has no units, so a run reads it as " +
               num::FormatG(degrees) + " F; write it as {number: " + num::FormatG(degrees) +
               ", units: DEG F}, or in the units meant";
    return {};
}

// The grade has to match an entry of kGradeScale in full, in any case; part of a grade is not
// enough.
std::string DesiredObjectiveProblem(const SlotValue& value) {
    // The criterion is read as text; an empty one means "C".
    const std::string text = SlotText(value);
    if (text.empty()) return {};
    for (int i = 0; i < kGradeCount; ++i)
        if (EqualNoCase(text, kGradeScale[i])) return {};
    return "'" + text + "' is not a grade of the scale (" + Grades() +
           "): no material would meet it";
}

std::string CladdingOptionWarning(const SlotValue& value) {
    // The run reads the criterion as this text (a list's entries joined, a number printed).
    const std::string text = SlotText(value);
    if (text.empty() || EqualNoCase(text, "No")) return {};
    // Asking the core's own test, rather than comparing with "Yes" here, keeps the warning in step
    // with what that test accepts.
    if (core::CladdingExplored(true, text)) return {};
    return "'" + text + "' is neither \"Yes\" nor \"No\": a run takes it as No and explores no "
           "cladding; write \"Yes\" to explore cladding, \"No\" not to";
}

// A price of 0 passes here and is left to WarnedPrice. The finite test is needed because NaN < 0
// is false.
std::string PriceProblem(double cost_per_kg) {
    if (!std::isfinite(cost_per_kg) || cost_per_kg < 0)
        return num::FormatG(cost_per_kg) +
               " is not a price: a cost per kg must be a finite number of 0 or more (a material "
               "priced below 0 would win every cost comparison)";
    return {};
}

std::string DensityProblem(double density) {
    if (!std::isfinite(density) || density < 0)
        return num::FormatG(density) +
               " is not a density: it must be a finite number of 0 or more (KG/M3)";
    return {};
}

// Zero is caught first because PriceProblem accepts it; any other value gets that function's
// answer, so a caller needs only this one to hear of both.
std::string WarnedPrice(double cost_per_kg) {
    if (cost_per_kg == 0)
        return "a cost per kg of 0: every part of this material costs nothing, so a trial with "
               "it wins on the rest of the cost alone";
    return PriceProblem(cost_per_kg);
}

// Pairs with DensityProblem as WarnedPrice does with PriceProblem: 0 is reported here, negative
// and non-finite densities there.
std::string WarnedDensity(double density) {
    if (density == 0)
        return "a density of 0: every part of this material weighs and costs nothing, so a "
               "trial with it wins on the rest of the cost alone";
    return DensityProblem(density);
}

// Names are compared exactly, case included, and a criterion without a check gives no objection.
// The cladding criterion is absent because its check only warns, through CriterionWarning.
std::string CriterionProblem(const std::string& criterion, const SlotValue& value) {
    if (criterion == core::kLifeCriterion) return EquipmentLifeProblem(value);
    if (criterion == core::kObjectiveCriterion) return DesiredObjectiveProblem(value);
    return {};
}

std::string CriterionWarning(const std::string& criterion, const SlotValue& value) {
    if (criterion == core::kCladdingCriterion) return CladdingOptionWarning(value);
    return {};
}

std::string StreamValueProblem(const std::string& slot, const SlotValue& value) {
    if (slot == core::kStreamTemperatureSlot) return TemperatureProblem(value);
    return {};
}

std::string CostValueProblem(const std::string& slot, const SlotValue& value) {
    double number = 0;
    std::string units;
    if (slot != "Cost per kg" && slot != "Density") return {};
    // A value that is not a number is passed over without objection; only numbers are judged here.
    if (!SlotNumber(value, number, units)) return {};
    return slot == "Cost per kg" ? PriceProblem(number) : DensityProblem(number);
}

}  // namespace wb::values
