/*
 * Turns raw process and project values into the ones a run works with, by plain text tests and
 * fallbacks, without shared state.
 */
#include "core/process_rules.h"

#include <climits>
#include <cmath>

#include "core/text.h"

namespace core {

std::string NormaliseFluid(const std::string& fluid) {
    // Steam is tested first, so "Steam and Water" gives "Steam"; "STEAM" matches neither spelling
    // and stays as it is.
    if (Contains(fluid, "Steam") || Contains(fluid, "steam")) return "Steam";
    if (Contains(fluid, "Water") || Contains(fluid, "water")) return "Water - Neutral";
    return fluid;
}

const char* SideWord(std::string_view side_text) {
    return Contains(side_text, "Shell") ? "Shell" : Contains(side_text, "Tube") ? "Tube" : nullptr;
}

bool PortCountsForSide(std::string_view port_function, const char* side_word) {
    if (port_function.empty()) return false;
    return !side_word || Contains(port_function, side_word);
}

std::string DesiredObjective(bool read, const std::string& objective) {
    return read && !objective.empty() ? objective : kDefaultObjective;
}

int EquipmentLifeYears(bool read, double years) {
    // Written as !(years > 0) so that NaN takes the default too.
    if (!read || !(years > 0)) return kDefaultLifeYears;
    // Converting a double beyond the range of int is undefined, hence the cap before the cast.
    if (years >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(std::trunc(years));
}

}  // namespace core
