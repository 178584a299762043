/*
 * Gives each test a fresh project, an empty results database and a job to run on it, then reads
 * back what the job stored. The constructor builds in order of need: work directory, store,
 * component, database file and last the job, which is handed objects of the earlier ones. The
 * destructor releases them in reverse. The readers open a handle of their own on the database path
 * at each call, so they report what the database holds and not what the job remembers. GradeLists
 * fills the job's grade lists for the length of a scope.
 */
#include "results_bench.h"

#include <stdexcept>


namespace results_test {

namespace {

const char* kProject = R"(project: Results Plant
unit_system: 1
areas:
  - name: AREA-100
    components:
      - name: E-101
        category: HE
        item_type: TEMA
)";

std::vector<std::string> Entries(const CStrList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetLength(); ++i) out.push_back(list.GetTextAt(i, nullptr));
    return out;
}

}  // namespace

Bench::Bench() {
    wb::Host::Get().Reset();
    wb::Host::Get().SetQuiet(true);
    cwd_ = std::make_unique<fixture::ScopedCwd>(dir_.Path());
    store_ = wb::ProjectStore::FromYaml(kProject, "project.yaml", dir_ / "project.db");
    component_.reset(store_->OpenComponent("E-101"));
    if (!component_) throw std::runtime_error("no component E-101");
    paths_.msresult = dir_ / "MSRESULT";
    CqvODB created(0, paths_.msresult.c_str(), 1);
    if (!created.Exists()) throw std::runtime_error("MSRESULT not created");
    job_ = std::make_unique<CSelectionJob>(store_->Project(), component_.get(), store_->SimCase(),
                                           store_->DescriptionPath("E-101").c_str());
    job_->SetDatabases(paths_);
    job_->SetDesiredClass("C");
}

Bench::~Bench() {
    // The job goes first because it was given the component and parts of the store. The work
    // directory is left before dir_ itself is destroyed, which happens after this body.
    job_.reset();
    component_.reset();
    store_.reset();
    cwd_.reset();
    wb::Host::Get().Reset();
}

void Bench::LoadResults(const std::string& yaml) {
    wb::LoadObjectDatabase(yaml, "MSRESULT.yaml", paths_.msresult);
}

std::vector<std::string> Bench::Objects() const {
    CqvODB db(0, paths_.msresult.c_str(), 0);
    CStrList names;
    db.GetObjects(names);
    return Entries(names);
}

bool Bench::Has(const std::string& object) const {
    CqvGenericObject handle(0, paths_.msresult.c_str(), object.c_str(), 0, nullptr, 0);
    return handle.IsValid() && handle.Exists();
}

std::vector<std::string> Bench::List(const std::string& object, const std::string& slot) const {
    CqvGenericObject handle(0, paths_.msresult.c_str(), object.c_str(), 0, nullptr, 0);
    CqvSlot value;
    CStrList list;
    if (handle.GetValue(slot.c_str(), value)) {
        // A text slot is split, so "A\nB" gives two entries. A slot that is neither text nor list
        // leaves the result empty, just like a missing one.
        if (value.IsText()) list.AddTextList(value.Text(), '\n');
        if (value.IsList()) list = value.List();
    }
    return Entries(list);
}

std::vector<std::string> Bench::Slots(const std::string& object) const {
    CqvGenericObject handle(0, paths_.msresult.c_str(), object.c_str(), 0, nullptr, 0);
    CStrList names;
    handle.GetSlots(names, 0, 0);
    return Entries(names);
}

std::string Bench::Text(const std::string& object, const std::string& slot) const {
    CqvGenericObject handle(0, paths_.msresult.c_str(), object.c_str(), 0, nullptr, 0);
    std::string text;
    handle.GetValue(slot.c_str(), text);
    return text;
}

GradeLists::GradeLists(CSelectionJob& job, const std::vector<std::vector<std::string>>& lists)
    : job_(job) {
    job_.CreateGradeResultLists(kGradeCount);
    // Inner vectors beyond kGradeCount are ignored, and lists without a vector stay empty.
    for (int k = 0; k < kGradeCount && k < static_cast<int>(lists.size()); ++k)
        for (const std::string& entry : lists[k])
            list2_append_to_end(job_.GradeResultList(k), entry.c_str(), 0);
}

GradeLists::~GradeLists() { job_.FreeGradeResultLists(kGradeCount); }

}  // namespace results_test
