// The run's rules for a component's process conditions and its project criteria, written once
// for the module (run/process_conditions.cpp, run/setup.cpp) and for the plant checks of the
// command line, which judge a plant the way a run will: the stream slots read, how a stream's
// fluid is normalised, which connectors count for a side, and what a missing criterion becomes.
#pragma once

#include <string>
#include <string_view>

#include "core/cladding_option.h"
#include "core/project_names.h"

namespace core {

// The fluid as graded: any text holding "Steam" or "steam" is "Steam", else any holding "Water"
// or "water" is "Water - Neutral", else the text unchanged (case-sensitive tests).
std::string NormaliseFluid(const std::string& fluid);

// The side word an entry's side text picks: "Shell" when the text holds it, else "Tube" when it
// holds that, else null (every connector counts).
const char* SideWord(std::string_view side_text);
// True when a connector with this port function counts for the side word (null: every side).
// An empty port function counts for none.
bool PortCountsForSide(std::string_view port_function, const char* side_word);

// The names of the criteria and stream slots, and the defaults of the criteria:
// core/project_names.h.

// The objective a run takes from the criterion "Desired Objective" (read: it is there):
// kDefaultObjective when it is not read or empty.
std::string DesiredObjective(bool read, const std::string& objective);
// The equipment life a run takes, in whole years, from "Maximum Life of Equipment" as read in
// years (read: it is there and converts): kDefaultLifeYears when it is not read or not above
// zero, else the years truncated toward zero (0.5 gives 0), held at INT_MAX beyond it.
int EquipmentLifeYears(bool read, double years);

}  // namespace core
