/*
 * Runs the module once on copies of its input, reads back what it stored, and hands the filled
 * record to the text or JSON view. Explain drives it: RunExplained prepares the host, the project
 * and the knowledge base, installs the recorder around the module call, then adds the host's
 * records and the stored results. The order matters: settings must be in place before the project
 * opens, and the results must be read while the run directory still exists. Unusable input leaves
 * RunExplained as an exception, which Explain turns into a message and exit code 2.
 */
#include "explain_run.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/msresult.h"
#include "core/text.h"
#include "entry/matsel_export.h"
#include "host/qv_odb.h"
#include "kb_folder.h"
#include "run_dir.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw wb::InputError(path.string(), 0, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares the 16-byte SQLite header, whose last byte is a NUL; the explicit length keeps that NUL
// in the comparison string. A file shorter than 16 bytes fails the gcount test and is therefore
// handled as YAML.
bool IsSqlite(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string header(16, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    return in.gcount() == 16 && header == std::string("SQLite format 3\0", 16);
}

// The project store in dir: built from YAML, or a copy of the given store and of its folder of
// description databases (which must lie beside it).
std::unique_ptr<wb::ProjectStore> PrepareProject(const fs::path& project,
                                                 const std::string& component,
                                                 const fs::path& dir) {
    if (!fs::is_regular_file(project))
        throw wb::InputError(project.string(), 0, "no such project file");
    if (!IsSqlite(project))
        return wb::ProjectStore::FromYaml(ReadText(project), project.string(),
                                          (dir / "project.store").string());
    const fs::path copy = dir / project.filename();
    fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
    // SQLite keeps uncommitted or not yet merged pages in these side files, found by the store's
    // name plus the suffix. They must be beside the copy before it is opened, or its contents
    // could differ from the original's.
    for (const char* suffix : {"-journal", "-wal"}) {
        const fs::path side = project.string() + suffix;
        if (fs::exists(side))
            fs::copy_file(side, copy.string() + suffix, fs::copy_options::overwrite_existing);
    }
    std::unique_ptr<wb::ProjectStore> store = wb::ProjectStore::Open(copy.string());
    const std::string description = store->DescriptionPath(component);
    if (!description.empty()) {
        // The path comes from the opened copy, so the folder is the destination; the source is the
        // folder of the same name beside the user's project.
        const fs::path folder = fs::path(description).parent_path();
        // Only a folder directly beside the store is copied.
        if (folder.parent_path() == dir && !folder.filename().empty()) {
            const fs::path original = project.parent_path() / folder.filename();
            if (fs::is_directory(original))
                fs::copy(original, folder, fs::copy_options::recursive);
        }
    }
    return store;
}

// What MSRESULT holds for each stored entry of the run.
void ReadStored(RunRecord& run, const std::string& msresult) {
    const std::optional<core::ComponentResults> results = core::ReadResults(msresult, run.component);
    // Without results for the component the stored fields stay empty, which the views report as
    // nothing stored.
    if (!results) return;
    for (EntryRecord& entry : run.entries) {
        const std::string& name = entry.entry.name;
        if (entry.entry.outcome == run_control::EntryTrace::kMaterialStored) {
            for (const core::MaterialSlotResult& slot : results->material_slots) {
                if (slot.slot != name) continue;
                for (const core::GradeResult& grade : slot.grades)
                    entry.stored_grades.push_back({grade.object, grade.grade, grade.materials});
                break;
            }
        } else if (entry.entry.outcome == run_control::EntryTrace::kAllowanceStored) {
            for (const core::AllowanceSlotResult& slot : results->allowance_slots) {
                if (slot.slot != name) continue;
                entry.allowance_object = slot.object;
                // Only numeric values become allowances; a grade whose value is of another kind is
                // left out of the list.
                for (const core::SlotValueRead& allowance : slot.allowances)
                    if (allowance.kind == core::SlotValueRead::kNumber)
                        entry.stored_allowances.push_back(
                            {allowance.name, allowance.number, allowance.units});
                break;
            }
        }
    }
}

}  // namespace

