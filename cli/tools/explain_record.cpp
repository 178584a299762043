/*
 * Records what the selection engine and the run control report while they run, then turns the
 * record into sentences that say why an entry got no material. Recorder is the trace sink of both
 * modules: its event methods append to a tree of run, entries, passes, sweeps and rule lines, and
 * an event belongs to the last entry or pass that is still open. Diagnostics wait in pending_
 * until the event that owns them arrives or another event flushes them to the innermost open
 * record. NoCandidateReason works on a finished entry record, walking the stages of a selection in
 * order and naming the first one that explains the empty result.
 */
#include "explain_record.h"

#include "core/entry_line.h"
#include "core/rule_text.h"
#include "core/selection_request.h"
#include "connection_causes.h"
#include "explain_analysis.h"
#include "host/qv_odb.h"

namespace tools {

// Both sinks hold the address of this object, and run_ is a reference, so the recorder must stay
// where it was built and the run record must outlive it.
Recorder::Recorder(RunRecord& run) : run_(run) {
    engine::SetTraceSink(this);
    run_control::SetTraceSink(this);
}

Recorder::~Recorder() {
    // Each sink is cleared only while it still points here, so a sink that was set later by
    // someone else stays in place.
    if (engine::GetTraceSink() == this) engine::SetTraceSink(nullptr);
    if (run_control::GetTraceSink() == this) run_control::SetTraceSink(nullptr);
}

// Points into run_.entries, so the pointer must not be kept across the push_back in Entry. An
// entry that is recorded but not open gives null, which makes late events fall away instead of
// changing a closed entry.
EntryRecord* Recorder::CurrentEntry() {
    return entry_open_ && !run_.entries.empty() ? &run_.entries.back() : nullptr;
}

// Only the last pass can be current. Once PassEnd has marked it, the answer is null until the next
// PassStart, and messages go to the selection instead.
PassRecord* Recorder::CurrentPass() {
    EntryRecord* entry = CurrentEntry();
    if (!entry || entry->selection.passes.empty()) return nullptr;
    PassRecord& pass = entry->selection.passes.back();
    return pass.ended ? nullptr : &pass;
}

// Picks the innermost open record: the pass, else the selection of the open entry, else the run.
// The choice is made at the moment of the call, so a message must be filed before an event opens
// or closes a record.
std::vector<std::string>& Recorder::GeneralDiagnostics() {
    if (PassRecord* pass = CurrentPass()) return pass->diagnostics;
    if (EntryRecord* entry = CurrentEntry()) return entry->selection.diagnostics;
    return run_.diagnostics;
}

// Event methods call this before they change anything, so that waiting messages land in the record
// that was open when they were raised. PassEnd, for example, flushes first and then marks the pass
// ended; the other way round its last messages would go to the selection. Notes that are flushed
// here become plain diagnostics.
void Recorder::Flush() {
    for (Pending& p : pending_) GeneralDiagnostics().push_back(std::move(p.text));
    pending_.clear();
}

void Recorder::ParseNote(const std::string& text, const engine::TraceWhere& where) {
    pending_.push_back({text, where, true});
}

void Recorder::Diagnostic(const std::string& text, const engine::TraceWhere& where) {
    // A message that names both slot and line waits for the RuleLine or DefaultRange event that
    // reports the same place. Any other message is filed at once, after a flush that keeps the
    // order in which the messages came.
    if (!where.slot.empty() && !where.line.empty()) {
        pending_.push_back({text, where});
        return;
    }
    Flush();
    GeneralDiagnostics().push_back(text);
}

void Recorder::Select(const SelectionRequest& request, const std::string& class_name,
                      int class_code) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    SelectionRecord& s = entry->selection;
    s.present = true;
    s.class_name = class_name;
    s.class_code = class_code;
    s.fluid = request.fluid;
    s.temperature = request.temperature;
    s.concentration = request.concentration;
    s.temperature_tolerance = request.temperature_tolerance;
    s.concentration_tolerance = request.concentration_tolerance;
    s.desired_grade = request.desired_grade;
    s.design_code = request.design_code;
    s.equipment_key = request.equipment_key;
}

void Recorder::EquipmentText(const std::string& key, bool cached, bool found) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    entry->selection.equipment_seen = true;
    entry->selection.equipment_cached = cached;
    entry->selection.equipment_found = found;
    // The key given by Select has precedence; this one only fills a gap.
    if (entry->selection.equipment_key.empty()) entry->selection.equipment_key = key;
}

