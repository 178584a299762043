// The JSON view of an explained run: one document holding what the text view says, for
// tools. Outcomes are short stable words; every number is a JSON number.
#include <ostream>

#include "core/grade_scale.h"
#include "explain_analysis.h"
#include "explain_run.h"
#include "json_text.h"

namespace tools {

namespace {

// Without a default label a compiler can warn when an outcome is added and has no text. A value
// outside the cases gives an empty string.
const char* EntryOutcome(run_control::EntryTrace::Outcome o) {
    using run_control::EntryTrace;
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

// Several connections of one entry can read "hottest so far", one for each new maximum;
// Connections() takes the last of them as the winner.
const char* ConnectionOutcome(run_control::ConnectionTrace::Outcome o) {
    using run_control::ConnectionTrace;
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

// "matched, not placed" still counts as a match, which is why it is kept apart from "outside".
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

// Both ends are written even when they are equal, unlike FormatRange, so a reader can rely on two
// numbers.
Json Range(const engine::Range& r) {
    Json o;
    o["low"] = r.low;
    o["high"] = r.high;
    return o;
}

Json OriginJson(const Origin& o) {
    Json j;
    j["material"] = o.root;
    // Without a rule line these keys are absent rather than null; "material", "steps" and "text"
    // are written either way.
    if (o.line) {
        j["object"] = o.line->trace.object;
        j["line"] = o.line->trace.line;
        j["temperature_window"] = Range(o.line->trace.temperature);
        j["concentration_window"] = Range(o.line->trace.concentration);
        j["widened_temperature_window"] = Range(o.line->trace.widened_temperature);
        j["widened_concentration_window"] = Range(o.line->trace.widened_concentration);
    }
    Json steps = Json::array();
    // The sentence of a limit step is not written with the step, whose "from" and "to" are equal;
    // it appears within "text".
    for (const Origin::Step& s : o.steps) {
        Json step;
        step["kind"] = s.kind;
        step["from"] = s.from;
        step["to"] = s.to;
        steps.push_back(std::move(step));
    }
    j["steps"] = std::move(steps);
    j["text"] = DescribeOrigin(o);
    return j;
}

Json Connections(const EntryRecord& e) {
    // Null means that no process conditions were recorded for the entry, which differs from
    // conditions that were sought with "found" false.
    if (!e.conditions_seen) return nullptr;
    const run_control::ProcessConditionsTrace& p = e.conditions;
    Json j;
    j["side_text"] = p.side_text;
    // An empty side puts no restriction on the connections, so it is spelled out as "all".
    j["side"] = p.side.empty() ? std::string("all") : p.side;
    j["connections_listed"] = p.connections_listed;
    Json connections = Json::array();
    // A negative value stands for no winner and becomes null below.
    int winner = -1;
    for (const ConnectionRecord& c : e.connections) {
        const run_control::ConnectionTrace& t = c.trace;
        // A later maximum overwrites an earlier one: usable streams at 90, 150 and 120 F give
        // hottest, hottest and not hotter, so the second wins.
        if (t.outcome == run_control::ConnectionTrace::kHottest) winner = t.index;
        Json connection;
        connection["index"] = t.index;
        connection["stream"] = t.stream;
        connection["port_function"] = t.port_function;
        connection["outcome"] = ConnectionOutcome(t.outcome);
        connection["best_before_f"] = t.best_before;
        // Null when no stream was read for this connection, so that default values are not
        // mistaken for a reading.
        if (!c.read) {
            connection["read"] = nullptr;
        } else {
            // The flags go out beside the values, and the temperature both as read with its units
            // and in degrees F, so a reader can tell a failed reading from a real value and check
            // the conversion.
            const run_control::StreamReadTrace& s = c.stream;
            Json read;
            read["type"] = s.type;
            read["simulation_case"] = s.simulation_case;
            read["opened"] = s.opened;
            read["temperature_read"] = s.temperature_read;
            read["temperature"] = s.temperature_value;
            read["temperature_units"] = s.temperature_units;
            read["temperature_f"] = s.temperature_f;
            read["fluid_read"] = s.fluid_read;
            read["fluid_as_read"] = s.fluid_as_read;
            read["fluid"] = s.fluid;
            connection["read"] = std::move(read);
        }
        connections.push_back(std::move(connection));
    }
    j["connections"] = std::move(connections);
    j["found"] = p.found;
    j["fluid"] = p.fluid;
    j["temperature_f"] = p.temperature_f;
    // Both arms are wrapped in Json because nullptr and an int have no common type for the
    // conditional.
    j["winner"] = winner < 0 ? Json(nullptr) : Json(winner);
    // Chosen by "found" alone, so it states the rule applied; the outcome of each connection above
    // tells how it fared.
    j["why"] = p.found ? "the hottest connection of the side above 0 F; on a tie the first"
                       : "no connection of the side has a fluid above 0 F";
    return j;
}

// Writes one pass as recorded, without the replay. The selection is needed only for its objective
// grade, which the line sentences quote. Each group is an array even when empty, so its key can be
// counted on.
Json Pass(const PassRecord& p, const SelectionRecord& s) {
    Json j;
    j["pass"] = p.number;
    j["confidence"] = p.confidence;
    j["temperature_tolerance"] = p.temperature_tolerance;
    j["concentration_tolerance"] = p.concentration_tolerance;
    j["diagnostics"] = p.diagnostics;
    Json objects = Json::array();
    for (const CorrosionObjectRecord& c : p.corrosion_objects) {
        Json object;
        object["fluid"] = c.fluid;
        object["representative_chemical"] = c.chemical;
        // An empty chemical means that the fluid itself led to the corrosion object.
        object["via"] = c.chemical.empty() ? "fluid" : "PXPROP";
        object["object"] = c.object;
        object["found"] = c.found;
        objects.push_back(std::move(object));
    }
    j["corrosion_objects"] = std::move(objects);
    Json ranges = Json::array();
    for (const DefaultRangeRecord& r : p.default_ranges) {
        Json range;
        range["slot"] = r.slot;
        range["ok"] = r.ok;
        range["range"] = Range(r.range);
        range["diagnostics"] = r.diagnostics;
        range["notes"] = r.notes;
        ranges.push_back(std::move(range));
    }
    j["default_ranges"] = std::move(ranges);
    Json sweeps = Json::array();
    // Sweeps before the last are written as well, so the widening can be followed from one to the
    // next.
    for (const SweepRecord& sw : p.sweeps) {
        Json sweep;
        sweep["sweep"] = sw.number;
        sweep["confidence"] = sw.confidence;
        sweep["temperature_tolerance"] = sw.temperature_tolerance;
        sweep["concentration_tolerance"] = sw.concentration_tolerance;
        Json lines = Json::array();
        for (const RuleLineRecord& l : sw.lines) {
            const engine::RuleLineTrace& t = l.trace;
            Json line;
            line["object"] = t.object;
            line["material"] = t.material;
            line["line"] = t.line;
            line["grade"] = t.grade;
            line["outcome"] = LineOutcome(t.outcome);
            // The window of the rule and its widened form stand side by side: 50 to 150 with a
            // tolerance of 5 F goes with 45 to 155.
            line["temperature_window"] = Range(t.temperature);
            line["concentration_window"] = Range(t.concentration);
            line["widened_temperature_window"] = Range(t.widened_temperature);
            line["widened_concentration_window"] = Range(t.widened_concentration);
            line["temperature"] = t.request_temperature;
            line["concentration"] = t.request_concentration;
            // The same sentence as in the verdicts, so the two parts of the document cannot
            // disagree on a line.
            line["text"] = DescribeOutcome(l, s.desired_grade);
            line["diagnostics"] = l.diagnostics;
            line["notes"] = l.notes;
            lines.push_back(std::move(line));
        }
        sweep["lines"] = std::move(lines);
        sweeps.push_back(std::move(sweep));
    }
    j["sweeps"] = std::move(sweeps);
    Json equivalents = Json::array();
    for (const EquivalentRecord& e : p.equivalents) {
        Json equivalent;
        equivalent["grade"] = e.grade;
        equivalent["material"] = e.material;
        equivalent["equivalent"] = e.equivalent;
        equivalents.push_back(std::move(equivalent));
    }
    j["equivalents"] = std::move(equivalents);
    Json mappings = Json::array();
    // Mappings are written as reported, removed ones included; the reason for a removal comes from
    // the replay and stands under "removals".
    for (const MappingRecord& m : p.mappings) {
        Json mapping;
        mapping["object"] = m.object;
        mapping["grade"] = m.grade;
        mapping["from"] = m.from;
        mapping["to"] = m.to;
        mapping["removed"] = m.removed;
        mappings.push_back(std::move(mapping));
    }
    j["mappings"] = std::move(mappings);
    Json cladding = Json::array();
    for (const CladdingRecord& c : p.cladding_removals) {
        Json removal;
        removal["grade"] = c.grade;
        removal["material"] = c.material;
        cladding.push_back(std::move(removal));
    }
    j["cladding_removals"] = std::move(cladding);
    Json limits = Json::array();
    for (const engine::LimitTrace& t : p.limits) {
        Json limit;
        limit["database"] = t.database;
        limit["grade"] = t.grade;
        limit["material"] = t.material;
        limit["in_database"] = t.in_database;
        limit["slot"] = t.slot;
        limit["text"] = t.text;
        limit["readable"] = t.readable;
        // Means something only when "in_database" and "readable" are both true, the condition
        // under which DescribeLimit quotes it.
        limit["limit_f"] = t.limit;
        limit["temperature_f"] = t.temperature;
        limit["kept"] = t.kept;
        limits.push_back(std::move(limit));
    }
    j["limits"] = std::move(limits);
    j["ok"] = p.ok;
    j["has_candidates"] = p.has_candidates;
    return j;
}

// Combines two sources: the request, passes and lists come straight from the record, while
// candidates, removals and materials come from replaying the deciding pass.
Json Selection(const EntryRecord& e) {
    const SelectionRecord& s = e.selection;
    // Null when no selector run was recorded for the entry.
    if (!s.present) return nullptr;
    Json j;
    j["class"] = s.class_name;
    j["class_code"] = s.class_code;
    Json request;
    request["fluid"] = s.fluid;
    request["temperature_f"] = s.temperature;
    request["concentration"] = s.concentration;
    // These belong to the request; each pass and sweep below carries its own tolerances.
    request["temperature_tolerance"] = s.temperature_tolerance;
    request["concentration_tolerance"] = s.concentration_tolerance;
    request["desired_grade"] = s.desired_grade;
    request["design_code"] = s.design_code;
    request["equipment_key"] = s.equipment_key;
    j["request"] = std::move(request);
    // Also true when no lookup of the text was recorded, so false means precisely that it was
    // looked for and not found.
    j["equipment_text_found"] = !s.equipment_seen || s.equipment_found;
    j["diagnostics"] = s.diagnostics;
    Json passes = Json::array();
    for (const PassRecord& p : s.passes) passes.push_back(Pass(p, s));
    j["passes"] = std::move(passes);
    j["result"] = s.result;
    j["confidence"] = s.confidence;
    // Derived from the final confidence: 0.9025 is 0.95 twice over, so it gives 2.
    j["relaxations"] = RelaxationCount(s.confidence);
    Json lists = Json::array();
    for (const std::vector<std::string>& list : s.lists) {
        Json grade;
        // The first element is the grade, so a list must never be empty. {A, X, Y} becomes grade A
        // with the materials X and Y.
        grade["grade"] = list.front();
        grade["materials"] = std::vector<std::string>(list.begin() + 1, list.end());
        lists.push_back(std::move(grade));
    }
    j["lists"] = std::move(lists);

    // Points into s.passes itself. AnalysePass compares addresses to decide whether to check
    // against the engine's lists, so a copy must not be passed on.
    const PassRecord* pass = DecidingPass(s);
    j["deciding_pass"] = pass ? Json(pass->number) : Json(nullptr);
    Json candidates = Json::array();
    Json removals = Json::array();
    Json materials = Json::array();
    // Stays true when there was no pass, since nothing was compared; "deciding_pass" is null in
    // that case.
    bool matches_engine = true;
    if (pass) {
        // One analysis feeds the candidates, removals and verdicts, so the three agree. Its
        // origins point into the pass, which the entry keeps alive throughout.
        const PassAnalysis analysis = AnalysePass(*pass, s);
        // Taken from the replay and not from s.lists, because only the replayed candidates know
        // their origin.
        for (const GradeCandidates& list : analysis.lists)
            for (const Candidate& c : list.candidates) {
                Json candidate;
                candidate["grade"] = list.grade;
                candidate["material"] = c.name;
                candidate["origin"] = OriginJson(c.origin);
                candidates.push_back(std::move(candidate));
            }
        for (const Removal& r : analysis.removals) {
            Json removal;
            removal["grade"] = r.grade;
            removal["material"] = r.name;
            removal["step"] = r.step;
            removal["reason"] = r.reason;
            // The entry is gone from its list, but the removal kept a copy of how it had got
            // there.
            removal["origin"] = OriginJson(r.origin);
            removals.push_back(std::move(removal));
        }
        matches_engine = analysis.matches_engine;
        // The loop keeps the returned vector alive until it ends, so the references are good for
        // the whole body.
        for (const Verdict& v : Verdicts(s, analysis)) {
            Json verdict;
            verdict["material"] = v.material;
            // False covers both replaced and dropped materials; the sentences in "why" tell them
            // apart.
            verdict["kept"] = v.kept;
            verdict["why"] = v.lines;
            materials.push_back(std::move(verdict));
        }
    }
    j["candidates"] = std::move(candidates);
    j["removals"] = std::move(removals);
    j["replay_matches_engine"] = matches_engine;
    j["materials"] = std::move(materials);
    return j;
}

// Has no null form, unlike the process conditions and the selection: an entry that stored nothing
// shows empty arrays.
Json Stored(const EntryRecord& e) {
    Json j;
    Json grades = Json::array();
    for (const StoredGrade& g : e.stored_grades) {
        Json grade;
        grade["object"] = g.object;
        grade["grade"] = g.grade;
        grade["materials"] = g.materials;
        grades.push_back(std::move(grade));
    }
    j["grades"] = std::move(grades);
    j["allowance_object"] = e.allowance_object;
    Json allowances = Json::array();
    for (const StoredAllowance& a : e.stored_allowances) {
        Json allowance;
        allowance["grade"] = a.grade;
        allowance["value"] = a.value;
        allowance["units"] = a.units;
        allowances.push_back(std::move(allowance));
    }
    j["allowances"] = std::move(allowances);
    return j;
}

}  // namespace

// Builds the complete document in memory and writes it in one go at the end, so a failure while
// building leaves the stream untouched. The slot narrows the entries only; setup, diagnostics and
// host records are those of the whole run.
void WriteExplainJson(const RunRecord& run, const std::string& slot, std::ostream& out) {
    Json j;
    j["project"] = run.project;
    j["component"] = run.component;
    j["knowledge_base"] = run.knowledge_base;
    j["result"] = run.result;
    // Null tells a run whose setup was not recorded from one with empty settings.
    if (!run.setup_seen) {
        j["setup"] = nullptr;
    } else {
        Json setup;
        setup["selection_logic"] = run.setup.logic_name;
        setup["desired_class"] = run.setup.desired_class;
        setup["equipment_life"] = run.setup.equipment_life;
        Json allowances = Json::array();
        // Allowances are matched to grades by position, so the loop stops at the shorter of the
        // two: with three allowances only the first three grades are listed.
        for (size_t i = 0; i < kGradeCount && i < run.setup.grade_allowances.size(); ++i) {
            Json allowance;
            allowance["grade"] = kGradeScale[i];
            allowance["allowance"] = run.setup.grade_allowances[i];
            allowances.push_back(std::move(allowance));
        }
        setup["grade_allowances"] = std::move(allowances);
        j["setup"] = std::move(setup);
    }
    j["diagnostics"] = run.diagnostics;
    Json entries = Json::array();
    for (const EntryRecord& e : run.entries) {
        // Entries left out do not renumber the others, because "index" is the one recorded in the
        // run.
        if (!ShowsEntry(slot, e.entry.name)) continue;
        Json entry;
        entry["index"] = e.entry.index;
        entry["name"] = e.entry.name;
        entry["value"] = e.entry.value;
        entry["class"] = e.entry.class_line;
        entry["side"] = e.entry.side_text;
        entry["kind"] = e.allowance ? "allowance" : "material";
        entry["allowance_slot"] = e.allowance_slot;
        entry["outcome"] = EntryOutcome(e.entry.outcome);
        // This and the selection may be null, depending on how far the entry got; "outcome" says
        // where it stopped.
        entry["process_conditions"] = Connections(e);
        entry["selection"] = Selection(e);
        entry["stored"] = Stored(e);
        entries.push_back(std::move(entry));
    }
    j["entries"] = std::move(entries);
    Json records = Json::array();
    for (const wb::Record& r : run.host_records) {
        // Other kinds of record are left out. This filter is also what lets the last arm of the
        // choice below mean a question.
        if (r.kind != wb::Record::kStatus && r.kind != wb::Record::kMessage &&
            r.kind != wb::Record::kQuestion)
            continue;
        Json record;
        record["kind"] = r.kind == wb::Record::kStatus    ? "status"
                         : r.kind == wb::Record::kMessage ? "message"
                                                          : "question";
        record["text"] = r.text;
        // "percent" goes only with a status and "answer" only with a question; otherwise the key
        // is absent.
        if (r.kind == wb::Record::kStatus) record["percent"] = r.percent;
        if (r.kind == wb::Record::kQuestion) record["answer"] = r.ok ? "OK" : "Cancel";
        records.push_back(std::move(record));
    }
    j["host_records"] = std::move(records);
    out << JsonText(j) << "\n";
}

}  // namespace tools
