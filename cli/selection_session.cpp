// The run environment and one call of the module (selection_session.h).
#include "selection_session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common.h"
#include "core/msresult.h"
#include "core/run_status.h"
#include "databases.h"
#include "diagnosis.h"
#include "report_source.h"
#include "report_files.h"
#include "trial_costs.h"

namespace fs = std::filesystem;

namespace cli {

long AnnouncedEvaluations(const std::string& question) {
    static const std::string kBefore = "approximately ";
    std::size_t at = question.find(kBefore);
    if (at == std::string::npos) return -1;
    at += kBefore.size();
    long count = 0;
    bool digits = false;
    for (; at < question.size() && question[at] >= '0' && question[at] <= '9'; ++at) {
        count = count * 10 + (question[at] - '0');
        digits = true;
    }
    return digits ? count : -1;
}

SelectionSession::SelectionSession(const SessionOptions& options, const std::string& project,
                                   const std::vector<std::string>& components) {
    workdir_ = Absolute(options.workdir.empty() ? "." : options.workdir);
    const std::string project_path = Absolute(project);
    std::error_code ec;
    if (!fs::exists(project_path, ec))
        throw wb::InputError(project, 0, "no such project file or store");
    if (!options.kb.empty() && !fs::is_directory(options.kb, ec))
        throw wb::InputError(options.kb, 0, "--kb: not a folder");
    NewFolder folder(workdir_);
    // What the run writes in the work directory is never reached through a link planted there.
    for (const char* file : {core::kResultsDatabase, core::kReportFile, wb::trials::kFileName})
        RefuseLink((fs::path(workdir_) / file).string());
    // Before the first look at the folder: another run may be rebuilding its store or kb.
    auto lock = std::make_unique<WorkdirLock>(workdir_, options.wait);
    lock->RemoveFileOnRelease(lock->CreatedFile());
    RefuseUnwritableResults(workdir_);

    wb::Host& host = wb::Host::Get();
    host.Reset();
    // Every input is checked before anything is written: the project text and its component
    // names, then the knowledge base (built all or nothing), and only then the store.
    // The project text is read as a stream, twice (its check, then its store), never whole.
    std::ifstream text;
    if (IsSqliteFile(project_path)) {
        store_path_ = project_path;
        store_ = wb::ProjectStore::Open(project_path);
        for (const std::string& name : components) CheckComponent(name);
    } else {
        store_path_ = (fs::path(workdir_) / (fs::path(project_path).stem().string() + ".project"))
                          .string();
        if (fs::equivalent(store_path_, project_path, ec))
            throw wb::InputError(project, 0, "the project text would be replaced by its store");
        RefuseLink(store_path_);
        text = OpenTextFile(project_path);
        const std::vector<std::string> known = wb::ProjectStore::CheckYaml(text, project);
        for (const std::string& name : components)
            if (std::find(known.begin(), known.end(), name) == known.end())
                throw wb::InputError(project, 0, wb::ProjectStore::NoSuchComponent(name, known));
    }
    kb_ = PrepareKnowledgeBase(Absolute(options.kb), workdir_);
    if (!store_) {
        text.clear();
        text.seekg(0);
        store_ = wb::ProjectStore::FromYaml(text, project, store_path_);
        built_ = true;
        for (const std::string& name : components) CheckComponent(name);
    }

    host.SetKnowledgeBase(kb_);
    for (const std::string& setting : options.settings) {
        auto [name, value] = SplitSetting(setting);
        host.SetSetting(name, value);
    }
    host.SetAnswer(options.answer);
    host.SetQuiet(options.quiet);
    module_ = Module::Load();
    wait_ = options.wait;
    const fs::path store_folder = fs::path(store_path_).parent_path();
    if (!fs::equivalent(store_folder, workdir_, ec)) store_folder_ = store_folder.string();
    lock->RemoveFileOnRelease(false);
    lock_ = std::move(lock);
    folder.Keep();
    store_->LetOthersWrite();
}

std::vector<std::string> SelectionSession::Components() const {
    std::vector<std::string> names = store_->ComponentNames();
    store_->LetOthersWrite();
    return names;
}

SelectionSession::~SelectionSession() = default;

void SelectionSession::CheckComponent(const std::string& name) const {
    std::unique_ptr<CqvProjectObject> component(store_->OpenComponent(name));
    store_->LetOthersWrite();
    if (!component)
        throw wb::InputError(store_path_, 0, wb::ProjectStore::NoSuchComponent(name, Components()));
}

RunOutcome SelectionSession::Run(const std::string& name) {
    // Before the first read: a read transaction kept while waiting would block the holder.
    std::optional<WorkdirLock> store_lock;
    if (!store_folder_.empty()) {
        store_lock.emplace(store_folder_, wait_);
        // The store's own work directory may have built it again (a new file and description
        // folder, the old ones removed) since it was opened: take up the one there now.
        store_.reset();
        store_ = wb::ProjectStore::Open(store_path_);
    }
    wb::Host& host = wb::Host::Get();
    RunOutcome outcome;
    outcome.component = name;
    {
        CheckComponent(name);
        std::unique_ptr<CqvProjectObject> component(store_->OpenComponent(name));
        const std::string description = store_->DescriptionPath(name);
        host.ClearRecords();
        ScopedCurrentDir here(workdir_);
        // The priced trials of this run replace the component's earlier ones once it is over.
        std::optional<wb::trials::Recording> trials;
        try {
            trials.emplace(TrialCostsPath(workdir_), name);
        } catch (const std::exception& e) {
            if (!host.Quiet())
                std::fprintf(stderr, "matsel: warning: trial costs not recorded: %s\n", e.what());
        }
        outcome.result = module_->Entry()(nullptr, nullptr, nullptr, nullptr, store_->Project(),
                                          component.get(), store_->SimCase(), nullptr,
                                          description.c_str());
        if (outcome.result != 1)
            outcome.diagnosis = DiagnoseFailure(host.Records(), *component, workdir_);
        if (trials) {
            try {
                CommitTrials(*trials, MsresultPath(workdir_), name);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "matsel: warning: trial costs not recorded: %s\n",
                             e.what());
            }
        }
    }
    bool seeking = false;  // an entry's conditions were sought, its selection not yet begun
    for (const wb::Record& record : host.Records()) {
        if (record.kind != wb::Record::kStatus) continue;
        if (record.text == core::kStatusConditions) {
            outcome.entry_skipped = outcome.entry_skipped || seeking;
            seeking = true;
        } else if (record.text == core::kStatusSelecting) {
            seeking = false;
        } else if (record.text == core::kStatusCountingEvaluations ||
                   record.text == core::kStatusCompleted) {
            outcome.entry_skipped = outcome.entry_skipped || seeking;
            seeking = false;
        }
    }
    outcome.entry_skipped = outcome.entry_skipped || seeking;
    for (const wb::Record& record : host.Records())
        if (record.kind == wb::Record::kQuestion) {
            outcome.announced = AnnouncedEvaluations(record.text);
            if (record.ok && outcome.announced > static_cast<long>(host.Evaluations()))
                outcome.unpriced = outcome.announced - static_cast<long>(host.Evaluations());
        }
    store_->LetOthersWrite();
    outcome.problems = host.Problems();
    if (outcome.result == 1) {
        outcome.diagnosis = CheckOptimisation(host.Records(), host.Problems(), workdir_, name);
        try {
            outcome.report = KeepReport(workdir_, name);
        } catch (const std::exception& e) {
            if (outcome.diagnosis.empty())
                outcome.diagnosis = std::string("the report was written but not kept: ") + e.what();
        }
    }
    std::ostringstream log;
    host.WriteLog(log);
    outcome.log = log.str();
    return outcome;
}

// A viewer set to an empty string counts as none; RunCommand then prints the path of the report
// instead.
bool HasReportViewer() {
    std::string viewer;
    return wb::Host::Get().Setting("Report viewer", viewer) && !viewer.empty();
}

}  // namespace cli
