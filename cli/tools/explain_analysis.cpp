/*
 * Replays a recorded pass on grade lists of its own and puts the outcome into sentences.
 * AnalysePass fills the lists from the placed rule lines, then applies equivalents, mappings,
 * cladding removals and limits in that order, each step finding entries by the names the former
 * steps left. Verdicts takes that result with the same selection and gathers, per material, the
 * grades it held, passed on or lost. Origins point into the recorded rule lines, so the record
 * must outlive the analysis.
 */
#include "explain_analysis.h"

#include <algorithm>
#include <cmath>

#include "c_number.h"
#include "core/grade_scale.h"

namespace tools {

namespace {

// Null when no list is headed by exactly this grade. The pointer stays valid because AnalysePass
// adds lists only before its first call.
GradeCandidates* ListOf(std::vector<GradeCandidates>& lists, const std::string& grade) {
    for (GradeCandidates& list : lists)
        if (list.grade == grade) return &list;
    return nullptr;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// How far value lies outside [low, high]: "above ... by N", "below ... by N", or "".
std::string Distance(double value, const engine::Range& window, const char* what,
                     const char* unit) {
    // A NaN fails both comparisons below and would otherwise read as lying inside the window.
    if (std::isnan(value) || std::isnan(window.low) || std::isnan(window.high))
        return std::string(what) + " cannot be compared (not a number)";
    if (value < window.low)
        return std::string(what) + " " + Num(value) + unit + " is below the widened window " +
               FormatRange(window) + " by " + Num(window.low - value) + unit;
    if (value > window.high)
        return std::string(what) + " " + Num(value) + unit + " is above the widened window " +
               FormatRange(window) + " by " + Num(value - window.high) + unit;
    return "";
}

}  // namespace

std::string Num(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return wb::num::FormatG(value);
}

std::string FormatRange(const engine::Range& range) {
    if (range.low == range.high) return Num(range.low);
    return Num(range.low) + " to " + Num(range.high);
}

int RelaxationCount(double confidence) {
    // Written as a negation so that a NaN also gives 0, along with values for which the logarithm
    // has no use.
    if (!(confidence > 0) || confidence >= 1) return 0;
    // After n relaxations the confidence is 0.95 to the power n, so n is the ratio of the
    // logarithms: 0.857375 gives 3. Rounding absorbs the error left by repeated multiplication.
    return static_cast<int>(std::lround(std::log(confidence) / std::log(0.95)));
}

const PassRecord* DecidingPass(const SelectionRecord& selection) {
    return selection.passes.empty() ? nullptr : &selection.passes.back();
}

const SweepRecord* DecidingSweep(const PassRecord& pass) {
    return pass.sweeps.empty() ? nullptr : &pass.sweeps.back();
}

std::string DescribeOutcome(const RuleLineRecord& record, const std::string& desired_grade) {
    const engine::RuleLineTrace& t = record.trace;
    using engine::RuleLineTrace;
    switch (t.outcome) {
        case RuleLineTrace::kNoGrade:
            return "blank line, skipped";
        case RuleLineTrace::kGradeWorse:
            return "grade " + t.grade + " is worse than the objective " + desired_grade +
                   ", skipped";
        case RuleLineTrace::kPlaced:
            return "placed in grade " + t.grade;
        case RuleLineTrace::kNotPlaced:
            return "inside the window, but no grade list is headed " + Quoted(t.grade) +
                   " (grades compare exactly, case included): not placed, yet it counts as a "
                   "match and stops the widening";
        // Both measures are checked, and the one inside its window adds nothing. 210 F against 50
        // to 200 with a fitting concentration reads "outside: temperature 210 F is above the
        // widened window 50 to 200 by 10 F".
        case RuleLineTrace::kOutside: {
            std::string a =
                Distance(t.request_temperature, t.widened_temperature, "temperature", " F");
            std::string b = Distance(t.request_concentration, t.widened_concentration,
                                     "concentration", "");
            std::string s = a;
            if (!b.empty()) s += (s.empty() ? "" : "; ") + b;
            return "outside: " + s;
        }
    }
    return "";
}

std::string DescribeOrigin(const Origin& origin) {
    std::string s;
    if (origin.line) {
        const engine::RuleLineTrace& t = origin.line->trace;
        s = Quoted(origin.root) + " line " + Quoted(t.line) + " of " + Quoted(t.object) + ": " +
            Num(t.request_temperature) + " F / " + Num(t.request_concentration) +
            " lies in its window " + FormatRange(t.temperature) + " F / " +
            FormatRange(t.concentration) + " widened to " + FormatRange(t.widened_temperature) +
            " F / " + FormatRange(t.widened_concentration);
    } else {
        // Without a rule line, as for an equivalent whose material was not in its list, the name
        // is all there is to tell.
        s = Quoted(origin.root);
    }
    // Steps are told in the order they were taken. A limit step brings its own sentence; the other
    // kinds are worded from their two names.
    for (const Origin::Step& step : origin.steps) {
        if (step.kind == "equivalent")
            s += "; " + Quoted(step.to) + " added as an equivalent plate material of " +
                 Quoted(step.from);
        else if (step.kind == "limit")
            s += "; " + step.text;
        else
            s += "; " + Quoted(step.from) + " mapped to its " + step.kind + " material " +
                 Quoted(step.to);
    }
    return s;
}

std::string DescribeLimit(const engine::LimitTrace& t) {
    // Cuts the directory at the last separator of either style; a name without one is used whole.
    const size_t slash = t.database.find_last_of("/\\");
    const std::string database =
        slash == std::string::npos ? t.database : t.database.substr(slash + 1);
    // The order of the tests matters: the limit is quoted as a number only once the material is
    // known to be in the database and its text readable.
    if (!t.in_database && t.slot.empty())
        return "not an object of " + database + ": removed";
    if (!t.in_database) return "no object in " + database + ": removed";
    if (!t.readable)
        return database + " limit " + Quoted(t.slot) + " is " + Quoted(t.text) +
               ", which has no \"I = <number> F\" form: removed";
    if (t.kept)
        return database + " limit " + Quoted(t.slot) + " " + Quoted(t.text) + " gives " +
               Num(t.limit) + " F >= process " + Num(t.temperature) + " F: kept";
    return database + " limit " + Quoted(t.slot) + " " + Quoted(t.text) + " gives " +
           Num(t.limit) + " F < process " + Num(t.temperature) + " F: removed";
}

// When a mapping, cladding or limit record names an entry the replay does not hold where expected,
// matches_engine turns false, the record is skipped and the replay goes on. A record whose grade
// has no list is skipped without that mark.
PassAnalysis AnalysePass(const PassRecord& pass, const SelectionRecord& selection) {
    PassAnalysis a;
    for (int i = 0; i < kGradeCount; ++i) a.lists.push_back({kGradeScale[i], {}});

    // Placements by rule lines (only the last sweep places anything, but every sweep is
    // replayed so that nothing is assumed).
    for (const SweepRecord& sweep : pass.sweeps)
        for (const RuleLineRecord& line : sweep.lines)
            if (line.trace.outcome == engine::RuleLineTrace::kPlaced)
                if (GradeCandidates* list = ListOf(a.lists, line.trace.grade))
                    list->candidates.push_back({line.trace.material, {&line, line.trace.material, {}}});

    // Equivalent plate materials: appended, carrying the origin of the material they stand for.
    for (const EquivalentRecord& e : pass.equivalents) {
        GradeCandidates* list = ListOf(a.lists, e.grade);
        if (!list) continue;
        // The fallback when the material is not in the list: an origin with no rule line that
        // starts at the material's name.
        Origin origin{nullptr, e.material, {}};
        for (const Candidate& c : list->candidates)
            if (c.name == e.material) {
                // A copy, so steps added to the equivalent do not show on the material it stands
                // for. The first entry of that name is used.
                origin = c.origin;
                break;
            }
        origin.steps.push_back({"equivalent", e.material, e.equivalent, ""});
        list->candidates.push_back({e.equivalent, origin});
    }

    // Tube and casting mappings walk each list in order; unchanged entries are not reported,
    // so each report is matched to the next entry of its name.
    {
        std::string grade;
        size_t cursor = 0;
        for (const MappingRecord& m : pass.mappings) {
            GradeCandidates* list = ListOf(a.lists, m.grade);
            if (!list) continue;
            // A change of grade starts the walk again at the top of the new list.
            if (m.grade != grade) grade = m.grade, cursor = 0;
            // Searching from the cursor keeps entries already handled from matching again: in [A,
            // B, A] with the first A mapped to C, the next record for A finds the third entry.
            size_t i = cursor;
            while (i < list->candidates.size() && list->candidates[i].name != m.from) ++i;
            if (i == list->candidates.size()) {
                // The cursor stays where it was, so later records of the grade can still find
                // their entries.
                a.matches_engine = false;
                continue;
            }
            const std::string kind = m.object.find("tube") != std::string::npos ? "tube" : "casting";
            if (m.removed) {
                // Copies the origin while the entry still exists; the erase below destroys it.
                Removal r{m.grade, m.from, list->candidates[i].origin, kind + " mapping", ""};
                r.reason = m.to == m.from
                               ? "it is its own " + kind + " material, and the search finds the "
                                 "entry itself: removed"
                               : "its " + kind + " material \"" + m.to + "\" is already in grade " +
                                     m.grade + ": removed";
                a.removals.push_back(std::move(r));
                list->candidates.erase(list->candidates.begin() + static_cast<long>(i));
                // The next entry has moved into position i, so the walk goes on from there. A
                // renamed entry is stepped over instead.
                cursor = i;
            } else {
                Candidate& c = list->candidates[i];
                c.origin.steps.push_back({kind, m.from, m.to, ""});
                c.name = m.to;
                cursor = i + 1;
            }
        }
    }

    // The cladding filter removes in order as well.
    for (const CladdingRecord& c : pass.cladding_removals) {
        GradeCandidates* list = ListOf(a.lists, c.grade);
        if (!list) continue;
        // These records name only removed entries, so there is no cursor: the first entry of the
        // name is taken.
        auto it = std::find_if(list->candidates.begin(), list->candidates.end(),
                               [&](const Candidate& k) { return k.name == c.material; });
        if (it == list->candidates.end()) {
            a.matches_engine = false;
            continue;
        }
        // Has to come before the erase, which invalidates the iterator whose origin is copied.
        a.removals.push_back({c.grade, c.material, it->origin, "cladding filter",
                              "not a slot of CLADMATL \"Process Side Cladding Material\", so not "
                              "admissible as process-side cladding: removed"});
        list->candidates.erase(it);
    }

    // The limit filter reports every entry of a list, in order.
    {
        std::string grade;
        size_t i = 0;
        for (const engine::LimitTrace& t : pass.limits) {
            GradeCandidates* list = ListOf(a.lists, t.grade);
            if (!list) continue;
            if (t.grade != grade) grade = t.grade, i = 0;
            // Each record must match the entry at i, with no search ahead. In [A, B, C] with B
            // removed, A moves i to 1, B is erased there, and C is then found at 1. After a
            // mismatch i does not move.
            if (i >= list->candidates.size() || list->candidates[i].name != t.material) {
                a.matches_engine = false;
                continue;
            }
            if (t.kept) {
                // Passing the limit is recorded too, so a kept candidate's origin ends with the
                // reason it stayed.
                list->candidates[i].origin.steps.push_back(
                    {"limit", t.material, t.material, DescribeLimit(t)});
                ++i;
                continue;
            }
            a.removals.push_back({t.grade, t.material, list->candidates[i].origin, "limit filter",
                                  DescribeLimit(t)});
            list->candidates.erase(list->candidates.begin() + static_cast<long>(i));
        }
    }

    // Check against what the engine handed back (when it handed anything back).
    if (selection.ended && selection.result && &pass == DecidingPass(selection)) {
        // Runs only for the deciding pass, recognised by address, so a copy of that pass would go
        // unchecked. Empty lists are left out and each other list is headed by its grade: grade A
        // with X and Y becomes {A, X, Y}. The comparison is exact, order included.
        std::vector<std::vector<std::string>> replayed;
        for (const GradeCandidates& list : a.lists) {
            if (list.candidates.empty()) continue;
            std::vector<std::string> names{list.grade};
            for (const Candidate& c : list.candidates) names.push_back(c.name);
            replayed.push_back(std::move(names));
        }
        if (replayed != selection.lists) a.matches_engine = false;
    }
    return a;
}

// First collects the names, then explains each one. The analysis must come from the deciding pass
// of this same selection, otherwise names and reasons would not belong together.
std::vector<Verdict> Verdicts(const SelectionRecord& selection, const PassAnalysis& analysis) {
    std::vector<Verdict> verdicts;
    const PassRecord* pass = DecidingPass(selection);
    if (!pass) return verdicts;
    // Finds or adds a material. The reference lasts only until the next call, which may move the
    // vector's elements; the calls below use it just to register names in order.
    auto verdict = [&](const std::string& name) -> Verdict& {
        for (Verdict& v : verdicts)
            if (v.material == name) return v;
        verdicts.push_back({name, Verdict::kDropped, false, {}});
        return verdicts.back();
    };

    // A run that did not end or gave no result keeps nothing: its materials stay dropped and the
    // sentences say "would have had grade".
    const bool handed_back = selection.ended && selection.result;
    if (const SweepRecord* sweep = DecidingSweep(*pass))
        for (const RuleLineRecord& line : sweep->lines) verdict(line.trace.material);
    for (const EquivalentRecord& e : pass->equivalents) verdict(e.equivalent);
    for (const MappingRecord& m : pass->mappings)
        if (!m.removed) verdict(m.to);

    for (Verdict& v : verdicts) {
        // Grades it holds at the end of the pass.
        for (const GradeCandidates& list : analysis.lists)
            for (const Candidate& c : list.candidates)
                if (c.name == v.material) {
                    // Set before the replacement check below, which relies on it.
                    if (handed_back) v.status = Verdict::kKept;
                    v.lines.push_back((handed_back ? "grade " : "would have had grade ") +
                                      list.grade + ": " + DescribeOrigin(c.origin));
                }
        // A material that gave its grade to its tube or casting material.
        for (const GradeCandidates& list : analysis.lists)
            for (const Candidate& c : list.candidates)
                for (const Origin::Step& step : c.origin.steps)
                    if ((step.kind == "tube" || step.kind == "casting") &&
                        step.from == v.material && step.to != v.material) {
                        // Kept wins over replaced: a material kept in one grade and mapped in
                        // another stays kKept and only gains a sentence.
                        if (handed_back && v.status == Verdict::kDropped)
                            v.status = Verdict::kReplaced;
                        v.lines.push_back("grade " + list.grade + " carried on by its " +
                                          step.kind + " material " + Quoted(step.to));
                    }
        // Steps that removed it.
        for (const Removal& r : analysis.removals)
            if (r.name == v.material)
                v.lines.push_back("grade " + r.grade + " lost in the " + r.step + ": " +
                                  r.reason + " (it came from " + DescribeOrigin(r.origin) + ")");
        // Line outcomes are listed only for a material with no grade held, passed on or lost, so
        // the reasons above are not buried under them.
        if (!v.lines.empty()) continue;
        // Never placed in the deciding sweep: each of its lines says why.
        if (const SweepRecord* sweep = DecidingSweep(*pass))
            for (const RuleLineRecord& line : sweep->lines)
                if (line.trace.material == v.material)
                    v.lines.push_back("line " + Quoted(line.trace.line) + ": " +
                                      DescribeOutcome(line, selection.desired_grade));
        // Reached, for example, by an equivalent whose grade has no list: it was registered by
        // name but never entered the replay.
        if (v.lines.empty()) v.lines.push_back("not placed in any grade");
    }
    // Copied once at the end, when the status can no longer change.
    for (Verdict& v : verdicts) v.kept = v.status == Verdict::kKept;
    return verdicts;
}

}  // namespace tools
