// The material entries of a run that ended without candidates, each with the reason its run
// recorded (explain_record.h, NoCandidateReason). matsel-tools finds them by running the
// component again with the recorder installed; matsel, which loads the module only by its
// exported name and cannot see the trace, reads them as the JSON document below and names
// them in the block it prints after a run.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct UnselectedEntry {
    std::string component;
    std::string slot;    // the selection-logic entry
    std::string reason;  // a sentence for a reader
};

// The hand-over document: {"entries": [{"component", "slot", "reason"}, ...]} in the order
// given. Bytes of a text that are not UTF-8 are written as U+FFFD.
std::string UnselectedToJson(const std::vector<UnselectedEntry>& entries);
// Throws std::runtime_error naming what is wrong when text is not such a document.
std::vector<UnselectedEntry> UnselectedFromJson(const std::string& text);
// A text as the document carries it (bytes that are not UTF-8 as U+FFFD): what a component's
// name read back is to be matched against.
std::string AsWritten(const std::string& text);

}  // namespace tools
