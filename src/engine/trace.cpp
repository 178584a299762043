/*
 * Keeps the installed sink and the place last set by SetTraceWhere, and hands both parse notes and
 * diagnostics to that sink together with the place. Both are plain globals without locking.
 */
#include "engine/trace.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

TraceSink* detail::g_trace_sink = nullptr;

namespace {
TraceWhere g_where;
}  // namespace

void SetTraceSink(TraceSink* sink) {
    detail::g_trace_sink = sink;
    // A new sink starts with an empty place, not one left from earlier tracing.
    g_where = TraceWhere{};
}

void SetTraceWhere(const std::string& object, const std::string& slot, const std::string& line) {
    g_where.object = object;
    g_where.slot = slot;
    g_where.line = line;
}

void TraceParseNote(const std::string& text) {
    if (detail::g_trace_sink) detail::g_trace_sink->ParseNote(text, g_where);
}

void TraceDiagnostic(const std::string& text) {
    if (detail::g_trace_sink) detail::g_trace_sink->Diagnostic(text, g_where);
}

}  // namespace engine

void TraceMessage(const char* format, ...) {
    engine::TraceSink* sink = engine::detail::g_trace_sink;
    if (!sink || !format) return;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf only measures and uses up args, so the second needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // One extra character for the terminating zero, cut off again below.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    sink->Diagnostic(text, engine::g_where);
}
