// The text of the --json outputs (explain, results, compare, check): each document is built as
// an nlohmann::ordered_json, whose members keep the order they were added in, and written here
// so that every output shares one layout and one number form. nlohmann's own dump() is used
// for strings, integers, booleans and null; floating-point numbers are written here
// instead, in the shortest form that reads back exactly (C notation, as the stored results and
// the reports print them: 3 and 1e+05 where dump() writes 3.0 and 100000.0).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tools {

using Json = nlohmann::ordered_json;

enum class JsonLayout {
    kIndented,  // two blanks a level, one member or item a line; empty {} and [] stay shut
    kOneLine,   // everything on one line, ", " between members and items
};

// Not-a-number and infinities have no JSON form and are written as null. A text that is not
// valid UTF-8 keeps its valid sequences; each invalid one becomes U+FFFD, so the document is
// always valid JSON. Keys ": " values in both layouts. No newline at the end.
std::string JsonText(const Json& value, JsonLayout layout = JsonLayout::kIndented);

}  // namespace tools
