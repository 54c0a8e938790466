// The script's `window` object: a small message window (caption, centred
// text, an optional animation) that lives on a thread of its own, so it
// keeps painting while the script thread is busy.  The window is drawn into
// a software frame and presented on a headless display of its own.
#pragma once
#include <cstdint>

#include "launcher/object.h"

// `create`: 1 when the window thread was started, 0 when one is still
// running or the thread or its events could not be made.
int window_create(WindowObject* window);
// `kill`: 1 when a window thread had been started and was asked to stop
// (waiting up to a second for it), else 0.
int window_kill(WindowObject* window);

// What the window thread made of the object (tests).
struct WindowView {
    bool exists = false;          // the window is shown
    int x = 0, y = 0, w = 0, h = 0;
    int text_x = 0, text_y = 0, text_w = 0, text_h = 0;   // the text control
    int lines = 0;
    int anim = 0;
    uint64_t frames = 0;          // frames presented
};
WindowView window_view(WindowObject* window);
// The screen the windows are centred on (default: the launcher display's desktop).
void window_set_screen(int width, int height);
