// The cost evaluator: a trial item's cards priced from the COST database beside the knowledge
// base, with the item's material and allowance (converted to M) taking part; what makes an
// evaluation fail; and that committed values are what is costed.
#include <string>

#include "host/qv_project.h"
#include "plant.h"

namespace {

const char* kCost = R"(objects:
  - name: SA-516 70
    slots: {Cost per kg: {number: 1.5}, Density: {number: 7850, units: KG/M3}}
  - name: SA-240 316L
    slots: {Cost per kg: {number: 6}, Density: {number: 8000}}
  - name: Light alloy
    slots: {Cost per kg: {number: 2}, Density: {number: 2700, units: LB}}
  - name: No density
    slots: {Cost per kg: {number: 6}}
)";

const char* kShell =
    "part=Shell material; material=SA-516 70; volume=0.35; area=30; allowance=Shell allowance\n"
    "fixed=12000";

class CostTest : public plant::PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        fixture::WriteDatabases(dir_.Path(), {{"COST", kCost}});
        wb::Host::Get().SetKnowledgeBase(dir_.Path());
        store_ = Build();
        area_ = std::make_unique<CqvProjectObject>("__MSAREA_", 155, store_->Project(), 1);
    }

    // A new trial item with these values, committed.
    std::unique_ptr<CqvProjectObject> Item(const char* cards, const char* material,
                                           double allowance, const char* units) {
        std::string name = "E-101-" + std::to_string(++items_);
        auto item = std::make_unique<CqvProjectObject>(name.c_str(), 1705, area_.get(), 1);
        if (cards) item->SetValue("cards", cards);
        if (material) item->SetValue("Shell material", material);
        if (allowance > 0) item->SetValue("Shell allowance", allowance, units);
        item->Commit();
        return item;
    }

    std::unique_ptr<wb::ProjectStore> store_;
    std::unique_ptr<CqvProjectObject> area_;
    int items_ = 0;
};

int Evaluate(CqvProjectObject& item) {
    int r1 = 7, r2 = 7, r3 = 7;
    return item.Evaluate("TEMP.IRP", QV_SPECS_COST_ITEM, &r1, &r2, &r3);
}

TEST_F(CostTest, DirectCostOfTheCards) {
    struct Row {
        const char* cards;
        const char* material;  // the item's material slot, or null
        double allowance;      // the item's allowance slot (0: none)
        const char* units;
        double cost;
    } rows[] = {
        // fixed + 1.5 x 7850 x 0.35
        {kShell, nullptr, 0, "", 12000 + 4121.25},
        // the item's material wins; 3 MM is 0.003 M: 6 x 8000 x (0.35 + 30 x 0.003)
        {kShell, "SA-240 316L", 3, "MM", 12000 + 21120},
        // 0.125 INCHES is 0.003175 M
        {kShell, nullptr, 0.125, "INCHES", 12000 + 11775 * (0.35 + 30 * 0.003175)},
        // a part without an allowance slot ignores the item's allowance
        {"part=Shell material; material=SA-516 70; volume=0.35; area=30", nullptr, 3, "MM",
         4121.25},
        // blanks, empty fields and empty lines do not matter
        {"\n  part = Shell material ;material=SA-516 70 ;; volume = 0.35;area= 30 ;\n\n", nullptr,
         0, "", 4121.25},
        {"fixed=250.5", nullptr, 0, "", 250.5},
        // two parts
        {"part=Shell material; material=SA-516 70; volume=1; area=0\n"
         "part=Tube material; material=SA-240 316L; volume=0.5; area=0",
         nullptr, 0, "", 11775 + 24000},
    };
    for (const Row& row : rows) {
        auto item = Item(row.cards, row.material, row.allowance, row.units);
        ASSERT_EQ(Evaluate(*item), 1) << row.cards;
        double cost = 0;
        std::string units;
        ASSERT_EQ(item->GetValue("Direct Costs", cost, units), 1) << row.cards;
        EXPECT_NEAR(cost, row.cost, 1e-6) << row.cards;
        EXPECT_EQ(units, "USD");
        // The cost is stored: another handle reads it.
        CqvProjectObject other(item->ObjectName(), 1705, area_.get(), 0);
        EXPECT_EQ(other.GetValue("Direct Costs", cost, units), 1);
    }
}

TEST_F(CostTest, EvaluationsThatFail) {
    struct Row {
        const char* cards;
        const char* material;
        double allowance;
        const char* units;
    } rows[] = {
        {nullptr, nullptr, 0, ""},  // no cards
        {"", nullptr, 0, ""},
        {kShell, "Unobtainium", 0, ""},  // no COST object
        {kShell, "", 0, ""},    // an empty material is no material, not the cards' one
        {kShell, "  ", 0, ""},
        {"part=Shell material; material=No density; volume=1; area=0", nullptr, 0, ""},
        {"part=Shell material; material=Light alloy; volume=1; area=0", nullptr, 0, ""},
        {kShell, nullptr, 3, "DEG F"},  // an allowance that is no length
        {"part=Shell material; volume=1; area=0", nullptr, 0, ""},
        {"part=Shell material; material=SA-516 70; volume=lots; area=0", nullptr, 0, ""},
        {"part=Shell material; material=SA-516 70; volume=1", nullptr, 0, ""},
        {"part=Shell material; material=SA-516 70; volume=1; area=0; colour=red", nullptr, 0, ""},
        {"part=Shell material; material=SA-516 70; volume=1; volume=2; area=0", nullptr, 0, ""},
        {"part=Shell material material=SA-516 70; volume=1; area=0", nullptr, 0, ""},
        {"fixed=1\nfixed=2", nullptr, 0, ""},
        {"fixed=some", nullptr, 0, ""},
    };
    for (const Row& row : rows) {
        auto item = Item(row.cards, row.material, row.allowance, row.units);
        EXPECT_EQ(Evaluate(*item), 0) << (row.cards ? row.cards : "(no cards)");
        double cost = 0;
        std::string units;
        EXPECT_EQ(item->GetValue("Direct Costs", cost, units), 0);
    }
    // Only items are costed.
    EXPECT_EQ(Evaluate(*area_), 0);
}

TEST_F(CostTest, WithoutCostDatabaseNothingIsPriced) {
    wb::Host::Get().SetKnowledgeBase(dir_ / "nowhere");
    auto item = Item(kShell, nullptr, 0, "");
    EXPECT_EQ(Evaluate(*item), 0);
    auto fixed_only = Item("fixed=10", nullptr, 0, "");
    EXPECT_EQ(Evaluate(*fixed_only), 1);
}

TEST_F(CostTest, CommittedValuesAreWhatIsCosted) {
    auto item = Item(kShell, nullptr, 0, "");
    item->SetValue("Shell material", "SA-240 316L");  // not committed
    ASSERT_EQ(Evaluate(*item), 1);
    double cost = 0;
    std::string units;
    item->GetValue("Direct Costs", cost, units);
    EXPECT_NEAR(cost, 12000 + 4121.25, 1e-6);
    item->Commit();
    ASSERT_EQ(Evaluate(*item), 1);
    item->GetValue("Direct Costs", cost, units);
    EXPECT_NEAR(cost, 12000 + 6 * 8000 * 0.35, 1e-6);

    // The plant's own component is costed from its cards too.
    std::unique_ptr<CqvProjectObject> exchanger(store_->OpenComponent("E-101"));
    ASSERT_EQ(Evaluate(*exchanger), 1);
    exchanger->GetValue("Direct Costs", cost, units);
    EXPECT_NEAR(cost, 12000 + 4121.25, 1e-6);
}

}  // namespace
