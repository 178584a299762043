/*
 * Writes entry conditions as one compact JSON document and reads them back. The writer numbers
 * distinct windows and selections in order of first use, and the later parts refer to them by
 * those positions. The reader builds windows, selections and entries in that order, so each
 * position can be checked against what already exists. Entries that shared a selection before
 * writing share one object again after reading.
 */
#include "entry_conditions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <tuple>

namespace tools {

namespace {

using nlohmann::json;

// JSON has no infinities: those (and a NaN) are written as text.
json Number(double value) {
    if (std::isfinite(value)) return value;
    if (std::isnan(value)) return "nan";
    return value > 0 ? "inf" : "-inf";
}

// Undoes Number(). A value that is neither a number nor text makes get throw a json exception,
// which ConditionsFromJson rewords.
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
    json windows = json::array();
    json selections = json::array();
    json out_entries = json::array();
    // A rule line's window is the same in every selection that reads it: written once.
    using WindowKey = std::tuple<std::string, std::string, std::uint64_t, std::uint64_t>;
    std::map<WindowKey, std::size_t> window_numbers;
    // Windows are keyed by the bits of their limits because a NaN has no place in the ordering
    // std::map needs. It also keeps 0.0 and -0.0 apart.
    const auto bits = [](double value) {
        std::uint64_t out = 0;
        std::memcpy(&out, &value, sizeof out);
        return out;
    };
    // Selections are told apart by address, not content: two equal ones behind different pointers
    // are written twice, while entries sharing a pointer share a number.
    std::map<const SelectionConditions*, std::size_t> numbers;
    for (const EntryConditions& e : entries) {
        const SelectionConditions* s = e.selection.get();
        auto known = numbers.find(s);
        if (known == numbers.end()) {
            // A null selection is written as a default one, so that after reading the entry's
            // pointer is not null.
            static const SelectionConditions kNone;
            const SelectionConditions& selection = s ? *s : kNone;
            json lines = json::array();
            json placed = json::array();
            for (const RuleWindow& w : selection.windows) {
                // The placed flag stays out of the key because it belongs to the selection: a line
                // placed in one selection and not in another is still one window.
                WindowKey key{w.material, w.grade, bits(w.low_f), bits(w.high_f)};
                auto number = window_numbers.find(key);
                if (number == window_numbers.end()) {
                    // size() is read before the insertion, so the first window gets 0, which is
                    // its index in windows after the append below. The two must grow together.
                    number = window_numbers.emplace(std::move(key), window_numbers.size()).first;
                    windows.push_back({w.material, w.grade, Number(w.low_f), Number(w.high_f)});
                }
                // Taken before the line is appended, so this is the line's own position: with the
                // first and third lines placed, the list is [0, 2].
                if (w.placed) placed.push_back(lines.size());
                lines.push_back(number->second);
            }
            selections.push_back(
                {{"corrosion_object", selection.corrosion_object},
                 {"tolerance_known", selection.tolerance_known},
                 {"temperature_tolerance", Number(selection.temperature_tolerance)},
                 {"pass", selection.pass},
                 {"sweep", selection.sweep},
                 {"lines", std::move(lines)},
                 {"placed", std::move(placed)}});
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
    return json{{"windows", std::move(windows)},
                {"selections", std::move(selections)},
                {"entries", std::move(out_entries)}}
        .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<EntryConditions> ConditionsFromJson(const std::string& text) {
    try {
        const json document = json::parse(text);
        std::vector<RuleWindow> windows;
        // The flag starts as false for each window; it is set later on the copy a selection holds.
        for (const json& w : document.at("windows"))
            windows.push_back({w.at(0).get<std::string>(), w.at(1).get<std::string>(),
                               ReadNumber(w.at(2)), ReadNumber(w.at(3)), false});
        std::vector<std::shared_ptr<const SelectionConditions>> selections;
        for (const json& s : document.at("selections")) {
            // Filled through a non-const pointer first, and read-only once it is in the vector.
            auto selection = std::make_shared<SelectionConditions>();
            selection->corrosion_object = s.at("corrosion_object").get<std::string>();
            selection->tolerance_known = s.at("tolerance_known").get<bool>();
            selection->temperature_tolerance = ReadNumber(s.at("temperature_tolerance"));
            selection->pass = s.at("pass").get<int>();
            selection->sweep = s.at("sweep").get<int>();
            const json& lines = s.at("lines");
            selection->windows.reserve(lines.size());
            for (const json& line : lines) {
                // A negative number turns into a huge one in this conversion, so the check below
                // refuses it as well.
                const std::size_t number = line.get<std::size_t>();
                if (number >= windows.size())
                    throw std::runtime_error("a selection names window " + std::to_string(number) +
                                             " of " + std::to_string(windows.size()));
                // Copied rather than shared, since marking a line as placed in one selection must
                // not show in another.
                selection->windows.push_back(windows[number]);
            }
            // These positions count within the selection's own lines, so the loop above has to
            // finish first.
            for (const json& position : s.at("placed")) {
                const std::size_t at = position.get<std::size_t>();
                if (at >= selection->windows.size())
                    throw std::runtime_error("a selection marks line " + std::to_string(at) +
                                             " of " + std::to_string(selection->windows.size()) +
                                             " as placed");
                selection->windows[at].placed = true;
            }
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
            // Copies the pointer only, so entries with the same number hold the same selection.
            entry.selection = selections[number];
            entries.push_back(std::move(entry));
        }
        return entries;
    } catch (const json::exception& e) {
        // Only the JSON library's exceptions are reworded, malformed text included; the
        // runtime_errors thrown above pass through with their own message.
        throw std::runtime_error(std::string("not a conditions document: ") + e.what());
    }
}

}  // namespace tools
