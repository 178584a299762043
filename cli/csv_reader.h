// Reading comma-separated tables as spreadsheets write them: fields in double quotes may hold
// commas, line breaks and doubled quotes; lines end in LF, CR LF or CR alone (as older
// spreadsheets write them); the text is UTF-8, a byte-order mark at its start dropped. Each row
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
// the text, for text after a closing quote other than blanks before the next comma, and for a
// text that is not UTF-8 (a UTF-16 one named as such, without a line; a NUL byte or any other
// byte that is not UTF-8 at its line).
std::vector<CsvRow> ReadCsv(const std::string& text, const std::string& file);

}  // namespace cli
