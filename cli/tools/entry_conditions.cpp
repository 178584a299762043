#include "entry_conditions.h"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tools {

namespace {

using nlohmann::json;

// JSON has no infinities: those (and a NaN) are written as text.
json Number(double value) {
    if (std::isfinite(value)) return value;
    if (std::isnan(value)) return "nan";
    return value > 0 ? "inf" : "-inf";
}

double ReadNumber(const json& value) {
    if (value.is_number()) return value.get<double>();
    const std::string text = value.get<std::string>();
    if (text == "inf") return std::numeric_limits<double>::infinity();
    if (text == "-inf") return -std::numeric_limits<double>::infinity();
    if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
    throw std::runtime_error("\"" + text + "\" is not a number");
}

}  // namespace

std::string ConditionsToJson(const std::vector<EntryConditions>& entries) {
    json selections = json::array();
    json out_entries = json::array();
    std::map<const SelectionConditions*, std::size_t> numbers;
    for (const EntryConditions& e : entries) {
        const SelectionConditions* s = e.selection.get();
        auto known = numbers.find(s);
        if (known == numbers.end()) {
            static const SelectionConditions kNone;
            const SelectionConditions& selection = s ? *s : kNone;
            json windows = json::array();
            for (const RuleWindow& w : selection.windows)
                windows.push_back({w.material, w.grade, Number(w.low_f), Number(w.high_f), w.placed});
            selections.push_back({{"corrosion_object", selection.corrosion_object},
                                  {"tolerance_known", selection.tolerance_known},
                                  {"temperature_tolerance", Number(selection.temperature_tolerance)},
                                  {"pass", selection.pass},
                                  {"sweep", selection.sweep},
                                  {"windows", std::move(windows)}});
            known = numbers.emplace(s, numbers.size()).first;
        }
        out_entries.push_back({{"component", e.component},
                               {"slot", e.slot},
                               {"side", e.side},
                               {"fluid", e.fluid},
                               {"temperature_f", Number(e.temperature_f)},
                               {"matches_run", e.matches_run},
                               {"selection", known->second}});
    }
    // Invalid UTF-8 in a name is written as U+FFFD rather than refused.
    return json{{"selections", std::move(selections)}, {"entries", std::move(out_entries)}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

std::vector<EntryConditions> ConditionsFromJson(const std::string& text) {
    try {
        const json document = json::parse(text);
        std::vector<std::shared_ptr<const SelectionConditions>> selections;
        for (const json& s : document.at("selections")) {
            auto selection = std::make_shared<SelectionConditions>();
            selection->corrosion_object = s.at("corrosion_object").get<std::string>();
            selection->tolerance_known = s.at("tolerance_known").get<bool>();
            selection->temperature_tolerance = ReadNumber(s.at("temperature_tolerance"));
            selection->pass = s.at("pass").get<int>();
            selection->sweep = s.at("sweep").get<int>();
            const json& windows = s.at("windows");
            selection->windows.reserve(windows.size());
            for (const json& w : windows)
                selection->windows.push_back({w.at(0).get<std::string>(), w.at(1).get<std::string>(),
                                              ReadNumber(w.at(2)), ReadNumber(w.at(3)),
                                              w.at(4).get<bool>()});
            selections.push_back(std::move(selection));
        }
        std::vector<EntryConditions> entries;
        for (const json& e : document.at("entries")) {
            EntryConditions entry;
            entry.component = e.at("component").get<std::string>();
            entry.slot = e.at("slot").get<std::string>();
            entry.side = e.at("side").get<std::string>();
            entry.fluid = e.at("fluid").get<std::string>();
            entry.temperature_f = ReadNumber(e.at("temperature_f"));
            entry.matches_run = e.at("matches_run").get<bool>();
            const std::size_t number = e.at("selection").get<std::size_t>();
            if (number >= selections.size())
                throw std::runtime_error("entry " + entry.component + " / " + entry.slot +
                                         " names selection " + std::to_string(number) + " of " +
                                         std::to_string(selections.size()));
            entry.selection = selections[number];
            entries.push_back(std::move(entry));
        }
        return entries;
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("not a conditions document: ") + e.what());
    }
}

}  // namespace tools
