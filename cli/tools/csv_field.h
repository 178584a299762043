// One field of a CSV row as spreadsheets read it back: in double quotes (quotes doubled) when
// it holds a comma, a quote, a line break or blanks at either end, else as it is.
#pragma once

#include <string>

namespace tools {

std::string CsvField(const std::string& text);

}  // namespace tools
