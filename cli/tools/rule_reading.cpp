/*
 * Passes rule lines and default-range texts to the core's reader and repacks its readings into the
 * tools' own types, with nullopt where there is nothing to read.
 */
#include "rule_reading.h"

#include "core/rule_text.h"

namespace tools {

std::optional<ReadRule> ReadRuleLine(const std::string& line, const core::RuleWindow& defaults) {
    const core::RuleLineReading reading =
        core::ReadRuleLine(line.c_str(), core::Range{defaults.t_low, defaults.t_high},
                           core::Range{defaults.c_low, defaults.c_high});
    if (reading.blank) return std::nullopt;
    ReadRule rule;
    rule.grade = reading.grade;
    rule.window = {reading.temperature.low, reading.temperature.high, reading.concentration.low,
                   reading.concentration.high};
    // Any note from the reader sets the flag; the note texts themselves are not passed on.
    rule.noted = !reading.notes.empty();
    return rule;
}

std::optional<std::pair<double, double>> ReadDefaultRange(const std::string& text) {
    const core::DefaultRangeReading reading = core::ReadDefaultRange(text.c_str());
    // Without this test a text holding no number would pass for a real range.
    if (!reading.found) return std::nullopt;
    return std::make_pair(reading.range.low, reading.range.high);
}

}  // namespace tools
