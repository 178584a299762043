/*
 * Replays the selector for the stored material entries of one shard of a plant's components and
 * records the conditions each was selected under. GatherConditions drives it: it opens the project
 * as a store, sets up a job for each component and builds a request key for each stored slot. A
 * new key runs the selector under a Recorder, whose record TakeSelection reduces to figures; later
 * entries with that key share them. SameAsStored then compares the replayed lists with the stored
 * grades. Host and current directory are process-wide, so two calls must not overlap.
 */
#include "report_conditions.h"

#include <fstream>
#include <map>
#include <memory>

#include "c_number.h"
#include "core/entry_line.h"
#include "core/msresult.h"
#include "entry/selection_job.h"
#include "explain_analysis.h"
#include "explain_record.h"
#include "kb_folder.h"
#include "run_dir.h"

namespace tools {

namespace {

// The signature is 16 bytes with its closing NUL, hence the explicit length in the comparison. A
// file that is shorter or cannot be opened fails the gcount test.
bool IsSqlite(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string header(16, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    return in.gcount() == 16 && header == std::string("SQLite format 3\0", 16);
}

// The selection-logic entry named slot: its value, or "" when the logic has none.
std::string EntryValue(const CStrList& names, const CStrList& values, const std::string& slot) {
    // Names and values are parallel lists; the first match wins and null names are passed over.
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* name = names.GetTextAt(i);
        if (name && slot == name) {
            const char* value = values.GetTextAt(i);
            return value ? value : "";
        }
    }
    return {};
}

// What the recorder saw of one selector run, reduced to the report's figures.
SelectionConditions TakeSelection(const SelectionRecord& selection) {
    SelectionConditions s;
    const PassRecord* pass = DecidingPass(selection);
    // The result may be partial: without a pass it stays at its defaults, and without a sweep it
    // keeps the pass number and corrosion object but tolerance_known is not set.
    if (!pass) return s;
    s.pass = pass->number;
    // With several objects found, the last one stays.
    for (const CorrosionObjectRecord& object : pass->corrosion_objects)
        if (object.found) s.corrosion_object = object.object;
    const SweepRecord* sweep = DecidingSweep(*pass);
    if (!sweep) return s;
    s.sweep = sweep->number;
    s.tolerance_known = true;
    s.temperature_tolerance = sweep->temperature_tolerance;
    using engine::RuleLineTrace;
    for (const RuleLineRecord& line : sweep->lines) {
        const RuleLineTrace& t = line.trace;
        // Other outcomes are kept even if the line was not placed; the last field of the window
        // tells the two apart.
        if (t.outcome == RuleLineTrace::kNoGrade || t.outcome == RuleLineTrace::kGradeWorse)
            continue;
        s.windows.push_back({t.material, t.grade, t.temperature.low, t.temperature.high,
                             t.outcome == RuleLineTrace::kPlaced});
    }
    return s;
}

// One selector run as the entries of its request use it: the report's figures, shared, and
// the handed-back lists (grade first, then its materials) to compare with what was stored.
struct KnownSelection {
    std::shared_ptr<const SelectionConditions> conditions;
    std::vector<std::vector<std::string>> lists;
};

// The selector's handed-back lists equal the grades MSRESULT stored for the slot.
bool SameAsStored(const std::vector<std::vector<std::string>>& lists,
                  const core::MaterialSlotResult& stored) {
    // Equal sizes keep lists[i] in range below. Order counts too: grade A with materials x and y
    // matches only the list A, x, y.
    if (lists.size() != stored.grades.size()) return false;
    for (std::size_t i = 0; i < stored.grades.size(); ++i) {
        std::vector<std::string> list{stored.grades[i].grade};
        list.insert(list.end(), stored.grades[i].materials.begin(), stored.grades[i].materials.end());
        if (list != lists[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<EntryConditions> GatherConditions(const ConditionsOptions& options) {
    if (options.project.empty()) throw std::runtime_error("--project is required");
    const fs::path project = fs::absolute(options.project);
    const fs::path workdir = fs::absolute(options.workdir.empty() ? "." : options.workdir);
    if (!fs::is_regular_file(project))
        throw wb::InputError(project.string(), 0, "no such project file");
    const std::vector<std::string> components = core::ResultComponents(options.msresult);

    wb::Host& host = wb::Host::Get();
    host.Reset();
    // Declared before store and cwd, so it is destroyed after them: also on an exception, the old
    // current directory is back and the store released before the folder is removed.
    RunDir dir("");
    host.SetKnowledgeBase(
        KnowledgeBaseFolder(options.kb, workdir.string(), (dir.Path() / "kb").string()));
    host.SetQuiet(true);

    if (options.shards < 1 || options.shard < 0 || options.shard >= options.shards)
        throw std::runtime_error("--shard " + std::to_string(options.shard) + "/" +
                                 std::to_string(options.shards) + ": give K/N with 0 <= K < N");
    std::vector<EntryConditions> gathered;
    std::map<std::string, KnownSelection> selections;  // by request
    // A file with the SQLite signature is opened as a store directly; anything else is read whole
    // as YAML and built into a store inside the temporary directory.
    std::unique_ptr<wb::ProjectStore> store =
        IsSqlite(project) ? wb::ProjectStore::Open(project.string())
                          : wb::ProjectStore::FromYaml(
                                [&] {
                                    std::ifstream in(project, std::ios::binary);
                                    std::ostringstream text;
                                    text << in.rdbuf();
                                    return text.str();
                                }(),
                                project.string(), (dir.Path() / "project.store").string());
    CurrentDir cwd(dir.Path());  // the set-up makes its results database here
    // The design code is the project's: read once, by the first component that gets this far.
    std::optional<std::string> design_code;
    const std::size_t count = components.size();
    const auto shard = static_cast<std::size_t>(options.shard);
    const auto shards = static_cast<std::size_t>(options.shards);
    // Each shard ends where the next begins, so no component is lost or done twice. Ten components
    // in 3 shards give 0-3, 3-6 and 6-10, upper ends excluded; with more shards than components
    // some are empty.
    for (std::size_t index = count * shard / shards; index < count * (shard + 1) / shards; ++index) {
        const std::string& name = components[index];
        const std::optional<core::ComponentResults> results =
            core::ReadResults(options.msresult, name);
        std::unique_ptr<CqvProjectObject> component(store->OpenComponent(name));
        if (!results || !component) continue;
        const std::string description = store->DescriptionPath(name);
        // The job is given raw pointers to component and description, so both are declared before
        // it and outlive it.
        CSelectionJob job(store->Project(), component.get(), store->SimCase(), description.c_str());
        if (!job.RunSetup()) continue;
        CStrList names;
        CStrList values;
        if (!job.LoadSelectionLogic(names, values, job.SelectionLogicName().c_str())) continue;
        if (!design_code) job.ReadDesignCode(design_code.emplace());
        for (const core::MaterialSlotResult& slot : results->material_slots) {
            // The entry's lines as the analysis loop reads them: class, then side.
            const std::string value = EntryValue(names, values, slot.slot);
            const std::optional<std::string_view> class_view = core::EntryLine(value, 0);
            if (!class_view || class_view->empty()) continue;
            // A string_view need not end in a NUL, so the class is copied before it is passed on
            // as a C string.
            const std::string class_text(*class_view);
            const char* class_line = class_text.c_str();
            EntryConditions e;
            e.component = name;
            e.slot = slot.slot;
            e.side = core::EntrySide(value);
            if (!job.GetProcessConditions(e.side.c_str(), e.fluid, e.temperature_f)) continue;
            // The key must hold whatever can change the selector's answer; an input left out would
            // let unlike entries share a result. The line breaks keep neighbouring fields from
            // running together. The side is left out because only its fluid and temperature go to
            // the selector.
            const std::string key = std::string(class_line) + '\n' + e.fluid + '\n' +
                                    wb::num::FormatExact(e.temperature_f) + '\n' +
                                    job.CategoryCode() + job.ItemTypeCode() + '\n' +
                                    job.DesiredClass() + '\n' + *design_code;
            auto known = selections.find(key);
            if (known == selections.end()) {
                // The recorder fills run, so it is flushed and its scope closed before run.entries
                // is read.
                RunRecord run;
                {
                    Recorder recorder(run);
                    run_control::EntryTrace start;
                    start.name = slot.slot;
                    start.class_line = class_line;
                    start.side_text = e.side;
                    start.outcome = run_control::EntryTrace::kStart;
                    recorder.Entry(start);
                    if (job.CreateGradeResultLists(job.GradeCount()))
                        job.SelectForEntry(slot.slot.c_str(), class_line, e.fluid.c_str(),
                                           e.temperature_f);
                    // Called whether or not the lists could be created.
                    job.FreeGradeResultLists(job.GradeCount());
                    recorder.Flush();
                }
                KnownSelection made;
                if (!run.entries.empty()) {
                    SelectionRecord& record = run.entries.back().selection;
                    made.conditions =
                        std::make_shared<const SelectionConditions>(TakeSelection(record));
                    // The lists are moved out only after TakeSelection has read the record.
                    made.lists = std::move(record.lists);
                } else {
                    // With nothing recorded, conditions still points to a default object, so
                    // entries never carry a null pointer; the empty lists then match only a slot
                    // stored without grades.
                    made.conditions = std::make_shared<const SelectionConditions>();
                }
                known = selections.emplace(key, std::move(made)).first;
            }
            e.selection = known->second.conditions;
            // Compared for each entry, not cached: slots that share a request have their own
            // stored grades.
            e.matches_run = SameAsStored(known->second.lists, slot);
            gathered.push_back(std::move(e));
        }
    }
    // The store is released before the host is reset, while the temporary directory still exists.
    store.reset();
    host.Reset();
    return gathered;
}

}  // namespace tools
