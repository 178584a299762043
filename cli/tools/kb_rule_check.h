// The knowledge-base check of rule texts and default ranges, done by the selection engine's own
// parser: every corrosion object of MATERIAL has its "Temperature" and "Concentration" read as
// a run reads them, and every material slot's rule text evaluated line by line with every
// grade admitted, while a trace sink collects the parser's diagnostics with their place. So
// the check finds exactly what a run would trip over, and nothing the engine accepts.
#pragma once

#include <string>
#include <vector>

#include "kb_findings.h"

namespace tools {

// Findings for the knowledge-base databases in dir, in database order (objects, slots, lines).
// A missing MATERIAL database is one finding.
std::vector<KbFinding> CheckRuleTexts(const std::string& dir);

// One finding a line: DATABASE[ "object"][ slot "slot"][ line N]: message.
std::string FormatFinding(const KbFinding& finding);

}  // namespace tools
