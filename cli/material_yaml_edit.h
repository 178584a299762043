// Writing corrosion objects into a MATERIAL YAML file as text: only the objects and slots
// being written are replaced or added, every other line of the file (comments, other objects,
// other slots such as "Type") stays byte for byte, so that a knowledge base kept by hand can
// take imported tables and the same import twice changes nothing. Also the rule texts the
// file's corrosion objects hold now, which an import into them keeps beside its own.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cli {

struct CorrosionObjectText {
    std::string name;                 // "<fluid> - Corrosion"
    std::string temperature;          // the default-range texts
    std::string concentration;
    std::vector<std::pair<std::string, std::string>> rules;  // material slot, rule text
};

// text (the file's, "" for a new file) with each object written: an existing object keeps
// its other slots and its slots' order, with "Temperature", "Concentration" and the given
// materials' slots replaced where it has them and added after its last slot where not; a new
// object is added after the last one. Throws wb::InputError(file, line) for a file the YAML
// reader refuses, one without an "objects" list, or an object to write into that is written
// in flow style ({...}), which cannot be edited line by line.
// The material slots of each corrosion object of text (a MATERIAL YAML file, "" for none),
// in the file's order, each with its rule text: every slot but the reserved ones
// (core::IsReservedCorrosionSlot) whose value is a text. Of two objects of one name the first
// counts, as WriteCorrosionObjects edits it. Throws wb::InputError(file, line) as
// WriteCorrosionObjects does for a file the YAML reader refuses.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> CurrentRuleTexts(
    const std::string& text, const std::string& file);

std::string WriteCorrosionObjects(const std::string& text, const std::string& file,
                                  const std::vector<CorrosionObjectText>& objects);

}  // namespace cli
