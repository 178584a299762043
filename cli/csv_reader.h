// Reading comma-separated tables as spreadsheets write them: fields in double quotes may hold
// commas, line breaks and doubled quotes; lines end in LF, CR LF or CR alone (as older
// spreadsheets write them); a UTF-8 byte-order mark at the start is dropped. Each row
// keeps the line it starts on, for messages that say file:line.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct CsvRow {
    int line = 0;  // the line the row starts on, from 1
    std::vector<std::string> fields;
};

// The rows of text, blank lines left out. Unquoted fields lose the blanks around them; quoted
// ones are kept exactly. Throws wb::InputError(file, line) for a quote left open at the end of
// the text, or for text after a closing quote other than blanks before the next comma.
std::vector<CsvRow> ReadCsv(const std::string& text, const std::string& file);

}  // namespace cli
