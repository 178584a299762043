/*
 * Builds one CSV field in a single pass, returning the text unchanged when nothing in it calls for
 * quotes.
 */
#include "csv_field.h"

namespace tools {

std::string CsvField(const std::string& text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                          text.front() == '\t' || text.back() == '\t'));
    if (!quote) return text;
    std::string out = "\"";
    for (char c : text) {
        // The added quote goes before the original: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace tools
