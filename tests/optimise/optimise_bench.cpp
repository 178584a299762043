/*
 * Builds the directories, databases and project store of one optimisation test and reads back what
 * a run leaves in them. The constructor resets the host, writes the knowledge base, enters the
 * work directory and hands over to ReopenStore, which makes the component handle and the run
 * object. The run object is built from raw pointers into the store and the component, so it is
 * released first and the store last. Host state and current directory belong to the whole process,
 * so two benches must not live at the same time.
 */
#include "optimise_bench.h"

#include <filesystem>
#include <stdexcept>

#include "platform/os.h"

namespace optimise_test {

// The pair "Tube material" and "" gives "part=Tube material; material=BASE; volume=1; area=0".
// With an allowance slot the line ends in "area=1000; allowance=" and the slot's name, so 1 mm of
// allowance adds 1 m3.
std::string Cards(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string cards;
    for (const auto& [material_slot, allowance_slot] : parts) {
        if (!cards.empty()) cards += "\n";
        cards += "part=" + material_slot + "; material=BASE; volume=1; area=" +
                 (allowance_slot.empty() ? "0" : "1000; allowance=" + allowance_slot);
    }
    return cards;
}

std::string CostDatabase(const std::map<std::string, double>& prices) {
    std::map<std::string, double> all = prices;
    // emplace keeps an existing entry, so a price the caller gave for BASE survives.
    all.emplace("BASE", 0);
    std::string yaml = "objects:\n";
    for (const auto& [material, price] : all)
        yaml += "  - name: \"" + material + "\"\n    slots:\n      Cost per kg: {number: " +
                platform::Format("%.17g", price) +
                "}\n      Density: {number: 1, units: KG/M3}\n";
    return yaml;
}

Bench::Bench(const std::string& project_yaml, const std::map<std::string, std::string>& dbs) {
    wb::Host::Get().Reset();
    wb::Host::Get().SetQuiet(true);
    std::filesystem::create_directories(dir_ / "kb");
    std::filesystem::create_directories(dir_ / "work");
    fixture::WriteDatabases(dir_ / "kb", dbs);
    wb::Host::Get().SetKnowledgeBase(dir_ / "kb");
    // Set only when the test supplies a DESCRIP, because some benches run without any knowledge
    // base.
    if (dbs.count("DESCRIP")) paths_.descrip = dir_ / "kb/DESCRIP";
    cwd_ = std::make_unique<fixture::ScopedCwd>(dir_ / "work");
    store_ = wb::ProjectStore::FromYaml(project_yaml, "project.yaml", dir_ / "project.db");
    paths_.msresult = dir_ / "work/MSRESULT";
    CqvODB created(0, paths_.msresult.c_str(), 1);
    if (!created.Exists()) throw std::runtime_error("MSRESULT not created");
    ReopenStore();
}

// The explicit resets close the handles before the host is reset, and leave the work directory
// before dir_, the first member and so the last destroyed, goes away.
Bench::~Bench() {
    job_.reset();
    component_.reset();
    store_.reset();
    cwd_.reset();
    wb::Host::Get().Reset();
}

// The old store is closed before the file is opened again. The run object is a new one afterwards,
// so settings a test made on the old one, such as another description path, are gone.
void Bench::ReopenStore() {
    job_.reset();
    component_.reset();
    store_.reset();
    store_ = wb::ProjectStore::Open(dir_ / "project.db");
    component_.reset(store_->OpenComponent("E-101"));
    if (!component_) throw std::runtime_error("no component E-101");
    job_ = std::make_unique<CSelectionJob>(store_->Project(), component_.get(), store_->SimCase(),
                                           store_->DescriptionPath("E-101").c_str());
    job_->SetDatabases(paths_);
    job_->SetComponentCodes("HE  ", "TEMA     ");
    job_->SetDesiredClass("C");
}

std::string Bench::DescriptionPath() const { return store_->DescriptionPath("E-101"); }

void Bench::LoadResults(const std::string& yaml) {
    wb::LoadObjectDatabase(yaml, "MSRESULT.yaml", paths_.msresult);
}

bool Bench::AreaExists(const std::string& name) {
    CqvProjectObject area(name.c_str(), 155, store_->Project(), 0);
    return area.IsValid() != 0;
}

bool Bench::HasResult(const std::string& object) const {
    CqvGenericObject handle(0, paths_.msresult.c_str(), object.c_str(), 0, nullptr, 0);
    return handle.IsValid() && handle.Exists();
}

std::vector<std::string> Bench::ResultObjects() const {
    CqvODB db(0, paths_.msresult.c_str(), 0);
    CStrList names;
    db.GetObjects(names);
    std::vector<std::string> out;
    for (int i = 0; i < names.GetLength(); ++i) out.push_back(names.GetTextAt(i, nullptr));
    return out;
}

std::vector<std::string> Bench::Questions() const {
    std::vector<std::string> questions;
    for (const wb::Record& r : wb::Host::Get().Records())
        if (r.kind == wb::Record::kQuestion) questions.push_back(r.text);
    return questions;
}

std::string TextOf(const CqvValueObject& object, const char* slot) {
    std::string text;
    object.GetValue(slot, text);
    return text;
}

// "%g" keeps six significant digits, so 0.125 inch converted to millimetres compares as "3.175 MM"
// whatever the last bits are.
std::string NumberOf(const CqvValueObject& object, const char* slot) {
    CqvSlot value;
    if (!object.GetValue(slot, value) || !value.IsNumber()) return "";
    return platform::Format("%g %s", value.Number(), value.Units());
}

}  // namespace optimise_test
