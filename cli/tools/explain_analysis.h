// Why each material ended where it did: replays the deciding pass of a selector run (its
// placements by rule lines, the equivalents added, the tube and casting mappings, the cladding
// filter and the limit filter, each in the order the engine took them) over the grade lists,
// so that every candidate handed back carries the rule line that placed it and the steps that
// brought it there, and every material that did not make it carries the step and reason that
// dropped it. The replay is checked against the lists the engine handed back.
#pragma once

#include <string>
#include <vector>

#include "explain_record.h"

namespace tools {

// How a candidate came into its grade list: the rule line that placed the root material,
// then each step that turned it into the candidate (an equivalent, a tube or casting
// material).
struct Origin {
    const RuleLineRecord* line = nullptr;  // the deciding rule line of the root material
    std::string root;                      // the material that line placed
    struct Step {
        std::string kind;  // "equivalent", "tube", "casting", "limit"
        std::string from;
        std::string to;    // the new name ("limit": the material, unchanged)
        std::string text;  // "limit": the decision in words
    };
    std::vector<Step> steps;
};

struct Candidate {
    std::string name;
    Origin origin;
};

struct GradeCandidates {
    std::string grade;
    std::vector<Candidate> candidates;
};

struct Removal {
    std::string grade;
    std::string name;
    Origin origin;
    std::string step;    // "tube mapping", "casting mapping", "cladding filter", "limit filter"
    std::string reason;  // a sentence for a reader
};

struct PassAnalysis {
    std::vector<GradeCandidates> lists;  // every grade list at the end of the pass, scale order
    std::vector<Removal> removals;
    bool matches_engine = true;  // the replayed lists equal those the engine handed back
};

// Why a material of the corrosion object (or one brought in by a step) is where it is.
struct Verdict {
    enum Status {
        kKept,      // in a list handed back
        kReplaced,  // mapped to its tube or casting material, which carries its grade on
        kDropped,   // in no list handed back
    };
    std::string material;
    Status status = kDropped;
    bool kept = false;               // status == kKept
    std::vector<std::string> lines;  // one sentence each: grades earned, or why dropped
};

// The pass whose end decided the run (the last one), or null when there was none.
const PassRecord* DecidingPass(const SelectionRecord& selection);
// The sweep of that pass in which lines matched (its last), or null.
const SweepRecord* DecidingSweep(const PassRecord& pass);

PassAnalysis AnalysePass(const PassRecord& pass, const SelectionRecord& selection);

// One verdict per material, in the order of first appearance (corrosion object's slots, then
// materials brought in by equivalents and mappings).
std::vector<Verdict> Verdicts(const SelectionRecord& selection, const PassAnalysis& analysis);

// Sentences for a reader.
std::string DescribeOutcome(const RuleLineRecord& line, const std::string& desired_grade);
std::string DescribeOrigin(const Origin& origin);
std::string DescribeLimit(const engine::LimitTrace& limit);
// "50 to 150" style; one number when low equals high.
std::string FormatRange(const engine::Range& range);
// A number as "%g" would print it, in the C locale.
std::string Num(double value);
// Relaxations that brought the confidence factor from 1 to confidence (0.95 each).
int RelaxationCount(double confidence);

}  // namespace tools
