// A finding of the rule-text check and its tab-separated form, the form in which matsel-tools
// hands its findings to matsel. Apart from the check itself because both programs use it and
// matsel does not link the module's internals.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct KbFinding {
    std::string database;  // "MATERIAL"
    std::string object;
    std::string slot;
    int line = 0;          // 1-based line of a rule text; 0 when the finding has no line
    std::string text;      // the line (or default-range text) as written
    std::string message;   // what is wrong, and what a run does with it
};

// The findings as tab-separated lines (database, object, slot, line, text, message), each
// field with backslash, tab, line feed and carriage return escaped, for the matsel program to
// read back; and that reading (lines that are not six fields are skipped).
// One tab-separated field: backslash, tab, line feed and carriage return escaped; and back.
std::string EscapeTsvField(const std::string& text);
std::string UnescapeTsvField(const std::string& text);

std::string FindingsToTsv(const std::vector<KbFinding>& findings);
std::vector<KbFinding> FindingsFromTsv(const std::string& tsv);

}  // namespace tools
