// The cost of the trace seam when no sink is installed (the default): one load and one test per
// decision. Measured three ways: the check alone; the engine's rule-text evaluation over the
// bundled knowledge base with no sink and with a sink that keeps nothing (what formatting the
// reports would cost); and a whole run of one sample component, again without and with a sink.
// With no sink the evaluation and the run are those of a build without the seam, within noise.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_env.h"
#include "engine/selectors.h"
#include "engine/trace.h"
#include "run/run_trace.h"
#include "entry/matsel_export.h"
#include "host/qv_odb.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

// A sink of both traces that receives every report and only counts the most frequent ones.
class NullSink : public engine::TraceSink, public run_control::TraceSink {
public:
    void RuleLine(const engine::RuleLineTrace&) override { ++reports; }
    void Limit(const engine::LimitTrace&) override { ++reports; }
    void Connection(const run_control::ConnectionTrace&) override { ++reports; }
    void StreamRead(const run_control::StreamReadTrace&) override { ++reports; }
    void EquivalentAdded(const std::string&, const std::string&, const std::string&) override {
        ++reports;
    }
    void Mapped(const std::string&, const std::string&, const std::string&, const std::string&,
                bool) override {
        ++reports;
    }
    void Entry(const run_control::EntryTrace&) override { ++reports; }
    long reports = 0;
};

// Installs a NullSink for its lifetime when on.
class MaybeSink {
public:
    explicit MaybeSink(bool on) {
        if (on) {
            engine::SetTraceSink(&sink_);
            run_control::SetTraceSink(&sink_);
        }
    }
    ~MaybeSink() {
        engine::SetTraceSink(nullptr);
        run_control::SetTraceSink(nullptr);
    }
    MaybeSink(const MaybeSink&) = delete;
    MaybeSink& operator=(const MaybeSink&) = delete;

    long Reports() const { return sink_.reports; }

private:
    NullSink sink_;
};

const char* Label(bool on) { return on ? "sink installed" : "no sink"; }

std::string SampleKb() {
    static std::string dir = [] {
        const fs::path out = fs::path(bench::WorkDir()) / "trace" / "kb";
        for (const auto& entry : fs::directory_iterator(fs::path(bench::SourceDir()) / "kb"))
            if (entry.path().extension() == ".yaml")
                wb::LoadObjectDatabaseFile(entry.path().string(), out.string());
        return out.string();
    }();
    return dir;
}

void BM_SinkCheck(benchmark::State& state) {
    for (auto _ : state) {
        engine::TraceSink* sink = engine::GetTraceSink();
        benchmark::DoNotOptimize(sink);
        if (sink) state.SkipWithError("a sink is installed");
    }
}
BENCHMARK(BM_SinkCheck);

// Every rule text of every corrosion object, evaluated as a sweep does.
void BM_RuleTexts(benchmark::State& state) {
    const bool on = state.range(0) != 0;
    const std::string material = (fs::path(SampleKb()) / "MATERIAL").string();
    std::vector<std::pair<std::string, std::string>> rules;
    {
        CqvODB db(0, material.c_str(), 0);
        CStrList objects;
        db.GetObjects(objects);
        for (int i = 0; i < objects.GetLength(); ++i) {
            const std::string name = objects.GetTextAt(i);
            if (name.find(" - Corrosion") == std::string::npos) continue;
            CqvGenericObject object(0, material.c_str(), name.c_str(), 0, nullptr, 0);
            CStrList slots, values;
            object.LoadAllSlots(slots, values);
            for (int s = 0; s < slots.GetLength(); ++s) {
                const std::string slot = slots.GetTextAt(s);
                if (slot != "Temperature" && slot != "Concentration" && slot != "Type")
                    rules.emplace_back(slot, values.GetTextAt(s));
            }
        }
    }
    SelectionRequest request;
    request.temperature = 150;
    request.concentration = 100;
    request.temperature_tolerance = 10;
    request.concentration_tolerance = 10;
    request.desired_grade = "C";
    request.design_code = "ASME";
    request.list_count = 8;
    CPlate plate;
    plate.BeginRun(&request);
    plate.SetCorrosionObjectName("Bench - Corrosion");
    plate.DefaultTemperature() = {32, 400};
    plate.DefaultConcentration() = {0, 100};
    plate.SetMaxGradeIndex(plate.GradeIndex("D"));
    MaybeSink sink(on);
    for (auto _ : state) {
        for (const auto& [name, text] : rules) plate.ApplyRuleText(name.c_str(), text.c_str());
        for (GradeList& list : plate.GradeLists()) list.resize(1);
    }
    plate.EndRun();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rules.size()));
    state.SetLabel(Label(on));
}
BENCHMARK(BM_RuleTexts)->Arg(0)->Arg(1);

// One whole run of a sample component (set-up, every entry, results store, report), Cancel.
void BM_WholeRun(benchmark::State& state) {
    const bool on = state.range(0) != 0;
    const fs::path work = fs::path(bench::WorkDir()) / "trace" / (on ? "run-on" : "run-off");
    fs::create_directories(work);
    wb::Host& host = wb::Host::Get();
    host.Reset();
    host.SetKnowledgeBase(SampleKb());
    host.SetSetting("Report viewer", "");
    host.SetAnswer(wb::Answer::kCancel);
    host.SetQuiet(true);
    std::unique_ptr<wb::ProjectStore> store = wb::ProjectStore::FromYaml(
        bench::ReadText((fs::path(bench::SourceDir()) / "examples" / "demo-plant.yaml").string()),
        "demo-plant.yaml", (work / "plant.store").string());
    std::unique_ptr<CqvProjectObject> component(store->OpenComponent("E-101"));
    const std::string description = store->DescriptionPath("E-101");
    bench::ScopedCwd cwd(work.string());
    MaybeSink sink(on);
    for (auto _ : state) {
        host.ClearRecords();
        const int result = call_mat_selection(nullptr, nullptr, nullptr, nullptr, store->Project(),
                                              component.get(), store->SimCase(), nullptr,
                                              description.c_str());
        if (result != 1) state.SkipWithError("the run gave 0");
    }
    if (on)
        state.counters["reports_per_run"] =
            static_cast<double>(sink.Reports()) / static_cast<double>(state.iterations());
    state.SetLabel(Label(on));
}
BENCHMARK(BM_WholeRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
