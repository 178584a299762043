// Host-call counts, read record and timed spans for the benchmarks (see host_counters.h).
#include "host_counters.h"

#include <chrono>
#include <unordered_map>

namespace wb::counters {

bool g_enabled = false;
bool g_recording = false;
bool g_timing = false;

namespace {

// The area or item handle opened last with create 0: a probe when it goes having been asked
// nothing but IsValid. Probes are opened and let go one at a time, so one is followed.
struct Probe {
    const CqvImpl* impl = nullptr;
    double t0 = 0;
    bool used = false;
};

// Consecutive probes (a module's search for a free name) are timed as one stretch, from the
// first probe's opening to the create or the use of a handle that follows the last one, so
// that what the module does between them (forming the next name) counts too, and the clock is
// read twice a stretch, not at every probe.
struct Stretch {
    bool open = false;
    double start = 0;
};

struct State {
    Counts counts{};
    std::vector<Read> reads;
    std::vector<std::string> paths;
    std::unordered_map<std::string, std::uint32_t> path_index;
    Probe item;
    Stretch stretch;
    Spans spans;
    double window_closed_at = -1;  // the first status_close, while no status_init followed
    bool optimisation_seen = false;
};

State& S() {
    static State state;
    return state;
}

const char* const kNames[kCallCount] = {
    "odb_open",      "odb_objects",  "object_open",   "object_check", "object_delete",
    "odb_read",      "odb_list",     "odb_write",     "item_open",    "item_check",
    "item_commit",   "item_delete",  "item_evaluate", "stream_open",  "connector",
    "project_read",  "project_list", "project_write", "status",
};

}  // namespace

const char* CallName(Call call) {
    return call >= 0 && call < kCallCount ? kNames[call] : "?";
}

void Enable(bool on) { g_enabled = on; }
bool Enabled() { return g_enabled; }

void Reset() {
    State& s = S();
    s.counts.fill(0);
    s.reads.clear();
    s.paths.clear();
    s.path_index.clear();
    s.item = Probe();
    s.stretch = Stretch();
    s.spans = Spans();
    s.window_closed_at = -1;
    s.optimisation_seen = false;
}

Counts Snapshot() { return S().counts; }
void RecordReads(bool on) { g_recording = on; }
const std::vector<Read>& Reads() { return S().reads; }
const std::vector<std::string>& Paths() { return S().paths; }
void Time(bool on) { g_timing = on; }
Spans TimedSpans() { return S().spans; }

void CountSlow(Call call) {
    if (call >= 0 && call < kCallCount) ++S().counts[call];
}

void RecordRead(Read::Op op, const std::string& path, std::int64_t object,
                const std::string& text) {
    State& s = S();
    auto [it, added] = s.path_index.emplace(path, static_cast<std::uint32_t>(s.paths.size()));
    if (added) s.paths.push_back(path);
    s.reads.push_back(Read{op, it->second, object, text});
}

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
void EndStretch(State& s) {
    if (!s.stretch.open) return;
    s.spans.probe_seconds += Now() - s.stretch.start;
    s.stretch = Stretch();
}
}  // namespace

double OpenTime(bool create) {
    if (!Timing()) return 0;
    State& s = S();
    if (create) {
        EndStretch(s);  // before the create's own work
        return 0;
    }
    return s.stretch.open ? 0 : Now();  // within a stretch only its end is timed
}

void ItemOpened(const CqvImpl* impl, double t0, bool create) {
    if (!Timing() || create) return;
    S().item = Probe{impl, t0, false};
}

void ItemUsed(const CqvImpl* impl) {
    if (!Timing()) return;
    State& s = S();
    EndStretch(s);
    if (s.item.impl == impl) s.item.used = true;
}

void HandleGone(const CqvImpl* impl) {
    if (!Timing()) return;
    State& s = S();
    if (s.item.impl != impl || !impl) return;
    if (!s.item.used) {
        ++s.spans.probes;
        if (!s.stretch.open) {
            s.stretch.open = true;
            s.stretch.start = s.item.t0;
        }
    }
    s.item = Probe();
}

void EvaluateTook(double seconds) {
    if (!Timing()) return;
    ++S().spans.evaluations;
    S().spans.evaluate_seconds += seconds;
}

void StatusWindow(bool opened) {
    if (!Timing()) return;
    State& s = S();
    EndStretch(s);
    if (s.optimisation_seen) return;
    if (!opened && s.window_closed_at < 0) {
        s.window_closed_at = Now();
    } else if (opened && s.window_closed_at >= 0) {
        s.spans.optimisation_seconds = Now() - s.window_closed_at;
        s.optimisation_seen = true;
    }
}

}  // namespace wb::counters
