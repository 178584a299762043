// Whole runs of the module, loaded by its exported name as the matsel command line loads it:
//   Call/<component>/<cancel|ok>  one call per component of the bundled demo plant;
//   Scale/<N>                     one run (Cancel) of the exchanger E-0002 on a generated
//                                 knowledge base of N materials, paired with the floor of its
//                                 reads;
//   Trials/1000                   an optimisation of 1000 trials (three times), with the share
//                                 of it spent finding free trial names;
// and, after the benchmarks, separate processes: one run at N = 1000 for its peak memory
// (bench_once), the load of the N = 100,000 knowledge base's YAML for its time and peak memory
// (bench_once --load), and a 1000-component plant through `matsel run --all --no`.
// With --figures FILE the derived figures are written there for bench_report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_env.h"
#include "floor.h"
#include "host_counters.h"
#include "module.h"
#include "results.h"
#include "spawn.h"

namespace fs = std::filesystem;

namespace {

bench::Figures g_figures;
constexpr const char* kScaledComponent = "E-0002";
constexpr int kTrials = 1000;
constexpr int kPlantComponents = 1000;
constexpr int kPlantMaterials = 100;
constexpr int kScaleSizes[] = {100, 1000, 5000, 10000, 100000};
constexpr int kLargestScale = 100000;
constexpr int kLoadMaterials = 100000;
constexpr int kProjectLoadComponents = 20000;

// Constructed on the first call and kept until the program ends, so the benchmarks all call
// through one loaded module.
const bench::Module& TheModule() {
    static bench::Module module;
    return module;
}

// main asks for this plant first, inside its try block, to learn the component names. A failure to
// build it therefore ends the program with exit code 1 before a benchmark starts.
bench::Plant& SamplePlant() {
    static bench::Plant plant(bench::SampleKb(),
                              (fs::path(bench::SourceDir()) / "examples" / "demo-plant.yaml").string(),
                              (fs::path(bench::WorkDir()) / "runs" / "sample").string());
    return plant;
}

// The plant of the scaling runs at N materials (its pristine store built on first use).
bench::Plant& ScaledPlant(int n) {
    // The library may enter BM_Scale several times for one N while it settles the iteration count,
    // and PeakMemory asks for N = 1000 again. The map makes these share one plant. If building
    // throws, the entry stays null and the next call tries again.
    static std::map<int, std::unique_ptr<bench::Plant>> plants;
    auto& plant = plants[n];
    if (!plant) {
        const fs::path kb = bench::EnsureKb(bench::ScalingOptions(n));
        plant = std::make_unique<bench::Plant>(
            (kb / "kb").string(), (kb / "plant.yaml").string(),
            (fs::path(bench::WorkDir()) / "runs" / ("n" + std::to_string(n))).string());
    }
    return *plant;
}

void Require(benchmark::State& state, int result) {
    if (result != 1) state.SkipWithError("the run gave 0");
}

// The flag given to Fresh matches the answer under test. Cancel runs share the one plant prepared
// before the loop, while OK runs get a new one per iteration with the clock stopped.
void BM_Call(benchmark::State& state, std::string component, bool ok) {
    bench::Plant& plant = SamplePlant();
    plant.Fresh(ok);
    int result = 1;
    for (auto _ : state) {
        if (ok) {
            // An OK run changes the component: every timed run starts from the same plant.
            state.PauseTiming();
            plant.Fresh(true);
            state.ResumeTiming();
        }
        result = TheModule().Call(plant.Store(), component);
    }
    Require(state, result);
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle
// pair: {4, 1, 3, 2} sorts to 1, 2, 3, 4, mid is 2, and the result is (2 + 3) / 2 = 2.5. An empty
// list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One run (Cancel) of the exchanger at N materials, and the floor of its reads, measured in
// pairs: each iteration times one run and then one replay of the run's reads, so that a
// change of the machine's load touches both alike. The reported time is the run's.
void BM_Scale(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Plant& plant = ScaledPlant(n);
    plant.Fresh(false);
    int result = TheModule().Call(plant.Store(), kScaledComponent);  // warm
    std::vector<std::string> paths;
    std::vector<wb::counters::Read> reads;
    wb::counters::Counts counts{};
    // One extra run, outside the timed loop, supplies both the reads to replay and the call
    // counts. It follows the warm-up call, so what is recorded is a repeat run like the timed
    // ones.
    bench::RecordReads([&] { result = TheModule().Call(plant.Store(), kScaledComponent); }, paths,
                       reads, &counts);
    const std::string prefix = "host_calls.n" + std::to_string(n) + ".";
    std::uint64_t total = 0;
    for (int c = 0; c < wb::counters::kCallCount; ++c) {
        g_figures.Set(prefix + wb::counters::CallName(static_cast<wb::counters::Call>(c)),
                      static_cast<double>(counts[static_cast<std::size_t>(c)]));
        total += counts[static_cast<std::size_t>(c)];
    }
    g_figures.Set(prefix + "total", static_cast<double>(total));
    bench::Floor floor(paths, std::move(reads));
    // An untimed replay first, so that the floor starts as warm as the run it is compared with.
    floor.Replay();
    std::vector<double> runs, floors, ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        result = TheModule().Call(plant.Store(), kScaledComponent);
        // t1 both ends the run and starts the replay, so no other work falls between the two
        // halves of a pair.
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(floor.Replay());
        const auto t2 = Clock::now();
        const double run = std::chrono::duration<double>(t1 - t0).count();
        const double replay = std::chrono::duration<double>(t2 - t1).count();
        // Needed because main registers this benchmark with UseManualTime: the library reports
        // just what is set here, which leaves the replay out of the result.
        state.SetIterationTime(run);
        runs.push_back(run);
        floors.push_back(replay);
        // A replay too short for the clock to see would divide by zero, so it is entered as 0.
        ratios.push_back(replay > 0 ? run / replay : 0);
    }
    state.counters["floor_reads"] = static_cast<double>(floor.Reads());
    state.counters["run_ms_min"] = *std::min_element(runs.begin(), runs.end()) * 1e3;
    state.counters["run_ms_median"] = Median(runs) * 1e3;
    state.counters["floor_ms_min"] = *std::min_element(floors.begin(), floors.end()) * 1e3;
    state.counters["floor_ms_median"] = Median(floors) * 1e3;
    // The median of the paired ratios, not the ratio of the medians. With runs of 10, 20, 12 ms
    // and floors of 5, 10, 4 ms the pairs give 2, 2, 3, hence 2, whereas the medians 12 and 5
    // would give 2.4.
    state.counters["floor_ratio"] = Median(ratios);
    Require(state, result);
}

void BM_Trials(benchmark::State& state) {
    bench::KbOptions options = bench::ScalingOptions(kTrials);
    // No generated plant is needed: a non-zero trial_candidates makes the generator write the
    // one-component trial plant that is opened below.
    options.components = 0;
    options.fluids = 4;
    options.trial_candidates = kTrials;
    const fs::path kb = bench::EnsureKb(options);
    static bench::Plant plant((kb / "kb").string(), (kb / "trial-plant.yaml").string(),
                              (fs::path(bench::WorkDir()) / "runs" / "trials").string());
    namespace c = wb::counters;
    // Each iteration is one whole optimisation; the figures are those of the iteration with
    // the median share (the machine's load moves single runs).
    std::vector<std::pair<double, c::Spans>> runs;
    int result = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // The fresh plant comes before the counters are reset and switched on, so preparing it
        // enters neither the spans nor the reported time.
        plant.Fresh(true);
        c::Reset();
        c::Enable(true);
        c::Time(true);
        state.ResumeTiming();
        result = TheModule().Call(plant.Store(), "V-1");
        state.PauseTiming();
        // Copied while timing is still on, before the switches below are turned off for the next
        // iteration's preparation.
        const c::Spans spans = c::TimedSpans();
        // The share is taken of the optimisation time outside the evaluations. With 10 s of
        // optimisation, 6 s of it evaluating and 1 s probing, the rest is 4 s and the share 1 / 4
        // = 0.25.
        const double rest = spans.optimisation_seconds - spans.evaluate_seconds;
        runs.emplace_back(rest > 0 ? spans.probe_seconds / rest : 0, spans);
        c::Time(false);
        c::Enable(false);
        state.ResumeTiming();
    }
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The three iterations set in main make this index 1, the middle one after sorting. Share and
    // spans thus come from the same real run and are not averaged. Both names refer into the
    // vector, which must not change from here on.
    const auto& [share, spans] = runs[runs.size() / 2];
    state.counters["evaluations"] = static_cast<double>(spans.evaluations);
    state.counters["probes"] = static_cast<double>(spans.probes);
    state.counters["optimisation_s"] = spans.optimisation_seconds;
    state.counters["evaluate_s"] = spans.evaluate_seconds;
    state.counters["probe_s"] = spans.probe_seconds;
    state.counters["probe_share"] = share;
    // The knowledge base was generated to give exactly kTrials trials. Any other count means a
    // different amount of work was measured, so the result is marked as an error.
    if (spans.evaluations != static_cast<std::uint64_t>(kTrials))
        state.SkipWithError("the optimisation did not make the expected number of trials");
    Require(state, result);
}

