// The selection engine on its own (linked to the module's internals): rule-text parsing and
// evaluation over the bundled knowledge base's rule texts, and one selector run per material
// class on generated knowledge bases of N materials, each against the floor of its reads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench_env.h"
#include "engine/matl_sel.h"
#include "engine/selectors.h"
#include "floor.h"
#include "host/qv_odb.h"
#include "results.h"
#include "core/database_paths.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace {

// The knowledge base the next requests read.
core::DatabasePaths g_databases;

void PointAt(const std::string& kb) {
    auto at = [&](const char* name) { return (fs::path(kb) / name).string(); };
    g_databases.descrip = at("DESCRIP");
    g_databases.menutext = at("MENUTEXT");
    g_databases.material = at("MATERIAL");
    g_databases.pxprop = at("PXPROP");
    g_databases.plate = at("PLATE");
    g_databases.applica = at("APPLICA");
    g_databases.tubematl = at("TUBEMATL");
    g_databases.cladmatl = at("CLADMATL");
}

// Every (material, rule text) of every corrosion object of a MATERIAL database.
std::vector<std::pair<std::string, std::string>> RuleTexts(const std::string& material_db) {
    std::vector<std::pair<std::string, std::string>> rules;
    CqvODB db(0, material_db.c_str(), 0);
    CStrList objects;
    db.GetObjects(objects);
    for (int i = 0; i < objects.GetLength(); ++i) {
        std::string name = objects.GetTextAt(i);
        // Keeps the objects of the fluids; "Corrosion Rates - Plate" does not contain this text
        // and is passed over.
        if (name.find(" - Corrosion") == std::string::npos) continue;
        CqvGenericObject object(0, material_db.c_str(), name.c_str(), 0, nullptr, 0);
        CStrList slots, values;
        object.LoadAllSlots(slots, values);
        // LoadAllSlots fills two parallel lists: the value at index s belongs to the slot name at
        // index s.
        for (int s = 0; s < slots.GetLength(); ++s) {
            std::string slot = slots.GetTextAt(s);
            // These three slots describe the fluid's band; the remaining slots are taken as
            // material names with their rule texts.
            if (slot == "Temperature" || slot == "Concentration" || slot == "Type") continue;
            rules.emplace_back(slot, values.GetTextAt(s));
        }
    }
    return rules;
}

// Counts newlines plus one for a text that is not empty: "a\nb" gives 2 and "" gives 0.
// BM_RuleLines uses the sum as its work per pass.
int LineCount(const std::string& text) {
    int lines = text.empty() ? 0 : 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

// A request as a run fills it, with its eight host result lists.
struct Request {
    SelectionRequest r;
    std::vector<LIST2_HANDLE> lists;
    Request(const std::string& fluid, double temperature, const char* key) {
        r.temperature = temperature;
        r.concentration = 100;
        r.temperature_tolerance = 10;
        r.concentration_tolerance = 10;
        r.design_code = std::string("ASME");
        r.desired_grade = std::string("C");
        r.fluid = fluid;
        r.equipment_key = std::string(key);
        r.entry_name = std::string("Shell material");
        r.databases = g_databases;
        for (int i = 0; i < 8; ++i) lists.push_back(list2_create());
        r.result_lists = lists.data();
        r.list_count = 8;
    }
    ~Request() {
        for (LIST2_HANDLE l : lists) list2_delete(l);
    }
};

// Reads the rule texts once outside the timed loop, so that the loop holds parsing and evaluation
// without any database access.
void BM_RuleLines(benchmark::State& state) {
    const auto rules = RuleTexts((fs::path(bench::SampleKb()) / "MATERIAL").string());
    std::int64_t lines = 0;
    for (const auto& rule : rules) lines += LineCount(rule.second);
    Request request("Bench", 150, "VES VERT");
    CPlate plate;
    plate.BeginRun(&request.r);
    plate.DefaultTemperature() = {32, 400};
    plate.DefaultConcentration() = {0, 100};
    plate.SetMaxGradeIndex(plate.GradeIndex("D"));
    for (auto _ : state) {
        for (const auto& [material, text] : rules) plate.ApplyRuleText(material.c_str(), text.c_str());
        // Cuts the grade lists back to one entry, so that the results of one pass do not pile up
        // and make the next one slower.
        for (GradeList& list : plate.GradeLists()) list.resize(1);
    }
    plate.EndRun();
    // One item is one rule line; the library derives the items_per_second counter from this, and
    // main looks that counter up by name.
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_RuleLines);

// The grade steps of one pass after a rule text of N identical matching lines for one material
// (each puts SA-516 70 in grade C++ once more, as rules are read): plate equivalents and the
// PLATE limits for a plate, then the tube mapping and the TUBEMATL limits for a tube. The cost
// per line must stay flat as N grows.
void BM_RepeatedRuleLines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool tube = state.range(1) != 0;
    PointAt(bench::SampleKb());
    std::string text;
    for (int i = 0; i < n; ++i) text += "C++\n";
    Request request("Bench", 150, "VES VERT");
    for (auto _ : state) {
        CTube tube_selector;
        CPlate plate_selector;
        CPlate& selector = tube ? tube_selector : plate_selector;
        selector.BeginRun(&request.r);
        selector.DefaultTemperature() = {32, 400};
        selector.DefaultConcentration() = {0, 100};
        selector.SetMaxGradeIndex(selector.GradeIndex("D"));
        selector.ApplyRuleText("SA-516 70", text.c_str());
        selector.CPlate::ApplyEquivalents();
        if (tube) selector.ApplyEquivalents();
        selector.ApplyLimits();
        benchmark::DoNotOptimize(selector.GradeLists().data());
        selector.EndRun();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(tube ? "Tube" : "Plate");
}
BENCHMARK(BM_RepeatedRuleLines)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The order is shared: the second benchmark argument indexes this array, and tags in main names
// the same four classes in the same order.
const char* const kClasses[] = {"Plate", "Tube", "Clad Plate", "Casting"};

// One selector run of a class on the generated knowledge base of N materials.
void SelectOnce(int klass) {
    // The request and the selector are built anew for each run, so their set-up and clean-up are
    // part of the measured time.
    Request request("Acetic Acid", 150, "VES VERT");
    CMatlSel sel;
    benchmark::DoNotOptimize(sel.Select(&request.r, kClasses[klass]));
}

void BM_EngineSelect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int klass = static_cast<int>(state.range(1));
    // Generating the knowledge base, when needed, happens here, before the timed loop starts.
    PointAt((fs::path(bench::EnsureKb(bench::ScalingOptions(n))) / "kb").string());
    SelectOnce(klass);  // warm
    for (auto _ : state) SelectOnce(klass);
    state.SetLabel(kClasses[klass]);
}
// Three sizes times four classes give twelve runs, named like BM_EngineSelect/1000/0; main builds
// the same names to find them.
BENCHMARK(BM_EngineSelect)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

