// Reading rule lines and default-range texts for the tools that turn rule texts back into
// table rows (kb export and the round-trip tests): the one place outside the engine that asks
// how a text is read, answered by the core room's rule reading (the engine reads through it too), so that what is exported
// is exactly what a run reads.
#pragma once

#include <optional>
#include <string>

#include "core/rule_writer.h"

namespace tools {

struct ReadRule {
    std::string grade;
    core::RuleWindow window;  // the defaults where the line gives no window
    bool noted = false;       // the parser traced the line, or read past part of it
};

// One line of a rule text as the engine reads it, with the object's default ranges for a line
// without a window. Nothing for a blank line.
std::optional<ReadRule> ReadRuleLine(const std::string& line, const core::RuleWindow& defaults);

// A default-range text ("N" or "N to M"); nothing when it holds no number.
std::optional<std::pair<double, double>> ReadDefaultRange(const std::string& text);

}  // namespace tools