// ---- the separate processes ----

void PeakMemory() {
    bench::Plant& plant = ScaledPlant(1000);
    const std::string figures = (fs::path(bench::WorkDir()) / "once.figures").string();
    std::error_code ec;
    // Removes the figures of an earlier session, so that they cannot be read as this run's. The
    // error code overload keeps a failed removal from throwing.
    fs::remove(figures, ec);
    const std::string program = (fs::path(bench::BinDir()) / "bench_once").string();
    bench::ChildResult child =
        bench::Spawn({program, "--kb", plant.Kb(), "--pristine", plant.PristineDir(), "--work",
                      (fs::path(bench::WorkDir()) / "runs" / "once").string(), "--component",
                      kScaledComponent, "--figures", figures},
                     bench::WorkDir(), (fs::path(bench::WorkDir()) / "once.log").string());
    if (child.exit_code != 0) {
        std::fprintf(stderr, "bench_matsel: bench_once failed (see once.log)\n");
        return;
    }
    // The process's own high-water mark (VmHWM): wait4's ru_maxrss of a forked child also
    // holds what the parent had resident at the fork.
    bench::Figures once;
    if (once.Load(figures))
        for (const auto& [key, value] : once.Values()) g_figures.Set(key, value);
    // The peak is also stored under a second name, and only if the child reported it; otherwise
    // the figure stays absent and is not written as 0.
    if (once.Has("once.vm_hwm_mb")) g_figures.Set("peak_rss_mb", once.Get("once.vm_hwm_mb"));
}

