// The knowledge-base check of one corrosion object's default ranges and rule texts, read by the
// core room's reading rules (core/rule_text.h) exactly as a run reads them: its "Temperature"
// and "Concentration" as default ranges, and every material slot's rule text line by line with
// every grade admitted, so that every line is read to its end. A finding is what the engine
// would trace about the text (its diagnostic without the object lead, with what a run does
// with such a text), or a reading that looks meant otherwise: a grade in another letter case,
// a window running backwards, a line that repeats an earlier one. Nothing the engine reads
// without a doubt is reported.
#pragma once

#include <string>
#include <vector>

#include "kb_check.h"

namespace cli {

// Findings on corrosion object `object` of the MATERIAL database at material_path, in the
// order a run meets them (default ranges, then slots and lines in stored order), without their
// YAML place (where is left empty). An object that does not open reads as one with neither
// default ranges nor rule texts.
std::vector<KbFinding> CheckCorrosionTexts(const std::string& material_path,
                                           const std::string& object);

}  // namespace cli
