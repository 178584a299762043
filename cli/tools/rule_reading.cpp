#include "rule_reading.h"

#include "engine/selectors.h"
#include "engine/trace.h"

namespace tools {

namespace {

// Notes whether the parser had anything to say about the text being read.
class NoteSink : public engine::TraceSink {
public:
    NoteSink() { engine::SetTraceSink(this); }
    ~NoteSink() override { engine::SetTraceSink(nullptr); }
    NoteSink(const NoteSink&) = delete;
    NoteSink& operator=(const NoteSink&) = delete;
    void Diagnostic(const std::string&, const engine::TraceWhere&) override { noted = true; }
    void ParseNote(const std::string&, const engine::TraceWhere&) override { noted = true; }
    bool noted = false;
};

}  // namespace

std::optional<ReadRule> ReadRuleLine(const std::string& line, const core::RuleWindow& defaults) {
    CPlate selector;
    selector.SetMaxGradeIndex(7);  // every grade of the scale, and any text, is read
    selector.DefaultTemperature() = {defaults.t_low, defaults.t_high};
    selector.DefaultConcentration() = {defaults.c_low, defaults.c_high};
    NoteSink sink;
    ReadRule rule;
    engine::Range t, c;
    if (!selector.ParseRuleLine(line.c_str(), rule.grade, t, c)) return std::nullopt;
    rule.window = {t.low, t.high, c.low, c.high};
    rule.noted = sink.noted;
    return rule;
}

std::optional<std::pair<double, double>> ReadDefaultRange(const std::string& text) {
    CPlate selector;
    engine::Range range;
    if (!selector.ParseDefaultRange(text.c_str(), range)) return std::nullopt;
    return std::make_pair(range.low, range.high);
}

}  // namespace tools
