// The workbench: our stand-in for the host program. Besides implementing the host interface
// (src/host), it offers this C++ API to the command line and to the tests: installation
// settings, message-box answers, the record of everything the host was shown, loading object
// databases and projects from their YAML text form, and opening a project store so that the
// module can be called on it. One host state per process, as in a real host.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/qv_project.h"

namespace wb {

// Input that cannot be used: names the file (or "<text>"), the line (0 when unknown) and why.
class InputError : public std::runtime_error {
public:
    InputError(std::string file, int line, const std::string& reason);
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

// One thing the host was shown, in order.
struct Record {
    enum Kind { kStatusInit, kStatus, kStatusClose, kQuestion, kMessage, kViewer } kind;
    int percent = 0;   // kStatus
    int level = 0;     // kStatus
    std::string text;  // status text, question, message, viewer command; kStatusInit: the
                       // three texts of status_init joined by tabs
    bool ok = true;    // kQuestion: the answer
};

enum class Answer { kAsk, kOk, kCancel };

// Host-wide state: settings, answers, records. Reset() returns it to the defaults of a new
// process (settings "Material Selection" = "Yes", "SourceDir" = "SystemCacheDir" = "",
// "Host user interface" = "Yes": on Windows too the module leaves message boxes and the report
// viewer to the workbench; with "No" it uses Windows' own).
class Host {
public:
    static Host& Get();
    void Reset();

    void SetSetting(const std::string& name, const std::string& value);
    // 1 when set; value receives it.
    bool Setting(const std::string& name, std::string& value) const;
    void RemoveSetting(const std::string& name);
    // Sets "SourceDir" and "SystemCacheDir" to dir.
    void SetKnowledgeBase(const std::string& dir);

    void SetAnswer(Answer answer);
    Answer GetAnswer() const;
    // Progress on stderr: off when quiet.
    void SetQuiet(bool quiet);
    bool Quiet() const;

    const std::vector<Record>& Records() const;
    // Clears the records and the count of evaluations.
    void ClearRecords();
    // Item evaluations asked for since the records were last cleared (the cost evaluator
    // counts them), so that a run can tell how many announced trials were never priced.
    void CountEvaluation();
    std::size_t Evaluations() const;
    // Appends a record (the host services call this as they show something).
    void AddRecord(Record record);
    // What went wrong inside host calls that could only answer 0 to the module (a store
    // busy with another writer, a trial item that could not be costed), in order, for the
    // command line to say why a run fell short. Cleared with the records; not part of --log.
    void NoteProblem(std::string text);
    const std::vector<std::string>& Problems() const;
    // Writes the records as the --log format: one tab-separated line each. Opening and closing
    // the status window give no line; a backslash, tab, line feed or carriage return inside a
    // text is written as \\, \t, \n, \r so that each record stays one line.
    void WriteLog(std::ostream& out) const;

private:
    Host();
    struct State;
    std::unique_ptr<State> state_;
};

// Closes the database connections the workbench keeps open between handles (those no handle
// uses now). Windows cannot remove or replace a file while it is open: call this first.
void CloseIdleDatabases();

// Object databases between text and file.
// Loads one YAML document into the database file at db_path (replacing it); source names the
// text in errors. Nothing is written when the text is refused.
void LoadObjectDatabase(const std::string& yaml_text, const std::string& source,
                        const std::string& db_path);
// Loads FILE.yaml into DIR/FILE (the file name without .yaml is the database name); gives the
// database path.
std::string LoadObjectDatabaseFile(const std::string& yaml_path, const std::string& out_dir);
// Writes the database at db_path in the YAML text form.
void DumpObjectDatabase(const std::string& db_path, std::ostream& out);
// Why the object database at path cannot be opened, for a message, or "" when it can: "no such
// file", "cannot be read: <the system's reason>", "an empty file", SQLite's reason for a file
// that is not an SQLite database, "truncated: ...", "not an object database" (another kind of
// SQLite file). A bare name is looked up as the host looks it up.
std::string DatabaseProblem(const std::string& path);
// As DatabaseProblem, and also why it cannot be written right now: "another process holds its
// write lock (...)", "cannot be written: ..." (a write-protected file, say); "" when a write
// could start at once. Writes nothing.
std::string DatabaseWriteProblem(const std::string& path);

// Why the cost evaluator cannot price material from the price database at cost_db (its
// refusal: "COST has no price for "X"", "COST "X" has no "Cost per kg"", a price below 0, ...),
// or "" when it can. Writes nothing.
std::string MaterialPriceProblem(const std::string& cost_db, const std::string& material);

// Why path is not opened to be written, or "" when it may be: a symbolic link (a reparse
// point on Windows) is never followed, since one planted in a work directory would send the
// write to a file elsewhere. The text says what it points to and what to do; a path that
// does not exist, or names a file or folder itself, gives "".
std::string LinkProblem(const std::string& path);
// As LinkProblem for an SQLite file and the files SQLite keeps beside it (-journal, -wal,
// -shm): the first link found, its file named when it is not path itself.
std::string SqliteFileLinkProblem(const std::string& path);

// An open project store. The project and simulation case handles live as long as the store.
class ProjectStore {
public:
    // Builds a project store at store_path from the project YAML text (replacing the file);
    // component description databases go beside it. Throws InputError.
    static std::unique_ptr<ProjectStore> FromYaml(const std::string& yaml_text,
                                                  const std::string& source,
                                                  const std::string& store_path);
    // The same from a text read as a stream (a file), which memory never holds whole: the
    // store is written part by part as the text is read. in must be seekable: a text whose
    // parts are not in the order the store keeps (streams, simulation case, areas) is read
    // again for each of them.
    static std::unique_ptr<ProjectStore> FromYaml(std::istream& in, const std::string& source,
                                                  const std::string& store_path);
    // Reads a project text as FromYaml does and throws its InputError, writing nothing; gives
    // the names of its components, area by area in the text's order.
    static std::vector<std::string> CheckYaml(const std::string& yaml_text,
                                              const std::string& source);
    static std::vector<std::string> CheckYaml(std::istream& in, const std::string& source);
    // Opens an existing store; throws InputError when it is not one.
    static std::unique_ptr<ProjectStore> Open(const std::string& store_path);
    ~ProjectStore();

    const std::string& Path() const;
    CqvProject* Project();
    CqvSimCase* SimCase();  // null when the project has no simulation case
    // The component of that name in any area (a new handle the caller deletes), or null.
    // Throws InputError when the store cannot be read (busy with another writer, say).
    CqvProjectObject* OpenComponent(const std::string& name);
    std::vector<std::string> ComponentNames() const;
    // "no component "NAME" in the project (it has: A, B)", or "(it has none)": what every
    // command says of a component the project lacks.
    static std::string NoSuchComponent(const std::string& name,
                                       const std::vector<std::string>& known);
    // Path of the component's description database (the ninth argument of a run).
    std::string DescriptionPath(const std::string& component) const;
    // Lets other processes write the store again: while the project handle lives, the reads
    // share one read transaction, which would block their writes. Call it whenever the
    // module is not running.
    void LetOthersWrite();

private:
    ProjectStore();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace wb