// The load of every database of the N = 100,000 knowledge base from its YAML text, as
// `matsel odb load` makes it, in a process of its own (bench_once --load) for its time and its
// peak memory.
void LargeLoad() {
    const fs::path kb = bench::EnsureKb(bench::ScalingOptions(kLoadMaterials));
    const std::string figures = (fs::path(bench::WorkDir()) / "load.figures").string();
    std::error_code ec;
    fs::remove(figures, ec);
    const fs::path out = fs::path(bench::WorkDir()) / "runs" / "load";
    fs::remove_all(out, ec);
    const std::string program = (fs::path(bench::BinDir()) / "bench_once").string();
    bench::ChildResult child =
        bench::Spawn({program, "--load", (kb / "yaml").string(), "--work", out.string(),
                      "--figures", figures},
                     bench::WorkDir(), (fs::path(bench::WorkDir()) / "load.log").string());
    fs::remove_all(out, ec);
    if (child.exit_code != 0) {
        std::fprintf(stderr, "bench_matsel: the load failed (see load.log)\n");
        return;
    }
    bench::Figures load;
    if (!load.Load(figures)) return;
    for (const auto& [key, value] : load.Values()) g_figures.Set(key, value);
    if (load.Has("load.seconds")) g_figures.Set("load_100000_seconds", load.Get("load.seconds"));
    if (load.Has("load.vm_hwm_mb")) g_figures.Set("load_100000_mb", load.Get("load.vm_hwm_mb"));
    if (load.Has("load.yaml_mb")) g_figures.Set("load_100000_yaml_mb", load.Get("load.yaml_mb"));
    std::fprintf(stderr, "bench_matsel: load of %.0f MB of YAML: %.2f s, peak %.0f MB\n",
                 load.Get("load.yaml_mb"), load.Get("load.seconds"), load.Get("load.vm_hwm_mb"));
}

