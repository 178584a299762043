/*
 * Gets the rule-text findings of a knowledge base by running matsel-tools on it and reading back
 * the file of findings it writes. That file has a random name in the temporary folder and is there
 * only for the length of the call.
 */
#include "kb_rule_texts.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tool_process.h"
#include "tools/kb_findings.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// The tools' findings as the knowledge-base check's (no YAML place yet).
std::vector<KbFinding> FromTools(const std::vector<tools::KbFinding>& parsed) {
    std::vector<KbFinding> findings;
    for (const tools::KbFinding& f : parsed)
        findings.push_back({"", f.database, f.object, f.slot, f.line, f.message});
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
    // Set up before the tools run, so the file is removed on every way out, the throw below
    // included.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } remove{out};
    const int code = RunTools({"kb-rules", fs::absolute(db_dir).string(), "--tsv", "--out",
                               out.string()});
    // Codes 0 and 1 both go on to read the file. Any other throws, so that a failed run is not
    // taken for one without findings.
    if (code != 0 && code != 1)
        throw std::runtime_error("the rule-text check (matsel-tools kb-rules) failed on " + db_dir);
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return FromTools(tools::FindingsFromTsv(text.str()));
}

}  // namespace cli
