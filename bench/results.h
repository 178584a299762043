// Benchmark figures as plain "key value" lines, one file per benchmark program, merged by
// bench_report into build/bench/results.json (a dotted key becomes nested objects: the key
// host_calls.n1000.odb_read is {"host_calls": {"n1000": {"odb_read": ...}}}). The programs also
// share a console reporter that keeps every run's time, so that derived figures (ratios,
// shares) are computed from runs of the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class Figures {
  public:
    void Set(const std::string& key, double value) { values_[key] = value; }
    void SetText(const std::string& key, const std::string& text) { texts_[key] = text; }
    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    double Get(const std::string& key) const;
    // Writes every figure, numbers first, one "key value" or "key "text"" line each.
    void Save(const std::string& path) const;
    // Reads a file written by Save; false when it cannot be read.
    bool Load(const std::string& path);
    const std::map<std::string, double>& Values() const { return values_; }
    const std::map<std::string, std::string>& Texts() const { return texts_; }

  private:
    std::map<std::string, double> values_;
    std::map<std::string, std::string> texts_;
};

// The console reporter that also keeps, for every benchmark run (not aggregates), its mean
// real time per iteration in seconds and its counters, by benchmark name.
class KeepingReporter : public benchmark::ConsoleReporter {
  public:
    struct Kept {
        double seconds = 0;
        std::map<std::string, double> counters;
    };
    void ReportRuns(const std::vector<Run>& runs) override;
    // null when no run of that name was kept (filtered out, or failed). A name matches also
    // when the run's name goes on after it with "/" (the options Google Benchmark appends).
    const Kept* Find(const std::string& name) const;

  private:
    std::map<std::string, Kept> kept_;
};

// Parses and removes "--figures FILE" from argv; gives the file made absolute ("" when not
// given).
std::string TakeFiguresOption(int& argc, char** argv);

}  // namespace bench
