// The X library's answers to a window destroyed under the program (an
// error) and to a lost connection to the X server: by default it calls
// exit() on whichever thread met them, and the exit functions then ran
// against the program's other threads, still running, and hung.  These
// handlers only note the loss and let the thread go back: the window
// thread's loop acts on the note (xwatch_loss), outside the X library and
// the locks its caller held around it.
#pragma once
#include <string>

namespace plat {

// Installs the handlers.  Call before the first connection is made;
// without the X library this does nothing.  Other X errors are said on
// standard error and let pass.
void xwatch_install();

// The X window the program shows (0: none) and its connection (an X
// Display*): only errors about that window tell of a lost window, and a
// lost connection gives the thread back from that connection's calls,
// which fail from then on.  A connection lost before it was named here
// (or by an X library older than 1.7) cannot give the thread back: the
// process ends there, with the reason on standard error and status 3.
void xwatch_window(void* display, unsigned long xid);

// The loss noted since the last call, told once: why, and whether the
// connection itself went (a window gone leaves it working).
bool xwatch_loss(std::string& why, bool& connection);

} // namespace plat
