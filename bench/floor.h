// The floor of a run: the object-database reads that the run made (recorded by the workbench's
// host counters), replayed directly with prepared SQLite statements on the same files and
// nothing else: one statement step per lookup or slot read, every column's bytes touched, no
// handles, no copies, no text forms. It is the least any host must pay for the same reads, and
// the benchmarks divide a run's time by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_counters.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class Floor {
  public:
    // Opens every file read-only and prepares the statements (not part of the floor). Throws
    // std::runtime_error when a file cannot be opened.
    Floor(const std::vector<std::string>& paths, std::vector<wb::counters::Read> reads);
    ~Floor();
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // Replays every read once, in order; gives the number of bytes the reads returned.
    std::uint64_t Replay();
    std::size_t Reads() const { return reads_.size(); }

  private:
    struct Db;
    std::vector<std::unique_ptr<Db>> dbs_;
    std::vector<wb::counters::Read> reads_;
};

// Records the object-database reads (and the host-call counts) of whatever f does.
template <typename F>
void RecordReads(F&& f, std::vector<std::string>& paths, std::vector<wb::counters::Read>& reads,
                 wb::counters::Counts* counts = nullptr) {
    wb::counters::Reset();
    wb::counters::Enable(true);
    wb::counters::RecordReads(true);
    f();
    wb::counters::RecordReads(false);
    wb::counters::Enable(false);
    paths = wb::counters::Paths();
    reads = wb::counters::Reads();
    if (counts) *counts = wb::counters::Snapshot();
    wb::counters::Reset();
}

}  // namespace bench
