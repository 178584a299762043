// The rule texts and default ranges of a knowledge base as the engine's own parser reads
// them: matsel-tools (which links the module's internals) parses every corrosion object of
// MATERIAL with the trace seam installed and writes each diagnostic with its place; this
// reads them back as findings of the knowledge-base check.
#pragma once

#include <string>
#include <vector>

#include "kb_check.h"

namespace cli {

// The parser's findings on db_dir/MATERIAL, in MATERIAL's order (empty when there is no
// MATERIAL database). Throws std::runtime_error when matsel-tools cannot be run or fails.
std::vector<KbFinding> ParseRuleTexts(const std::string& db_dir);

}  // namespace cli
