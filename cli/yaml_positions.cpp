// Positions of objects and slots in object-database YAML files (yaml_positions.h).
#include "yaml_positions.h"

#include <yaml-cpp/yaml.h>

#include "common.h"
#include "yaml_document.h"

namespace cli {

// The zero bytes keep the parts apart: "ab" with "c" and "a" with "bc" would otherwise share a
// key. An empty slot gives the key of the object itself.
std::string YamlPositions::Key(const std::string& database, const std::string& object,
                               const std::string& slot) {
    return database + '\0' + object + '\0' + slot;
}

// Places stored before an exception stay in the map. When a database and object name occur again,
// the later place replaces the earlier one.
void YamlPositions::AddFile(const std::string& database, const std::string& path) {
    std::string text;
    YAML::Node root;
    try {
        text = ReadTextFile(path);
        if (!wb::LoadOneDocument(text, path, "a database text holds one document", root)) return;
        YAML::Node objects = root["objects"];
        if (!objects.IsSequence()) return;
        for (const YAML::Node& object : objects) {
            if (!object.IsMap() || !object["name"] || !object["name"].IsScalar()) continue;
            const std::string name = object["name"].as<std::string>();
            // yaml-cpp counts lines from 0, hence the + 1. Stored before the slots are looked at,
            // so an object without slots can still be found.
            places_[Key(database, name, "")] = Place{path, object["name"].Mark().line + 1, {}};
            YAML::Node slots = object["slots"];
            if (!slots || !slots.IsMap()) continue;
            for (auto it = slots.begin(); it != slots.end(); ++it) {
                // Copies: the iterator's pair is a temporary that a reference would outlive.
                const YAML::Node key = it->first;
                const YAML::Node value = it->second;
                if (!key.IsScalar()) continue;
                Place place{path, key.Mark().line + 1, {}};
                const YAML::Mark mark = value.Mark();
                if (value.IsSequence()) {
                    for (const YAML::Node& entry : value)
                        place.text_lines.push_back(entry.Mark().line + 1);
                } else if (value.IsScalar() && mark.pos >= 0 &&
                           static_cast<std::size_t>(mark.pos) < text.size()) {
                    if (text[static_cast<std::size_t>(mark.pos)] == '|') {
                        // A literal block: its lines are the file's lines after the indicator.
                        const std::string scalar = value.as<std::string>();
                        int lines = 1;
                        for (char c : scalar) lines += c == '\n';
                        for (int k = 1; k <= lines; ++k) place.text_lines.push_back(mark.line + 1 + k);
                    } else if (value.as<std::string>().find('\n') == std::string::npos) {
                        // A value on one line has just this line. One whose text holds line feeds
                        // but is no literal block gets no text lines, since its breaks need not
                        // match the file's, and Where then names the key's line.
                        place.text_lines.push_back(mark.line + 1);
                    }
                }
                places_[Key(database, name, key.as<std::string>())] = std::move(place);
            }
        }
    } catch (const std::exception&) {
        // No positions for a file that does not read; the loader has said why.
    }
}

// Falls back from the text line to the slot's key, then to the object, then to "", so a finding
// gets the closest place known.
std::string YamlPositions::Where(const std::string& database, const std::string& object,
                                 const std::string& slot, int text_line) const {
    auto it = places_.find(Key(database, object, slot));
    if (it == places_.end()) {
        if (slot.empty()) return {};
        it = places_.find(Key(database, object, ""));
        if (it == places_.end()) return {};
        return it->second.file + ":" + std::to_string(it->second.line);
    }
    const Place& place = it->second;
    int line = place.line;
    if (text_line > 0 && static_cast<std::size_t>(text_line) <= place.text_lines.size())
        line = place.text_lines[static_cast<std::size_t>(text_line) - 1];
    return place.file + ":" + std::to_string(line);
}

}  // namespace cli
