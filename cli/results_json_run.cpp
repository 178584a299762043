// Reading a run back from what matsel results --json saved of it, for matsel compare. Three
// documents are understood (results_command.cpp writes them):
//   one component      {"component": C, "material_slots": [...], "costs": [...]}
//   every component    {"components": [<one component's document>, ...]}      (--all)
//   the plant summary  {"components": [{"component": C, "slots": [...]}, ...]} (no candidates)
// Each field is checked for its kind; anything else is refused with the place in the document,
// since a half-read run would compare as "nothing changed".
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "compare_runs.h"
#include "figure_text.h"
#include "workbench.h"

namespace cli {

namespace {

using nlohmann::json;

// Turns a parsed document into a RunView. Run picks the document's form, Component and Summary
// each build one component from it, and both read fields through the small typed readers, which
// end in Fail at the first mismatch. The where argument passed down through them is the path to
// the current object, such as /components/1/costs/0, so that a refusal names the exact place.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw wb::InputError(file_, 0,
                             "at " + (where.empty() ? std::string("/") : where) + ": " + what +
                                 " (want a document written by matsel results --json)");
    }

    // Returns a reference into the document rather than a copy, so the document must outlive its
    // use.
    const json& Field(const json& object, const std::string& where, const char* key,
                      json::value_t kind) const {
        if (!object.is_object()) Fail(where, "an object was expected");
        const auto it = object.find(key);
        if (it == object.end()) Fail(where, std::string("\"") + key + "\" is missing");
        // number_float stands here for a number of any sort: the parser stores 12 as an integer
        // and 12.5 as a float, and a cost may be written either way. Other kinds must match
        // exactly.
        const bool number = kind == json::value_t::number_float;
        if (number ? !it->is_number() : it->type() != kind)
            Fail(where + "/" + key, std::string("\"") + key + "\" should be " + KindName(kind));
        return *it;
    }

    std::string Text(const json& object, const std::string& where, const char* key) const {
        return Field(object, where, key, json::value_t::string).get<std::string>();
    }

    // A text, or "" where the document has null.
    std::string TextOrNull(const json& object, const std::string& where, const char* key) const {
        // Only a key that is present and null gives an empty text. A missing key falls through to
        // Text, which refuses it.
        if (object.is_object() && object.contains(key) && object.at(key).is_null()) return {};
        return Text(object, where, key);
    }

    // "<number> <units>" of a number and its units field, or "" where the number is null.
    std::string Figure(const json& object, const std::string& where, const char* number,
                       const char* units) const {
        // Units are read before the null test, so they must be a text even when the number is
        // null, as the writer leaves them for a candidate without a price.
        const std::string unit_text = Text(object, where, units);
        if (object.contains(number) && object.at(number).is_null()) return {};
        return RunFigure(Field(object, where, number, json::value_t::number_float).get<double>(),
                         unit_text);
    }

    // The direct cost of object into slot: exact and as the cost views show it.
    void Cost(const json& object, const std::string& where, RunSlot& slot) const {
        // Figure has already checked both fields by the time cost_shown is built, so at() and get
        // find a number there. With a null cost, cost_shown is left untouched.
        slot.cost = Figure(object, where, "direct_cost", "cost_units");
        if (!slot.cost.empty())
            slot.cost_shown = MoneyText(object.at("direct_cost").get<double>(),
                                        Text(object, where, "cost_units"));
    }

    const json& Array(const json& object, const std::string& where, const char* key) const {
        return Field(object, where, key, json::value_t::array);
    }

    RunComponent Component(const json& doc, const std::string& where) const {
        RunComponent component{Text(doc, where, "component"), {}};
        // grade of each material per slot, as MSRESULT lists them (best grade first).
        auto grade_of = [&](const std::string& slot, const std::string& material) {
            const json& slots = Array(doc, where, "material_slots");
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const std::string at = where + "/material_slots/" + std::to_string(i);
                if (Text(slots[i], at, "slot") != slot) continue;
                const json& grades = Array(slots[i], at, "grades");
                for (std::size_t g = 0; g < grades.size(); ++g) {
                    const std::string at_grade = at + "/grades/" + std::to_string(g);
                    const json& materials = Array(grades[g], at_grade, "materials");
                    for (const json& m : materials)
                        if (m.is_string() && m.get<std::string>() == material)
                            return Text(grades[g], at_grade, "grade");
                }
            }
            // A chosen material that no grade lists is not an error; its grade stays empty.
            return std::string();
        };
        const json& costs = Array(doc, where, "costs");
        for (std::size_t i = 0; i < costs.size(); ++i) {
            const std::string at = where + "/costs/" + std::to_string(i);
            RunSlot slot;
            slot.slot = Text(costs[i], at, "slot");
            slot.chosen = TextOrNull(costs[i], at, "chosen");
            if (!slot.chosen.empty()) slot.grade = grade_of(slot.slot, slot.chosen);
            const json& candidates = Array(costs[i], at, "candidates");
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                const std::string at_candidate = at + "/candidates/" + std::to_string(c);
                const std::string material = Text(candidates[c], at_candidate, "material");
                // A material that occurs more than once among the candidates is kept once, at its
                // first position.
                if (std::find(slot.candidates.begin(), slot.candidates.end(), material) ==
                    slot.candidates.end())
                    slot.candidates.push_back(material);
                // The chosen field is read first, so its kind is checked on every candidate, even
                // after the figures are found. The first chosen candidate with an allowance
                // supplies them: if one chosen entry has null and the next 0.5, the null leaves
                // slot.allowance empty and the next one fills it.
                if (!Field(candidates[c], at_candidate, "chosen", json::value_t::boolean)
                         .get<bool>() ||
                    !slot.allowance.empty())
                    continue;
                slot.allowance = Figure(candidates[c], at_candidate, "allowance", "allowance_units");
                Cost(candidates[c], at_candidate, slot);
            }
            component.slots.push_back(std::move(slot));
        }
        return component;
    }

    // A summary entry carries the chosen candidate's figures directly on the slot, so grade needs
    // no lookup and slot.candidates stays empty.
    RunComponent Summary(const json& entry, const std::string& where) const {
        RunComponent component{Text(entry, where, "component"), {}};
        const json& slots = Array(entry, where, "slots");
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::string at = where + "/slots/" + std::to_string(i);
            RunSlot slot;
            slot.slot = Text(slots[i], at, "slot");
            slot.chosen = TextOrNull(slots[i], at, "chosen");
            slot.grade = Text(slots[i], at, "grade");
            slot.allowance = Figure(slots[i], at, "allowance", "allowance_units");
            Cost(slots[i], at, slot);
            component.slots.push_back(std::move(slot));
        }
        return component;
    }

    RunView Run(const json& doc) const {
        RunView run;
        run.source = file_;
        if (!doc.is_object()) Fail("", "an object was expected");
        // A top-level "costs" marks a single component's document. Its paths start from the empty
        // root, as in /costs/0.
        if (doc.contains("costs")) {
            run.components.push_back(Component(doc, ""));
            return run;
        }
        if (!doc.contains("components"))
            Fail("", "neither \"components\" nor \"component\" and \"costs\" are there");
        const json& components = Array(doc, "", "components");
        for (std::size_t i = 0; i < components.size(); ++i) {
            const std::string at = "/components/" + std::to_string(i);
            const json& entry = components[i];
            const bool full = entry.is_object() && entry.contains("costs");
            const bool summary = entry.is_object() && entry.contains("slots");
            if (!full && !summary) Fail(at, "neither \"costs\" nor \"slots\" is there");
            // The first entry sets candidates_known and later ones must agree with it, because the
            // flag covers the whole run. A full entry followed by one with only "slots" is refused
            // at /components/1. An entry holding both keys counts as full.
            if (i > 0 && run.candidates_known != full)
                Fail(at, "components with candidates and plant-summary entries are mixed");
            run.candidates_known = full;
            run.components.push_back(full ? Component(entry, at) : Summary(entry, at));
        }
        return run;
    }

