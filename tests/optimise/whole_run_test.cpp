// Whole runs through the exported entry on the bundled knowledge base and the demo plant's
// gas oil cooler E-101: with OK the cheapest candidates reach the component (committed), its
// description and the report's FINAL SELECTION, and the trial area is gone; with Cancel
// nothing is tried and the report has no FINAL SELECTION; a second run replaces the results
// and names its final-values object with "-1".
#include <gtest/gtest.h>

#include <filesystem>

#include "entry/matsel_export.h"
#include "optimise_bench.h"

namespace {

using optimise_test::NumberOf;
using optimise_test::TextOf;
namespace fs = std::filesystem;

// Gives the exported entry a plant of its own in a temporary directory: a knowledge base, a work
// directory and a project database with E-101 open. Run sets the host's answer and calls the
// entry, which leaves its report and results database in the work directory, where Report and
// Msresult find them. Reopen drops the open objects and reads the project from disk again, so that
// what a test sees afterwards was committed. The host is one object for the whole process, so it
// is reset at both ends.
class WholeRun {
public:
    WholeRun() {
        wb::Host::Get().Reset();
        wb::Host::Get().SetQuiet(true);
        fs::create_directories(dir_ / "kb");
        fs::create_directories(dir_ / "work");
        // Loads each YAML source into a database in the temporary knowledge base and skips other
        // files; the source directory is only read.
        for (const auto& entry : fs::directory_iterator(fixture::SourceDir() + "/kb"))
            if (entry.path().extension() == ".yaml")
                wb::LoadObjectDatabaseFile(entry.path().string(), dir_ / "kb");
        wb::Host::Get().SetKnowledgeBase(dir_ / "kb");
        // The run writes its output to the current directory, so this must be in place before Run
        // is called.
        cwd_ = std::make_unique<fixture::ScopedCwd>(dir_ / "work");
        wb::ProjectStore::FromYaml(
            fixture::ReadFile(fixture::SourceDir() + "/examples/demo-plant.yaml"),
            "demo-plant.yaml", dir_ / "project.db");
        Reopen();
    }
    // The component goes before the store it was opened from. The current directory is given back
    // before dir_ is removed, since some platforms refuse to delete a directory in use.
    ~WholeRun() {
        component_.reset();
        store_.reset();
        cwd_.reset();
        wb::Host::Get().Reset();
    }