RunRecord RunExplained(const ExplainOptions& options) {
    if (options.project.empty()) throw std::runtime_error("--project is required");
    if (options.component.empty()) throw std::runtime_error("--component is required");
    // Made absolute now because the working directory changes to the run directory further down.
    const fs::path project = fs::absolute(options.project);
    const fs::path workdir = fs::absolute(options.workdir.empty() ? "." : options.workdir);

    wb::Host& host = wb::Host::Get();
    host.Reset();
    RunDir dir(options.run_dir);
    RunRecord run;
    run.project = options.project;  // as the user wrote it
    run.component = options.component;
    run.knowledge_base =
        options.kb.empty() ? KnowledgeBaseSource(options.kb, workdir.string()) : options.kb;
    const std::string kb_dir =
        KnowledgeBaseFolder(options.kb, workdir.string(), (dir.Path() / "kb").string());

    host.SetKnowledgeBase(kb_dir);
    for (const auto& [name, value] : options.settings) host.SetSetting(name, value);
    // Set after the user's settings, so a viewer given among them is overridden.
    host.SetSetting("Report viewer", "");  // the report is temporary: nothing to show
    host.SetAnswer(wb::Answer::kCancel);
    host.SetQuiet(true);

    {
        std::unique_ptr<wb::ProjectStore> store =
            PrepareProject(project, options.component, dir.Path());
        // Declared after the store, so the component is destroyed before the store it was opened
        // from.
        std::unique_ptr<CqvProjectObject> component(store->OpenComponent(options.component));
        if (!component)
            throw wb::InputError(
                project.string(), 0,
                wb::ProjectStore::NoSuchComponent(options.component, store->ComponentNames()));
        const std::string description = store->DescriptionPath(options.component);
        // Drops what preparing the project and knowledge base recorded, so host_records holds only
        // what the module's own call produced.
        host.ClearRecords();
        {
            CurrentDir cwd(dir.Path());
            // Lives just for the module call; Flush runs while it is still installed, so
            // diagnostics that never met their rule line reach the record too.
            Recorder recorder(run);
            run.result = call_mat_selection(nullptr, nullptr, nullptr, nullptr, store->Project(),
                                            component.get(), store->SimCase(), nullptr,
                                            description.c_str());
            recorder.Flush();
        }
        run.host_records = host.Records();
        // The module wrote its results database relative to the working directory, hence the
        // lookup in the run directory.
        ReadStored(run, (dir.Path() / core::kResultsDatabase).string());
    }
    return run;
}

bool HasEntry(const RunRecord& run, const std::string& slot) {
    for (const EntryRecord& entry : run.entries)
        if (core::EqualNoCase(entry.entry.name, slot)) return true;
    return false;
}

bool ShowsEntry(const std::string& slot, const std::string& entry) {
    return slot.empty() || core::EqualNoCase(entry, slot);
}

int Explain(const ExplainOptions& options, std::ostream& out, std::ostream& err) {
    RunRecord run;
    try {
        run = RunExplained(options);
    } catch (const wb::InputError& e) {
        err << "matsel explain: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "matsel explain: " << e.what() << "\n";
        return 2;
    }
    // The entry names are known only from the run itself, so a wrong slot is detected after it and
    // answered with the names that exist.
    if (!options.slot.empty() && !HasEntry(run, options.slot)) {
        err << "matsel explain: the selection logic of " << options.component
            << " has no entry \"" << options.slot << "\"; its entries are:";
        for (const EntryRecord& entry : run.entries) err << " \"" << entry.entry.name << "\"";
        err << "\n";
        return 2;
    }
    if (options.json)
        WriteExplainJson(run, options.slot, out);
    else
        WriteExplainText(run, options.slot, out);
    return run.result ? 0 : 1;
}

}  // namespace tools
