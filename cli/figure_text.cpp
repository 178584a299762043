/*
 * Turns cost and allowance figures into text for a reader, adding the blank and the units only
 * when there are units.
 */
#include "figure_text.h"

#include "c_number.h"

namespace cli {

std::string MoneyText(double value, const std::string& units) {
    return wb::num::FormatFixed(value, 2) + (units.empty() ? "" : " " + units);
}

std::string AllowanceText(const Candidate& c) {
    return wb::num::FormatG(c.allowance) + (c.allowance_units.empty() ? "" : " " + c.allowance_units);
}

std::string CostDifferenceText(const Candidate& c, const Candidate& chosen) {
    // A negative difference brings its own minus sign, so only the plus is added here.
    return (c.direct_cost >= chosen.direct_cost ? "+" : "") +
           wb::num::FormatFixed(c.direct_cost - chosen.direct_cost, 2);
}

}  // namespace cli
