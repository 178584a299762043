// matsel compare: what changed between two runs, per component and material slot: the chosen
// material, its grade, allowance and direct cost, and the candidates added and dropped. The
// runs are read through the cost views' adapter (report_source.h), as results and report read
// them. Exit 0 when nothing changed, 1 when something did.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "c_number.h"
#include "commands.h"
#include "common.h"
#include "compare_runs.h"
#include "report_source.h"
#include "tools/json_text.h"

namespace cli {

namespace {

struct SlotView {
    std::string chosen, grade, allowance, cost;
    std::vector<std::string> candidates;
};

std::string Figure(double value, const std::string& units) {
    std::string text = wb::num::FormatExact(value);
    return units.empty() ? text : text + " " + units;
}

std::vector<std::pair<std::string, SlotView>> Slots(const ComponentCosts& costs) {
    std::vector<std::pair<std::string, SlotView>> slots;
    for (const SlotCosts& s : costs.slots) {
        SlotView v;
        v.chosen = s.chosen;
        if (!s.chosen.empty()) v.grade = costs.results.GradeOf(s.slot, s.chosen);
        if (const Candidate* c = s.Chosen()) {
            v.allowance = Figure(c->allowance, c->allowance_units);
            v.cost = Figure(c->direct_cost, c->cost_units);
        }
        for (const Candidate& c : s.candidates)
            if (std::find(v.candidates.begin(), v.candidates.end(), c.material) ==
                v.candidates.end())
                v.candidates.push_back(c.material);
        slots.push_back({s.slot, v});
    }
    return slots;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

}  // namespace

std::vector<RunChange> CompareRuns(const std::string& a, const std::string& b) {
    std::vector<std::string> components = ResultComponentNames(a);
    for (const std::string& name : ResultComponentNames(b))
        if (std::find(components.begin(), components.end(), name) == components.end())
            components.push_back(name);
    std::vector<RunChange> changes;
    for (const std::string& component : components) {
        const auto before = LoadComponentCosts(a, component);
        const auto after = LoadComponentCosts(b, component);
        if (!before || !after) {
            changes.push_back({component, "", "component", before ? "results" : "",
                               after ? "results" : ""});
            continue;
        }
        auto old_slots = Slots(*before);
        auto new_slots = Slots(*after);
        std::vector<std::string> names;
        for (const auto& s : old_slots) names.push_back(s.first);
        for (const auto& s : new_slots)
            if (std::find(names.begin(), names.end(), s.first) == names.end())
                names.push_back(s.first);
        for (const std::string& slot : names) {
            auto find = [&](const auto& list) -> const SlotView* {
                for (const auto& s : list)
                    if (s.first == slot) return &s.second;
                return nullptr;
            };
            const SlotView* x = find(old_slots);
            const SlotView* y = find(new_slots);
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
            differ("direct cost", x->cost, y->cost);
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

void PrintChanges(const std::vector<RunChange>& changes, bool json) {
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
        doc["changes"] = std::move(list);
        std::cout << tools::JsonText(doc) << "\n";
        return;
    }
    if (changes.empty()) {
        std::cout << "nothing changed\n";
        return;
    }
    size_t widths[3] = {9, 4, 4};
    for (const RunChange& c : changes) {
        widths[0] = std::max(widths[0], c.component.size());
        widths[1] = std::max(widths[1], c.slot.size());
        widths[2] = std::max(widths[2], c.what.size());
    }
    auto pad = [](const std::string& text, size_t width) {
        return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
    };
    std::cout << pad("component", widths[0]) << "  " << pad("slot", widths[1]) << "  "
              << pad("what", widths[2]) << "  before -> after\n";
    for (const RunChange& c : changes)
        std::cout << pad(c.component, widths[0]) << "  " << pad(c.slot, widths[1]) << "  "
                  << pad(c.what, widths[2]) << "  " << (c.before.empty() ? "-" : c.before)
                  << " -> " << (c.after.empty() ? "-" : c.after) << "\n";
}

int CompareCommand(const CompareOptions& options) {
    if (options.workdirs.size() != 2)
        throw UsageError("compare wants two runs: --workdir A --workdir B");
    const auto changes = CompareRuns(options.workdirs[0], options.workdirs[1]);
    PrintChanges(changes, options.json);
    return changes.empty() ? kExitOk : kExitFailed;
}

int DemoCompareCommand(const DemoOptions& options) {
    namespace fs = std::filesystem;
    const fs::path source = Absolute(options.source);
    const fs::path workdir = Absolute(options.workdir.empty()
                                          ? (source / "build" / "demo-compare").string()
                                          : options.workdir);
    const std::string edited_kb = Absolute(options.compare_with);
    if (YamlFilesIn(edited_kb).empty())
        throw UsageError("--compare-with " + edited_kb + " holds no knowledge base (*.yaml)");
    // The edited run reads its kb/ from a source tree of its own: the folder's YAML files
    // beside the bundled examples.
    const fs::path edited_source = workdir / "edited-source";
    std::error_code ec;
    fs::remove_all(edited_source, ec);
    NewFolder kb_folder((edited_source / "kb").string());
    for (const std::string& file : YamlFilesIn(edited_kb))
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
