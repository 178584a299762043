// kb export: every rule line of the corrosion objects of a MATERIAL database as one row of a
// corrosion table (the table format kb import reads), each fluid led by the row of its default
// ranges, so that importing the export gives the same knowledge base.
#pragma once

#include <ostream>
#include <string>

namespace tools {

// Writes the table of the MATERIAL database at material to out (header line first), only the
// fluid named fluid when it is not empty; temperatures in units ("F" or "C", any spelling of
// the unit table). Lines the parser traces, or reads past part of, are exported as the engine
// reads them, each with a warning on err. 0, or 3 when there were warnings; 2 for a database
// that cannot be read, a fluid it does not have, or units that are not a temperature.
int ExportTable(const std::string& material, const std::string& fluid, const std::string& units,
                std::ostream& out, std::ostream& err);

}  // namespace tools
