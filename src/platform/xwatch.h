// The X library's answers to a window destroyed under the program (an
// error) and to a lost connection to the X server: by default it calls
// exit() on whichever thread met them, and the exit functions then ran
// against the program's other threads, still running, and hung.  These
// handlers report the loss to the program instead.
#pragma once

namespace plat {

// 'lost' is told once, on the thread that met it, inside the X library:
// why, and whether the connection itself is gone.  Then that thread never
// returns to the X library: it waits until the process ends.  A window
// gone leaves the connection working.  Other X errors are said on
// standard error and let pass.  Call before the first connection is made;
// without the X library this does nothing.
void xwatch_install(void (*lost)(const char* why, bool connection));

// The X window the program shows (0: none): only errors about it tell of
// a lost window.
void xwatch_window(unsigned long xid);

} // namespace plat