void Recorder::PassStart(int pass, double confidence, double temperature_tolerance,
                         double concentration_tolerance) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    PassRecord p;
    p.number = pass;
    p.confidence = confidence;
    p.temperature_tolerance = temperature_tolerance;
    p.concentration_tolerance = concentration_tolerance;
    entry->selection.passes.push_back(std::move(p));
}

void Recorder::PassEnd(int pass, bool ok, bool has_candidates) {
    Flush();
    if (PassRecord* p = CurrentPass()) {
        p->ended = true;
        p->ok = ok;
        p->has_candidates = has_candidates;
    }
}

void Recorder::RunEnd(int result, double confidence,
                      const std::vector<std::vector<std::string>>& lists) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    entry->selection.ended = true;
    entry->selection.result = result;
    entry->selection.confidence = confidence;
    entry->selection.lists = lists;
}

void Recorder::CorrosionObject(const std::string& fluid, const std::string& chemical,
                               const std::string& object, bool found) {
    // The flush also brings a waiting message into p->diagnostics, where the test on the last
    // diagnostic below looks for it.
    Flush();
    PassRecord* p = CurrentPass();
    if (!p) return;
    CorrosionObjectRecord record{fluid, chemical, object, found};
    // The module says "Could not open file .../PXPROP." when PXPROP has no object of the
    // fluid's name as well as when the database is missing: which one is told by opening it.
    static const std::string kCouldNotOpen = "Could not open file ";
    // An empty chemical means that no representative chemical was named, the one case in which the
    // PXPROP message has to be told apart.
    if (!found && chemical.empty() && !p->diagnostics.empty()) {
        const std::string& last = p->diagnostics.back();
        // The size test demands at least one character of path between the 20-character prefix and
        // the full stop. "Could not open file db/PXPROP." has 30 characters, so the path is the 9
        // from position 20: "db/PXPROP".
        if (last.rfind(kCouldNotOpen, 0) == 0 && last.size() > kCouldNotOpen.size() + 1 &&
            last.back() == '.') {
            const std::string path =
                last.substr(kCouldNotOpen.size(), last.size() - kCouldNotOpen.size() - 1);
            CqvODB pxprop(0, path.c_str(), 0);
            record.pxprop_opened = pxprop.IsValid() && pxprop.Exists();
            // The database does open, so the message would mislead and is dropped; pxprop_opened
            // carries the finding on to NoCorrosionData. The path is a copy, so removing the
            // string it came from does no harm.
            if (record.pxprop_opened) p->diagnostics.pop_back();
        }
    }
    p->corrosion_objects.push_back(std::move(record));
}

void Recorder::DefaultRange(const std::string& slot, const engine::Range& range, bool ok) {
    DefaultRangeRecord record{slot, range, ok, {}, {}};
    // Messages are claimed by slot alone, whatever their line. This has to come before Flush,
    // which would move them to the general diagnostics. erase returns the next element, so the
    // iterator advances only when nothing was taken.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->where.slot == slot) {
            (it->note ? record.notes : record.diagnostics).push_back(std::move(it->text));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    Flush();
    if (PassRecord* p = CurrentPass()) p->default_ranges.push_back(std::move(record));
}

void Recorder::Sweep(int sweep, double confidence, double temperature_tolerance,
                     double concentration_tolerance) {
    Flush();
    if (PassRecord* p = CurrentPass())
        p->sweeps.push_back({sweep, confidence, temperature_tolerance, concentration_tolerance, {}});
}

void Recorder::RuleLine(const engine::RuleLineTrace& line) {
    RuleLineRecord record{line, {}, {}};
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Slot and line must both agree, so a message about another line of the same slot is not
        // claimed here and goes to the pass with the flush below.
        if (it->where.slot == line.material && it->where.line == line.line) {
            (it->note ? record.notes : record.diagnostics).push_back(std::move(it->text));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    Flush();
    PassRecord* p = CurrentPass();
    if (!p) return;
    // A rule line reported before any sweep gets a sweep numbered 0 with the pass's own confidence
    // and tolerances. Thus sweeps.back() is valid, and a pass with rule lines never has an empty
    // sweep list.
    if (p->sweeps.empty()) p->sweeps.push_back({0, p->confidence, p->temperature_tolerance,
                                                p->concentration_tolerance, {}});
    p->sweeps.back().lines.push_back(std::move(record));
}

void Recorder::EquivalentAdded(const std::string& grade, const std::string& material,
                               const std::string& equivalent) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->equivalents.push_back({grade, material, equivalent});
}

