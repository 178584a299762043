// The few rules of the module that the plant checks need to judge a plant the way a run will:
// which stream slots the process conditions read, how a stream fluid is normalised, how a
// side text picks connectors, and the defaults taken for missing criteria. They are kept here,
// in one place, and mirror the module's process conditions and set-up exactly.
#pragma once

#include <string>
#include <vector>

namespace cli::rules {

// The stream slots a run reads ("Temperature", "Primary fluid component").
const std::vector<std::string>& StreamSlots();
// The fluid as graded: any text with "Steam"/"steam" is "Steam", else any with "Water"/"water"
// is "Water - Neutral", else the text itself.
std::string NormaliseFluid(const std::string& fluid);
// True when a connector with this port function counts for an entry with this side text:
// a side naming "Shell" takes port functions containing "Shell", else one naming "Tube" those
// containing "Tube", else every port function; an empty port function counts for none.
bool PortCountsForSide(const std::string& port_function, const std::string& side);
// What a run takes when the criteria leave them out.
inline constexpr const char* kDefaultObjective = "C";
inline constexpr int kDefaultLifeYears = 5;

}  // namespace cli::rules
