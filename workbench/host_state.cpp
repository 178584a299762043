// The host-wide state of the workbench: installation settings, message-box answers, quiet
// mode and the record of everything the host was shown, with its --log text form.
#include <map>

#include "odb_store.h"
#include "workbench.h"

namespace wb {

namespace {
// "file:line: reason", or "file: reason" when the line is not known.
std::string Describe(const std::string& file, int line, const std::string& reason) {
    std::string text = file;
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += reason;
    return text;
}
}  // namespace

InputError::InputError(std::string file, int line, const std::string& reason)
    : std::runtime_error(Describe(file, line, reason)), file_(std::move(file)), line_(line) {}

struct Host::State {
    std::map<std::string, std::string> settings;
    Answer answer = Answer::kAsk;
    bool quiet = false;
    std::vector<Record> records;
    std::size_t evaluations = 0;
    std::vector<std::string> problems;
};

Host::Host() : state_(std::make_unique<State>()) { Reset(); }

Host& Host::Get() {
    static Host host;
    return host;
}

void Host::Reset() {
    state_->settings = {
        {"Material Selection", "Yes"},
        {"SourceDir", ""},
        {"SystemCacheDir", ""},
        // The workbench shows message boxes and starts the report viewer itself, also on
        // Windows, so that a run never waits for a person unless asked to.
        {"Host user interface", "Yes"},
    };
    state_->answer = Answer::kAsk;
    state_->quiet = false;
    state_->records.clear();
    odb::DropCachedConnections();
}

void Host::SetSetting(const std::string& name, const std::string& value) {
    state_->settings[name] = value;
}

bool Host::Setting(const std::string& name, std::string& value) const {
    auto it = state_->settings.find(name);
    if (it == state_->settings.end()) return false;
    value = it->second;
    return true;
}

void Host::RemoveSetting(const std::string& name) { state_->settings.erase(name); }

void CloseIdleDatabases() { odb::DropCachedConnections(); }

void Host::SetKnowledgeBase(const std::string& dir) {
    SetSetting("SourceDir", dir);
    SetSetting("SystemCacheDir", dir);
}

void Host::SetAnswer(Answer answer) { state_->answer = answer; }
Answer Host::GetAnswer() const { return state_->answer; }
void Host::SetQuiet(bool quiet) { state_->quiet = quiet; }
bool Host::Quiet() const { return state_->quiet; }

const std::vector<Record>& Host::Records() const { return state_->records; }
void Host::ClearRecords() {
    state_->records.clear();
    state_->evaluations = 0;
    state_->problems.clear();
}
void Host::CountEvaluation() { ++state_->evaluations; }
std::size_t Host::Evaluations() const { return state_->evaluations; }
void Host::NoteProblem(std::string text) {
    // A failing store can fail every call of a run: the first ones say enough.
    if (state_->problems.size() < 100) state_->problems.push_back(std::move(text));
}
const std::vector<std::string>& Host::Problems() const { return state_->problems; }
void Host::AddRecord(Record record) { state_->records.push_back(std::move(record)); }

namespace {
// One log field on one line: backslash, tab, line feed and carriage return are escaped.
std::string Field(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}
}  // namespace

void Host::WriteLog(std::ostream& out) const {
    for (const Record& r : state_->records) {
        switch (r.kind) {
            case Record::kStatus:
                out << "status\t" << r.percent << '\t' << r.level << '\t' << Field(r.text) << '\n';
                break;
            case Record::kQuestion:
                out << "question\t" << Field(r.text) << '\t' << (r.ok ? "OK" : "Cancel") << '\n';
                break;
            case Record::kMessage:
                out << "message\t" << Field(r.text) << '\n';
                break;
            case Record::kViewer:
                out << "viewer\t" << Field(r.text) << '\n';
                break;
            case Record::kStatusInit:
            case Record::kStatusClose:
                break;  // the window opening and closing are not lines of the log
        }
    }
}

}  // namespace wb
