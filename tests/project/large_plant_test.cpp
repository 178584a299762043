// A plant read part by part gives the store that reading the whole document gave, row for
// row with the same ids: from a text in the usual order of its parts, from the same parts in
// the reverse order (built again kind by kind), and from a file read as a stream. The kept
// contents were made by the loader that read the whole document.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "generated_plant.h"
#include "support/fixture.h"
#include "workbench.h"

namespace {

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string Built(const std::string& text, const fixture::TempDir& dir, const char* store) {
    wb::ProjectStore::FromYaml(text, "plant.yaml", dir / store);
    return plant::StoreContent(dir / store);
}

TEST(GeneratedPlant, PartsInEitherOrderGiveTheKeptStore) {
    fixture::TempDir dir;
    const std::string kept =
        fixture::ReadFile(fixture::SourceDir() + "/tests/project/golden/generated-plant-6.store");
    EXPECT_EQ(Built(plant::GeneratedPlant(6, false), dir, "in-order"), kept);
    EXPECT_EQ(Built(plant::GeneratedPlant(6, true), dir, "reversed"), kept);
}

TEST(GeneratedPlant, FourHundredComponentsReadFromAFileGiveTheKeptStore) {
    fixture::TempDir dir;
    const std::string file = dir / "plant.yaml";
    fixture::WriteFile(file, plant::GeneratedPlant(400, false));
    std::ifstream in(file, std::ios::binary);
    auto store = wb::ProjectStore::FromYaml(in, file, dir / "streamed");
    EXPECT_EQ(store->ComponentNames().size(), 400u);
    store.reset();
    const std::string streamed = plant::StoreContent(dir / "streamed");
    EXPECT_EQ(Fnv1a(streamed), 0x2ae3e3e09270567dull) << "the store differs from the kept one";
    EXPECT_EQ(Built(plant::GeneratedPlant(400, true), dir, "reversed"), streamed);
}

}  // namespace
