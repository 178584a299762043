// The JSON view of an explained run: one document holding what the text view says, for
// tools. Outcomes are short stable words; every number is a JSON number.
#include <ostream>

#include "explain_analysis.h"
#include "explain_run.h"
#include "json_writer.h"

namespace tools {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale; other bytes pass
// unchanged. WriteExplainJson applies it to both sides of its slot comparison.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Readers of the JSON match on these words, so rewording one changes the output format. A value
// outside the cases gives an empty string.
const char* EntryOutcome(engine::EntryTrace::Outcome o) {
    using engine::EntryTrace;
    switch (o) {
        case EntryTrace::kEmpty: return "skipped: empty";
        case EntryTrace::kNoClassLine: return "skipped: no class";
        case EntryTrace::kCladdingOff: return "skipped: cladding option off";
        case EntryTrace::kStart: return "started";
        case EntryTrace::kNoProcessConditions: return "skipped: no process conditions";
        case EntryTrace::kNoGradeLists: return "skipped: no grade lists";
        case EntryTrace::kAllowanceStored: return "allowance stored";
        case EntryTrace::kMaterialStored: return "material stored";
    }
    return "";
}

// "hottest so far" describes the moment the connection was tried: several connections of one entry
// may carry it, and WriteConnections takes the last of them as the winner.
const char* ConnectionOutcome(engine::ConnectionTrace::Outcome o) {
    using engine::ConnectionTrace;
    switch (o) {
        case ConnectionTrace::kNoName: return "no stream name";
        case ConnectionTrace::kNoPortFunction: return "no port function";
        case ConnectionTrace::kOtherSide: return "other side";
        case ConnectionTrace::kNoFluid: return "no fluid";
        case ConnectionTrace::kNotHotter: return "not hotter";
        case ConnectionTrace::kHottest: return "hottest so far";
    }
    return "";
}

// WritePass writes these words as "outcome" beside the full sentence of DescribeOutcome in "text",
// so a program need not parse the sentence.
const char* LineOutcome(engine::RuleLineTrace::Outcome o) {
    using engine::RuleLineTrace;
    switch (o) {
        case RuleLineTrace::kNoGrade: return "blank";
        case RuleLineTrace::kGradeWorse: return "grade worse than objective";
        case RuleLineTrace::kOutside: return "outside";
        case RuleLineTrace::kPlaced: return "placed";
        case RuleLineTrace::kNotPlaced: return "matched, not placed";
    }
    return "";
}

// Writes its own key, so it must be called while an object is open, never directly inside an
// array.
void Range(JsonWriter& j, std::string_view key, const engine::Range& r) {
    j.Key(key);
    j.BeginObject();
    j.Field("low", r.low);
    j.Field("high", r.high);
    j.EndObject();
}

// Brings its own key as Range does. Candidates and removals both go through here, so their origins
// have the same shape.
void WriteOrigin(JsonWriter& j, const Origin& o) {
    j.Key("origin");
    j.BeginObject();
    j.Field("material", o.root);
    // Without a rule line the object, line and window keys are left out rather than written as
    // null, so a reader must test for them.
    if (o.line) {
        j.Field("object", o.line->trace.object);
        j.Field("line", o.line->trace.line);
        Range(j, "temperature_window", o.line->trace.temperature);
        Range(j, "concentration_window", o.line->trace.concentration);
        Range(j, "widened_temperature_window", o.line->trace.widened_temperature);
        Range(j, "widened_concentration_window", o.line->trace.widened_concentration);
    }
    j.Key("steps");
    j.BeginArray();
    // The wording of a limit step is not written with the step; it reaches the document through
    // "text" below, where DescribeOrigin appends it.
    for (const Origin::Step& s : o.steps) {
        j.BeginObject();
        j.Field("kind", s.kind);
        j.Field("from", s.from);
        j.Field("to", s.to);
        j.EndObject();
    }
    j.EndArray();
    j.Field("text", DescribeOrigin(o));
    j.EndObject();
}

void WriteConnections(JsonWriter& j, const EntryRecord& e) {
    j.Key("process_conditions");
    // A null says that no process conditions were recorded, which differs from an object whose
    // connections array is empty.
    if (!e.conditions_seen) {
        j.Null();
        return;
    }
    const engine::ProcessConditionsTrace& p = e.conditions;
    j.BeginObject();
    j.Field("side_text", p.side_text);
    // An empty side means no restriction and is spelled out as "all"; side_text above keeps the
    // recorded text.
    j.Field("side", p.side.empty() ? std::string("all") : p.side);
    j.Field("connections_listed", p.connections_listed);
    j.Key("connections");
    j.BeginArray();
    int winner = -1;
    for (const ConnectionRecord& c : e.connections) {
        const engine::ConnectionTrace& t = c.trace;
        // Each later hottest connection overrides the one before: with indexes 0 and 2 marked
        // hottest and 1 not hotter, the winner is 2. The value is the recorded index, not the
        // position in this array, and -1 stands for none.
        if (t.outcome == engine::ConnectionTrace::kHottest) winner = t.index;
        j.BeginObject();
        j.Field("index", t.index);
        j.Field("stream", t.stream);
        j.Field("port_function", t.port_function);
        j.Field("outcome", ConnectionOutcome(t.outcome));
        j.Field("best_before_f", t.best_before);
        j.Key("read");
        // A connection without a stream read gets null here, so its missing temperature and fluid
        // cannot be mistaken for values that were read.
        if (!c.read) {
            j.Null();
        } else {
            const engine::StreamReadTrace& s = c.stream;
            j.BeginObject();
            j.Field("type", s.type);
            j.Field("simulation_case", s.simulation_case);
            j.Field("opened", s.opened);
            j.Field("temperature_read", s.temperature_read);
            j.Field("temperature", s.temperature_value);
            j.Field("temperature_units", s.temperature_units);
            j.Field("temperature_f", s.temperature_f);
            j.Field("fluid_read", s.fluid_read);
            j.Field("fluid_as_read", s.fluid_as_read);
            j.Field("fluid", s.fluid);
            j.EndObject();
        }
        j.EndObject();
    }
    j.EndArray();
    j.Field("found", p.found);
    j.Field("fluid", p.fluid);
    j.Field("temperature_f", p.temperature_f);
    j.Key("winner");
    if (winner < 0)
        j.Null();
    else
        j.Int(winner);
    // This sentence follows p.found alone, while the winner above comes from the outcomes of the
    // connections.
    j.Field("why", p.found ? "the hottest connection of the side above 0 F; on a tie the first"
                           : "no connection of the side has a fluid above 0 F");
    j.EndObject();
}

// The selection is needed only for its desired grade, which DescribeOutcome names when a line's
// grade is worse. Equivalents, mappings, cladding removals and limits are written in the order
// AnalysePass replays them, so a reader can follow the lists step by step. Arrays with nothing in
// them are written empty, not left out.
void WritePass(JsonWriter& j, const PassRecord& p, const SelectionRecord& s) {
    j.BeginObject();
    j.Field("pass", p.number);
    j.Field("confidence", p.confidence);
    j.Field("temperature_tolerance", p.temperature_tolerance);
    j.Field("concentration_tolerance", p.concentration_tolerance);
    j.StringArray("diagnostics", p.diagnostics);
    j.Key("corrosion_objects");
    j.BeginArray();
    for (const CorrosionObjectRecord& c : p.corrosion_objects) {
        j.BeginObject();
        j.Field("fluid", c.fluid);
        j.Field("representative_chemical", c.chemical);
        // An empty chemical means the object was looked up by the fluid itself; otherwise the
        // representative chemical led to it.
        j.Field("via", c.chemical.empty() ? "fluid" : "PXPROP");
        j.Field("object", c.object);
        j.Field("found", c.found);
        j.EndObject();
    }
    j.EndArray();
    j.Key("default_ranges");
    j.BeginArray();
    for (const DefaultRangeRecord& r : p.default_ranges) {
        j.BeginObject();
        j.Field("slot", r.slot);
        j.Field("ok", r.ok);
        // The range is written even when ok is false, so a reader must look at ok before using it.
        Range(j, "range", r.range);
        j.StringArray("diagnostics", r.diagnostics);
        j.StringArray("notes", r.notes);
        j.EndObject();
    }
    j.EndArray();
    j.Key("sweeps");
    j.BeginArray();
    for (const SweepRecord& sw : p.sweeps) {
        j.BeginObject();
        j.Field("sweep", sw.number);
        // A sweep has its own confidence and tolerances, apart from those of the pass, because the
        // widening goes on from sweep to sweep.
        j.Field("confidence", sw.confidence);
        j.Field("temperature_tolerance", sw.temperature_tolerance);
        j.Field("concentration_tolerance", sw.concentration_tolerance);
        j.Key("lines");
        j.BeginArray();
        for (const RuleLineRecord& l : sw.lines) {
            const engine::RuleLineTrace& t = l.trace;
            j.BeginObject();
            j.Field("object", t.object);
            j.Field("material", t.material);
            j.Field("line", t.line);
            j.Field("grade", t.grade);
            j.Field("outcome", LineOutcome(t.outcome));
            Range(j, "temperature_window", t.temperature);
            Range(j, "concentration_window", t.concentration);
            Range(j, "widened_temperature_window", t.widened_temperature);
            Range(j, "widened_concentration_window", t.widened_concentration);
            j.Field("temperature", t.request_temperature);
            j.Field("concentration", t.request_concentration);
            j.Field("text", DescribeOutcome(l, s.desired_grade));
            j.StringArray("diagnostics", l.diagnostics);
            j.StringArray("notes", l.notes);
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.Key("equivalents");
    j.BeginArray();
    for (const EquivalentRecord& e : p.equivalents) {
        j.BeginObject();
        j.Field("grade", e.grade);
        j.Field("material", e.material);
        j.Field("equivalent", e.equivalent);
        j.EndObject();
    }
    j.EndArray();
    j.Key("mappings");
    j.BeginArray();
    for (const MappingRecord& m : p.mappings) {
        j.BeginObject();
        j.Field("object", m.object);
        j.Field("grade", m.grade);
        j.Field("from", m.from);
        j.Field("to", m.to);
        // When this is true, "to" names the material that caused the removal; it did not replace
        // "from" in the list.
        j.Field("removed", m.removed);
        j.EndObject();
    }
    j.EndArray();
    j.Key("cladding_removals");
    j.BeginArray();
    for (const CladdingRecord& c : p.cladding_removals) {
        j.BeginObject();
        j.Field("grade", c.grade);
        j.Field("material", c.material);
        j.EndObject();
    }
    j.EndArray();
    j.Key("limits");
    j.BeginArray();
    for (const engine::LimitTrace& t : p.limits) {
        j.BeginObject();
        j.Field("database", t.database);
        j.Field("grade", t.grade);
        j.Field("material", t.material);
        j.Field("in_database", t.in_database);
        j.Field("slot", t.slot);
        j.Field("text", t.text);
        j.Field("readable", t.readable);
        // This number is written in every case but counts only when in_database and readable are
        // both true; DescribeLimit quotes it under the same condition.
        j.Field("limit_f", t.limit);
        j.Field("temperature_f", t.temperature);
        j.Field("kept", t.kept);
        j.EndObject();
    }
    j.EndArray();
    j.Field("ok", p.ok);
    j.Field("has_candidates", p.has_candidates);
    j.EndObject();
}

void WriteSelection(JsonWriter& j, const EntryRecord& e) {
    const SelectionRecord& s = e.selection;
    j.Key("selection");
    // The key is already out, so a value must follow: an entry without a selection gets null.
    if (!s.present) {
        j.Null();
        return;
    }
    j.BeginObject();
    j.Field("class", s.class_name);
    j.Field("class_code", s.class_code);
    j.Key("request");
    j.BeginObject();
    j.Field("fluid", s.fluid);
    j.Field("temperature_f", s.temperature);
    j.Field("concentration", s.concentration);
    j.Field("temperature_tolerance", s.temperature_tolerance);
    j.Field("concentration_tolerance", s.concentration_tolerance);
    j.Field("desired_grade", s.desired_grade);
    j.Field("design_code", s.design_code);
    j.Field("equipment_key", s.equipment_key);
    j.EndObject();
    // Also true when no equipment text was looked up, so false means that a lookup took place and
    // found nothing.
    j.Field("equipment_text_found", !s.equipment_seen || s.equipment_found);
    j.StringArray("diagnostics", s.diagnostics);
    j.Key("passes");
    j.BeginArray();
    for (const PassRecord& p : s.passes) WritePass(j, p, s);
    j.EndArray();
    j.Field("result", s.result);
    j.Field("confidence", s.confidence);
    // A confidence of 0.9025 gives 2 relaxations; 1 gives 0, and so does 0 or less.
    j.Field("relaxations", RelaxationCount(s.confidence));
    j.Key("lists");
    j.BeginArray();
    for (const std::vector<std::string>& list : s.lists) {
        j.BeginObject();
        // The first element is the grade and the rest are its materials: B+, X, Y gives grade B+
        // with X and Y. Each list must therefore hold at least its grade.
        j.Field("grade", list.front());
        j.StringArray("materials", std::vector<std::string>(list.begin() + 1, list.end()));
        j.EndObject();
    }
    j.EndArray();

    // This is the last pass, whose number is written even when the selection handed nothing back.
    const PassRecord* pass = DecidingPass(s);
    j.Key("deciding_pass");
    if (pass)
        j.Int(pass->number);
    else
        j.Null();
    j.Key("candidates");
    j.BeginArray();
    if (pass) {
        // The dereferenced pointer still refers to the element inside s.passes. AnalysePass
        // compares that address, so handing it a copy would skip its final check against the
        // engine's lists.
        const PassAnalysis analysis = AnalysePass(*pass, s);
        for (const GradeCandidates& list : analysis.lists)
            for (const Candidate& c : list.candidates) {
                j.BeginObject();
                j.Field("grade", list.grade);
                j.Field("material", c.name);
                WriteOrigin(j, c.origin);
                j.EndObject();
            }
        // The candidates array was opened before the branch, so each branch has to close it before
        // writing its next key.
        j.EndArray();
        j.Key("removals");
        j.BeginArray();
        for (const Removal& r : analysis.removals) {
            j.BeginObject();
            j.Field("grade", r.grade);
            j.Field("material", r.name);
            j.Field("step", r.step);
            j.Field("reason", r.reason);
            WriteOrigin(j, r.origin);
            j.EndObject();
        }
        j.EndArray();
        // When nothing was handed back there are no lists to compare, so true then means only that
        // no step failed to find its entry.
        j.Field("replay_matches_engine", analysis.matches_engine);
        j.Key("materials");
        j.BeginArray();
        // Verdicts picks the deciding pass again by itself, so the analysis given to it must be of
        // that same pass.
        for (const Verdict& v : Verdicts(s, analysis)) {
            j.BeginObject();
            j.Field("material", v.material);
            j.Field("kept", v.kept);
            j.StringArray("why", v.lines);
            j.EndObject();
        }
        j.EndArray();
    } else {
        // Without a pass the same keys follow with empty arrays, so the shape of the selection
        // object does not depend on how far the run got. The match flag is true because there was
        // nothing to replay.
        j.EndArray();
        j.Key("removals");
        j.BeginArray();
        j.EndArray();
        j.Field("replay_matches_engine", true);
        j.Key("materials");
        j.BeginArray();
        j.EndArray();
    }
    j.EndObject();
}

// Unlike the selection, this is never null: an entry that stored nothing gives empty arrays.
void WriteStored(JsonWriter& j, const EntryRecord& e) {
    j.Key("stored");
    j.BeginObject();
    j.Key("grades");
    j.BeginArray();
    for (const StoredGrade& g : e.stored_grades) {
        j.BeginObject();
        j.Field("object", g.object);
        j.Field("grade", g.grade);
        j.StringArray("materials", g.materials);
        j.EndObject();
    }
    j.EndArray();
    j.Field("allowance_object", e.allowance_object);
    j.Key("allowances");
    j.BeginArray();
    for (const StoredAllowance& a : e.stored_allowances) {
        j.BeginObject();
        j.Field("grade", a.grade);
        j.Field("value", a.value);
        j.Field("units", a.units);
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
}

}  // namespace

// The slot narrows only the entries; setup, diagnostics, result and host records still cover the
// whole run. An empty slot lets every entry through.
void WriteExplainJson(const RunRecord& run, const std::string& slot, std::ostream& out) {
    static const char* const kScale[] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D"};
    JsonWriter j(out);
    j.BeginObject();
    j.Field("project", run.project);
    j.Field("component", run.component);
    j.Field("knowledge_base", run.knowledge_base);
    j.Field("result", run.result);
    j.Key("setup");
    if (!run.setup_seen) {
        j.Null();
    } else {
        j.BeginObject();
        j.Field("selection_logic", run.setup.logic_name);
        j.Field("desired_class", run.setup.desired_class);
        j.Field("equipment_life", run.setup.equipment_life);
        j.Key("grade_allowances");
        j.BeginArray();
        // Allowances pair with grades by position, and both bounds are needed: five values give A
        // to C++, and a ninth would have no grade in kScale.
        for (size_t i = 0; i < 8 && i < run.setup.grade_allowances.size(); ++i) {
            j.BeginObject();
            j.Field("grade", kScale[i]);
            j.Field("allowance", run.setup.grade_allowances[i]);
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.StringArray("diagnostics", run.diagnostics);
    j.Key("entries");
    j.BeginArray();
    for (const EntryRecord& e : run.entries) {
        // Whole names are compared, ignoring ASCII case. A slot that matches no entry gives an
        // empty array, not an error.
        if (!slot.empty() && Lower(e.entry.name) != Lower(slot)) continue;
        j.BeginObject();
        // The recorded index is used, so it stays the same whether or not a slot filter left out
        // the entries before it.
        j.Field("index", e.entry.index);
        j.Field("name", e.entry.name);
        j.Field("value", e.entry.value);
        j.Field("class", e.entry.class_line);
        j.Field("side", e.entry.side_text);
        j.Field("kind", e.allowance ? "allowance" : "material");
        j.Field("allowance_slot", e.allowance_slot);
        j.Field("outcome", EntryOutcome(e.entry.outcome));
        WriteConnections(j, e);
        WriteSelection(j, e);
        WriteStored(j, e);
        j.EndObject();
    }
    j.EndArray();
    j.Key("host_records");
    j.BeginArray();
    for (const wb::Record& r : run.host_records) {
        // Other kinds of record are left out, which is what lets the kind expression below treat
        // whatever is neither status nor message as a question.
        if (r.kind != wb::Record::kStatus && r.kind != wb::Record::kMessage &&
            r.kind != wb::Record::kQuestion)
            continue;
        j.BeginObject();
        j.Field("kind", r.kind == wb::Record::kStatus    ? "status"
                        : r.kind == wb::Record::kMessage ? "message"
                                                         : "question");
        j.Field("text", r.text);
        // The percent key exists only on a status and the answer key only on a question, so
        // readers must go by kind first.
        if (r.kind == wb::Record::kStatus) j.Field("percent", r.percent);
        if (r.kind == wb::Record::kQuestion) j.Field("answer", r.ok ? "OK" : "Cancel");
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    out << "\n";
}

}  // namespace tools
