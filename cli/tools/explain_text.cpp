// The text view of an explained run, for a reader who has not seen the code: per selection-
// logic entry first what was stored, then every decision in the order it was taken (streams,
// corrosion knowledge, passes, sweeps, rule lines, equivalents, mappings, filters), then one
// paragraph per material saying why it has its grade or why it was dropped.
#include <algorithm>
#include <ostream>
#include <sstream>

#include "connection_causes.h"
#include "core/corrosion_rate.h"
#include "core/grade_scale.h"
#include "core/rule_text.h"
#include "core/text.h"
#include "explain_analysis.h"
#include "explain_run.h"

namespace tools {

namespace {

std::string Q(const std::string& text) { return "\"" + text + "\""; }

// Changes ASCII letters only, independent of the locale; other bytes, such as those of UTF-8 text,
// pass through.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Keeps a multi-line diagnostic on its own output line. Each break character becomes one space, so
// a CR LF pair gives two.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The separator goes before every item but the first: {"a", "b"} gives "a, b", and an empty list
// gives an empty string.
std::string Join(const std::vector<std::string>& items, const std::string& separator = ", ") {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) s += (i ? separator : "") + items[i];
    return s;
}

// The failed corrosion lookup of the pass that decided the selection, or null.
const CorrosionObjectRecord* UnknownFluid(const SelectionRecord& s) {
    // Looks at the deciding pass alone, so a lookup that failed in some other pass does not mark
    // the fluid as unknown. The returned pointer refers into the given record and is valid only as
    // long as that record is.
    const PassRecord* pass = DecidingPass(s);
    if (!pass) return nullptr;
    for (const CorrosionObjectRecord& c : pass->corrosion_objects)
        if (!c.found) return &c;
    return nullptr;
}

// Doubles as the test for a skipped entry: null means the entry was processed, and
// WriteExplainText then goes on to the selection and the stored results. A new skipping outcome
// needs a case here, or it is written as if it had been processed.
const char* SkipReason(run_control::EntryTrace::Outcome outcome) {
    using run_control::EntryTrace;
    switch (outcome) {
        case EntryTrace::kEmpty: return "skipped: the entry has no name or no value";
        case EntryTrace::kNoClassLine: return "skipped: the first line (the material class) is empty";
        case EntryTrace::kCladdingOff:
            return "skipped: the class contains \"Clad\" and the project criterion \"Explore "
                   "Cladding Option\" is not \"Yes\"";
        case EntryTrace::kNoProcessConditions:
            return "skipped: no connection of the side gave a fluid above 0 F, so there is "
                   "nothing to grade against";
        case EntryTrace::kNoGradeLists: return "skipped: the grade result lists could not be made";
        default: return nullptr;
    }
}

// The simulation-case types are named with the class their values come from, since that differs
// from the stream's own type. Type 0 and any unlisted number fall to the default text.
std::string StreamType(int type) {
    switch (type) {
        case 3305: return "stream (type 3305)";
        case 3105: return "stream (type 3105)";
        case 3005: return "simulation-case stream (type 3005, values from class 705)";
        case 3205: return "simulation-case stream (type 3205, values from class 905)";
        default: return "no stream of any type";
    }
}

// Writes one line per connection. The three early returns are outcomes decided from the names
// alone, before any stream value matters; after them comes what was read from the stream, then the
// verdict from comparing temperatures.
void WriteConnection(const ConnectionRecord& c, const std::string& side, std::ostream& out) {
    using run_control::ConnectionTrace;
    const ConnectionTrace& t = c.trace;
    // The index counts from 0, the printed number from 1.
    out << "    #" << t.index + 1 << " " << (t.stream.empty() ? "(no stream)" : Q(t.stream))
        << ", port function " << (t.port_function.empty() ? "(none)" : Q(t.port_function))
        << ": ";
    if (t.outcome == ConnectionTrace::kNoName) {
        out << "no stream name: skipped\n";
        return;
    }
    if (t.outcome == ConnectionTrace::kNoPortFunction) {
        out << "no port function, so it belongs to no side: skipped\n";
        return;
    }
    if (t.outcome == ConnectionTrace::kOtherSide) {
        out << "the port function does not contain " << Q(side) << ": not read\n";
        return;
    }
    // A connection can reach its verdict without a stream record; then only the verdict is
    // written.
    if (c.read) {
        const run_control::StreamReadTrace& s = c.stream;
        out << StreamType(s.type);
        // The tests go from the outermost obstacle inwards: no valid simulation case, then an
        // object that did not open, and only then the values. Temperature and fluid are written
        // only when the object was opened.
        if (!s.simulation_case) {
            out << ", but the project has no valid simulation case: nothing read; ";
        } else if (!s.opened) {
            // With type 0 there was no object to open, so the words about opening are left out and
            // the line reads "no stream of any type: nothing read".
            out << (s.type ? ", its object did not open: nothing read; " : ": nothing read; ");
        } else {
            out << "; temperature ";
            if (s.temperature_read)
                out << Num(s.temperature_value) << (s.temperature_units.empty() ? "" : " ")
                    << s.temperature_units << " = " << Num(s.temperature_f) << " F";
            else
                out << "not given (counts as 0 F)";
            out << "; fluid ";
            if (s.fluid_read)
                out << Q(s.fluid_as_read);
            else
                out << "not given (taken as \"Water\")";
            // The arrow shows a name that was changed between reading and use; an unchanged name
            // is written once.
            if (s.fluid != s.fluid_as_read) out << " -> " << Q(s.fluid);
            out << "; ";
        }
    }
    switch (t.outcome) {
        case ConnectionTrace::kNoFluid: out << "no fluid: does not count\n"; break;
        case ConnectionTrace::kNotHotter:
            // best_before is the hottest temperature accepted so far, with 0 or less meaning none
            // yet. A stream at -10 F with nothing accepted is "not above 0 F"; at -10 F or exactly
            // 150 F after one of 150 F it is "not hotter than 150 F".
            if (t.temperature_f <= 0 && t.best_before <= 0)
                out << "not above 0 F: does not count\n";
            else
                out << "not hotter than " << Num(t.best_before) << " F: not taken\n";
            break;
        case ConnectionTrace::kHottest:
            // With nothing accepted before there is no temperature to compare with, so the first
            // accepted stream gets its own wording.
            out << (t.best_before > 0 ? "hotter than " + Num(t.best_before) + " F"
                                      : std::string("the first to count"))
                << ": taken\n";
            break;
        default: out << "\n";
    }
}

// Writes how the side was chosen, each connection's line, and the resulting fluid. It is also
// called for an entry skipped for want of process conditions, where the connection lines are the
// explanation.
void WriteConditions(const EntryRecord& entry, std::ostream& out) {
    const run_control::ProcessConditionsTrace& p = entry.conditions;
    out << "  Process conditions, side text " << Q(entry.entry.side_text) << ": ";
    if (p.side.empty())
        out << "names neither \"Shell\" nor \"Tube\", so every connection counts\n";
    else
        out << "connections whose port function contains " << Q(p.side) << "\n";
    if (!p.connections_listed) out << "    the component " << tools::kNoConnectors << "\n";
    for (const ConnectionRecord& c : entry.connections) WriteConnection(c, p.side, out);
    if (p.found) {
        std::string from;
        // Every connection that beat the ones before it is marked kHottest, so the last one marked
        // is the winner. With 120, 200, 200 and 180 F the first two are marked, and the loop ends
        // on the first 200 F stream.
        for (const ConnectionRecord& c : entry.connections)
            if (c.trace.outcome == run_control::ConnectionTrace::kHottest) from = c.trace.stream;
        out << "  => fluid " << Q(p.fluid) << " at " << Num(p.temperature_f) << " F, from "
            << Q(from)
            << ", the hottest stream of the side (only temperatures above 0 F count; on a "
               "tie the first connection wins)\n";
    } else if (p.connections_listed) {
        // Written only when connections were listed; otherwise the line about missing connectors
        // has already given the cause.
        out << "  => no fluid: no connection of the side has a fluid above 0 F\n";
    }
}

void WriteLine(const RuleLineRecord& line, const std::string& desired, std::ostream& out) {
    const engine::RuleLineTrace& t = line.trace;
    out << "        " << Q(t.material) << " line " << Q(t.line) << ": ";
    // A line without a grade, or with a grade worse than the objective, is settled before its
    // window matters, so no ranges are written for it. For the other outcomes both the rule's own
    // window and the widened one are shown, so the effect of the tolerances can be checked.
    if (t.outcome != engine::RuleLineTrace::kNoGrade &&
        t.outcome != engine::RuleLineTrace::kGradeWorse)
        out << "window " << FormatRange(t.temperature) << " F / " << FormatRange(t.concentration)
            << ", widened " << FormatRange(t.widened_temperature) << " F / "
            << FormatRange(t.widened_concentration) << "; ";
    out << DescribeOutcome(line, desired) << "\n";
    // The parser's complaints and the text it skipped follow the line they arose on, indented
    // below it, and do not replace its outcome.
    for (const std::string& d : line.diagnostics)
        out << "          malformed, the parser says: " << OneLine(d) << "\n";
    for (const std::string& n : line.notes) out << "          read past: " << n << "\n";
}

// Writes the pass in the order of its steps: corrosion knowledge, default ranges, sweeps,
// equivalents, mappings, filters. The flag last changes only the closing sentence. PassText
// compares this output to find equal passes, so anything printed here that varies from pass to
// pass keeps them from being folded together.
void WritePass(const PassRecord& pass, const SelectionRecord& s, bool last, std::ostream& out) {
    out << "    Pass " << pass.number << ": confidence " << Num(pass.confidence)
        << ", tolerances +/-" << Num(pass.temperature_tolerance) << " F and +/-"
        << Num(pass.concentration_tolerance) << "\n";
    for (const std::string& d : pass.diagnostics) out << "      diagnostic: " << OneLine(d) << "\n";
    for (const CorrosionObjectRecord& c : pass.corrosion_objects) {
        out << "      Corrosion knowledge: ";
        // An empty chemical with an object found means the fluid's own object was used; a chemical
        // with an object found means the detour through PXPROP succeeded. Everything else is a
        // failed lookup, worded by NoCorrosionData.
        if (c.chemical.empty() && c.found)
            out << Q(c.object) << ", the fluid's own object in MATERIAL\n";
        else if (c.found)
            out << "MATERIAL has no " << Q(c.fluid + core::kCorrosionSuffix) << "; PXPROP "
                << Q(c.fluid)
                << " names the representative chemical " << Q(c.chemical) << ", so "
                << Q(c.object) << " is used\n";
        else
            out << NoCorrosionData(c) << ": the fluid cannot be graded\n";
    }
    for (const DefaultRangeRecord& r : pass.default_ranges) {
        out << "      Default " << Lower(r.slot) << " range: ";
        // The unit is added for the temperature slot only; the concentration range is written
        // bare.
        if (r.ok)
            out << FormatRange(r.range) << (r.slot == core::kTemperatureRangeSlot ? " F" : "")
                << " (used by lines without a window)\n";
        else
            out << "missing or unreadable: the pass fails\n";
        for (const std::string& d : r.diagnostics)
            out << "        malformed, the parser says: " << OneLine(d) << "\n";
        for (const std::string& n : r.notes) out << "        read past: " << n << "\n";
    }
    for (size_t i = 0; i < pass.sweeps.size(); ++i) {
        const SweepRecord& sweep = pass.sweeps[i];
        out << "      Sweep " << sweep.number << " of the rules: confidence "
            << Num(sweep.confidence) << ", tolerances +/-" << Num(sweep.temperature_tolerance)
            << " F and +/-" << Num(sweep.concentration_tolerance);
        // A further sweep within a pass exists only because the one before matched no line, so the
        // remark starts with the second. The sweep's own numbers, already relaxed, are the ones
        // written above.
        if (i > 0) out << " (no line matched before: confidence x 0.95, tolerances doubled)";
        out << "\n";
        for (const RuleLineRecord& line : sweep.lines) WriteLine(line, s.desired_grade, out);
    }
    for (const EquivalentRecord& e : pass.equivalents)
        out << "      Equivalent: grade " << e.grade << " gains " << Q(e.equivalent)
            << ", an equivalent plate material of " << Q(e.material) << "\n";
    for (const MappingRecord& m : pass.mappings) {
        // The two mapping objects differ in the word "tube", which is enough to tell them apart;
        // the search is case-sensitive.
        out << "      " << (m.object.find("tube") != std::string::npos ? "Tube" : "Casting")
            << " mapping (PLATE " << Q(m.object) << "): grade " << m.grade << ": " << Q(m.from);
        if (m.removed)
            out << " maps to " << Q(m.to) << ", which the list already holds: removed\n";
        else
            out << " becomes " << Q(m.to) << "\n";
    }
    for (const CladdingRecord& c : pass.cladding_removals)
        out << "      Cladding filter: grade " << c.grade << ": " << Q(c.material)
            << " is not a process-side cladding material: removed\n";
    for (const engine::LimitTrace& t : pass.limits)
        out << "      Limit filter: grade " << t.grade << ": " << Q(t.material) << ": "
            << DescribeLimit(t) << "\n";
    // Three endings: candidates stop the loop; without them the last pass explains the floor; any
    // other pass announces the next. For the last pass the selection's final confidence is used,
    // which has been relaxed once more than the pass's own: a pass at 0.41 leaves 0.41 x 0.95 =
    // 0.3895, not above 0.4.
    out << "      Pass " << pass.number << " ends: "
        << (pass.ok ? "all four steps completed" : "a step failed") << "; "
        << (pass.has_candidates ? "candidates found, the loop stops"
            : last ? "no candidates; relaxing once more takes the confidence to " +
                         Num(s.confidence) + ", not above the 0.4 floor, so the loop ends"
                   : std::string("no candidates: confidence x 0.95, tolerances doubled, next pass"))
        << "\n";
}

// A pass with its numbers (pass, confidence, tolerances) left out: equal for passes that
// differ only in how far the tolerances were relaxed.
PassRecord WithoutNumbers(PassRecord pass) {
    // Works on a copy, since the parameter is taken by value; the recorded pass keeps its numbers
    // for the real output.
    pass.number = 0;
    pass.confidence = pass.temperature_tolerance = pass.concentration_tolerance = 0;
    // The sweeps carry their own confidence and tolerances, which would otherwise make every pass
    // look different.
    for (SweepRecord& sweep : pass.sweeps)
        sweep.number = 0, sweep.confidence = sweep.temperature_tolerance =
                              sweep.concentration_tolerance = 0;
    return pass;
}

std::string PassText(const PassRecord& pass, const SelectionRecord& s) {
    // Passing false for last keeps the closing sentence the same for the final pass, so it can
    // still be folded into the group before it. Widened windows remain in the text, so passes that
    // tried windows with different widening stay separate.
    std::ostringstream text;
    WritePass(WithoutNumbers(pass), s, false, text);
    return text.str();
}

// The passes of a selection, each run of passes that saw the same (a fluid without
// corrosion data fails every pass alike) written as its first pass and one line for the rest.
void WritePasses(const SelectionRecord& s, std::ostream& out) {
    const std::vector<PassRecord>& passes = s.passes;
    // Each round handles one group, from i up to but not including end. As end starts at i + 1,
    // every round moves on by at least one pass.
    for (std::size_t i = 0; i < passes.size();) {
        const std::string text = PassText(passes[i], s);
        std::size_t end = i + 1;
        // Each later pass is compared with the first of the group. A pass with candidates never
        // starts a group, and cannot join one either, because its closing sentence differs.
        while (end < passes.size() && !passes[i].has_candidates && PassText(passes[end], s) == text)
            ++end;
        // True only when the last pass stands alone. If a group runs to the end, its first pass is
        // written as followed by another, and the summary line below gives the reason the loop
        // ended.
        WritePass(passes[i], s, i + 1 == passes.size(), out);
        if (end > i + 1) {
            // The summary covers the group without its first pass, which has been written in full.
            // If passes 1 to 5 are alike, pass 1 appears whole and the line reads "Passes 2 to 5",
            // with the confidence and tolerances of those two ends.
            const PassRecord& first = passes[i + 1];
            const PassRecord& final = passes[end - 1];
            out << "    Passes " << first.number << " to " << final.number << ": the same as pass "
                << passes[i].number << ", at confidence " << Num(first.confidence) << " down to "
                << Num(final.confidence) << " and tolerances +/-" << Num(first.temperature_tolerance)
                << " to +/-" << Num(final.temperature_tolerance) << " F and +/-"
                << Num(first.concentration_tolerance) << " to +/-"
                << Num(final.concentration_tolerance) << "; ";
            // The floor ended the loop only if the group reaches the last pass and the engine
            // reported its end; a group in the middle was followed by a pass that went
            // differently.
            if (end == passes.size() && s.ended)
                out << "relaxing once more takes the confidence to " << Num(s.confidence)
                    << ", not above the 0.4 floor, so the loop ends\n";
            else
                out << "each without candidates\n";
        }
        i = end;
    }
}

// Writes what was read back from MSRESULT rather than what the engine handed over. An allowance
// entry has one line of grades and values; a material entry has one line per grade object, with
// the corrosion allowance belonging to that grade.
void WriteStored(const EntryRecord& entry, const RunRecord& run, std::ostream& out) {
    if (entry.entry.outcome == run_control::EntryTrace::kAllowanceStored) {
        out << "  Stored: allowance object " << Q(entry.allowance_object) << ":";
        if (entry.stored_allowances.empty()) out << " no grade has an allowance above 0";
        for (const StoredAllowance& a : entry.stored_allowances)
            out << " " << a.grade << " " << Num(a.value) << " " << a.units << ";";
        out << "\n";
        return;
    }
    if (entry.stored_grades.empty()) {
        out << "  Stored: the slot is listed in MSRESULT, with no grade result object (no "
               "candidates)\n";
        return;
    }
    // The allowance of each grade: from the stored allowance slot of this entry, if any.
    const EntryRecord* allowance = nullptr;
    // Only an allowance entry that was really stored counts, matched by name in any case. Should
    // several match, the last one is used. The search covers all entries of the run, including
    // those a slot filter hides.
    for (const EntryRecord& other : run.entries)
        if (!entry.allowance_slot.empty() &&
            core::EqualNoCase(other.entry.name, entry.allowance_slot) &&
            other.entry.outcome == run_control::EntryTrace::kAllowanceStored)
            allowance = &other;
    out << "  Stored in MSRESULT:\n";
    for (const StoredGrade& g : entry.stored_grades) {
        out << "    grade " << g.grade << " (" << Q(g.object) << "): " << Join(g.materials);
        if (allowance) {
            bool found = false;
            for (const StoredAllowance& a : allowance->stored_allowances)
                if (core::EqualNoCase(a.grade, g.grade)) {
                    out << "; allowance " << Num(a.value) << " " << a.units << " ("
                        << Q(allowance->entry.name) << ")";
                    found = true;
                }
            // Distinguishes a grade absent from the stored allowance slot from an entry that has
            // no such slot, which takes the branch below.
            if (!found) out << "; no allowance above 0 for this grade";
        } else if (run.setup_seen) {
            // With no stored allowance slot, the value comes from the setup, whose list runs
            // parallel to the grade scale: position i in one belongs to position i in the other.
            // The second bound covers a list shorter than the scale. A slot that was named but not
            // stored is mentioned beside the value.
            for (size_t i = 0; i < kGradeCount && i < run.setup.grade_allowances.size(); ++i)
                if (core::EqualNoCase(kGradeScale[i], g.grade))
                    out << "; grade allowance "
                        << (run.setup.grade_allowances[i].empty() ? "(none)"
                                                                  : run.setup.grade_allowances[i])
                        << (entry.allowance_slot.empty()
                                ? ""
                                : " (allowance slot " + Q(entry.allowance_slot) +
                                      " was not stored)");
        }
        out << "\n";
    }
}

void WriteSelection(const EntryRecord& entry, std::ostream& out) {
    const SelectionRecord& s = entry.selection;
    // The engine was not called for this entry, as with an allowance entry, so there is no request
    // to describe.
    if (!s.present) return;
    out << "  Selection engine: class " << Q(s.class_name);
    // A negative code means the class text matched no known class; the request's other values had
    // no effect and are not written.
    if (s.class_code < 0) {
        out << " is none of Plate, Tube, Clad Plate, Casting: nothing is selected\n";
        return;
    }
    out << "; fluid " << Q(s.fluid) << " at " << Num(s.temperature) << " F, concentration "
        << Num(s.concentration) << "; objective " << s.desired_grade << "; design code "
        << Q(s.design_code) << "; starting tolerances +/-" << Num(s.temperature_tolerance)
        << " F and +/-" << Num(s.concentration_tolerance) << "\n";
    // equipment_seen separates a lookup that failed from one that was never reported, for which
    // nothing is said.
    if (s.equipment_seen && !s.equipment_found)
        out << "    MENUTEXT \"Process equipment\" could not be opened: nothing is selected\n";
    for (const std::string& d : s.diagnostics) out << "    diagnostic: " << OneLine(d) << "\n";
    // Said once ahead of the passes, because the same failed lookup then recurs in each of them.
    if (const CorrosionObjectRecord* unknown = UnknownFluid(s))
        out << "    The fluid " << Q(s.fluid) << " has no corrosion data (" << NoCorrosionData(*unknown)
            << "): no pass can grade it\n";
    WritePasses(s, out);
    if (s.ended) {
        out << "    Handed back: confidence " << Num(s.confidence) << " after "
            << RelaxationCount(s.confidence) << " relaxation(s)";
        // A zero result is tested before the lists, so that a failed last pass is not described as
        // a completed one that merely found nothing.
        if (!s.result) {
            out << "; the last pass did not complete all four steps, so nothing is handed back\n";
        } else if (s.lists.empty()) {
            out << "; no grade list holds a material\n";
        } else {
            out << ":";
            for (const std::vector<std::string>& list : s.lists) {
                // The first element of each list is the grade text and the rest are its materials,
                // so front() and begin() + 1 rely on the list not being empty.
                out << " " << list.front() << ": ";
                out << Join(std::vector<std::string>(list.begin() + 1, list.end())) << ";";
            }
            out << "\n";
        }
    }
}

// Why the result is what it is: in words, the reason for the run's outcome when nothing
// was handed back; each candidate's deciding rule line and the steps after it; and for every
// other material the step or the rule lines that kept it out.
void WriteWhy(const EntryRecord& entry, std::ostream& out) {
    const SelectionRecord& s = entry.selection;
    const PassRecord* pass = DecidingPass(s);
    // Without a deciding pass there is nothing to replay, and the whole section is left out.
    if (!pass) return;
    const PassAnalysis analysis = AnalysePass(*pass, s);
    const bool handed_back = s.ended && s.result;
    out << "  Why (pass " << pass->number << " decided, at confidence " << Num(pass->confidence)
        << " and tolerances +/-" << Num(pass->temperature_tolerance) << " F / +/-"
        << Num(pass->concentration_tolerance) << "):\n";
    // The reasons come from a replay of the recorded pass, not from the engine itself. The note
    // warns the reader when the replay and the engine's lists disagree.
    if (!analysis.matches_engine)
        out << "    note: replaying this pass does not give the lists the engine handed back; "
               "the reasons below may be incomplete\n";
    if (!handed_back) {
        // A completed pass can only have come up empty; for any other, the failed step is looked
        // up in its records.
        out << "    Nothing was handed back: " << (pass->ok ? "no grade list holds a material"
                                                            : FailedPassReason(*pass, s))
            << ".\n";
    } else {
        for (const GradeCandidates& list : analysis.lists)
            for (const Candidate& c : list.candidates)
                out << "    grade " << list.grade << " " << Q(c.name) << ": "
                    << DescribeOrigin(c.origin) << "\n";
    }
    bool heading = false;
    for (const Verdict& v : Verdicts(s, analysis)) {
        // Materials that were kept are passed over here; when lists were handed back, the
        // candidates have been explained above.
        if (v.status == Verdict::kKept) continue;
        if (!heading)
            out << "  " << (handed_back ? "Not candidates" : "What the rules gave") << ":\n";
        // The heading is written with the first material that needs it, so it does not appear
        // above an empty list.
        heading = true;
        out << "    " << Q(v.material) << ": " << Join(v.lines, "; ") << "\n";
    }
}

}  // namespace

