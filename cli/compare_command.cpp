// matsel compare: what changed between two runs, per component and material slot: the chosen
// material, its grade, allowance and direct cost, and the candidates added and dropped. A run
// in a work directory is read through the cost views' adapter (report_source.h), as results
// and report read it; a saved one through results_json_run.cpp. Exit 0 when nothing changed,
// 1 when something did.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <type_traits>

#include "c_number.h"
#include "commands.h"
#include "common.h"
#include "compare_runs.h"
#include "figure_text.h"
#include "report_source.h"
#include "tools/json_text.h"
#include "tools/kb_folder.h"
#include "workdir_lock.h"

namespace cli {

namespace {

RunSlot SlotOf(const ComponentCosts& costs, const SlotCosts& s) {
    RunSlot v;
    v.slot = s.slot;
    v.chosen = s.chosen;
    if (!s.chosen.empty()) v.grade = costs.results.GradeOf(s.slot, s.chosen);
    if (const Candidate* c = s.Chosen()) {
        v.allowance = RunFigure(c->allowance, c->allowance_units);
        v.cost = RunFigure(c->direct_cost, c->cost_units);
        v.cost_shown = MoneyText(c->direct_cost, c->cost_units);
    }
    for (const Candidate& c : s.candidates)
        if (std::find(v.candidates.begin(), v.candidates.end(), c.material) == v.candidates.end())
            v.candidates.push_back(c.material);
    return v;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

template <class T>
const T* Named(const std::vector<T>& list, const std::string& name) {
    for (const T& item : list)
        if constexpr (std::is_same_v<T, RunSlot>) {
            if (item.slot == name) return &item;
        } else {
            if (item.component == name) return &item;
        }
    return nullptr;
}

}  // namespace

std::string RunFigure(double value, const std::string& units) {
    std::string text = wb::num::FormatExact(value);
    return units.empty() ? text : text + " " + units;
}

RunView RunFromWorkdir(const std::string& workdir) {
    RunView run;
    run.source = workdir;
    for (const std::string& name : ResultComponentNames(workdir)) {
        const auto costs = LoadComponentCosts(workdir, name);
        if (!costs) continue;
        RunComponent component{name, {}};
        for (const SlotCosts& s : costs->slots) component.slots.push_back(SlotOf(*costs, s));
        run.components.push_back(std::move(component));
    }
    return run;
}

std::vector<RunChange> CompareRuns(const RunView& a, const RunView& b) {
    const bool candidates = a.candidates_known && b.candidates_known;
    std::vector<std::string> components;
    for (const RunView* run : {&a, &b})
        for (const RunComponent& c : run->components)
            if (std::find(components.begin(), components.end(), c.component) == components.end())
                components.push_back(c.component);
    std::vector<RunChange> changes;
    for (const std::string& component : components) {
        const RunComponent* before = Named(a.components, component);
        const RunComponent* after = Named(b.components, component);
        if (!before || !after) {
            changes.push_back({component, "", "component", before ? "results" : "",
                               after ? "results" : ""});
            continue;
        }
        std::vector<std::string> names;
        for (const RunComponent* side : {before, after})
            for (const RunSlot& s : side->slots)
                if (std::find(names.begin(), names.end(), s.slot) == names.end())
                    names.push_back(s.slot);
        for (const std::string& slot : names) {
            const RunSlot* x = Named(before->slots, slot);
            const RunSlot* y = Named(after->slots, slot);
            if (!x || !y) {
                changes.push_back({component, slot, "slot", x ? "results" : "", y ? "results" : ""});
                continue;
            }
            auto differ = [&](const char* what, const std::string& p, const std::string& q) {
                if (p != q) changes.push_back({component, slot, what, p, q});
            };
            differ("chosen", x->chosen, y->chosen);
            differ("grade", x->grade, y->grade);
            differ("allowance", x->allowance, y->allowance);
            if (x->cost != y->cost)
                changes.push_back({component, slot, "direct cost", x->cost, y->cost, x->cost_shown,
                                   y->cost_shown});
            if (!candidates) continue;
            std::vector<std::string> added, dropped;
            for (const std::string& m : y->candidates)
                if (std::find(x->candidates.begin(), x->candidates.end(), m) == x->candidates.end())
                    added.push_back(m);
            for (const std::string& m : x->candidates)
                if (std::find(y->candidates.begin(), y->candidates.end(), m) == y->candidates.end())
                    dropped.push_back(m);
            if (!added.empty()) changes.push_back({component, slot, "candidates added", "", Joined(added)});
            if (!dropped.empty())
                changes.push_back({component, slot, "candidates dropped", Joined(dropped), ""});
        }
    }
    return changes;
}

std::vector<RunChange> CompareRuns(const std::string& a, const std::string& b) {
    return CompareRuns(RunFromWorkdir(a), RunFromWorkdir(b));
}

void PrintChanges(const std::vector<RunChange>& changes, bool json, bool candidates_compared) {
    if (json) {
        tools::Json list = tools::Json::array();
        for (const RunChange& c : changes) {
            tools::Json change;
            change["component"] = c.component;
            change["slot"] = c.slot;
            change["what"] = c.what;
            change["before"] = c.before;
            change["after"] = c.after;
            list.push_back(std::move(change));
        }
        tools::Json doc;
        doc["changed"] = !changes.empty();
        doc["candidates_compared"] = candidates_compared;
        doc["changes"] = std::move(list);
        std::cout << tools::JsonText(doc) << "\n";
        return;
    }
    if (changes.empty()) {
        std::cout << "nothing changed\n";
        return;
    }
    // Names and figures as a terminal may show them (a saved file may hold anything).
    std::vector<RunChange> shown_changes;
    for (RunChange c : changes) {
        for (std::string* text : {&c.component, &c.slot, &c.before, &c.after, &c.shown_before,
                                  &c.shown_after})
            *text = PrintableText(*text);
        shown_changes.push_back(std::move(c));
    }
    size_t widths[3] = {9, 4, 4};
    for (const RunChange& c : shown_changes) {
        widths[0] = std::max(widths[0], c.component.size());
        widths[1] = std::max(widths[1], c.slot.size());
        widths[2] = std::max(widths[2], c.what.size());
    }
    auto pad = [](const std::string& text, size_t width) {
        return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
    };
    std::cout << pad("component", widths[0]) << "  " << pad("slot", widths[1]) << "  "
              << pad("what", widths[2]) << "  before -> after\n";
    auto shown = [](const std::string& exact, const std::string& rounded) {
        return exact.empty() ? "-" : rounded.empty() ? exact : rounded;
    };
    for (const RunChange& c : shown_changes)
        std::cout << pad(c.component, widths[0]) << "  " << pad(c.slot, widths[1]) << "  "
                  << pad(c.what, widths[2]) << "  " << shown(c.before, c.shown_before) << " -> "
                  << shown(c.after, c.shown_after) << "\n";
}

int CompareCommand(const CompareOptions& options) {
    if (options.runs.size() != 2)
        throw UsageError("compare wants two runs, each a --workdir DIR or a --results FILE.json "
                         "(saved by matsel results --all --json), the earlier first");
    std::vector<RunView> runs;
    for (const CompareOptions::Run& run : options.runs) {
        if (run.json_file) {
            runs.push_back(RunFromResultsJson(run.path));
            continue;
        }
        const auto lock = LockForReading(Absolute(run.path));
        runs.push_back(RunFromWorkdir(run.path));
    }
    const bool candidates = runs[0].candidates_known && runs[1].candidates_known;
    if (!candidates)
        for (const RunView& run : runs)
            if (!run.candidates_known)
                std::fprintf(stderr,
                             "matsel: warning: %s is a plant summary without candidates: "
                             "candidates added and dropped are not compared (save the run with "
                             "matsel results --all --json to have them)\n",
                             run.source.c_str());
    const auto changes = CompareRuns(runs[0], runs[1]);
    PrintChanges(changes, options.json, candidates);
    return changes.empty() ? kExitOk : kExitFailed;
}

int DemoCompareCommand(const DemoOptions& options) {
    namespace fs = std::filesystem;
    const fs::path source = Absolute(options.source);
    const fs::path workdir = Absolute(options.workdir.empty()
                                          ? (source / "build" / "demo-compare").string()
                                          : options.workdir);
    const std::string edited_kb = Absolute(options.compare_with);
    if (tools::YamlFilesIn(edited_kb).empty())
        throw UsageError("--compare-with " + edited_kb + " holds no knowledge base (*.yaml)");
    // The edited run reads its kb/ from a source tree of its own: the folder's YAML files
    // beside the bundled examples.
    const fs::path edited_source = workdir / "edited-source";
    std::error_code ec;
    fs::remove_all(edited_source, ec);
    NewFolder kb_folder((edited_source / "kb").string());
    for (const std::string& file : tools::YamlFilesIn(edited_kb))
        CopyFileAtomically(file, (edited_source / "kb" / fs::path(file).filename()).string());
    fs::copy(source / "examples", edited_source / "examples", fs::copy_options::recursive, ec);
    if (ec) throw std::runtime_error("cannot copy the sample plants: " + ec.message());
    kb_folder.Keep();

    DemoOptions bundled = options;
    bundled.compare_with.clear();
    bundled.workdir = (workdir / "bundled").string();
    bundled.quiet = true;
    DemoOptions edited = bundled;
    edited.source = edited_source.string();
    edited.workdir = (workdir / "edited").string();
    for (const DemoOptions* run : {&bundled, &edited}) {
        const int code = DemoCommand(*run);
        if (code != kExitOk && code != kExitWarnings) return code;
    }
    bool changed = false;
    for (const auto& entry : fs::directory_iterator(source / "examples")) {
        if (entry.path().extension() != ".yaml") continue;
        const std::string plant = entry.path().stem().string();
        const auto changes = CompareRuns((fs::path(bundled.workdir) / plant).string(),
                                         (fs::path(edited.workdir) / plant).string());
        std::cout << "# " << plant << "\n";
        PrintChanges(changes, false);
        changed = changed || !changes.empty();
    }
    return changed ? kExitFailed : kExitOk;
}

}  // namespace cli
