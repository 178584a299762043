// The engine's trace: TraceMessage, the diagnostic hook every engine step reports through, and
// the one seam through which a tool (a knowledge-base checker, an "explain" view, the tests)
// can watch the decisions of the engine and of the run control (entries, streams, process
// conditions). No sink is installed by default, and then
// TraceMessage and every decision report return at a null test, before any formatting: the
// engine's behaviour, files and host calls are the same with or without a sink. The module
// itself never installs one.
#pragma once

#include <string>
#include <vector>

#include "core/rule_text.h"

struct SelectionRequest;

namespace engine {

// A low-high pair of doubles: a temperature or concentration window.
using Range = core::Range;

// Where a diagnostic arose, as far as the engine knows: the corrosion object, the slot
// (a material's rule text, "Temperature", "Concentration") and the line being read.
struct TraceWhere {
    std::string object;
    std::string slot;
    std::string line;
};

// One evaluated line of a material's rule text.
struct RuleLineTrace {
    enum Outcome {
        kNoGrade,       // blank line: skipped
        kGradeWorse,    // grade worse than the desired grade: skipped
        kOutside,       // temperature or concentration outside the widened window
        kPlaced,        // the material went into the grade list of the line's grade
        kNotPlaced,     // matched, but no grade list has that head (lower case, unknown grade)
    };
    std::string object;
    std::string material;
    std::string line;
    std::string grade;
    Outcome outcome = kNoGrade;
    Range temperature;           // the line's window as parsed (defaults where none is given)
    Range concentration;
    Range widened_temperature;   // the windows widened by the current tolerances
    Range widened_concentration;
    double request_temperature = 0;
    double request_concentration = 0;
};

// One temperature-limit decision of the database filter.
struct LimitTrace {
    std::string database;
    std::string grade;
    std::string material;
    bool in_database = false;  // the database has an object of that name
    std::string slot;          // the limit slot read
    std::string text;          // the limit text as read
    bool readable = false;     // the text has "I", "=" and a number after it
    double limit = 0;
    double temperature = 0;    // the request's temperature
    bool kept = false;
};

// ---- Run control ----

// The run's set-up as the analysis loop starts on the entries: the selection logic's name and
// the criteria and allowances every entry is stored with.
struct SetupTrace {
    std::string logic_name;
    std::string desired_class;
    int equipment_life = 0;                    // years
    std::vector<std::string> grade_allowances; // one text per grade, in scale order
};

// A decision of the analysis loop about one selection-logic entry.
struct EntryTrace {
    enum Outcome {
        kEmpty,               // no name or no value: skipped
        kNoClassLine,         // first line missing or empty: skipped
        kCladdingOff,         // a "Clad" entry while the cladding option is off: skipped
        kStart,               // analysed: the process conditions follow
        kNoProcessConditions, // no stream of the side gave a fluid: skipped
        kNoGradeLists,        // the grade result lists could not be made: skipped
        kAllowanceStored,     // the grade allowances were stored for the entry
        kMaterialStored,      // the engine ran and its grade lists were stored
    };
    int index = 0;  // position in the selection logic, from 0
    std::string name;
    std::string value;
    std::string class_line;
    std::string side_text;
    Outcome outcome = kEmpty;
};

// How one stream was read (GetStreamConditions): its type (0 none) and, once its object
// opened, the values as read and after conversion.
struct StreamReadTrace {
    std::string stream;
    int type = 0;
    bool opened = false;             // the object to read opened valid
    bool simulation_case = true;     // false: type 3005/3205 without a valid simulation case
    bool temperature_read = false;
    double temperature_value = 0;    // as read, in temperature_units
    std::string temperature_units;
    double temperature_f = 0;        // converted to DEG F (0 when not read)
    bool fluid_read = false;         // false: "Water" was taken
    std::string fluid_as_read;
    std::string fluid;               // after normalisation
};

// One connection judged for the process conditions of a side.
struct ConnectionTrace {
    enum Outcome {
        kNoName,          // no stream name: skipped
        kNoPortFunction,  // no port function: skipped
        kOtherSide,       // the port function does not name the side: not read
        kNoFluid,         // read (or not readable) without a fluid
        kNotHotter,       // not hotter than the hottest stream so far
        kHottest,         // hotter than every stream before it: its fluid is taken
    };
    int index = 0;  // position among the component's connections, from 0
    std::string stream;
    std::string port_function;
    double temperature_f = 0;
    std::string fluid;
    double best_before = 0;  // the hottest temperature before this connection
    Outcome outcome = kNoName;
};

// The process conditions of one side: the side word looked for ("" for every connection),
// whether the connections could be listed, and the fluid and temperature found.
struct ProcessConditionsTrace {
    std::string side_text;
    std::string side;
    bool connections_listed = false;
    std::string fluid;
    double temperature_f = 0;
    bool found = false;
};

// Receives what the engine reports. Every method does nothing unless overridden; calls come
// in the order the engine takes its steps, on the engine's (the host's) thread.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    // A diagnostic of TraceMessage, formatted as printf would.
    virtual void Diagnostic(const std::string& text, const TraceWhere& where) {}
    // Something the rule-text parser read past or stopped at without a diagnostic of its own
    // (a point without its comma, text it ignores, a number with no digits read as 0).
    virtual void ParseNote(const std::string& text, const TraceWhere& where) {}
    // CMatlSel::Select: the class name and its code (-1 unknown); the equipment text lookup.
    virtual void Select(const SelectionRequest& request, const std::string& class_name,
                        int class_code) {}
    virtual void EquipmentText(const std::string& key, bool cached, bool found) {}
    // Grading loop: a pass starts at these values; it ends ok (all four steps) or not.
    virtual void PassStart(int pass, double confidence, double temperature_tolerance,
                           double concentration_tolerance) {}
    virtual void PassEnd(int pass, bool ok, bool has_candidates) {}
    // The run's result and the grade lists as handed back (only those with candidates).
    virtual void RunEnd(int result, double confidence,
                        const std::vector<std::vector<std::string>>& lists) {}
    // The corrosion object tried for the fluid; chemical is PXPROP's representative chemical
    // when the fluid's own object is missing (empty otherwise).
    virtual void CorrosionObject(const std::string& fluid, const std::string& chemical,
                                 const std::string& object, bool found) {}
    virtual void DefaultRange(const std::string& slot, const Range& range, bool ok) {}
    // A sweep of the corrosion rules starts at these values.
    virtual void Sweep(int sweep, double confidence, double temperature_tolerance,
                       double concentration_tolerance) {}
    virtual void RuleLine(const RuleLineTrace& line) {}
    // Equivalents: a plate equivalent appended; a plate material mapped to its tube or casting
    // material "to" (removed true: the list held "to" already, so the entry was removed); a
    // material removed by the cladding filter.
    virtual void EquivalentAdded(const std::string& grade, const std::string& material,
                                 const std::string& equivalent) {}
    virtual void Mapped(const std::string& object, const std::string& grade,
                        const std::string& from, const std::string& to, bool removed) {}
    virtual void CladdingRemoved(const std::string& grade, const std::string& material) {}
    virtual void Limit(const LimitTrace& limit) {}

