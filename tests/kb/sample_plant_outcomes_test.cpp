// What a materials engineer checks in the demo plant's selection: every component is run once
// with OK through the exported entry on the bundled knowledge base, and each row names the
// material the cost optimisation must choose for a slot, the candidates that must not be
// offered in any grade (316L in seawater, carbon steel in dilute acid or hot caustic), and
// the allowances that follow from the chosen grade's rate band over the 20-year life. A change
// of the knowledge base, the plant or the engine that breaks one of them fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "entry/matsel_export.h"
#include "host/qv_odb.h"
#include "host/qv_project.h"
#include "support/fixture.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

struct SlotOutcome {
    std::string chosen;                  // the component's value after the run
    std::set<std::string> candidates;    // every material stored for the slot, any grade
};

class SamplePlant : public ::testing::Test {
protected:
    // Runs every component of the demo plant once, in one work directory (one MSRESULT).
    static void SetUpTestSuite() {
        dir_ = new fixture::TempDir;
        fs::create_directories(*dir_ / "kb");
        fs::create_directories(*dir_ / "work");
        for (const auto& entry : fs::directory_iterator(fixture::SourceDir() + "/kb"))
            if (entry.path().extension() == ".yaml")
                wb::LoadObjectDatabaseFile(entry.path().string(), *dir_ / "kb");
        wb::Host::Get().Reset();
        wb::Host::Get().SetQuiet(true);
        wb::Host::Get().SetKnowledgeBase(*dir_ / "kb");
        wb::Host::Get().SetAnswer(wb::Answer::kOk);
        fixture::ScopedCwd cwd(*dir_ / "work");
        auto store = wb::ProjectStore::FromYaml(
            fixture::ReadFile(fixture::SourceDir() + "/examples/demo-plant.yaml"),
            "demo-plant.yaml", *dir_ / "plant.db");
        results_ = new std::map<std::string, int>;
        for (const std::string& name : store->ComponentNames()) {
            std::unique_ptr<CqvProjectObject> component(store->OpenComponent(name));
            (*results_)[name] = call_mat_selection(
                nullptr, nullptr, nullptr, nullptr, store->Project(), component.get(),
                store->SimCase(), nullptr, store->DescriptionPath(name).c_str());
        }
        store.reset();
        store_ = wb::ProjectStore::Open(*dir_ / "plant.db").release();
        wb::Host::Get().Reset();
    }
    static void TearDownTestSuite() {
        delete store_;
        delete results_;
        delete dir_;
        store_ = nullptr;
        results_ = nullptr;
        dir_ = nullptr;
    }

    static SlotOutcome Outcome(const std::string& component, const std::string& slot) {
        SlotOutcome outcome;
        std::unique_ptr<CqvProjectObject> item(store_->OpenComponent(component));
        if (!item) return outcome;
        item->GetValue(slot.c_str(), outcome.chosen);
        const std::string msresult = (fs::path(dir_->Path()) / "work" / "MSRESULT").string();
        CqvGenericObject results(0, msresult.c_str(), component.c_str(), 0, nullptr, 0);
        CqvSlot grade_objects;
        if (!results.IsValid() || !results.GetValue(slot.c_str(), grade_objects)) return outcome;
        for (const std::string& name : Texts(grade_objects)) {
            CqvGenericObject grade(0, msresult.c_str(), name.c_str(), 0, nullptr, 0);
            CqvSlot materials;
            if (grade.IsValid() && grade.GetValue("Material", materials))
                for (const std::string& material : Texts(materials))
                    outcome.candidates.insert(material);
        }
        return outcome;
    }

    static std::vector<std::string> Texts(const CqvSlot& slot) {
        std::vector<std::string> texts;
        if (slot.IsList()) {
            for (int i = 0; i < slot.List().GetLength(); ++i)
                texts.emplace_back(slot.List().GetTextAt(i));
        } else if (slot.IsText() && *slot.Text()) {
            texts.emplace_back(slot.Text());
        }
        return texts;
    }

    static fixture::TempDir* dir_;
    static wb::ProjectStore* store_;
    static std::map<std::string, int>* results_;
};

fixture::TempDir* SamplePlant::dir_ = nullptr;
wb::ProjectStore* SamplePlant::store_ = nullptr;
std::map<std::string, int>* SamplePlant::results_ = nullptr;

TEST_F(SamplePlant, EveryComponentRuns) {
    EXPECT_GE(results_->size(), 8u);
    for (const auto& [component, result] : *results_) EXPECT_EQ(result, 1) << component;
}

