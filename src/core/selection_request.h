// The selection request: the one record passed from a run to the selection engine for one
// material entry, and filled by the engine with its graded output.
#pragma once

#include <string>
#include <vector>

#include "core/database_paths.h"
#include "host/qv_lists.h"

struct SelectionRequest {
    double temperature = 0;              // degrees F
    double concentration = 0;            // always 100
    double temperature_tolerance = 0;    // start value of the engine's tolerance
    double concentration_tolerance = 0;  // start value of the engine's tolerance
    double confidence_factor = 0;        // the engine's last confidence factor
    std::string entry_name;              // the material slot
    std::string equipment_key;           // the component's selection-logic name
    std::string design_code;             // "Pressure vessel design code", or "ASME"
    std::string fluid;
    std::string desired_grade;
    core::DatabasePaths databases;       // the run's knowledge base, read by the engine
    // One host list per grade (list_count of them). Engine output: list 0 holds the best grade
    // that received candidates (its grade text first, then the materials), list 1 the next.
    LIST2_HANDLE* result_lists = nullptr;
    int list_count = 0;
};

namespace core {

// What every request starts from before the entry's own values: concentration 100, both
// tolerances 10, confidence 1; the design code when the project gives none.
inline constexpr double kRequestConcentration = 100.0;
inline constexpr double kRequestTolerance = 10.0;
inline constexpr double kRequestConfidence = 1.0;
inline constexpr const char* kDefaultDesignCode = "ASME";
// The design code is the slot kDesignCodeSlot of the project's configuration record (the
// project object of type kConfigRecordType).
inline constexpr int kConfigRecordType = 2205;
inline constexpr const char* kDesignCodeSlot = "Pressure vessel design code";

// Sets the request's concentration, tolerances and confidence to the values above.
inline void SetRequestDefaults(SelectionRequest& request) {
    request.concentration = kRequestConcentration;
    request.temperature_tolerance = kRequestTolerance;
    request.concentration_tolerance = kRequestTolerance;
    request.confidence_factor = kRequestConfidence;
}

}  // namespace core