// The project store of a plant of kProjectLoadComponents components built from its text (a
// file read as a stream, as `matsel run` reads it), in a process of its own (bench_once
// --plant) for its time and its peak memory.
void ProjectLoad() {
    bench::KbOptions options = bench::ScalingOptions(kPlantMaterials);
    options.components = kProjectLoadComponents;
    const fs::path kb = bench::EnsureKb(options);
    const std::string figures = (fs::path(bench::WorkDir()) / "project-load.figures").string();
    std::error_code ec;
    fs::remove(figures, ec);
    const fs::path out = fs::path(bench::WorkDir()) / "runs" / "project-load";
    fs::remove_all(out, ec);
    const std::string program = (fs::path(bench::BinDir()) / "bench_once").string();
    bench::ChildResult child = bench::Spawn(
        {program, "--plant", (kb / "plant.yaml").string(), "--work", out.string(), "--figures",
         figures},
        bench::WorkDir(), (fs::path(bench::WorkDir()) / "project-load.log").string());
    fs::remove_all(out, ec);
    if (child.exit_code != 0) {
        std::fprintf(stderr, "bench_matsel: the project load failed (see project-load.log)\n");
        return;
    }
    bench::Figures load;
    if (!load.Load(figures)) return;
    for (const auto& [key, value] : load.Values()) g_figures.Set(key, value);
    if (load.Has("project_load.vm_hwm_mb"))
        g_figures.Set("project_load_mb", load.Get("project_load.vm_hwm_mb"));
    std::fprintf(stderr, "bench_matsel: project store of %d components from %.0f MB of YAML: %.2f s, peak %.0f MB\n",
                 kProjectLoadComponents, load.Get("project_load.yaml_mb"),
                 load.Get("project_load.seconds"), load.Get("project_load.vm_hwm_mb"));
}

void WholePlant() {
    const std::string matsel = (fs::path(bench::BinDir()) / "matsel").string();
    if (!fs::exists(matsel)) {
        std::fprintf(stderr, "bench_matsel: no %s: the plant run is left out\n", matsel.c_str());
        return;
    }
    bench::KbOptions options = bench::ScalingOptions(kPlantMaterials);
    options.components = kPlantComponents;
    const fs::path kb = bench::EnsureKb(options);
    bench::Plant plant((kb / "kb").string(), (kb / "plant.yaml").string(),
                       (fs::path(bench::WorkDir()) / "runs" / "plant").string());
    plant.Fresh(false);
    const std::string store = plant.StorePath();
    const std::string work = plant.WorkDir();
    const std::string kb_dir = plant.Kb();
    plant.Close();
    const std::string log = (fs::path(bench::WorkDir()) / "plant.log").string();
    fs::remove(log);
    bench::ChildResult child = bench::Spawn({matsel, "run", "--project", store, "--all", "--no",
                                             "--quiet", "--kb", kb_dir, "--workdir", work},
                                            work, log);
    std::fprintf(stderr, "bench_matsel: matsel run --all --no over %d components: exit %d, %.2f s\n",
                 kPlantComponents, child.exit_code, child.wall_seconds);
    if (child.exit_code != 0 && child.exit_code != 1) return;
    g_figures.Set("plant_1000_seconds", child.wall_seconds);
    g_figures.Set("plant_1000_cpu_seconds", child.user_seconds + child.system_seconds);
    g_figures.Set("plant_1000_exit", child.exit_code);

    // The plant report of that run: every component's results read back, the HTML page and
    // the CSV written. The run answered Cancel, so no candidate was priced: the figure is the
    // reading and writing of 1,000 components' candidates without their trial rows.
    const std::string report_log = (fs::path(bench::WorkDir()) / "report.log").string();
    bench::ChildResult report = bench::Spawn(
        {matsel, "report", "--workdir", work, "--project", store, "--kb", kb_dir, "--html",
         (fs::path(work) / "report.html").string(), "--csv",
         (fs::path(work) / "report.csv").string()},
        work, report_log);
    std::fprintf(stderr, "bench_matsel: matsel report over %d components: exit %d, %.2f s\n",
                 kPlantComponents, report.exit_code, report.wall_seconds);
    if (report.exit_code == 0) g_figures.Set("report_1000_seconds", report.wall_seconds);
}

