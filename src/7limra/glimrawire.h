// The binder's host table filled from the display library itself: display
// state, the graphics hooks, the main window, page windows, system tasks
// and exit functions.  What is not connected yet (the DirectDraw query,
// the presenter, message handlers, the current window over a driver
// window) keeps the headless stand-in.
#pragma once
#include "7limra/glimrahost.h"

GLIMRA_HOST GLIMRA_displayhost();
