// How the cost views (results, report, compare) write a figure for a reader: money to the cent
// and allowances in six significant digits, each followed by its units. Machine-read outputs
// (JSON, CSV, XLSX) carry the full numbers instead.
#pragma once

#include <string>

#include "report_source.h"

namespace cli {

// "27620.19 USD": value to two decimals in the C locale, then units when there are any.
std::string MoneyText(double value, const std::string& units);

// "3.175 MM": the priced trial's allowance as %g, then its units when there are any.
std::string AllowanceText(const Candidate& c);

// "+1250.00", "-37.50": c's direct cost less the chosen candidate's, to the cent, with "+"
// when it is not below (a tie is "+0.00").
std::string CostDifferenceText(const Candidate& c, const Candidate& chosen);

}  // namespace cli