void Derive(const bench::KeepingReporter& kept) {
    auto seconds = [&](const std::string& name) -> double {
        const auto* k = kept.Find(name);
        return k ? k->seconds : 0;
    };
    auto counter = [&](const std::string& name, const char* key) -> double {
        const auto* k = kept.Find(name);
        if (!k) return 0;
        auto it = k->counters.find(key);
        return it == k->counters.end() ? 0 : it->second;
    };
    for (int n : kScaleSizes) {
        const std::string name = "BM_Scale/" + std::to_string(n);
        const std::string tag = "n" + std::to_string(n);
        if (!kept.Find(name)) continue;
        g_figures.Set("run_ms_median." + tag, counter(name, "run_ms_median"));
        g_figures.Set("run_ms_min." + tag, counter(name, "run_ms_min"));
        g_figures.Set("floor_ms_median." + tag, counter(name, "floor_ms_median"));
        g_figures.Set("floor_ms_min." + tag, counter(name, "floor_ms_min"));
        g_figures.Set("floor_reads." + tag, counter(name, "floor_reads"));
        g_figures.Set("floor_ratio_" + std::to_string(n), counter(name, "floor_ratio"));
    }
    auto run_min = [&](int n) { return g_figures.Get("run_ms_min.n" + std::to_string(n)); };
    if (run_min(1000) > 0 && run_min(5000) > 0)
        g_figures.Set("scaling_5000_over_1000", run_min(5000) / run_min(1000));
    if (run_min(10000) > 0 && run_min(100000) > 0)
        g_figures.Set("scaling_100000_over_10000", run_min(100000) / run_min(10000));
    // The reads grow with the materials (one plant under the same conditions at every size):
    // the time per read of the fastest run shows whether the cost of each read grows with the
    // size, apart from how many there are.
    const auto per_read = [&](int n) {
        const double reads = g_figures.Get("floor_reads.n" + std::to_string(n));
        return reads > 0 ? run_min(n) * 1e3 / reads : 0.0;
    };
    for (int n : {1000, 10000, 100000})
        if (per_read(n) > 0) g_figures.Set("run_us_per_read.n" + std::to_string(n), per_read(n));
    if (per_read(10000) > 0 && per_read(100000) > 0) {
        g_figures.Set("reads_100000_over_10000", g_figures.Get("floor_reads.n100000") /
                                                     g_figures.Get("floor_reads.n10000"));
        g_figures.Set("per_read_100000_over_10000", per_read(100000) / per_read(10000));
    }
    if (run_min(100) > 0 && run_min(1000) > 0)
        g_figures.Set("scaling_1000_over_100", run_min(1000) / run_min(100));
    if (const auto* t = kept.Find("BM_Trials/1000")) {
        g_figures.Set("trial_name_share_1000", t->counters.at("probe_share"));
        g_figures.Set("trials_1000.probes", t->counters.at("probes"));
        g_figures.Set("trials_1000.probe_seconds", t->counters.at("probe_s"));
        g_figures.Set("trials_1000.optimisation_seconds", t->counters.at("optimisation_s"));
        g_figures.Set("trials_1000.evaluate_seconds", t->counters.at("evaluate_s"));
        g_figures.Set("trials_1000.run_seconds", t->seconds);
    }
    for (const std::string& component : SamplePlant().Components())
        for (const char* answer : {"cancel", "ok"}) {
            const double s = seconds("BM_Call/" + component + "/" + answer);
            if (s > 0) g_figures.Set("call_ms." + component + "." + answer, s * 1e3);
        }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string figures = bench::TakeFiguresOption(argc, argv);
    bool external = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-external") {
            external = false;
            for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    try {
        for (const std::string& component : SamplePlant().Components())
            for (bool ok : {false, true})
                benchmark::RegisterBenchmark(
                    ("BM_Call/" + component + (ok ? "/ok" : "/cancel")).c_str(),
                    [component, ok](benchmark::State& s) { BM_Call(s, component, ok); })
                    ->Unit(benchmark::kMillisecond);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_matsel: %s\n", e.what());
        return 1;
    }
    // A run at the largest size takes seconds: a fixed three, so that its fastest is one of
    // several as at the other sizes.
    auto* scale = benchmark::RegisterBenchmark("BM_Scale", BM_Scale);
    for (int n : kScaleSizes)
        if (n != kLargestScale) scale->Arg(n);
    scale->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Scale", BM_Scale)
        ->Arg(kLargestScale)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Trials", BM_Trials)
        ->Arg(kTrials)->Iterations(3)->Unit(benchmark::kSecond);

    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Derive(reporter);
    if (external) {
        PeakMemory();
        LargeLoad();
        ProjectLoad();
        WholePlant();
    }
    benchmark::Shutdown();
    if (!figures.empty()) g_figures.Save(figures);
    return 0;
}
