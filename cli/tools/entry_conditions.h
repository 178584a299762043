// What a material entry of a component was selected under, as the module itself finds it: the
// process conditions of the entry's side (fluid and temperature of the hottest stream), the
// corrosion object the engine graded by, how far it had widened the rule windows when a line
// matched, and each rule line's temperature window as the engine parsed it. matsel-tools
// gathers them by calling the module's own steps and hands them to matsel (which does not link
// the module's internals) in the tab-separated form below, for the plant report.
#pragma once

#include <string>
#include <vector>

namespace tools {

// One rule line of a material of the corrosion object, with a grade not worse than the
// objective (lines of worse grades are never read for a window).
struct RuleWindow {
    std::string material;  // the corrosion object's slot
    std::string grade;
    double low_f = 0;      // the line's temperature window, degrees F (defaults where none is given)
    double high_f = 0;
    bool placed = false;   // the line put the material into its grade list
};

struct EntryConditions {
    std::string component;
    std::string slot;             // the selection-logic entry (material slot)
    std::string side;             // the entry's side text
    std::string fluid;            // as graded (normalised)
    double temperature_f = 0;     // the entry's process temperature, degrees F
    std::string corrosion_object; // "" when none was found for the fluid
    bool tolerance_known = false; // a sweep of the deciding pass read the rule lines
    double temperature_tolerance = 0;  // the widening of that sweep, degrees F on each side
    // The selector's candidates now equal those MSRESULT holds for the slot: false when the
    // project or knowledge base has changed since the run, so these are not its conditions.
    bool matches_run = true;
    int pass = 0;                 // the deciding pass and sweep, from 1
    int sweep = 0;
    std::vector<RuleWindow> windows;  // in the corrosion object's slot order, then line order
};

// One line per entry ("E", component, slot, side, fluid, temperature, object, tolerance known,
// tolerance, pass, sweep, matches run) followed by one line per window ("W", material, grade, low, high,
// placed); numbers written so that they read back exactly. Lines of any other form are skipped.
std::string ConditionsToTsv(const std::vector<EntryConditions>& entries);
std::vector<EntryConditions> ConditionsFromTsv(const std::string& tsv);

}  // namespace tools
