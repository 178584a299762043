// What one explained run saw, in the order it happened: the recorder is the trace sink that
// the explain tool installs while the module runs, and the records are what the text and JSON
// views are written from. Every report of the engine and the run control is kept as it came,
// grouped by selection-logic entry, pass and sweep; the rule-text parser's diagnostics are
// attached to the rule line (or default range) they arose on.
#pragma once

#include <string>
#include <vector>

#include "engine/trace.h"
#include "run/run_trace.h"
#include "workbench.h"

namespace tools {

struct RuleLineRecord {
    engine::RuleLineTrace trace;
    std::vector<std::string> diagnostics;  // the parser's, for this line
    std::vector<std::string> notes;        // what the parser read past on this line
};

struct SweepRecord {
    int number = 0;
    double confidence = 0;
    double temperature_tolerance = 0;
    double concentration_tolerance = 0;
    std::vector<RuleLineRecord> lines;
};

struct CorrosionObjectRecord {
    std::string fluid;
    std::string chemical;  // PXPROP's representative chemical, when the fluid has no object
    std::string object;
    bool found = false;
    // False when the PXPROP database itself could not be opened (the module's "Could not open
    // file" then stays among the pass's diagnostics); true when it opened but has no object
    // named after the fluid, whose message the record replaces.
    bool pxprop_opened = true;
};

struct DefaultRangeRecord {
    std::string slot;
    engine::Range range;
    bool ok = false;
    std::vector<std::string> diagnostics;
    std::vector<std::string> notes;
};

struct EquivalentRecord {
    std::string grade;
    std::string material;
    std::string equivalent;
};

struct MappingRecord {
    std::string object;  // "Equivalent tube materials" or "Equivalent casting materials"
    std::string grade;
    std::string from;
    std::string to;      // empty when removed
    bool removed = false;
};

struct CladdingRecord {
    std::string grade;
    std::string material;
};

struct PassRecord {
    int number = 0;
    double confidence = 0;
    double temperature_tolerance = 0;
    double concentration_tolerance = 0;
    std::vector<CorrosionObjectRecord> corrosion_objects;
    std::vector<DefaultRangeRecord> default_ranges;
    std::vector<SweepRecord> sweeps;
    std::vector<EquivalentRecord> equivalents;
    std::vector<MappingRecord> mappings;
    std::vector<CladdingRecord> cladding_removals;
    std::vector<engine::LimitTrace> limits;
    std::vector<std::string> diagnostics;  // those not tied to a line or a default range
    bool ended = false;
    bool ok = false;
    bool has_candidates = false;
};

struct SelectionRecord {
    bool present = false;  // the engine was called for the entry
    std::string class_name;
    int class_code = -1;
    // The request as the engine received it.
    std::string fluid;
    double temperature = 0;
    double concentration = 0;
    double temperature_tolerance = 0;
    double concentration_tolerance = 0;
    std::string desired_grade;
    std::string design_code;
    std::string equipment_key;
    bool equipment_seen = false;
    bool equipment_cached = false;
    bool equipment_found = false;
    std::vector<PassRecord> passes;
    std::vector<std::string> diagnostics;  // outside every pass
    bool ended = false;
    int result = 0;
    double confidence = 0;
    std::vector<std::vector<std::string>> lists;  // handed back: grade text, then materials
};

struct ConnectionRecord {
    run_control::ConnectionTrace trace;
    bool read = false;  // the stream was read: stream holds how
    run_control::StreamReadTrace stream;
};

// One grade result object of MSRESULT.
struct StoredGrade {
    std::string object;
    std::string grade;
    std::vector<std::string> materials;
};

// One grade's allowance in an allowance result object of MSRESULT.
struct StoredAllowance {
    std::string grade;
    double value = 0;
    std::string units;
};

struct EntryRecord {
    run_control::EntryTrace entry;  // name, value, lines; outcome: the last decision about it
    bool allowance = false;    // the class line contains "Allowance"
    std::string allowance_slot;  // third line of a material entry
    std::vector<ConnectionRecord> connections;
    bool conditions_seen = false;
    run_control::ProcessConditionsTrace conditions;
    SelectionRecord selection;
    // Read back from MSRESULT after the run.
    std::vector<StoredGrade> stored_grades;
    std::string allowance_object;
    std::vector<StoredAllowance> stored_allowances;
};

struct RunRecord {
    std::string project;         // as given
    std::string component;
    std::string knowledge_base;  // as given, or the default folder it was read from
    bool setup_seen = false;
    run_control::SetupTrace setup;
    std::vector<EntryRecord> entries;
    std::vector<std::string> diagnostics;  // outside every entry
    int result = 0;                        // of call_mat_selection
    std::vector<wb::Record> host_records;  // what the host was shown
};

// Why a fluid has no corrosion object, in the words of the lookup that failed.
std::string NoCorrosionData(const CorrosionObjectRecord& record);

// Why a pass that did not complete all its steps failed, from what it recorded.
std::string FailedPassReason(const PassRecord& pass, const SelectionRecord& selection);

// Why a material entry ended without candidates, read from what its run recorded: no stream
// of its side gave a fluid; its fluid has no corrosion data; every grade of the rules is worse
// than the objective; no rule line's window holds the process; every candidate placed was
// taken out again (above its temperature limit, by the cladding filter, by a mapping); or the
// step of the deciding pass that failed. "" for an entry that has candidates, an allowance
// entry, or one the loop skipped on purpose (no name or class, cladding not explored).
std::string NoCandidateReason(const EntryRecord& entry);

// The sink of both traces, the engine's and the run control's: installed as each for its
// lifetime, it fills a RunRecord.
class Recorder : public engine::TraceSink, public run_control::TraceSink {
public:
    explicit Recorder(RunRecord& run);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Diagnostic(const std::string& text, const engine::TraceWhere& where) override;
    void ParseNote(const std::string& text, const engine::TraceWhere& where) override;
    void Select(const SelectionRequest& request, const std::string& class_name,
                int class_code) override;
    void EquipmentText(const std::string& key, bool cached, bool found) override;
    void PassStart(int pass, double confidence, double temperature_tolerance,
                   double concentration_tolerance) override;
    void PassEnd(int pass, bool ok, bool has_candidates) override;
    void RunEnd(int result, double confidence,
                const std::vector<std::vector<std::string>>& lists) override;
    void CorrosionObject(const std::string& fluid, const std::string& chemical,
                         const std::string& object, bool found) override;
    void DefaultRange(const std::string& slot, const engine::Range& range, bool ok) override;
    void Sweep(int sweep, double confidence, double temperature_tolerance,
               double concentration_tolerance) override;
    void RuleLine(const engine::RuleLineTrace& line) override;
    void EquivalentAdded(const std::string& grade, const std::string& material,
                         const std::string& equivalent) override;
    void Mapped(const std::string& object, const std::string& grade, const std::string& from,
                const std::string& to, bool removed) override;
    void CladdingRemoved(const std::string& grade, const std::string& material) override;
    void Limit(const engine::LimitTrace& limit) override;
    void Setup(const run_control::SetupTrace& setup) override;
    void Entry(const run_control::EntryTrace& entry) override;
    void StreamRead(const run_control::StreamReadTrace& read) override;
    void Connection(const run_control::ConnectionTrace& connection) override;
    void ProcessConditions(const run_control::ProcessConditionsTrace& conditions) override;

    // Hands diagnostics still waiting for their rule line to the enclosing record.
    void Flush();

private:
    EntryRecord* CurrentEntry();
    PassRecord* CurrentPass();
    std::vector<std::string>& GeneralDiagnostics();

    RunRecord& run_;
    bool entry_open_ = false;
    // Diagnostics raised while a rule line or default range was read, until its report.
    struct Pending {
        std::string text;
        engine::TraceWhere where;
        bool note = false;  // a parse note, not a diagnostic
    };
    std::vector<Pending> pending_;
    std::vector<run_control::StreamReadTrace> reads_;  // streams read since the last connection
};

}  // namespace tools
