// The commands of the matsel program, one function each, called by main.cpp once CLI11 has
// read the command line. Each gives the exit code (common.h) and throws wb::InputError or
// UsageError for input it cannot use, which main turns into one line and exit 2.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct RunOptions {
    std::string project;    // a project YAML file or a project store
    std::string component;  // empty with all
    bool all = false;
    std::string kb;
    std::string workdir = ".";
    std::vector<std::string> settings;  // NAME=VALUE
    bool yes = false;
    bool no = false;
    bool quiet = false;
    bool no_wait = false;  // refuse at once when another run holds the work directory
    std::string log;  // empty: no log
    bool strict = false;  // warnings of the checks refuse the run
};
int RunCommand(const RunOptions& options);

struct DemoOptions {
    std::string source;   // the tree holding kb/ and examples/
    std::string workdir;  // default: SOURCE/build/demo
    bool quiet = false;
    std::string log;
    std::string compare_with;  // a knowledge-base folder: both run, then compared
};
int DemoCommand(const DemoOptions& options);
// matsel demo --compare-with DIR: the sample plants run on the bundled kb/ and on DIR, then
// compared plant by plant (exit 0 nothing moved, 1 something did).
int DemoCompareCommand(const DemoOptions& options);

int OdbLoadCommand(const std::vector<std::string>& files, const std::string& out_dir);
int OdbDumpCommand(const std::string& db);

struct ResultsOptions {
    std::string component;  // empty: the plant summary, or with all every component
    bool all = false;
    std::string workdir = ".";
    bool json = false;
};
int ResultsCommand(const ResultsOptions& options);

struct ReportOptions {
    std::string workdir = ".";
    std::string project;
    std::string kb;
    std::string html;  // each empty: not written
    std::string csv;
    std::string xlsx;
    std::string temperature_units;  // "C", "F", or empty: by the project's unit system
};
int ReportCommand(const ReportOptions& options);

struct ExplainOptions {
    std::string project;
    std::string component;
    std::string slot;  // empty: every entry
    bool json = false;
    std::string kb;
    std::string workdir;
    std::vector<std::string> settings;  // NAME=VALUE
};
// Runs matsel-tools explain with these options; its exit code.
int ExplainCommand(const ExplainOptions& options);

struct KbCheckOptions {
    std::string kb;                   // --kb DIR
    std::vector<std::string> inputs;  // FILE.yaml or DIR, each
};
int KbCheckCommand(const KbCheckOptions& options);

struct CheckOptions {
    std::string project;  // the project YAML file
    std::string kb;       // --kb, may be empty (then WORKDIR/kb, else WORKDIR, as run)
    std::string workdir = ".";
    std::string component;  // empty: every component
    bool all = false;
    bool json = false;
};
int CheckCommand(const CheckOptions& options);

struct KbImportOptions {
    std::vector<std::string> tables;  // TABLE.csv, each
    std::string kb;                   // --kb DIR: its MATERIAL.yaml is written
    std::string ratings;              // --ratings 0=A,1=C,2=D, may be empty
};
int KbImportCommand(const KbImportOptions& options);

struct KbExportOptions {
    std::string kb;
    std::string fluid;  // empty: every fluid
    std::string units = "F";
};
int KbExportCommand(const KbExportOptions& options);

struct CompareOptions {
    struct Run {
        bool json_file = false;  // a file saved by matsel results --json, else a work directory
        std::string path;
    };
    std::vector<Run> runs;  // in command-line order: the earlier run first
    bool json = false;
};
int CompareCommand(const CompareOptions& options);

}  // namespace cli
