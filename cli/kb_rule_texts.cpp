#include "kb_rule_texts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tool_process.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

std::string Unescape(const std::string& text) {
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

// One finding a line: database, object, slot, line, line text, message, tab-separated.
std::vector<KbFinding> ReadTsv(const std::string& tsv) {
    std::vector<KbFinding> findings;
    std::istringstream in(tsv);
    std::string row;
    while (std::getline(in, row)) {
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t i = 0; i <= row.size(); ++i)
            if (i == row.size() || row[i] == '\t') {
                fields.push_back(Unescape(row.substr(from, i - from)));
                from = i + 1;
            }
        if (fields.size() != 6) continue;
        KbFinding finding;
        finding.database = fields[0];
        finding.object = fields[1];
        finding.slot = fields[2];
        finding.line = std::atoi(fields[3].c_str());
        finding.message = fields[5];
        findings.push_back(std::move(finding));
    }
    return findings;
}

}  // namespace

std::vector<KbFinding> ParseRuleTexts(const std::string& db_dir) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(db_dir) / "MATERIAL", ec)) return {};
    std::random_device device;
    const fs::path out = fs::temp_directory_path() /
                         ("matsel-kb-rules-" + std::to_string(device()) + std::to_string(device()) +
                          ".tsv");
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } remove{out};
    const int code = RunTools({"kb-rules", fs::absolute(db_dir).string(), "--tsv", "--out",
                               out.string()});
    if (code != 0 && code != 1)
        throw std::runtime_error("the rule-text check (matsel-tools kb-rules) failed on " + db_dir);
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return ReadTsv(text.str());
}

}  // namespace cli
