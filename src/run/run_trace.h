// The run's own trace: the decisions of the run control (the set-up, each selection-logic
// entry, the streams read and the connections judged for a side's process conditions), the
// counterpart of the engine's trace (engine/trace.h) for the steps that run/ takes. A tool
// that watches a whole run (explain, the report's conditions) installs a sink of each. No sink
// is installed by default, and then every report returns at a null test, before any
// formatting: the run's behaviour, files and host calls are the same with or without a sink.
// The module itself never installs one.
#pragma once

#include <string>
#include <vector>

namespace run_control {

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

// Receives what the run control reports. Every method does nothing unless overridden; calls
// come in the order of the analysis loop, on the host's thread: the set-up, then per entry
// its decisions; for an analysed entry the streams read and the connections judged, the
// process conditions, then (through the engine's sink) the engine's reports, and the store.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void Setup(const SetupTrace& setup) {}
    virtual void Entry(const EntryTrace& entry) {}
    virtual void StreamRead(const StreamReadTrace& read) {}
    virtual void Connection(const ConnectionTrace& connection) {}
    virtual void ProcessConditions(const ProcessConditionsTrace& conditions) {}
};

// The installed sink, or null (the default). Installing replaces the previous one; the caller
// keeps ownership and uninstalls (null) before destroying it.
namespace detail {
extern TraceSink* g_trace_sink;
}  // namespace detail
void SetTraceSink(TraceSink* sink);
inline TraceSink* GetTraceSink() { return detail::g_trace_sink; }

}  // namespace run_control
