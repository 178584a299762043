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

// The length of the UTF-8 sequence at i, or 0 when the bytes there are none: a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate or a code past
// U+10FFFF.
size_t Utf8Length(const std::string& text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return 1;
    size_t length;
    unsigned long code, least;
    if ((c & 0xE0) == 0xC0) {
        length = 2, code = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, code = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, code = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Refuses a text that is not UTF-8: a UTF-16 one by its byte-order mark (or, without one, by
// the line of its first NUL byte), any other by the line of its first byte that is no UTF-8.
void CheckUtf8(const std::string& text, const std::string& file) {
    if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0)
        throw wb::InputError(file, 0,
                             "the table is UTF-16; save it as UTF-8 (in a spreadsheet: CSV UTF-8)");
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        if (const size_t end = LineEnd(text, i)) {
            ++line;
            i += end;
            continue;
        }
        if (text[i] == '\0')
            throw wb::InputError(file, line,
                                 "a NUL byte: the table looks UTF-16 (or is no text at all); save "
                                 "it as UTF-8 (in a spreadsheet: CSV UTF-8)");
        const size_t length = Utf8Length(text, i);
        if (!length) {
            static const char kHex[] = "0123456789ABCDEF";
            const auto c = static_cast<unsigned char>(text[i]);
            throw wb::InputError(file, line,
                                 std::string("the byte 0x") + kHex[c >> 4] + kHex[c & 15] +
                                     " is not UTF-8: the table must be UTF-8 (in a "
                                     "spreadsheet: save as CSV UTF-8)");
        }
        i += length;
    }
}

}  // namespace

std::vector<CsvRow> ReadCsv(const std::string& text, const std::string& file) {
    CheckUtf8(text, file);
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
