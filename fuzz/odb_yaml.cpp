// The object-database YAML loader. A refused text must be refused with an InputError (never
// another exception, never a crash) and leave no file; an accepted one must dump to a text
// that loads into the same database again, so that dump and load are each other's inverse.
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "entries.h"
#include "odb_store.h"
#include "scratch.h"
#include "workbench.h"

namespace fuzz {

namespace {
// Collects the dump in memory, so the same text can be loaded again and compared as a whole.
std::string Dump(const std::string& path) {
    std::ostringstream out;
    wb::DumpObjectDatabase(path, out);
    return out.str();
}

// Stricter than == for zeros and looser for NaN: 0.0 and -0.0 compare equal but differ in the sign
// bit, so they fail, while two NaNs fail == and pass through a != a && b != b.
bool SameNumber(double a, double b) { return a == b ? std::signbit(a) == std::signbit(b) : a != a && b != b; }

// Compares just the members that the shared kind selects. A number needs equal units too, so 5 in
// "F" and 5 in "C" differ.
bool SameValue(const SlotValue& a, const SlotValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case SlotValue::kText: return a.text == b.text;
        case SlotValue::kNumber: return SameNumber(a.number, b.number) && a.units == b.units;
        case SlotValue::kList: return a.list == b.list;
    }
    return false;
}

// Every object, its inherits and its slots in order, read from both files, compared exactly.
void ExpectSameDatabase(const std::string& a_path, const std::string& b_path,
                        const std::string& dumped) {
    auto a = wb::odb::Acquire(a_path, false);
    auto b = wb::odb::Acquire(b_path, false);
    FUZZ_CHECK(a && b, "a loaded database does not open");
    std::vector<std::string> a_names, b_names;
    FUZZ_CHECK(a->ListObjects(a_names) && b->ListObjects(b_names), "listing objects");
    // Order counts, since the vectors are compared element by element. Once they match, one loop
    // over a's names serves both databases.
    FUZZ_CHECK(a_names == b_names, "object names differ after dump and load:\n" + dumped);
    for (const std::string& name : a_names) {
        // Ids are looked up in each database separately, so an object may have different ids in
        // the two.
        const wb::odb::ObjectId ia = a->FindObject(name), ib = b->FindObject(name);
        std::string a_inherits, b_inherits;
        FUZZ_CHECK(a->Inherits(ia, a_inherits) && b->Inherits(ib, b_inherits), "inherits");
        FUZZ_CHECK(a_inherits == b_inherits, "inherits of '" + name + "' differs:\n" + dumped);
        std::vector<std::pair<std::string, SlotValue>> a_slots, b_slots;
        FUZZ_CHECK(a->ListSlots(ia, a_slots) && b->ListSlots(ib, b_slots), "listing slots");
        // Has to come before the loop, which indexes b_slots up to a's count.
        FUZZ_CHECK(a_slots.size() == b_slots.size(), "slot count of '" + name + "':\n" + dumped);
        for (std::size_t i = 0; i < a_slots.size(); ++i) {
            FUZZ_CHECK(a_slots[i].first == b_slots[i].first,
                       "slot name '" + a_slots[i].first + "' of '" + name + "':\n" + dumped);
            FUZZ_CHECK(SameValue(a_slots[i].second, b_slots[i].second),
                       "value of slot '" + a_slots[i].first + "' of '" + name + "':\n" + dumped);
        }
    }
}
}  // namespace

// An accepted text goes through load, dump, load and dump again. A refusal is a good result at the
// first load only; from there on it is a failure.
int OdbYaml(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string first = ScratchPath("ODB");
    const std::string second = ScratchPath("ODB2");
    std::error_code ec;
    // The path is the same for every input of the process, so a database left by an earlier one
    // would make the exists check below fail for a refused text.
    std::filesystem::remove(first, ec);
    try {
        wb::LoadObjectDatabase(text, "fuzz.yaml", first);
    } catch (const wb::InputError& e) {
        FUZZ_CHECK(std::string(e.what()).size() > 0, "a refusal without a reason");
        FUZZ_CHECK(e.line() >= 0, "a negative line");
        FUZZ_CHECK(!std::filesystem::exists(first), "a refused text left a database");
        return 0;
    }
    const std::string dumped = Dump(first);
    try {
        wb::LoadObjectDatabase(dumped, "dump.yaml", second);
    } catch (const wb::InputError& e) {
        // Fail does not return, so past this block the dump has been loaded into second.
        Fail(std::string("the dump does not load again: ") + e.what() + "\n--- dump:\n" + dumped);
    }
    ExpectSameDatabase(first, second, dumped);
    // Equal databases could still be written out differently, so the two texts are compared byte
    // for byte as well.
    const std::string again = Dump(second);
    FUZZ_CHECK(again == dumped, "dump, load, dump differs:\n--- first:\n" + dumped +
                                    "--- second:\n" + again);
    return 0;
}

}  // namespace fuzz
