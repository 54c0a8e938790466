// Library start-up: brings threads, memory, the display, palette, timer,
// CPU detection, text, mouse and keyboard, the debug keys, the file system
// and the projection up in one call.
#pragma once

// Uses the display size and depth stored beforehand (displaywidth,
// displayheight, displaydepth, displayflags).  When the display cannot
// start it returns early; the caller checks graphicsstate.
void initlibrary();

// Sets one environment variable ("%s=%s"); an empty or null value removes it.
void setenvvar(const char* name, const char* value);
