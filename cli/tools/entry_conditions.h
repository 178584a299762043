// What a material entry of a component was selected under, as the module itself finds it: the
// process conditions of the entry's side (fluid and temperature of the hottest stream), the
// corrosion object the engine graded by, how far it had widened the rule windows when a line
// matched, and each rule line's temperature window as the engine parsed it. matsel-tools
// gathers them by calling the module's own steps and hands them to matsel (which does not link
// the module's internals) as the JSON document below, for the plant report. Entries alike
// (the same selector request) share one selection: its windows are written and held once.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tools {

// One rule line of a material of the corrosion object, with a grade not worse than the
// objective (lines of worse grades are never read for a window).
struct RuleWindow {
    std::string material;  // the corrosion object's slot
    std::string grade;
    double low_f = 0;  // the line's temperature window, degrees F (defaults where none is given)
    double high_f = 0;
    bool placed = false;  // the line put the material into its grade list
};

// What one selector run read: the same for every entry of the same request.
struct SelectionConditions {
    std::string corrosion_object;      // "" when none was found for the fluid
    bool tolerance_known = false;      // a sweep of the deciding pass read the rule lines
    double temperature_tolerance = 0;  // the widening of that sweep, degrees F on each side
    int pass = 0;                      // the deciding pass and sweep, from 1 (0: none)
    int sweep = 0;
    std::vector<RuleWindow> windows;  // in the corrosion object's slot order, then line order
};

struct EntryConditions {
    std::string component;
    std::string slot;          // the selection-logic entry (material slot)
    std::string side;          // the entry's side text
    std::string fluid;         // as graded (normalised)
    double temperature_f = 0;  // the entry's process temperature, degrees F
    // The selector's candidates now equal those MSRESULT holds for the slot: false when the
    // project or knowledge base has changed since the run, so these are not its conditions.
    bool matches_run = true;
    // Never null once read or gathered; shared by the entries of one request.
    std::shared_ptr<const SelectionConditions> selection;
};

// The hand-over document: {"windows": [...], "selections": [...], "entries": [...]}. A window
// is [material, grade, low_f, high_f], each distinct one written once; a selection lists its
// rule lines as positions in "windows" ("lines", in order) and the lines that placed their
// material as positions in its own "lines" ("placed"); an entry names its selection by
// position. Numbers are
// written so that they read back exactly (a number that is not finite as the text "inf",
// "-inf" or "nan").
std::string ConditionsToJson(const std::vector<EntryConditions>& entries);
// Throws std::runtime_error naming what is wrong when text is not such a document (an entry
// naming a selection that is not there included).
std::vector<EntryConditions> ConditionsFromJson(const std::string& text);

}  // namespace tools
