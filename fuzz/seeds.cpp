// Writes the seed corpora of the fuzz targets from the sample knowledge base, in each target's
// input form: every rule text, default-range text and temperature-limit text of kb/, every
// corrosion object as a selection input, and the YAML files of kb/ and examples/ as they are.
// Usage: fuzz_seeds OUTDIR (one folder per target is made under it).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entries.h"
#include "host/qv_lists.h"
#include "host/qv_odb.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

fs::path g_out;
int g_written = 0;

void Seed(const std::string& target, const std::string& bytes) {
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream(dir / ("kb-" + std::to_string(++g_written)), std::ios::binary) << bytes;
}

std::string Header(std::initializer_list<unsigned> bytes) {
    std::string out;
    for (unsigned b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

std::vector<std::string> Names(const CStrList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetLength(); ++i) out.emplace_back(list.GetTextAt(i));
    return out;
}

std::vector<std::string> Objects(const std::string& db_path) {
    CqvODB db(0, db_path.c_str(), 0);
    CStrList names;
    db.GetObjects(names);
    return Names(names);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    g_out = argv[1];
    fuzz::SampleKnowledgeBase();
    const std::vector<std::string> plates = Objects(fuzz::SampleDatabases().plate);

    // Corrosion objects: their rule texts, default ranges, and the whole object.
    for (const std::string& name : Objects(fuzz::SampleDatabases().material)) {
        if (name.find(" - Corrosion") == std::string::npos) continue;
        CqvGenericObject object(0, fuzz::SampleDatabases().material.c_str(), name.c_str(), 0, nullptr, 0);
        CStrList slot_list;
        object.GetSlots(slot_list);
        std::string ranges[2];
        std::string materials;
        for (const std::string& slot : Names(slot_list)) {
            std::string text;
            object.GetValue(slot.c_str(), text);
            if (slot == "Temperature" || slot == "Concentration") {
                Seed("default_range", text);
                ranges[slot == "Concentration"] = text;
                continue;
            }
            if (slot == "Type") continue;
            // grade C, 176 F, tolerance 10, defaults 32 to 212, traced; and grade A, 300 F.
            Seed("rule_text", Header({6, 1, 0, 0, 1}) + text);
            Seed("rule_text", Header({0, 7, 1, 1, 0}) + text);
            size_t index = 0;
            while (index < plates.size() && plates[index] != slot) ++index;
            materials += '\x1e';
            if (index < plates.size() && index < 0xE0)
                materials += static_cast<char>(index) + text;
            else
                materials += '\xe0' + slot + '\x1f' + text;
        }
        const std::string body = ranges[0] + '\x1e' + ranges[1] + materials;
        // Plate at 176 F for "C", Tube at 100 F for "B", Casting at 300 F for "A".
        Seed("selection", Header({0, 1, 6, 0, 0, 0}) + body);
        Seed("selection", Header({1, 0, 3, 0, 0, 2}) + body);
        Seed("selection", Header({3, 7, 0, 1, 4, 4}) + body);
        Seed("selection", Header({2, 3, 6, 2, 0, 5}) + body);
    }

    // Temperature limits of the plate and tube materials.
    for (const std::string* db : {&fuzz::SampleDatabases().plate, &fuzz::SampleDatabases().tubematl}) {
        for (const std::string& name : Objects(*db)) {
            CqvGenericObject object(0, db->c_str(), name.c_str(), 0, nullptr, 0);
            for (const char* slot : {"MAX T", "MAX T -BS", "MAX T -JIS"}) {
                std::string text;
                if (!object.GetValue(slot, text)) continue;
                Seed("temperature_limit", Header({0, 9}) + text);
                Seed("temperature_limit", Header({1, 10}) + text);
            }
        }
    }

    // YAML texts as they are.
    for (const char* folder : {"kb", "examples"}) {
        const fs::path dir = fs::path(MATSEL_SOURCE_DIR) / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& file : fs::directory_iterator(dir)) {
            if (file.path().extension() != ".yaml") continue;
            Seed(std::string(folder) == "kb" ? "odb_yaml" : "project_yaml", ReadAll(file.path()));
        }
    }
    std::printf("fuzz_seeds: %d seeds in %s\n", g_written, g_out.c_str());
    return 0;
}
