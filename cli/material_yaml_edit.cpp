/*
 * Edits the corrosion objects of a MATERIAL text line by line, using yaml-cpp to learn where each
 * object and slot begins. WriteCorrosionObjects splits the text into lines, parses the same text,
 * and turns the node positions into a list of Edit records, each a range of old lines with the new
 * ones from ObjectLines or SlotLines. The edits are gathered first and applied last, since they
 * hold line numbers of the unedited text. Names and one-line values go out through Scalar, so that
 * a later parse, here or in CurrentRuleTexts, finds the same words.
 */
#include "material_yaml_edit.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <map>

#include "core/rule_text.h"
#include "workbench.h"
#include "yaml_document.h"

namespace cli {

namespace {

// A final newline ends the last line and does not start another: "a\n" gives one line, "a\n\nb"
// gives three, "" none. A carriage return stays at the end of its line, so lines that are not
// edited keep it.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool BlankOrComment(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

// The last line of a block that starts at first and ends before next: trailing blank and
// comment lines belong to what follows.
int BlockEnd(const std::vector<std::string>& lines, int first, int next) {
    int last = next - 1;
    while (last > first && BlankOrComment(lines[last])) --last;
    return last;
}

// A key or one-line value as YAML reads it back unchanged: plain when that is safe, else in
// double quotes.
std::string Scalar(const std::string& text) {
    // Stricter than YAML needs: an indicator character anywhere in the text forces quotes. A
    // leading dash matters just when it stands alone or before a blank, so "-5" stays plain and "-
    // 5" is quoted.
    bool plain = !text.empty() && text.find_first_of(":#{}[],&*!|>'\"%@`") == std::string::npos &&
                 text.front() != ' ' && text.back() != ' ' &&
                 !((text.front() == '-' || text.front() == '?') &&
                   (text.size() == 1 || text[1] == ' '));
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) plain = false;
    if (plain) {
        // Words YAML would read as something else than a text.
        static const char* const special[] = {"null", "Null", "NULL", "~", "true", "false",
                                              "True", "False", "TRUE", "FALSE", "yes", "no",
                                              "Yes", "No", "on", "off"};
        for (const char* s : special)
            if (text == s) plain = false;
    }
    if (plain) return text;
    std::string quoted = "\"";
    // The quote and the backslash get a backslash, and a newline becomes the two characters \n, so
    // the result stays on one line, as SlotLines needs for a one-line slot.
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> SlotLines(const std::string& indent, const std::string& name,
                                   const std::string& value, bool block) {
    if (!block) return {indent + Scalar(name) + ": " + Scalar(value)};
    // The block form keeps the line breaks of a rule text; "|-" drops the last one, so the value
    // reads back without a newline at its end. Each text line sits two blanks deeper than its key,
    // which makes it part of the block.
    std::vector<std::string> lines{indent + Scalar(name) + ": |-"};
    for (const std::string& line : SplitLines(value)) lines.push_back(indent + "  " + line);
    return lines;
}

std::vector<std::string> ObjectLines(const std::string& indent, const CorrosionObjectText& o) {
    std::vector<std::string> lines{indent + "- name: " + Scalar(o.name), indent + "  slots:"};
    // Counted from 0, an indent of two blanks puts the dash in column 2, "slots:" in column 4 and
    // the slot names in column 6.
    const std::string slot_indent = indent + "    ";
    auto add = [&](const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
    };
    add(SlotLines(slot_indent, core::kTemperatureRangeSlot, o.temperature, false));
    add(SlotLines(slot_indent, core::kConcentrationRangeSlot, o.concentration, false));
    for (const auto& [material, text] : o.rules) add(SlotLines(slot_indent, material, text, true));
    return lines;
}

struct Edit {
    int first;  // lines first..last replaced (last = first - 1: inserted before first)
    int last;
    std::vector<std::string> lines;
};

}  // namespace

std::map<std::string, std::vector<std::pair<std::string, std::string>>> CurrentRuleTexts(
    const std::string& text, const std::string& file) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> objects;
    YAML::Node root;
    wb::LoadOneDocument(text, file, "a database text holds one document", root);
    if (!root.IsMap() || !root["objects"] || !root["objects"].IsSequence()) return objects;
    for (const YAML::Node& item : root["objects"]) {
        if (!item.IsMap() || !item["name"] || !item["name"].IsScalar()) continue;
        const std::string name = item["name"].Scalar();
        if (!core::IsCorrosionObjectName(name) || objects.count(name)) continue;
        // Makes the entry before the slots are looked at, so an object without slots is still in
        // the result, with an empty list.
        auto& slots = objects[name];
        const YAML::Node map = item["slots"];
        if (!map || !map.IsMap()) continue;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->first.IsScalar() && it->second.IsScalar() &&
                !core::IsReservedCorrosionSlot(it->first.Scalar().c_str()))
                slots.push_back({it->first.Scalar(), it->second.Scalar()});
    }
    return objects;
}

