// Runs over components with their progress bar (component_runs.h).
#include "component_runs.h"

#include <cstdio>

#include "terminal.h"

namespace cli {

namespace {

// Writes the state of a run over components to stderr: a bar redrawn in place on a terminal, one
// line per component otherwise. Quiet silences the progress but not Failed, so a failure is still
// said.
class ComponentProgress {
public:
    ComponentProgress(std::size_t total, bool quiet) : total_(total), quiet_(quiet) {}
    ~ComponentProgress() { wb::term::EndBarLine(); }

    // Component index (from 0) starts; on a terminal the bar shows the ones done so far.
    void Start(std::size_t index, const std::string& name) {
        if (quiet_) return;
        if (wb::term::StderrIsTerminal())
            Bar(index, std::to_string(index + 1) + "/" + std::to_string(total_) + " " + name);
        else
            std::fprintf(stderr, "[%zu/%zu] %s\n", index + 1, total_, name.c_str());
        std::fflush(stderr);
    }

    // Start counts only the components before the current one, so the full bar has to be drawn
    // here, after the last component.
    void Finish() {
        if (quiet_ || !wb::term::StderrIsTerminal()) return;
        Bar(total_, std::to_string(total_) + "/" + std::to_string(total_) + " done");
        wb::term::EndBarLine();
    }

    // Ends the bar's line first, or the message would be appended to the bar.
    void Failed(const std::string& name, const std::string& why) {
        wb::term::EndBarLine();
        std::fprintf(stderr, "matsel: %s: %s\n", name.c_str(), why.c_str());
        std::fflush(stderr);
    }

private:
    // Going back to the line start and clearing it keeps a long component name from showing behind
    // a shorter one. With 2 of 4 done, 2 * 30 / 4 gives 15 marks; a total of 0 gives a full bar
    // instead of a division by zero.
    void Bar(std::size_t done, const std::string& text) {
        constexpr std::size_t kWidth = 30;
        std::size_t filled = total_ ? done * kWidth / total_ : kWidth;
        std::string bar(filled, '#');
        bar.append(kWidth - filled, '-');
        std::fprintf(stderr, "\r\033[K[%s] %s", bar.c_str(), text.c_str());
        wb::term::SetBarDrawn();  // a message shown meanwhile ends the bar's line first
        std::fflush(stderr);
    }

    std::size_t total_;
    bool quiet_;
};

}  // namespace

// Gives one entry per name, in the order of components, failed ones included. The reasons and
// unselected lists are left empty here.
std::vector<ComponentRun> RunComponents(SelectionSession& session,
                                        const std::vector<std::string>& components, bool quiet) {
    // Every name is checked before the host is switched to quiet, so a check that throws leaves
    // the host's state as it was and nothing run.
    for (const std::string& name : components) session.CheckComponent(name);
    wb::Host& host = wb::Host::Get();
    const bool was_quiet = host.Quiet();
    host.SetQuiet(true);  // the bar over components stands for the per-call display
    ComponentProgress progress(components.size(), quiet);
    std::vector<ComponentRun> runs;
    for (std::size_t i = 0; i < components.size(); ++i) {
        progress.Start(i, components[i]);
        ComponentRun run;
        try {
            run.outcome = session.Run(components[i]);
        } catch (const std::exception& e) {
            run.outcome.component = components[i];
            run.outcome.result = 0;
            run.outcome.diagnosis = std::string("not run: ") + e.what();
        }
        run.report = run.outcome.report;
        // Must come before the push_back, which moves run away.
        if (!run.outcome.Succeeded()) progress.Failed(components[i], run.outcome.diagnosis);
        runs.push_back(std::move(run));
    }
    progress.Finish();
    host.SetQuiet(was_quiet);
    return runs;
}

}  // namespace cli
