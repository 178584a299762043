// matsel kb check: a knowledge base given as a folder of databases, a folder of YAML files
// (kb/ in the source tree) or a set of YAML files is checked, each finding printed on one
// line on stdout; exit 1 when there are findings. YAML files are built into a temporary
// folder first (a file the loader refuses is an input error, exit 2), and findings then name
// the file and line.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

#include "commands.h"
#include "common.h"
#include "databases.h"
#include "kb_check.h"
#include "tools/kb_folder.h"
#include "workbench.h"
#include "yaml_positions.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// A temporary folder for databases built from YAML, removed with its contents.
class TempFolder {
public:
    TempFolder() {
        std::random_device device;
        std::uniform_int_distribution<unsigned> digit(0, 15);
        std::string token;
        for (int i = 0; i < 12; ++i) token += "0123456789abcdef"[digit(device)];
        path_ = (fs::temp_directory_path() / ("matsel-kb-check-" + token)).string();
        // A new folder of our own, never one (or a link) already there under that name.
        std::error_code ec;
        if (!fs::create_directory(path_, ec)) {
            const std::string why = ec ? ec.message() : "the name is taken";
            path_.clear();
            throw std::runtime_error("cannot make a temporary folder for the databases: " + why);
        }
    }
    ~TempFolder() {
        wb::Host::Get().Reset();  // lets go of the databases' connections before removing them
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::vector<KbFinding> CheckYaml(const std::vector<std::string>& files, bool all) {
    TempFolder temp;
    LoadDatabases(files, temp.Path());
    YamlPositions positions;
    for (const std::string& file : files) positions.AddFile(fs::path(file).stem().string(), file);
    return CheckKnowledgeBase(temp.Path(), all, &positions);
}

}  // namespace

int KbCheckCommand(const KbCheckOptions& options) {
    std::vector<std::string> inputs = options.inputs;
    if (!options.kb.empty()) {
        if (!inputs.empty()) throw UsageError("kb check: give --kb DIR or FILE.yaml..., not both");
        inputs.push_back(options.kb);
    }
    if (inputs.empty()) throw UsageError("kb check: give a knowledge-base folder or FILE.yaml...");

    std::error_code ec;
    std::vector<KbFinding> findings;
    std::string checked;
    if (inputs.size() == 1 && fs::is_directory(inputs[0], ec)) {
        const std::string& dir = inputs[0];
        checked = dir;
        const tools::KnowledgeBaseContents contents = tools::ReadKnowledgeBaseFolder(dir);
        if (!contents.yaml.empty())
            findings = CheckYaml(contents.yaml, true);
        else
            findings = CheckKnowledgeBase(dir, true, nullptr);
    } else {
        for (const std::string& input : inputs) {
            if (fs::is_directory(input, ec))
                throw UsageError("kb check: " + input + " is a folder; check one folder alone");
            std::string extension = fs::path(input).extension().string();
            if (extension != ".yaml" && extension != ".yml")
                throw wb::InputError(input, 0, "expected a .yaml file (its name names the database)");
        }
        checked = inputs.size() == 1 ? inputs[0] : std::to_string(inputs.size()) + " files";
        findings = CheckYaml(inputs, false);
    }

    for (const KbFinding& finding : findings) std::cout << finding.Text() << '\n';
    std::cout.flush();
    if (findings.empty()) {
        std::fprintf(stderr, "matsel: kb check: %s is clean\n", checked.c_str());
        return kExitOk;
    }
    std::fprintf(stderr, "matsel: kb check: %zu finding%s in %s\n", findings.size(),
                 findings.size() == 1 ? "" : "s", checked.c_str());
    return kExitFailed;
}

}  // namespace cli