TEST_F(SamplePlant, ChoosesWhatAnEngineerWould) {
    struct Row {
        const char* component;
        const char* slot;
        const char* chosen;
        std::vector<std::string> never;
    };
    const std::vector<Row> rows = {
        // gas oil on the shell side, treated cooling water in the tubes
        {"E-101", "Shell material", "SA-516 70", {}},
        {"E-101", "Tube material", "SA-179", {}},
        // seawater: copper-nickel (titanium and nickel alloys also offered), never 316L
        {"E-102", "Tube material", "SB-111 C70600",
         {"SA-213 TP316L", "SA-213 TP316", "SA-213 TP304L", "SA-789 S32205", "SA-179"}},
        {"E-102", "Channel material", "SB-171 Cu-Ni 90/10",
         {"SA-240 316L", "SA-240 316", "SA-240 304L", "SA-240 2205", "SA-516 70"}},
        {"E-102", "Shell material", "SA-516 70", {}},
        // 50 % caustic at 266 F: a nickel alloy, not carbon steel or stainless steel
        {"E-103", "Tube material", "SB-163 N06600", {"SA-179", "SA-213 TP316L", "SA-213 TP304L"}},
        {"E-103", "Channel material", "SB-168 Alloy 600",
         {"SA-516 70", "SA-285 C", "SA-240 316L", "SA-240 304L"}},
        {"E-103", "Shell material", "SA-516 70", {}},
        // 98 % sulfuric acid at ambient: carbon steel
        {"T-101", "Shell material", "SA-516 70", {}},
        // 10 % caustic at 113 F: carbon steel, grade A below 149 F (stress relief only above
        // it); aluminium is attacked at any temperature
        {"T-102", "Shell material", "SA-516 70", {"SB-209 3003"}},
        // wet chlorine: titanium
        {"V-101", "Shell material", "SB-265 Ti Gr 2", {"SA-516 70", "SA-240 316L", "SA-240 304L"}},
        {"V-102", "Shell material", "SA-516 70", {}},
        // methanol (horizontal drum through the vertical vessel's logic): no titanium
        {"V-103 methanol drum", "Shell material", "SA-516 70", {"SB-265 Ti Gr 2"}},
        // 5 % hydrochloric acid at 122 F: C-276 (grade A to 149 F) before titanium (grade A to
        // 140 F); nickel 200's band (air-free acid) ends at 104 F; 316L and carbon steel are
        // grade D
        {"V-104", "Shell material", "SB-575 C-276",
         {"SB-162 Ni 200", "SB-162 Ni 201", "SA-240 316L", "SA-516 70"}},
        // rich amine at 158 F: carbon steel is grade C below 203 F, and its allowance still
        // costs less than 304L (B++), 316L or duplex (A)
        {"V-105 rich amine flash drum", "Shell material", "SA-516 70", {}},
        // 10 % sulfuric acid at 122 F: Alloy 20 castings, never carbon steel or 316
        {"P-101", "Casing material", "A351 CN7M", {"A216 WCB", "A351 CF3M", "A351 CF8M"}},
        {"P-101", "Impeller material", "A351 CN7M", {"A216 WCB", "A351 CF3M", "A351 CF8M"}},
        {"P-102", "Casing material", "A216 WCB", {}},
        // glacial acetic acid near boiling: 316L cladding, not 304L
        {"R-101", "Cladding material", "SA-240 316L", {"SA-240 304L", "SA-240 316"}},
        {"R-101", "Agitator material", "A351 CF8M", {}},
    };
    for (const Row& row : rows) {
        SlotOutcome outcome = Outcome(row.component, row.slot);
        EXPECT_EQ(outcome.chosen, row.chosen) << row.component << " " << row.slot;
        EXPECT_TRUE(outcome.candidates.count(row.chosen))
            << row.component << " " << row.slot << ": " << row.chosen << " is no candidate";
        for (const std::string& material : row.never)
            EXPECT_FALSE(outcome.candidates.count(material))
                << row.component << " " << row.slot << " offers " << material;
    }
}

// The chosen grade's band top in mils per year, over 20 years, in millimetres.
TEST_F(SamplePlant, GivesTheAllowanceOfTheChosenGrade) {
    struct Row {
        const char* component;
        const char* slot;
        double millimetres;
    };
    const std::vector<Row> rows = {
        {"T-101", "Corrosion allowance", 2.54},  // carbon steel, grade B (5 mpy)
        {"E-101", "Tube allowance", 4.064},      // carbon steel, grade C++ (8 mpy)
        {"V-101", "Corrosion allowance", 1.016}, // titanium, grade A (2 mpy)
        {"E-102", "Tube allowance", 1.524},      // copper-nickel, grade B++ (3 mpy)
        {"T-102", "Corrosion allowance", 1.016}, // carbon steel in 10 % caustic, grade A
        {"V-104", "Corrosion allowance", 1.016}, // C-276 in 5 % hydrochloric acid, grade A
        {"V-105 rich amine flash drum", "Corrosion allowance", 10.16},  // carbon steel, grade C (20 mpy)
    };
    for (const Row& row : rows) {
        std::unique_ptr<CqvProjectObject> item(store_->OpenComponent(row.component));
        ASSERT_TRUE(item) << row.component;
        double value = 0;
        std::string units;
        ASSERT_TRUE(item->GetValue(row.slot, value, units)) << row.component << " " << row.slot;
        EXPECT_NEAR(value, row.millimetres, 1e-9) << row.component << " " << row.slot;
        EXPECT_EQ(units, "MM") << row.component << " " << row.slot;
    }
}

}  // namespace
