// Corrosion tables: the rows engineers keep (fluid, material, grade, temperature band in deg C
// or deg F, optional concentration window, note), checked row by row against the knowledge
// base and turned into the rule texts of the fluids' corrosion objects. A row whose material
// and grade are both empty gives the fluid's default ranges; without one they span its rows
// and the rule lines the fluid's object keeps.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/rule_writer.h"

namespace cli {

struct TableRule {
    int line = 0;  // of the table
    std::string material;
    std::string grade;  // on the scale
    core::RuleWindow window;  // deg F and per cent
};

struct TableFluid {
    std::string fluid;
    core::RuleWindow defaults;  // the default ranges
    std::vector<TableRule> rules;  // in the table's order
    // The fluid's materials in order of first appearance, each with its rule text.
    std::vector<std::pair<std::string, std::string>> RuleTexts() const;
};

struct TableProblem {
    std::string where;  // file:line
    std::string message;
    std::string Text() const { return where + ": " + message; }
};

struct CorrosionTable {
    std::vector<TableFluid> fluids;  // in order of first appearance
    std::vector<TableProblem> errors;    // any: nothing may be written
    std::vector<TableProblem> warnings;  // written all the same
};

// "0=A,1=C,2=D": a table's own ratings and the grades they stand for, blanks around ratings
// and grades not mattering (" 0 = A, 1 = C"), as they do not around table cells. Throws
// UsageError for an entry without "=", an empty rating, a rating given twice or a grade not
// on the scale.
std::map<std::string, std::string> ParseRatings(const std::string& text);

// The material slots of corrosion objects as the knowledge base holds them now: per object
// name, each slot with its rule text (CurrentRuleTexts of material_yaml_edit.h).
using CurrentSlots = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// Reads and checks the table in file (CSV with a header line naming the columns fluid,
// material, grade, t_from, t_to, units and optionally c_from, c_to, note, in any order).
// plate: the material names of PLATE. ratings: empty, or the table's ratings (then every
// grade cell must be one of them). current: the slots of the fluids' objects now; those of
// materials the table does not name are kept by the import, so a fluid's default range
// (without a row of its own) spans their rule lines' windows too, and the gap warning counts
// them. A row may leave out empty cells of optional columns at its end. Throws wb::InputError for a file that is not a table at all (unreadable, no
// header, a header of another separator than the comma, a required column missing, a header
// and no rows).
CorrosionTable ReadCorrosionTable(const std::string& file, const std::vector<std::string>& plate,
                                  const std::map<std::string, std::string>& ratings,
                                  const CurrentSlots& current);

}  // namespace cli
