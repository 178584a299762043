// The module's rules the plant checks judge by (engine_rules.h).
#include "engine_rules.h"

namespace cli::rules {

namespace {
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

const std::vector<std::string>& StreamSlots() {
    // Built once on the first call, so the reference handed out stays good for later callers.
    static const std::vector<std::string> slots{"Temperature", "Primary fluid component"};
    return slots;
}

std::string NormaliseFluid(const std::string& fluid) {
    // Steam is tested before water, so "Water and Steam" becomes "Steam"; the match is by case,
    // and "STEAM" passes through unchanged.
    if (Has(fluid, "Steam") || Has(fluid, "steam")) return "Steam";
    if (Has(fluid, "Water") || Has(fluid, "water")) return "Water - Neutral";
    return fluid;
}

bool PortCountsForSide(const std::string& port_function, const std::string& side) {
    // Without this test an empty function would count for a side that names neither Shell nor
    // Tube.
    if (port_function.empty()) return false;
    if (Has(side, "Shell")) return Has(port_function, "Shell");
    if (Has(side, "Tube")) return Has(port_function, "Tube");
    return true;
}

}  // namespace cli::rules