// Writes the whole view: header, unknown fluids, setup, one section per entry shown, and the
// module's result. The slot filters the sections, but the header, the general diagnostics and the
// closing line describe the whole run.
void WriteExplainText(const RunRecord& run, const std::string& slot, std::ostream& out) {
    out << "Component " << Q(run.component) << " of " << run.project << "\n";
    out << "Knowledge base: " << run.knowledge_base << "\n";
    {
        // Fluids already reported, so that one shared by several entries gets a single paragraph.
        // Names are compared exactly, including case.
        std::vector<std::string> said;
        for (const EntryRecord& entry : run.entries) {
            const CorrosionObjectRecord* unknown = UnknownFluid(entry.selection);
            if (!unknown || !ShowsEntry(slot, entry.entry.name) ||
                std::find(said.begin(), said.end(), unknown->fluid) != said.end())
                continue;
            said.push_back(unknown->fluid);
            std::vector<std::string> entries;
            // This inner loop ignores the slot filter on purpose of completeness: once a shown
            // entry has the unknown fluid, all entries with that fluid are named, hidden ones
            // included.
            for (const EntryRecord& other : run.entries)
                if (const CorrosionObjectRecord* u = UnknownFluid(other.selection))
                    if (u->fluid == unknown->fluid) entries.push_back(Q(other.entry.name));
            out << "Unknown fluid " << Q(unknown->fluid) << ": " << NoCorrosionData(*unknown)
                << ", so " << Join(entries) << " got no candidates. Check the fluid's name in "
                << "the plant, or add the fluid to the knowledge base.\n";
        }
    }
    if (run.setup_seen) {
        out << "Selection logic " << Q(run.setup.logic_name) << "; objective: grade "
            << run.setup.desired_class << " or better; equipment life "
            << run.setup.equipment_life << " years\n";
        out << "Grades, best first, with the corrosion allowance of each over the life:";
        // Values are matched to grades by position, up to the shorter of the two lists; an empty
        // allowance is written as "-".
        for (size_t i = 0; i < kGradeCount && i < run.setup.grade_allowances.size(); ++i)
            out << " " << kGradeScale[i] << " "
                << (run.setup.grade_allowances[i].empty() ? "-" : run.setup.grade_allowances[i])
                << (i + 1 < kGradeCount ? "," : "");
        out << "\n";
        out << "How to read this: a rule line of a material gives a grade within a window of "
               "temperature (F) and concentration (every request carries 100). It counts when "
               "its grade is the objective or better and the process lies inside the window "
               "widened on both sides by the tolerances. When no line counts, the tolerances are "
               "doubled and the confidence multiplied by 0.95, down to a floor of 0.4.\n";
    } else {
        out << "The run stopped before the selection logic was loaded.\n";
    }
    for (const std::string& d : run.diagnostics) out << "diagnostic: " << OneLine(d) << "\n";

    const size_t count = run.entries.size();
    for (size_t i = 0; i < count; ++i) {
        const EntryRecord& entry = run.entries[i];
        if (!ShowsEntry(slot, entry.entry.name)) continue;
        // The number is the entry's place in the full run, so with a filter a single section may
        // read "Entry 3 of 7".
        out << "\nEntry " << i + 1 << " of " << count << ": " << Q(entry.entry.name);
        if (!entry.entry.class_line.empty())
            out << ", class " << Q(entry.entry.class_line) << ", side " << Q(entry.entry.side_text);
        out << "\n";
        // For a skipped entry the process conditions, if they were recorded, come before the
        // reason, since they may be what caused it. The remaining sections do not apply.
        if (const char* reason = SkipReason(entry.entry.outcome)) {
            if (entry.conditions_seen) WriteConditions(entry, out);
            out << "  " << reason << "\n";
            continue;
        }
        if (entry.allowance)
            out << "  An allowance entry: it stores the corrosion allowance of every grade up "
                   "to the objective (the rate of "
                << Q(core::kCorrosionRatesObject) << " over the life).\n";
        if (entry.conditions_seen) WriteConditions(entry, out);
        WriteSelection(entry, out);
        WriteStored(entry, run, out);
        // An allowance entry grades no materials, so there are no candidates to account for.
        if (!entry.allowance) WriteWhy(entry, out);
    }

    out << "\nThe module gave " << run.result;
    std::vector<std::string> empty;
    // Collects entries that were stored without any grade object. They do not make the module's
    // result 0, so they are named beside a result that would otherwise look like full success.
    for (const EntryRecord& entry : run.entries)
        if (entry.entry.outcome == run_control::EntryTrace::kMaterialStored && entry.stored_grades.empty())
            empty.push_back(Q(entry.entry.name));
    if (run.result && !empty.empty())
        out << ", but " << Join(empty) << (empty.size() == 1 ? " has" : " have")
            << " no candidates";
    if (!run.result) {
        std::string last;
        // Each status overwrites the one before, leaving the last status shown before the module
        // stopped. Messages, in contrast, are all written, in the order they came.
        for (const wb::Record& r : run.host_records)
            if (r.kind == wb::Record::kStatus) last = r.text;
        out << " (last status: " << Q(last) << ")";
        for (const wb::Record& r : run.host_records)
            if (r.kind == wb::Record::kMessage) out << "; message: " << Q(OneLine(r.text));
    }
    out << ". It ran in a temporary directory with the cost question answered Cancel: your "
           "MSRESULT, report and project are as they were.\n";
}

}  // namespace tools
