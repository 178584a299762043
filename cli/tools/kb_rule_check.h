// The knowledge-base check of rule texts and default ranges, done by the selection engine's own
// parser: every corrosion object of MATERIAL has its "Temperature" and "Concentration" read as
// a run reads them, and every material slot's rule text evaluated line by line with every
// grade admitted, while a trace sink collects the parser's diagnostics with their place. So
// the check finds exactly what a run would trip over, and nothing the engine accepts.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct KbFinding {
    std::string database;  // "MATERIAL"
    std::string object;
    std::string slot;
    int line = 0;          // 1-based line of a rule text; 0 when the finding has no line
    std::string text;      // the line (or default-range text) as written
    std::string message;   // what is wrong, and what a run does with it
};

// Findings for the knowledge-base databases in dir, in database order (objects, slots, lines).
// A missing MATERIAL database is one finding.
std::vector<KbFinding> CheckRuleTexts(const std::string& dir);

// One finding a line: DATABASE[ "object"][ slot "slot"][ line N]: message.
std::string FormatFinding(const KbFinding& finding);

// The findings as tab-separated lines (database, object, slot, line, text, message), each
// field with backslash, tab, line feed and carriage return escaped, for the matsel program to
// read back; and that reading (lines that are not six fields are skipped).
std::string FindingsToTsv(const std::vector<KbFinding>& findings);
std::vector<KbFinding> FindingsFromTsv(const std::string& tsv);

}  // namespace tools
