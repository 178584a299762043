// What the project store remembers for speed (the answers of Find and Exists inside the read
// transaction its handles share) must never outlive the truth: its own creates and deletes
// are seen at once, and a commit by another connection is seen by the next handle.
#include <memory>
#include <string>

#include "host/qv_project.h"
#include "plant.h"

namespace {

class StoreMemoryTest : public plant::PlantTest {};

bool ItemThere(CqvProjectObject& area, const char* name) {
    return CqvProjectObject(name, 1705, &area, 0).IsValid() != 0;
}

TEST_F(StoreMemoryTest, OwnCreatesAndDeletesAreSeenAtOnce) {
    auto store = Build();
    std::unique_ptr<CqvProjectObject> component(store->OpenComponent("E-101"));  // holds
    CqvProjectObject area("AREA-T", 155, store->Project(), 1);
    ASSERT_TRUE(area.IsValid());
    EXPECT_FALSE(ItemThere(area, "E-101-1"));  // remembered as absent
    {
        CqvProjectObject made("E-101-1", 1705, &area, 1);
        ASSERT_TRUE(made.IsValid());
        made.Commit();
    }
    EXPECT_TRUE(ItemThere(area, "E-101-1"));
    CqvProjectObject again("E-101-1", 1705, &area, 0);
    ASSERT_TRUE(again.IsValid());
    ASSERT_EQ(area.Delete(), 1);  // removes the item with the area
    EXPECT_FALSE(again.IsValid());
    EXPECT_FALSE(area.IsValid());
    EXPECT_FALSE(CqvProjectObject("AREA-T", 155, store->Project(), 0).IsValid());
}

TEST_F(StoreMemoryTest, AnotherConnectionsCommitIsSeen) {
    auto store = Build();
    {
        CqvProjectObject area("AREA-T", 155, store->Project(), 1);
        ASSERT_TRUE(area.IsValid());
        EXPECT_FALSE(ItemThere(area, "X-1"));
    }
    auto other = wb::ProjectStore::Open(StorePath());
    {
        CqvProjectObject area("AREA-T", 155, other->Project(), 0);
        ASSERT_TRUE(area.IsValid());
        CqvProjectObject made("X-1", 1705, &area, 1);
        ASSERT_TRUE(made.IsValid());
    }
    CqvProjectObject area("AREA-T", 155, store->Project(), 0);
    ASSERT_TRUE(area.IsValid());
    EXPECT_TRUE(ItemThere(area, "X-1"));
}

}  // namespace
