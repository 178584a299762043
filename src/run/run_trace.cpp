/*
 * Stores the one sink pointer that GetTraceSink reads inline.
 */
#include "run/run_trace.h"

namespace run_control {

// Constant-initialised, so already null when dynamic initialisers run.
TraceSink* detail::g_trace_sink = nullptr;

void SetTraceSink(TraceSink* sink) { detail::g_trace_sink = sink; }

}  // namespace run_control