    // Run control, in the order of the analysis loop: the set-up, then per entry its
    // decisions; for an analysed entry the streams read and the connections judged, the
    // process conditions, the engine's reports and the store.
    virtual void Setup(const SetupTrace& setup) {}
    virtual void Entry(const EntryTrace& entry) {}
    virtual void StreamRead(const StreamReadTrace& read) {}
    virtual void Connection(const ConnectionTrace& connection) {}
    virtual void ProcessConditions(const ProcessConditionsTrace& conditions) {}
};

// The installed sink, or null (the default). Installing replaces the previous one; the caller
// keeps ownership and uninstalls (null) before destroying it.
// GetTraceSink is inline, so that with no sink a report costs one load and one test.
namespace detail {
extern TraceSink* g_trace_sink;
}  // namespace detail
void SetTraceSink(TraceSink* sink);
inline TraceSink* GetTraceSink() { return detail::g_trace_sink; }

// Sets where later diagnostics arise (only called while a sink is installed).
void SetTraceWhere(const std::string& object, const std::string& slot, const std::string& line);
// Hands a parse note to the installed sink, with the place of SetTraceWhere (callers test for a
// sink first).
void TraceParseNote(const std::string& text);

}  // namespace engine

// The engine's diagnostic hook: printf-style format and arguments. Discarded unless a sink is
// installed; then formatted (every argument the engine passes is a text) and handed to it.
void TraceMessage(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
