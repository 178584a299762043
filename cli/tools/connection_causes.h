// Why no stream reaches an entry, in the words `matsel check` warns with before a run and the
// reasons after it (and explain) give: a component without connectors, a connector without a
// port function. One text each, so the warning and the reason name the same cause alike.
#pragma once

namespace tools {

// Follows "component \"V-1\"" or "the component".
inline constexpr const char* kNoConnectors = "has no connectors, so no stream reaches it";
// Follows the connector, as "connector \"N1\"" or "the connector of stream \"S1\"".
inline constexpr const char* kNoPortFunction =
    "has no port function, so no side reads its stream";
// What to do about a connector without a port function.
inline constexpr const char* kGivePortFunction =
    "give it one (\"Inlet\", \"Shell side inlet\", ...)";

}  // namespace tools
