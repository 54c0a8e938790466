// Connects the display layer and the window descriptors both ways: the
// display's windhooks and the window module's WINDISPLAYHOOKS.  Called by
// the graphics start-up; tests that want their own hooks install them
// after it (or never start graphics).
#pragma once

void wiredisplay();
