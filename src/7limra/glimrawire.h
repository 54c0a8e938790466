// The binder's host table filled from the display library itself: display
// state, the graphics hooks, the main window and its message handlers,
// page windows, surface locks, the presenter of the driver's pages, system
// tasks and exit functions.  GLIMRA_host starts as this host.
#pragma once
#include "7limra/glimrahost.h"

GLIMRA_HOST GLIMRA_displayhost();

// The driver's message handlers behind the library's table: the driver's
// own go through one library handler, and a library handler the driver
// found comes back as a forwarder of the driver's type.
int GLIMRA_setdrvmsghandler(unsigned message, GLIMRA_MSGHANDLER* handler);
GLIMRA_MSGHANDLER* GLIMRA_finddrvmsghandler(unsigned message);