void Recorder::Mapped(const std::string& object, const std::string& grade,
                      const std::string& from, const std::string& to, bool removed) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->mappings.push_back({object, grade, from, to, removed});
}

void Recorder::CladdingRemoved(const std::string& grade, const std::string& material) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->cladding_removals.push_back({grade, material});
}

void Recorder::Limit(const engine::LimitTrace& limit) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->limits.push_back(limit);
}

void Recorder::Setup(const run_control::SetupTrace& setup) {
    Flush();
    run_.setup_seen = true;
    run_.setup = setup;
}

void Recorder::Entry(const run_control::EntryTrace& entry) {
    Flush();
    using run_control::EntryTrace;
    // The four outcomes listed first create a record; the others are later news about the entry
    // that is open, and they replace its outcome and close it. An entry that never gets such news
    // keeps kStart.
    switch (entry.outcome) {
        case EntryTrace::kEmpty:
        case EntryTrace::kNoClassLine:
        case EntryTrace::kCladdingOff:
        case EntryTrace::kStart: {
            EntryRecord record;
            record.entry = entry;
            record.allowance = core::IsAllowanceEntry(entry.class_line);
            // The third line of the value names a material entry's allowance slot.
            if (const auto slot = core::EntryLine(entry.value, 2)) record.allowance_slot = *slot;
            run_.entries.push_back(std::move(record));
            // Only a started entry takes further events. The other three outcomes are complete as
            // soon as they are recorded.
            entry_open_ = entry.outcome == EntryTrace::kStart;
            // Stream reads left over from the previous entry must not be attached to the first
            // connection of this one.
            reads_.clear();
            break;
        }
        default:
            if (EntryRecord* current = CurrentEntry()) current->entry.outcome = entry.outcome;
            entry_open_ = false;
    }
}

void Recorder::StreamRead(const run_control::StreamReadTrace& read) {
    Flush();
    reads_.push_back(read);
}

void Recorder::Connection(const run_control::ConnectionTrace& connection) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    ConnectionRecord record;
    record.trace = connection;
    // Stream reads come before the connection they belong to. If there were several, the last one
    // counts.
    if (!reads_.empty()) {
        record.read = true;
        record.stream = reads_.back();
    }
    // Cleared even when no entry is open, so that the next connection cannot inherit these reads.
    reads_.clear();
    if (entry) entry->connections.push_back(std::move(record));
}

void Recorder::ProcessConditions(const run_control::ProcessConditionsTrace& conditions) {
    Flush();
    if (EntryRecord* entry = CurrentEntry()) {
        entry->conditions_seen = true;
        entry->conditions = conditions;
    }
}

