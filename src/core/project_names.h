// The names a run reads from a project and what it takes when they are left out: the criteria
// of section "Global" and the stream slots of the process conditions. Header only and nothing
// but names and values, so that the workbench's value checks name the slots a run reads.
#pragma once

namespace core {

// The section of the project criteria a run reads.
inline constexpr const char* kCriteriaSection = "Global";
inline constexpr const char* kObjectiveCriterion = "Desired Objective";
inline constexpr const char* kLifeCriterion = "Maximum Life of Equipment";
// kCladdingCriterion and its reading: core/cladding_option.h.

// What a run takes when the project criteria leave them out (or give an empty objective, or a
// life that is not above zero).
inline constexpr const char* kDefaultObjective = "C";
inline constexpr int kDefaultLifeYears = 5;

// The stream slots the process conditions read (with inheritance).
inline constexpr const char* kStreamTemperatureSlot = "Temperature";
inline constexpr const char* kStreamFluidSlot = "Primary fluid component";
// The fluid of a stream whose fluid slot cannot be read.
inline constexpr const char* kUnreadStreamFluid = "Water";

}  // namespace core