    // The answer must be set beforehand because the question comes up inside the call. Clearing
    // the records makes Questions count this run alone.
    int Run(wb::Answer answer) {
        wb::Host::Get().SetAnswer(answer);
        wb::Host::Get().ClearRecords();
        return call_mat_selection(nullptr, nullptr, nullptr, nullptr, store_->Project(),
                                  component_.get(), store_->SimCase(), nullptr,
                                  store_->DescriptionPath("E-101").c_str());
    }
    // A reference taken from Component() before this call is dangling after it.
    void Reopen() {
        component_.reset();
        store_.reset();
        store_ = wb::ProjectStore::Open(dir_ / "project.db");
        component_.reset(store_->OpenComponent("E-101"));
    }
    CqvProjectObject& Component() { return *component_; }
    // The results database the run keeps in its work directory.
    std::string Msresult() const { return dir_ / "work/MSRESULT"; }
    CqvProject* Project() { return store_->Project(); }
    std::string DescriptionPath() const { return store_->DescriptionPath("E-101"); }
    std::string Report() const { return fixture::ReadFile(dir_ / "work/MATL_SEL.MRP"); }
    int Questions() const {
        int questions = 0;
        for (const wb::Record& r : wb::Host::Get().Records())
            questions += r.kind == wb::Record::kQuestion;
        return questions;
    }

private:
    // Declared first and so destroyed last, after everything that has files open in it.
    fixture::TempDir dir_;
    std::unique_ptr<fixture::ScopedCwd> cwd_;
    std::unique_ptr<wb::ProjectStore> store_;
    std::unique_ptr<CqvProjectObject> component_;
};

bool AreaExists(CqvProject* project, const char* name) {
    CqvProjectObject area(name, 155, project, 0);
    return area.IsValid() != 0;
}

// Cancel is a normal end, not a failure: the entry still returns 1 and writes the report with its
// list of materials.
TEST(WholeRun, CancelTriesNothing) {
    WholeRun run;
    EXPECT_EQ(run.Run(wb::Answer::kCancel), 1);
    EXPECT_EQ(run.Questions(), 1);
    EXPECT_FALSE(AreaExists(run.Project(), "__MSAREA_"));
    const std::string report = run.Report();
    EXPECT_EQ(report.find("FINAL SELECTION"), std::string::npos);
    EXPECT_NE(report.find("EXTENDED LIST OF MATERIALS"), std::string::npos);
    CqvGenericObject results(0, run.Msresult().c_str(), "E-101", 0, nullptr, 0);
    EXPECT_EQ(TextOf(results, "Final Slot Values"), "");
    // Reads the material back from the store; SA-179 is still there because nothing was committed
    // over it.
    run.Reopen();
    EXPECT_EQ(TextOf(run.Component(), "Tube material"), "SA-179");
}

TEST(WholeRun, OkWritesTheCheapestAndASecondRunStartsAfresh) {
    WholeRun run;
    ASSERT_EQ(run.Run(wb::Answer::kOk), 1);
    EXPECT_FALSE(AreaExists(run.Project(), "__MSAREA_"));
    std::vector<std::string> materials;
    {
        // The results object E-101 does not hold the chosen values itself. Its "Final Slot Values"
        // slot names a second object, and that one has a slot for each value.
        CqvGenericObject results(0, run.Msresult().c_str(), "E-101", 0, nullptr, 0);
        EXPECT_EQ(TextOf(results, "Final Slot Values"), "Final Slot Values--E-101");
        CqvGenericObject final_values(0, run.Msresult().c_str(), "Final Slot Values--E-101",
                                      0, nullptr, 0);
        ASSERT_TRUE(final_values.IsValid());
        CStrList names;
        CStrList values;
        final_values.LoadAllSlots(names, values, 0, QV_SLOT_ANY);
        ASSERT_FALSE(names.IsEmpty());
        // Every chosen value is on the committed component and on its description.
        run.Reopen();
        CqvGenericObject description(0, run.DescriptionPath().c_str(), "ZEK Component", 0,
                                     nullptr, 0);
        for (int i = 0; i < names.GetLength(); ++i) {
            const char* slot = names.GetTextAt(i, nullptr);
            CqvSlot chosen;
            final_values.GetValue(slot, chosen);
            // Numeric values are compared as number and units together, the others as plain text.
            // Only the texts are collected, to be looked for in the report below.
            if (chosen.IsNumber()) {
                EXPECT_GT(chosen.Number(), 0) << slot;
                EXPECT_EQ(NumberOf(run.Component(), slot), NumberOf(final_values, slot)) << slot;
                EXPECT_EQ(NumberOf(description, slot), NumberOf(final_values, slot)) << slot;
            } else {
                materials.push_back(chosen.Text());
                EXPECT_EQ(TextOf(run.Component(), slot), chosen.Text()) << slot;
                EXPECT_EQ(TextOf(description, slot), chosen.Text()) << slot;
            }
        }
    }
    EXPECT_FALSE(materials.empty());
    const std::string report = run.Report();
    ASSERT_NE(report.find("FINAL SELECTION"), std::string::npos);
    for (const std::string& material : materials)
        EXPECT_NE(report.find("  " + material), std::string::npos) << material;

    // The second run replaces the grade and allowance results under their base names and
    // keeps the first final-values object, so its own takes "-1".
    CStrList before;
    {
        // The inner scope closes the results database before the second run opens it.
        CqvODB db(0, run.Msresult().c_str(), 0);
        db.GetObjects(before);
    }
    ASSERT_EQ(run.Run(wb::Answer::kOk), 1);
    CStrList after;
    {
        CqvODB db(0, run.Msresult().c_str(), 0);
        db.GetObjects(after);
    }
    // Exactly one object more, with all earlier names still present, means the other results were
    // replaced in place: a suffixed copy of them would raise the count further.
    EXPECT_EQ(after.GetLength(), before.GetLength() + 1);
    for (int i = 0; i < before.GetLength(); ++i)
        EXPECT_TRUE(after.IsMember(before.GetTextAt(i, nullptr))) << before.GetTextAt(i, nullptr);
    CqvGenericObject results(0, run.Msresult().c_str(), "E-101", 0, nullptr, 0);
    // The slot now leads to the newest values, so a reader that follows it never lands on those of
    // the first run.
    EXPECT_EQ(TextOf(results, "Final Slot Values"), "Final Slot Values--E-101-1");
}

}  // namespace
