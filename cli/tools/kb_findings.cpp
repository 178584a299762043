#include "kb_findings.h"

#include <cstdlib>
#include <utility>

namespace tools {

std::string EscapeTsvField(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string UnescapeTsvField(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

namespace {
std::string Escape(const std::string& text) { return EscapeTsvField(text); }
std::string Unescape(const std::string& text) { return UnescapeTsvField(text); }
}  // namespace

std::string FindingsToTsv(const std::vector<KbFinding>& findings) {
    std::string out;
    for (const KbFinding& f : findings)
        out += Escape(f.database) + '\t' + Escape(f.object) + '\t' + Escape(f.slot) + '\t' +
               std::to_string(f.line) + '\t' + Escape(f.text) + '\t' + Escape(f.message) + '\n';
    return out;
}

std::vector<KbFinding> FindingsFromTsv(const std::string& tsv) {
    std::vector<KbFinding> findings;
    size_t start = 0;
    while (start < tsv.size()) {
        size_t end = tsv.find('\n', start);
        if (end == std::string::npos) end = tsv.size();
        std::vector<std::string> fields;
        size_t from = start;
        for (size_t i = start; i <= end; ++i)
            if (i == end || tsv[i] == '\t') {
                fields.push_back(tsv.substr(from, i - from));
                from = i + 1;
            }
        start = end + 1;
        if (fields.size() != 6) continue;
        KbFinding f;
        f.database = Unescape(fields[0]);
        f.object = Unescape(fields[1]);
        f.slot = Unescape(fields[2]);
        f.line = std::atoi(fields[3].c_str());
        f.text = Unescape(fields[4]);
        f.message = Unescape(fields[5]);
        findings.push_back(std::move(f));
    }
    return findings;
}

}  // namespace tools
