// Counts of the host calls a module makes, for the benchmarks (bench/): how many handles,
// reads and writes a run costs, the ordered record of its object-database reads (so that the
// floor benchmark can replay exactly those reads with plain SQLite), and a few timed spans
// (trial-name probes, evaluations, the optimisation between the status window's close and
// reopening). Everything is off by default; when off, each counted call costs one test of a
// flag. Counting is for one thread, as the host's calls are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/qv_api.h"

class CqvImpl;

namespace wb::counters {

enum Call : int {
    kOdbOpen,             // CqvODB constructed
    kOdbObjects,          // CqvODB::GetObjects
    kObjectOpen,          // CqvGenericObject constructed
    kObjectCheck,         // CqvGenericObject::IsValid, Exists
    kObjectDelete,        // CqvGenericObject::Delete
    kOdbRead,             // GetValue, GetValueWithInheritance on a database object
    kOdbList,             // GetSlots, LoadAllSlots on a database object
    kOdbWrite,            // SetValue on a database object
    kItemOpen,            // CqvProjectObject constructed (area, component, trial item)
    kItemCheck,           // CqvProjectObject::IsValid, Exists
    kItemCommit,          // CqvProjectObject::Commit
    kItemDelete,          // CqvProjectObject::Delete
    kItemEvaluate,        // CqvProjectObject::Evaluate
    kStreamOpen,          // CqvStream, CqvSimCaseObject, CqvProjectConfig constructed
    kConnector,           // GetConnectors, GetPortFunction, InstantiateConnector
    kProjectRead,         // GetValue, GetValueWithInheritance on a project object
    kProjectList,         // GetSlots, LoadAllSlots on a project object
    kProjectWrite,        // SetValue on a project object
    kStatus,              // status_init, status_write, status_close
    kCallCount
};

// The name of a call kind as the benchmark results print it ("odb_open", ...).
QV_API const char* CallName(Call call);

using Counts = std::array<std::uint64_t, kCallCount>;

// One object-database read, as the module asked for it.
struct Read {
    enum Op : std::uint8_t {
        kLookup,     // a handle opened on an object name (text: the object name)
        kSlot,       // one slot read (text: the slot name)
        kInherited,  // one slot read through the inheritance chain
        kSlotNames,  // the slot names of an object (GetSlots)
        kAllSlots,   // every slot with its value (LoadAllSlots)
        kObjects,    // every object name of a database (GetObjects)
    } op;
    std::uint32_t db;         // index into Paths()
    std::int64_t object = 0;  // the object's id in its file (0: none)
    std::string text;
};

// Counting on or off (off at start). Turning it on clears nothing.
QV_API void Enable(bool on);
QV_API bool Enabled();
// Clears the counts, the read record, the paths and the spans.
QV_API void Reset();
QV_API Counts Snapshot();
// Recording of the object-database reads (needs counting on); off at start.
QV_API void RecordReads(bool on);
QV_API const std::vector<Read>& Reads();
// The database files the reads name, by index.
QV_API const std::vector<std::string>& Paths();
// Timing of the spans below (needs counting on); off at start.
QV_API void Time(bool on);

struct Spans {
    // Trial-name probes: area or item handles opened with create 0 and asked nothing but
    // IsValid before they went. Their time runs from the first probe of a row of them to the
    // create (or use of a handle) that follows the last, the module's forming of names in
    // between included.
    std::uint64_t probes = 0;
    double probe_seconds = 0;
    std::uint64_t evaluations = 0;   // CqvProjectObject::Evaluate
    double evaluate_seconds = 0;
    double optimisation_seconds = 0;  // from the first status_close to the status_init after it
};
QV_API Spans TimedSpans();

// ---- called by the host's own code ----

extern QV_API bool g_enabled;
extern QV_API bool g_recording;
extern QV_API bool g_timing;
QV_API void CountSlow(Call call);
inline void Count(Call call) {
    if (g_enabled) CountSlow(call);
}
QV_API void RecordRead(Read::Op op, const std::string& path, std::int64_t object,
                       const std::string& text);
inline bool Recording() {
    return g_enabled && g_recording;
}
inline bool Timing() {
    return g_enabled && g_timing;
}
// Trial-name probe tracking: an area or item handle opened with create 0 (started at t0,
// from Now()), a call on it other than IsValid, and the handle's end.
QV_API double Now();
// Called before an area or item handle is opened: ends a stretch of probes at a create, and
// gives the time to pass to ItemOpened (Now() when a new stretch may begin).
QV_API double OpenTime(bool create);
QV_API void ItemOpened(const CqvImpl* impl, double t0, bool create);
QV_API void ItemUsed(const CqvImpl* impl);
QV_API void HandleGone(const CqvImpl* impl);
QV_API void EvaluateTook(double seconds);
QV_API void StatusWindow(bool opened);

}  // namespace wb::counters
