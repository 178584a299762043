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
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                }
                while (i < text.size() && IsSpace(text[i])) ++i;
                if (i < text.size() && text[i] == '\r' && i + 1 < text.size() &&
                    text[i + 1] == '\n')
                    ++i;
                if (i < text.size() && text[i] != ',' && text[i] != '\n')
                    throw wb::InputError(file, line,
                                         "text after the closing quote of a field (a quote "
                                         "inside a quoted field is written twice: \"\")");
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n') field += text[i++];
                if (!field.empty() && field.back() == '\r') field.pop_back();
                field = Trimmed(field);
                if (!field.empty()) blank = false;
            }
            row.fields.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                blank = false;
                ++i;
                continue;
            }
            if (i < text.size()) ++i;  // the line feed
            ++line;
            break;
        }
        if (!blank) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace cli
