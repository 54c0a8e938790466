// The debugger's output channel and break.  Without a debugger the text
// goes to standard error.
#pragma once

namespace plat {

void debugoutput(const char* text);
// Stops in the debugger when one is attached; otherwise does nothing.
void debugbreak();

} // namespace plat