std::string WriteCorrosionObjects(const std::string& text, const std::string& file,
                                  const std::vector<CorrosionObjectText>& objects) {
    std::vector<std::string> lines = SplitLines(text);
    YAML::Node root;  // null when the text holds no document
    wb::LoadOneDocument(text, file, "a database text holds one document", root);
    std::vector<Edit> edits;
    if (!root.IsDefined() || root.IsNull() || (root.IsMap() && !root["objects"])) {
        // A new (or empty) file: every object added under a new list.
        if (root.IsMap() && root.size() > 0)
            throw wb::InputError(file, 1, "has no \"objects\" list");
        std::vector<std::string> added{"objects:"};
        for (size_t i = 0; i < objects.size(); ++i) {
            if (i) added.push_back("");
            for (const std::string& l : ObjectLines("  ", objects[i])) added.push_back(l);
        }
        edits.push_back({static_cast<int>(lines.size()), static_cast<int>(lines.size()) - 1, added});
    } else {
        const YAML::Node list = root["objects"];
        if (!root.IsMap() || !list.IsSequence())
            throw wb::InputError(file, 1, "has no \"objects\" list");
        if (list.size() > 0 && list.Style() == YAML::EmitterStyle::Flow)
            throw wb::InputError(file, list.Mark().line + 1,
                                 "the objects are written as one flow list ([...]); write them "
                                 "one \"- name:\" item a line to import into the file");
        // Where each object starts (its "- " line) and ends.
        std::vector<int> starts;
        // Marks count lines from 0, so they index lines directly; the errors add 1 for the reader.
        for (const YAML::Node& item : list) starts.push_back(item.Mark().line);
        const int file_end = static_cast<int>(lines.size());
        std::string indent = "  ";
        if (!starts.empty()) {
            // New objects take the blanks before the first dash, so that their items line up with
            // the list: "- name:" at the margin gives "", "  - name:" gives two blanks.
            const std::string& first = lines[starts[0]];
            const size_t dash = first.find('-');
            if (dash != std::string::npos) indent = first.substr(0, dash);
        }
        std::map<std::string, size_t> index;
        // emplace keeps the first of two objects with one name, the one CurrentRuleTexts reports.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].IsMap() && list[i]["name"] && list[i]["name"].IsScalar())
                index.emplace(list[i]["name"].Scalar(), i);
        int after_last = starts.empty() ? file_end
                                        : BlockEnd(lines, starts.back(), file_end) + 1;
        std::vector<std::string> appended;
        for (const CorrosionObjectText& o : objects) {
            auto found = index.find(o.name);
            if (found == index.end()) {
                appended.push_back("");
                for (const std::string& l : ObjectLines(indent, o)) appended.push_back(l);
                continue;
            }
            const size_t i = found->second;
            const YAML::Node item = list[i];
            const int item_first = starts[i];
            const int item_next = i + 1 < starts.size() ? starts[i + 1] : file_end;
            const int item_last = BlockEnd(lines, item_first, item_next);
            const YAML::Node slots = item["slots"];
            // Flow style may put several slots on one line, so a range of lines could not single
            // one out.
            if (item.Style() == YAML::EmitterStyle::Flow ||
                (slots && slots.Style() == YAML::EmitterStyle::Flow) ||
                (slots && !slots.IsMap() && !slots.IsNull()))
                throw wb::InputError(file, item_first + 1,
                                     "the object \"" + o.name +
                                         "\" is written in flow style ({...}); write its slots "
                                         "one a line to import into it");
            if (!slots || slots.IsNull() || slots.size() == 0) {
                // No slot yet: the object is written anew.
                edits.push_back({item_first, item_last, ObjectLines(indent, o)});
                continue;
            }
            std::vector<std::pair<std::string, int>> keys;  // slot name, first line
            int key_column = 0;
            for (auto it = slots.begin(); it != slots.end(); ++it) {
                keys.push_back({it->first.Scalar(), it->first.Mark().line});
                key_column = it->first.Mark().column;
            }
            // The keys of one block map share a column, so the last one seen serves for all;
            // column 6 gives six blanks.
            const std::string slot_indent(static_cast<size_t>(key_column), ' ');
            std::vector<std::pair<std::string, std::vector<std::string>>> wanted;
            wanted.push_back({core::kTemperatureRangeSlot,
                              SlotLines(slot_indent, core::kTemperatureRangeSlot, o.temperature,
                                        false)});
            wanted.push_back({core::kConcentrationRangeSlot,
                              SlotLines(slot_indent, core::kConcentrationRangeSlot,
                                        o.concentration, false)});
            for (const auto& [material, rule] : o.rules)
                wanted.push_back({material, SlotLines(slot_indent, material, rule, true)});
            std::vector<std::string> added;
            for (const auto& [name, slot_lines] : wanted) {
                auto k = std::find_if(keys.begin(), keys.end(),
                                      [&](const auto& key) { return key.first == name; });
                if (k == keys.end()) {
                    added.insert(added.end(), slot_lines.begin(), slot_lines.end());
                    continue;
                }
                const int first = k->second;
                const int next = k + 1 != keys.end() ? (k + 1)->second : item_last + 1;
                edits.push_back({first, BlockEnd(lines, first, next), slot_lines});
            }
            if (!added.empty()) {
                // The missing slots go behind the object's last slot, in the order of wanted. The
                // range is empty and lies below each replaced slot of this object, so it cannot
                // overlap one.
                const int first = keys.back().second;
                const int end = BlockEnd(lines, first, item_last + 1);
                edits.push_back({end + 1, end, added});
            }
        }
        // Has to be recorded after the slot edits: when the last object also gained slots, both
        // insertions may be at the same line, and the higher index then puts the new objects below
        // those slots.
        if (!appended.empty()) edits.push_back({after_last, after_last - 1, appended});
    }
    // Applied from the bottom up, so that the line numbers of the edits above stay right; of
    // two insertions at one place the later one goes in first, so it ends up below.
    std::vector<size_t> order(edits.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return edits[a].first != edits[b].first ? edits[a].first > edits[b].first : a > b;
    });
    for (size_t i : order) {
        const Edit& e = edits[i];
        lines.erase(lines.begin() + e.first, lines.begin() + e.last + 1);
        lines.insert(lines.begin() + e.first, e.lines.begin(), e.lines.end());
    }
    std::string out;
    // Every line gets a newline, so a text whose last line had none gains one.
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace cli
