// The escaping of one field of a tab-separated hand-over between matsel-tools and matsel (the
// plant report's entry conditions): backslash, tab, line feed and carriage return written as
// "\\", "\t", "\n" and "\r", so that a field holds any text on one line.
#pragma once

#include <string>

namespace tools {

// One tab-separated field escaped; and back (a backslash before any other character, or at the
// end, stands for that character, or for itself at the end).
std::string EscapeTsvField(const std::string& text);
std::string UnescapeTsvField(const std::string& text);

}  // namespace tools