private:
    static std::string KindName(json::value_t kind) {
        switch (kind) {
            case json::value_t::string: return "a text";
            case json::value_t::array: return "a list";
            case json::value_t::boolean: return "true or false";
            case json::value_t::object: return "an object";
            // Reached for number_float, the kind by which Field is asked for numbers.
            default: return "a number";
        }
    }

    std::string file_;
};

}  // namespace

RunView RunFromResultsJson(const std::string& file) {
    // Binary mode keeps the bytes as they are in the file, so the parser's byte offset can be used
    // to count lines.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw wb::InputError(file, 0, "cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    json doc;
    try {
        doc = json::parse(content);
    } catch (const json::parse_error& e) {
        // The line of the byte where reading stopped.
        const std::size_t end = std::min<std::size_t>(e.byte, content.size());
        const int line = 1 + static_cast<int>(std::count(content.begin(), content.begin() + end, '\n'));
        throw wb::InputError(file, line, std::string("not JSON: ") + e.what());
    } catch (const json::out_of_range& e) {
        // A number past the range of a double (1e999): the reader gives no place for it.
        std::string what = e.what();
        // Drops the library's bracketed prefix and the blank after it:
        // "[json.exception.out_of_range.406] number overflow" becomes "number overflow".
        what = what.substr(what.find(']') + 2);
        throw wb::InputError(file, 0, "a number cannot be read: " + what);
    }
    return Reader(file).Run(doc);
}

}  // namespace cli