namespace {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// Changes A to Z only and leaves other bytes alone, independent of the locale.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Why no stream of the entry's side gave a fluid, from the connections the run judged.
std::string NoStreamReason(const EntryRecord& entry) {
    using run_control::ConnectionTrace;
    const run_control::ProcessConditionsTrace& p = entry.conditions;
    // The host lists no connections only for a component that has none.
    if (entry.conditions_seen && !p.connections_listed)
        return std::string("no stream on the side: the component ") + kNoConnectors +
               "; connect its streams";
    // An empty side stands for the whole component, and the messages below then leave out the hint
    // about the port function.
    const std::string side = p.side.empty() ? std::string("the component")
                                            : "the side " + Quote(entry.entry.side_text);
    bool on_side = false, other_side = false;
    std::string unported;  // the connectors without a port function, by their streams
    for (const ConnectionRecord& c : entry.connections) {
        // A connector without a name says nothing about the side and is ignored. Outcomes other
        // than the three tested by name mean that the connector was on the side, even if its
        // stream proved unusable. The unqualified kNoPortFunction is message text, not the
        // enumerator.
        const ConnectionTrace::Outcome outcome = c.trace.outcome;
        if (outcome == ConnectionTrace::kNoPortFunction)
            unported += (unported.empty() ? "" : "; ") + std::string("the connector of stream ") +
                        Quote(c.trace.stream) + " " + kNoPortFunction;
        else if (outcome == ConnectionTrace::kOtherSide)
            other_side = true;
        else if (outcome != ConnectionTrace::kNoName)
            on_side = true;
    }
    // Missing port functions are blamed only if no connector was on the side. One that was there
    // moves the answer to the last message, about fluid and temperature.
    if (!on_side && !unported.empty())
        return "no stream on the side: " + unported + "; " + kGivePortFunction +
               (other_side ? "; no other connector's port function contains " + Quote(p.side)
                           : std::string());
    if (!on_side)
        return "no stream on the side: no connector of " + side + " has a stream" +
               (p.side.empty() ? std::string()
                               : " (the port function must contain " + Quote(p.side) + ")");
    return "no stream on the side: no stream connected to " + side +
           " has a fluid and a temperature above 0 F";
}

// When no rule line of the pass matched: every grade the rules give is worse than the
// objective, or no window holds the process even widened; "" when some line matched.
std::string RuleLinesReason(const PassRecord& pass, const SelectionRecord& s) {
    using engine::RuleLineTrace;
    // Lines are counted anew in each sweep, which is harmless because only the proportion matters.
    // Two sweeps with one line lacking a grade and two worse lines give graded 4 and worse 4, so
    // the objective is blamed; if one of the two were merely outside its window, worse would be 2
    // and the window is blamed.
    int graded = 0, worse = 0, matched = 0;
    for (const SweepRecord& sweep : pass.sweeps)
        for (const RuleLineRecord& line : sweep.lines) {
            if (line.trace.outcome == RuleLineTrace::kNoGrade) continue;
            ++graded;
            if (line.trace.outcome == RuleLineTrace::kGradeWorse) ++worse;
            // kNotPlaced counts as a match too: the line held the process, so the cause lies after
            // the rule lines.
            if (line.trace.outcome == RuleLineTrace::kPlaced ||
                line.trace.outcome == RuleLineTrace::kNotPlaced)
                ++matched;
        }
    // Without sweeps there is nothing to judge; the empty answer leaves that case to
    // FailedPassReason. It also ensures a sweep exists for DecidingSweep below.
    if (matched > 0 || pass.sweeps.empty()) return "";
    const std::string at = Quote(s.fluid) + " at " + Num(s.temperature) + " F";
    if (graded > 0 && worse == graded)
        return "every grade the rules give for " + at + " is worse than the objective " +
               s.desired_grade;
    const SweepRecord* sweep = DecidingSweep(pass);
    return "no rule line of grade " + s.desired_grade + " or better holds " + at +
           ", even with its window widened by +/-" + Num(sweep->temperature_tolerance) + " F";
}

// The reason of a pass whose rule lines placed materials, all of which later steps took out.
std::string RemovalsReason(const PassRecord& pass, const SelectionRecord& s) {
    const std::string at = Quote(s.fluid) + " at " + Num(s.temperature) + " F";
    const PassAnalysis analysis = AnalysePass(pass, s);
    if (analysis.removals.empty())
        return "the rule lines that hold " + at + " give grades that no grade list has";
    // Starts true, which is sound because an empty removal list has already returned.
    bool all_limits = true;
    for (const Removal& r : analysis.removals) all_limits = all_limits && r.step == "limit filter";
    std::string removed;
    for (const Removal& r : analysis.removals) {
        std::string reason = r.reason;
        static const std::string kRemoved = ": removed";
        // The sentence around the list already says that the candidates were taken out, so the
        // ending is cut: "too hot: removed" becomes "too hot". A reason that consists of the
        // ending alone is kept, or nothing would remain.
        if (reason.size() > kRemoved.size() &&
            reason.compare(reason.size() - kRemoved.size(), kRemoved.size(), kRemoved) == 0)
            reason.erase(reason.size() - kRemoved.size());
        // The step is named only when removals come from different steps or from one other than
        // the limit filter; otherwise the sentence itself speaks of the temperature limit.
        removed += (removed.empty() ? "" : "; ") + Quote(r.name) + ": " +
                   (all_limits ? reason : r.step + ", " + reason);
    }
    if (all_limits)
        return "every candidate is above its temperature limit at " + Num(s.temperature) +
               " F (" + removed + ")";
    return "every candidate the rules gave was taken out again (" + removed + ")";
}

}  // namespace