void BM_EngineFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int klass = static_cast<int>(state.range(1));
    PointAt((fs::path(bench::EnsureKb(bench::ScalingOptions(n))) / "kb").string());
    std::vector<std::string> paths;
    std::vector<wb::counters::Read> reads;
    // One real selection is recorded, with the counters switched on for it alone; the timed loop
    // then replays its reads without the engine.
    bench::RecordReads([&] { SelectOnce(klass); }, paths, reads);
    bench::Floor floor(paths, reads);
    // An untimed replay first, so that the floor is measured warm, just as BM_EngineSelect is.
    floor.Replay();
    for (auto _ : state) benchmark::DoNotOptimize(floor.Replay());
    state.counters["reads"] = static_cast<double>(floor.Reads());
    state.SetLabel(kClasses[klass]);
}
BENCHMARK(BM_EngineFloor)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// With --figures FILE the rule-line rate and the selector runs are written there.
int main(int argc, char** argv) {
    // The option has to be taken before the library checks the arguments, since
    // ReportUnrecognizedArguments refuses what it does not know.
    const std::string figures = bench::TakeFiguresOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (figures.empty()) return 0;
    bench::Figures out;
    if (const auto* rules = reporter.Find("BM_RuleLines")) {
        auto it = rules->counters.find("items_per_second");
        if (it != rules->counters.end()) out.Set("rule_lines_per_second", it->second);
    }
    const char* const tags[] = {"plate", "tube", "clad", "casting"};
    for (int n : {100, 1000, 5000})
        for (int k = 0; k < 4; ++k) {
            // Rebuilds the library's run name from the arguments: n = 1000 and k = 2 give
            // "/1000/2", the clad class.
            const std::string args = "/" + std::to_string(n) + "/" + std::to_string(k);
            const auto* run = reporter.Find("BM_EngineSelect" + args);
            const auto* floor = reporter.Find("BM_EngineFloor" + args);
            const std::string key = std::string(tags[k]) + ".n" + std::to_string(n);
            // A run that a filter left out gives no figure; the ratio below also needs a floor
            // above zero to divide by.
            if (run) out.Set("engine.select_ms." + key, run->seconds * 1e3);
            if (run && floor && floor->seconds > 0)
                out.Set("engine.floor_ratio." + key, run->seconds / floor->seconds);
        }
    out.Save(figures);
    return 0;
}
