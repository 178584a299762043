// Whether the workbench's standard streams are a terminal (progress bar or plain lines;
// asking a question or taking OK). Host-internal.
#pragma once

namespace wb::term {

bool StderrIsTerminal();
bool StdinIsTerminal();
// A progress bar is drawn on stderr without its line ended; EndBarLine ends it (before other
// text goes to stderr, and when the window closes).
void SetBarDrawn();
void EndBarLine();

}  // namespace wb::term
