// The engine's trace: TraceMessage, the diagnostic hook every engine step reports through, and
// the one seam through which a tool (a knowledge-base checker, an "explain" view, the tests)
// can watch the engine's decisions (the run's own steps report through run/run_trace.h).
// No sink is installed by default, and then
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
// Hands a diagnostic already formed (core/rule_diagnostics.h) to the installed sink, with the
// place of SetTraceWhere, as TraceMessage would (callers test for a sink first).
void TraceDiagnostic(const std::string& text);

}  // namespace engine

// The engine's diagnostic hook: printf-style format and arguments. Discarded unless a sink is
// installed; then formatted (every argument the engine passes is a text) and handed to it.
void TraceMessage(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
