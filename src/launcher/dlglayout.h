// Placement of the launcher dialog's buttons and logo along one side of the
// client area, and the dialog's countdown.
#pragma once
#include <cstdint>
#include <vector>

enum DialogLayout : int {
    LAYOUT_TOP = 0,
    LAYOUT_LEFT = 1,
    LAYOUT_BOTTOM = 2,
    LAYOUT_RIGHT = 3,
    LAYOUT_CENTER = 4,   // no placement of its own: buttons stay where they are
    LAYOUT_MANUAL = 5,
};

// The system's edge size around bordered buttons.
constexpr int DIALOG_EDGE = 2;

struct LayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom exclusive
};

// One button as the layout sees it: its control's size, its script
// position, and where the layout puts its control (top-left).
struct LayoutButton {
    int w = 0, h = 0;
    bool visible = true;
    bool border = true;
    int x = 0, y = 0;            // the button's `x` and `y`; rewritten by side layouts
    int left = 0, top = 0;       // the control's place
};

struct LayoutLogo {
    bool present = false;
    int w = 0, h = 0;
    int left = 0, top = 0;
};

// Places the visible buttons and the logo in the client rectangle.  Hidden
// buttons keep their place and take no step.
void layout_dialog(int layout, const LayoutRect& client, std::vector<LayoutButton>& buttons, LayoutLogo& logo);

// The one-second countdown that closes an idle dialog.
struct Countdown {
    int timeout = 0;   // seconds; 0: no countdown
    int left = 0;
    void start(int seconds) { timeout = seconds, left = seconds; }
    bool running() const { return timeout != 0; }
    // Mouse movement over the dialog's own area starts it again.
    void touch() { left = timeout; }
    // One timer tick; true when it ran out (fell below 0).
    bool tick() { return running() && --left < 0; }
};

// Where the dialog window goes: centred on the screen, except on a screen
// 640 pixels wide, where it goes to (-3, -3).
void dialog_window_place(int screen_w, int screen_h, int window_w, int window_h, int* x, int* y);
