// Where the objects and slots of an object-database YAML file stand in the file, so that a
// finding about a database built from it can name file:line, down to the line of a rule text
// written as a literal block (|, |-) or a list entry. Read independently of the loader, which
// has already refused what it cannot take; a file that does not parse here gives no positions.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cli {

class YamlPositions {
public:
    // Reads the positions of FILE.yaml, whose database is named database.
    void AddFile(const std::string& database, const std::string& path);
    // "file:line" of the place, or "" when unknown. slot "" means the object itself; text_line
    // (from 1) a line of the slot's text, 0 the slot itself.
    std::string Where(const std::string& database, const std::string& object,
                      const std::string& slot = "", int text_line = 0) const;

private:
    struct Place {
        std::string file;
        int line = 0;                 // of the key (1-based)
        std::vector<int> text_lines;  // of each line of the value's text, when known
    };
    static std::string Key(const std::string& database, const std::string& object,
                           const std::string& slot);
    std::map<std::string, Place> places_;
};

}  // namespace cli