std::string NoCorrosionData(const CorrosionObjectRecord& c) {
    const std::string own = "MATERIAL has no " + Quote(c.fluid + core::kCorrosionSuffix);
    if (!c.chemical.empty())
        return own + "; PXPROP " + Quote(c.fluid) + " names the representative chemical " +
               Quote(c.chemical) + ", but MATERIAL has no " + Quote(c.object) + " either";
    // pxprop_opened is meaningful only here, with an empty chemical, since
    // Recorder::CorrosionObject sets it in no other case.
    if (!c.pxprop_opened) return own + " and the PXPROP database could not be opened";
    return own + " and PXPROP has no object named " + Quote(c.fluid);
}

// The checks follow the order of the work in a pass: corrosion object, default ranges, sweeps,
// rule lines, later steps. Each message relies on the earlier checks having found nothing, so
// reordering them would blame the wrong stage.
std::string FailedPassReason(const PassRecord& pass, const SelectionRecord& s) {
    for (const CorrosionObjectRecord& c : pass.corrosion_objects)
        if (!c.found) return "no corrosion object for the fluid " + Quote(s.fluid);
    for (const DefaultRangeRecord& r : pass.default_ranges)
        if (!r.ok) return "the default " + LowerAscii(r.slot) + " range cannot be read";
    if (pass.corrosion_objects.empty()) return "the MATERIAL database could not be opened";
    // A pass needs two default ranges. Fewer records, none of them marked as failed, mean that it
    // stopped before the second was reported.
    if (pass.default_ranges.size() < 2) return "a default range cannot be read";
    bool matched = false;
    for (const SweepRecord& sweep : pass.sweeps)
        for (const RuleLineRecord& line : sweep.lines)
            if (line.trace.outcome == engine::RuleLineTrace::kPlaced ||
                line.trace.outcome == engine::RuleLineTrace::kNotPlaced)
                matched = true;
    // Tested before matched, which is also false when there are no sweeps and would give the wrong
    // reason.
    if (pass.sweeps.empty()) return "the objective " + Quote(s.desired_grade) +
                                    " is not a grade, or the corrosion object has no slots";
    if (!matched) return "no rule line matched, even at the widest tolerances";
    return "a later step could not open its database (PLATE for the plate equivalents)";
}

// An empty string means that there is nothing to explain: an allowance entry, one that has stored
// grades, or one that was skipped or never finished.
std::string NoCandidateReason(const EntryRecord& entry) {
    using run_control::EntryTrace;
    if (entry.allowance) return "";
    switch (entry.entry.outcome) {
        case EntryTrace::kNoProcessConditions: return NoStreamReason(entry);
        case EntryTrace::kNoGradeLists: return "the grade result lists could not be made";
        // Storing the material does not prove that a candidate was found, so this outcome goes on
        // to the checks below.
        case EntryTrace::kMaterialStored: break;
        default: return "";  // skipped on purpose, or never finished
    }
    if (!entry.stored_grades.empty()) return "";
    const SelectionRecord& s = entry.selection;
    if (!s.present) return "the selection engine was not called for it";
    if (s.class_code < 0)
        return "the class " + Quote(s.class_name) +
               " is none of Plate, Tube, Clad Plate, Casting, so nothing is selected";
    if (s.equipment_seen && !s.equipment_found)
        return "MENUTEXT \"Process equipment\" could not be opened, so nothing is selected";
    const PassRecord* pass = DecidingPass(s);
    if (!pass) return "no pass of the selection ran";
    for (const CorrosionObjectRecord& c : pass->corrosion_objects)
        if (!c.found)
            return "no corrosion data for the fluid " + Quote(s.fluid) + " (" + NoCorrosionData(c) +
                   ")";
    // Unreadable ranges are reported ahead of the rule lines, whose windows would otherwise get
    // the blame.
    for (const DefaultRangeRecord& r : pass->default_ranges)
        if (!r.ok) return FailedPassReason(*pass, s);
    const std::string rules = RuleLinesReason(*pass, s);
    if (!rules.empty()) return rules;
    if (!pass->ok || !s.result) return FailedPassReason(*pass, s);
    // Reached when a line matched and both the pass and the run succeeded, so what remains is that
    // the candidates were lost after the rule lines.
    return RemovalsReason(*pass, s);
}

}  // namespace tools
