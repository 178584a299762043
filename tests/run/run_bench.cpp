/*
 * Builds a private surrounding for each run test and turns what the host recorded into lines that
 * can be compared. A Bench writes the knowledge base databases, points the host at them and makes
 * its work directory current; LoadProject then opens a project store, from which components and
 * selection jobs are made. The host is a single shared object, so it is reset at both ends of a
 * Bench's life and two benches must not overlap. LoadProject has to come before SetCriterion,
 * Component or Job, which use the store unchecked.
 */
#include "run_bench.h"

#include <filesystem>
#include <stdexcept>

#include "project_db.h"

namespace run_test {

// The smallest set of databases a run gets through with. Most hold one placeholder object;
// MATERIAL and DESCRIP have real content because tests compare allowances and status texts that
// come from them.
std::map<std::string, std::string> MinimalKnowledgeBase() {
    auto one = [](const std::string& object) {
        return "objects:\n  - name: " + object + "\n    slots:\n      Note: placeholder\n";
    };
    std::map<std::string, std::string> kb;
    for (const char* name :
         {"MENUTEXT", "PXPROP", "PLATE", "APPLICA", "TUBEMATL", "CLADMATL", "DESIGN", "STD"})
        kb[name] = one(std::string(name) + " placeholder");
    kb["MATERIAL"] =
        "objects:\n"
        "  - name: Corrosion Rates - Plate\n"
        "    slots:\n"
        "      A: 0 to 0.1\n"
        "      B++: 0.1 to 0.5\n"
        "      B+: 0.5 to 1\n"
        "      B: 1 to 2\n"
        "      C++: 2 to 5\n"
        "      C+: 5 to 10\n"
        "      C: 10 to 20\n"
        "      D: over 20\n";
    // The object name is category and item type with two blanks between them, and it has to match
    // the lookup key exactly.
    kb["DESCRIP"] =
        "objects:\n"
        "  - name: HE  TEMA\n"
        "    slots:\n"
        "      Shell material: |-\n"
        "        Plate\n"
        "        Shell Side\n"
        "        Shell allowance\n"
        "      Shell allowance: |-\n"
        "        Allowance\n"
        "        Shell Side\n";
    return kb;
}

// Lines come in the order of the records. The text of the init record is dropped, so a test that
// needs it has to read the record itself.
std::vector<std::string> RecordLines() {
    std::vector<std::string> lines;
    for (const wb::Record& r : wb::Host::Get().Records()) {
        switch (r.kind) {
            case wb::Record::kStatusInit: lines.push_back("init"); break;
            case wb::Record::kStatusClose: lines.push_back("close"); break;
            case wb::Record::kStatus:
                lines.push_back("status " + std::to_string(r.percent) + " " +
                                std::to_string(r.level) + " " + r.text);
                break;
            case wb::Record::kQuestion:
                lines.push_back("question " + r.text + " -> " + (r.ok ? "OK" : "Cancel"));
                break;
            case wb::Record::kMessage: lines.push_back("message " + r.text); break;
            case wb::Record::kViewer: lines.push_back("viewer " + r.text); break;
        }
    }
    return lines;
}

std::vector<std::string> StatusLines() {
    std::vector<std::string> lines;
    for (const wb::Record& r : wb::Host::Get().Records())
        if (r.kind == wb::Record::kStatus)
            lines.push_back(std::to_string(r.percent) + " " + std::to_string(r.level) + " " +
                            r.text);
    return lines;
}

Bench::Bench(const Kb& kb_overrides) {
    wb::Host::Get().Reset();
    wb::Host::Get().SetQuiet(true);
    std::filesystem::create_directories(KbDir());
    std::filesystem::create_directories(WorkDir());
    auto kb = MinimalKnowledgeBase();
    // An override replaces the whole text of a database and is not merged with the default
    // objects.
    for (const auto& [name, yaml] : kb_overrides) kb[name] = yaml;
    // An empty text means that the database is left out. erase already returns the next position,
    // so the loop header must not advance as well.
    for (auto it = kb.begin(); it != kb.end();)
        it = it->second.empty() ? kb.erase(it) : std::next(it);
    fixture::WriteDatabases(KbDir(), kb);
    wb::Host::Get().SetKnowledgeBase(KbDir());
    // Done after the directory exists. From here on, files written under relative names land in
    // the work directory.
    cwd_ = std::make_unique<fixture::ScopedCwd>(WorkDir());
}

Bench::~Bench() {
    // Components were opened from the store, so they are released before it.
    components_.clear();
    store_.reset();
    cwd_.reset();
    wb::Host::Get().Reset();  // lets go of cached database connections before the files go
}

void Bench::LoadProject(const std::string& yaml) {
    components_.clear();
    // The old store is let go first because the new one uses the same file; assignment alone would
    // build the new store while the old one still held it.
    store_.reset();
    store_ = wb::ProjectStore::FromYaml(yaml, "project.yaml", dir_ / "project.db");
}

// Writes to the project file through a connection of its own, so a test can change one criterion
// without new YAML. Nothing is kept until the commit at the end.
void Bench::SetCriterion(const std::string& name, double number, const std::string& units) {
    auto db = wb::project::ProjectDb::Open(store_->Path());
    wb::project::ProjectDb::Transaction transaction(*db);
    std::optional<wb::project::ObjectRow> global =
        db->Find(db->ProjectId(), wb::project::kClassCriteria, "Global");
    if (!global) throw std::runtime_error("the store has no criteria");
    SlotValue value;
    value.kind = SlotValue::kNumber;
    value.number = number;
    value.units = units;
    db->WriteSlot(global->id, name, value);
    transaction.Commit();
}

// The bench owns the component. The returned pointer is valid until the next LoadProject or the
// end of the bench, and an unknown name throws, so callers need no null check.
CqvProjectObject* Bench::Component(const std::string& name) {
    CqvProjectObject* component = store_->OpenComponent(name);
    if (!component) throw std::runtime_error("no component " + name);
    components_.emplace_back(component);
    return component;
}

// The job works on pointers owned by the bench, so it has to be destroyed before the bench and
// before another LoadProject.
std::unique_ptr<CSelectionJob> Bench::Job(const std::string& component) {
    return std::make_unique<CSelectionJob>(store_->Project(), Component(component),
                                           store_->SimCase(),
                                           store_->DescriptionPath(component).c_str());
}

}  // namespace run_test
