// A whole selection for one request over a corrosion object made from the input, on the
// sample knowledge base: dispatcher, grading loop with its relaxation, corrosion lookup, rule
// texts, equivalents and limits of the class. Input: class, temperature, desired grade and
// design-code choices, a flags byte (bits 0 and 1: the default ranges as numbers; bit 2: no
// starting tolerance), an equipment-key choice, then records separated by 0x1E: the
// "Temperature" text, the "Concentration" text, then one record per material slot: a byte
// choosing a material of the sample (or, from 0xE0 up, a name up to 0x1F), then its rule text.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/matl_sel.h"
#include "core/text.h"
#include "entries.h"
#include "host/qv_lists.h"
#include "host/qv_odb.h"
#include "input.h"
#include "platform/os.h"
#include "core/grade_scale.h"
#include "scratch.h"

namespace fuzz {

namespace {

const char* const kObject = "Fuzz Fluid - Corrosion";

std::vector<std::string> ObjectNames(const std::string& path) {
    CqvODB db(0, path.c_str(), 0);
    CStrList names;
    db.GetObjects(names);
    std::vector<std::string> out;
    for (int i = 0; i < names.GetLength(); ++i) out.emplace_back(names.GetTextAt(i));
    return out;
}

struct Sample {
    std::vector<std::string> plates;    // PLATE's objects: materials the plate class may keep
    std::vector<std::string> tubes;     // TUBEMATL's
    std::vector<std::string> keys;      // MENUTEXT "Process equipment" slots
};

const Sample& TheSample() {
    static const Sample sample = [] {
        SampleKnowledgeBase();
        FastWrites(SampleDatabases().material);
        Sample s;
        s.plates = ObjectNames(SampleDatabases().plate);
        s.tubes = ObjectNames(SampleDatabases().tubematl);
        CqvGenericObject menu(0, SampleDatabases().menutext.c_str(), "Process equipment", 0, nullptr, 0);
        CStrList keys;
        menu.GetSlots(keys);
        for (int i = 0; i < keys.GetLength(); ++i) s.keys.emplace_back(keys.GetTextAt(i));
        s.keys.emplace_back("NO SUCH KEY");
        return s;
    }();
    return sample;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The eight result lists of a request, freed at the end.
class ResultLists {
public:
    ResultLists() {
        for (auto& list : lists_) list = list2_create();
    }
    ~ResultLists() {
        for (auto list : lists_) list2_delete(list);
    }
    ResultLists(const ResultLists&) = delete;
    ResultLists& operator=(const ResultLists&) = delete;
    LIST2_HANDLE* data() { return lists_; }
    std::vector<std::string> Entries(int i) const {
        std::vector<std::string> out;
        for (int k = 0; k < lists_[i]->GetLength(); ++k) out.emplace_back(lists_[i]->GetTextAt(k));
        return out;
    }

private:
    LIST2_HANDLE lists_[kGradeCount] = {};
};

}  // namespace

int Selection(const std::uint8_t* data, std::size_t size) {
    const Sample& sample = TheSample();
    Input in(data, size);
    static const char* const kClasses[] = {"Plate", "Tube", "Clad Plate", "Casting", "plate", "Pipe"};
    static const char* const kGrades[] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D", "c", "Z"};
    static const char* const kCodes[] = {"ASME", "BS 5500", "JIS", "DIN"};
    const char* class_name = kClasses[in.Pick(6)];
    const double temperature = PickTemperature(in);
    const char* grade = kGrades[in.Pick(10)];
    const char* code = kCodes[in.Pick(4)];
    const unsigned flags = in.Byte();
    const std::string key = sample.keys[in.Pick(static_cast<unsigned>(sample.keys.size()))];

    // The corrosion object, made afresh.
    {
        CqvGenericObject old(0, SampleDatabases().material.c_str(), kObject, 0, nullptr, 0);
        if (old.IsValid()) old.Delete();
    }
    CqvGenericObject object(0, SampleDatabases().material.c_str(), kObject, 1, nullptr, 0);
    FUZZ_CHECK(object.IsValid(), "creating the corrosion object");
    const std::string ranges[2] = {in.Until('\x1e'), in.Until('\x1e')};
    const char* const range_slots[2] = {"Temperature", "Concentration"};
    for (int i = 0; i < 2; ++i) {
        if (flags & (1u << i))  // as a number slot
            object.SetValue(range_slots[i], platform::StrToDouble(ranges[i].c_str(), nullptr), "");
        else
            object.SetValue(range_slots[i], ranges[i].c_str());
    }
    while (!in.AtEnd()) {
        std::string record = in.Until('\x1e');
        if (record.empty()) continue;
        const auto choice = static_cast<unsigned char>(record[0]);
        std::string name, rules;
        if (choice < 0xE0) {
            name = sample.plates[choice % sample.plates.size()];
            rules = record.substr(1);
        } else {
            const size_t cut = record.find('\x1f');
            name = record.substr(1, cut == std::string::npos ? std::string::npos : cut - 1);
            rules = cut == std::string::npos ? "" : record.substr(cut + 1);
        }
        object.SetValue(name.c_str(), rules.c_str());
    }

    ResultLists lists;
    SelectionRequest request;
    request.temperature = temperature;
    request.concentration = 100;
    request.temperature_tolerance = request.concentration_tolerance = (flags & 4) ? 0 : 10;
    request.entry_name = "Shell material";
    request.equipment_key = key;
    request.design_code = code;
    request.fluid = "Fuzz Fluid";
    request.desired_grade = grade;
    request.databases = SampleDatabases();
    request.result_lists = lists.data();
    request.list_count = kGradeCount;

    CMatlSel selector;
    const int result = selector.Select(&request, class_name);
    FUZZ_CHECK(result == 0 || result == 1, "result " + std::to_string(result));

    // What comes back: the graded lists first, best grade first, each a grade of the scale at
    // or above the desired one followed by at least one material; empty lists after them.
    int desired = -1;
    for (int i = 0; i < kGradeCount; ++i)
        if (core::EqualNoCase(grade, kGradeScale[i])) desired = i;
    int previous = -1;
    bool ended = false;
    for (int k = 0; k < kGradeCount; ++k) {
        const std::vector<std::string> entries = lists.Entries(k);
        if (entries.empty()) {
            ended = true;
            continue;
        }
        FUZZ_CHECK(result == 1, "results of a failed selection");
        FUZZ_CHECK(!ended, "a graded list after an empty one");
        FUZZ_CHECK(entries.size() >= 2, "a grade without materials");
        int index = -1;
        for (int i = 0; i < kGradeCount; ++i)
            if (entries[0] == kGradeScale[i]) index = i;
        FUZZ_CHECK(index > previous, "grade '" + entries[0] + "' out of order");
        FUZZ_CHECK(index <= desired, "grade '" + entries[0] + "' worse than the desired one");
        previous = index;
        const std::string cls = class_name;
        for (size_t m = 1; m < entries.size(); ++m) {
            if (cls == "Plate" || cls == "plate")
                FUZZ_CHECK(Contains(sample.plates, entries[m]), "'" + entries[m] + "' not in PLATE");
            if (cls == "Tube")
                FUZZ_CHECK(Contains(sample.tubes, entries[m]), "'" + entries[m] + "' not in TUBEMATL");
        }
    }
    if (result)
        FUZZ_CHECK(request.confidence_factor > 0 && request.confidence_factor <= 1,
                   "confidence " + std::to_string(request.confidence_factor));
    return 0;
}

}  // namespace fuzz
