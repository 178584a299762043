// Temperature-limit texts ("TEMP HI = 650 F") through the limit filter of the plate class,
// read from a real object database: one material with the text in its own slot, one that
// inherits it. Input: design-code choice, temperature choice, then the limit text.
#include <string>

#include "engine/selectors.h"
#include "engine/trace.h"
#include "entries.h"
#include "host/qv_lists.h"
#include "host/qv_odb.h"
#include "input.h"
#include "core/grade_scale.h"
#include "scratch.h"
#include "workbench.h"

namespace fuzz {

namespace {

class LimitSink : public engine::TraceSink {
public:
    void Limit(const engine::LimitTrace& limit) override { last = limit; ++count; }
    engine::LimitTrace last;
    int count = 0;
};

const std::string& LimitDatabase() {
    static const std::string path = [] {
        const std::string db = ScratchPath("LIMITS");
        wb::LoadObjectDatabase(R"(
objects:
  - name: Direct
  - name: Parent
  - name: Child
    inherits: Parent
)", "LIMITS.yaml", db);
        FastWrites(db);
        return db;
    }();
    return path;
}

}  // namespace

int TemperatureLimit(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    static const char* const kCodes[] = {"ASME", "BS 5500", "bs", "JIS", "jis", "", "B", "JISX"};
    SelectionRequest request;
    request.design_code = kCodes[in.Pick(8)];
    request.temperature = PickTemperature(in);
    request.concentration = 100;
    request.list_count = kGradeCount;
    const std::string text = in.Rest();
    const std::string stored(text.c_str());  // the host's text ends at a zero byte

    const std::string& path = LimitDatabase();
    CPlate plate;
    plate.BeginRun(&request);
    const std::string slot = plate.LimitSlotName();
    for (const char* name : {"Direct", "Parent"}) {
        CqvGenericObject object(0, path.c_str(), name, 0, nullptr, 0);
        FUZZ_CHECK(object.SetValue(slot.c_str(), text.c_str()) == 1, "writing the limit text");
    }

    LimitSink sink;
    engine::SetTraceSink(&sink);
    CqvODB db(0, path.c_str(), 0);
    int kept[2] = {};
    const char* const materials[] = {"Direct", "Child"};
    for (int i = 0; i < 2; ++i) {
        kept[i] = plate.CheckTemperatureLimit(db, materials[i]);
        FUZZ_CHECK(kept[i] == 0 || kept[i] == 1, "result");
        FUZZ_CHECK(sink.last.text == stored, "the limit text read back");
        FUZZ_CHECK(sink.last.kept == (kept[i] == 1), "traced decision");
        FUZZ_CHECK(!kept[i] || (sink.last.readable && sink.last.limit >= request.temperature),
                   "kept without a limit at or above the temperature");
    }
    FUZZ_CHECK(kept[0] == kept[1], "an inherited limit decides as its own does");

    // The filter over a grade list: what stays is in the database and within its limit.
    CStrList names;
    db.GetObjects(names);
    GradeList list = {"A", "Direct", "Child", "Nobody", "Direct"};
    plate.FilterGradeList(db, names, list);
    engine::SetTraceSink(nullptr);
    const size_t expected = kept[0] ? 4 : 1;
    FUZZ_CHECK(list.size() == expected, "filtered list of " + std::to_string(list.size()));
    plate.EndRun();
    return 0;
}

}  // namespace fuzz
