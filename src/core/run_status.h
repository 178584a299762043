// The texts a run shows the host, by the step that shows them: the status window's lines and
// the readiness message. The module writes them; matsel tells from the last one shown which
// step of a failed run stopped, so a step is recognised by these constants, never by a copy
// of its words.
#pragma once

namespace core {

// Shown before the run object exists.
inline constexpr const char* kStatusStarting = "Performing material selection.";
inline constexpr const char* kStatusProcessing = "Processing Material Selection...";
// The readiness check failed (message, not status).
inline constexpr const char* kNotReadyMessage =
    "Equipment has to mapped and sized before performing material selection. Fluid Streams "
    "should be connected.";
// The set-up and the analysis, in the order a run shows them.
inline constexpr const char* kStatusSetup = "Initializing setup...";
inline constexpr const char* kStatusDatabasesChecked = "Completed checking all the object files.";
inline constexpr const char* kStatusCorrosionRates = "Setting corrosion rates...";
inline constexpr const char* kStatusCorrosionRatesSet = "Corrosion rates set successfully.";
inline constexpr const char* kStatusUpdatingResults = "Updating results database...";
inline constexpr const char* kStatusLogicPrefix = "Obtained selection logic for ";  // + name
inline constexpr const char* kStatusConditions = "Obtaining fluid and temperature...";
inline constexpr const char* kStatusSideConditions = "Obtaining fluids and temperature.";
inline constexpr const char* kStatusSelecting = "Performing material selection...";
inline constexpr const char* kStatusEntryDonePrefix = "Completed analyses for ";  // + entry
// Cost optimisation and report.
inline constexpr const char* kStatusCountingEvaluations =
    "Obtaining number of item evaluations required....";
inline constexpr const char* kStatusOptimising = "Finding optimum material based on cost...";
inline constexpr const char* kStatusGeneratingReport = "Generating Report";
inline constexpr const char* kStatusLoadingReport = "Loading Report";
// Every call that got past its two checks ends with these two.
inline constexpr const char* kStatusCompleted = "Completed material selection...";
inline constexpr const char* kStatusClosing = "Closing material selection...";

// The report a run writes in the current directory.
inline constexpr const char* kReportFile = "MATL_SEL.MRP";

}  // namespace core
