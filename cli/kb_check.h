// The knowledge-base checker behind `matsel kb check`: reads the databases of a knowledge base
// through the host's object-database layer and lists what would make a selection go wrong
// without a word to the user: rule lines the engine would trace as malformed, or read
// differently from what they seem to say; grades not on the scale; default ranges and
// temperature limits that do not parse; equivalents, representative chemicals and selection
// logic that name nothing; materials that cannot be priced. Every text is read by the core
// room's reading rules, the ones the engine reads it by (rule texts and default ranges in
// kb_rule_check.h), so that a finding says what the engine would do with the text.
#pragma once

#include <string>
#include <vector>

namespace cli {

class YamlPositions;

struct KbFinding {
    std::string where;     // "file:line" when the database was built from YAML, else ""
    std::string database;  // "MATERIAL"
    std::string object;    // "" for the database itself
    std::string slot;      // "" for the object itself
    int line = 0;          // line of the slot's text (from 1), 0 for the slot as a whole
    std::string message;

    // One line: [where: ]DATABASE[ "object"][ slot "slot"][ line N]: message
    std::string Text() const;
};

// Checks the knowledge base in db_dir. With all_databases, a database of the knowledge base
// that is missing is a finding; without (a chosen set of files), checks that need a missing
// database are left out. positions may be null.
std::vector<KbFinding> CheckKnowledgeBase(const std::string& db_dir, bool all_databases,
                                          const YamlPositions* positions);

}  // namespace cli
