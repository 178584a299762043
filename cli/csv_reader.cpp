#include "csv_reader.h"

#include "workbench.h"

namespace cli {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The length of the line end at i: 2 for CR LF, 1 for LF or a CR alone, 0 for none (or the
// end of the text).
size_t LineEnd(const std::string& text, size_t i) {
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

}  // namespace

std::vector<CsvRow> ReadCsv(const std::string& text, const std::string& file) {
    std::vector<CsvRow> rows;
    size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int line = 1;
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        bool blank = true;  // nothing but blanks on the row so far
        for (;;) {
            // One field.
            std::string field;
            size_t j = i;
            while (j < text.size() && IsSpace(text[j])) ++j;
            if (j < text.size() && text[j] == '"') {
                blank = false;
                const int opened = line;
                i = j + 1;
                for (;;) {
                    if (i >= text.size())
                        throw wb::InputError(file, opened, "a quoted field is never closed");
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (const size_t end = LineEnd(text, i)) {
                        ++line;
                        field.append(text, i, end);
                        i += end;
                        continue;
                    }
                    field += text[i++];
                }
                while (i < text.size() && IsSpace(text[i])) ++i;
                if (i < text.size() && text[i] != ',' && !LineEnd(text, i))
                    throw wb::InputError(file, line,
                                         "text after the closing quote of a field (a quote "
                                         "inside a quoted field is written twice: \"\")");
            } else {
                while (i < text.size() && text[i] != ',' && !LineEnd(text, i)) field += text[i++];
                field = Trimmed(field);
                if (!field.empty()) blank = false;
            }
            row.fields.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                blank = false;
                ++i;
                continue;
            }
            i += LineEnd(text, i);
            ++line;
            break;
        }
        if (!blank) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace cli
