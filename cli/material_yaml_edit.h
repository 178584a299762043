// Writing corrosion objects into a MATERIAL YAML file as text: only the objects and slots
// being written are replaced or added, every other line of the file (comments, other objects,
// other slots such as "Type") stays byte for byte, so that a knowledge base kept by hand can
// take imported tables and the same import twice changes nothing.
#pragma once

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
std::string WriteCorrosionObjects(const std::string& text, const std::string& file,
                                  const std::vector<CorrosionObjectText>& objects);

}  // namespace cli
