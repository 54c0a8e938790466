// Pages of the 3D driver on the platform display: the display mode and the
// primary surface the driver's pages are shown on, and the showing of one
// 5-6-5 page.  The driver keeps its own pages; the library only converts
// the visible one into the primary surface and presents it, so frame
// counts, checksums, dumps and the real window are the display's own.
#pragma once
#include <cstdint>

// Asks the window thread for a display mode of width x height (a window,
// or full screen at 16 bits, else 32) and a primary surface.  Needs the
// main window.  1 ready, 0 not (the pages then cannot be shown here).
int drvpageopen(int width, int height);

// Converts a 5-6-5 page (rows 'pitch' bytes apart) into the primary
// surface and presents it; the part outside the surface is left out.
// Any thread; never takes the display lock (syslock), since the driver
// calls it with its own lock held.  1 presented, 0 nothing to show on.
int drvpagepresent(const void* pixels, intptr_t pitch, int width, int height);

// The window thread's request to set the mode for the driver's pages.
enum : uint32_t { WM_USER_DRIVERDISPLAY = 0x0400 + 104 };
