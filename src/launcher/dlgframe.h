// What the launcher's windows share: the display they are shown on, the
// clock their timers run on (both replaceable by tests), a software frame
// of 0x00RRGGBB pixels presented through the display, and the wait for the
// next message or timer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/vm.h"
#include "platform/display.h"

// Milliseconds, and the way a modal loop waits for them to pass.
struct LauncherClock {
    virtual ~LauncherClock() = default;
    virtual uint64_t now_ms() = 0;
    // How long the display may block for a message before 'ms' have passed
    // (-1: no limit).  A test clock lets the time pass at once and says 0.
    virtual int wait(int ms) = 0;
};

// The display of the entry thread's windows: the one given (tests), else
// one made from the settings on first use (KESTO_VIDEO, KESTO_FRAME_DUMP,
// KESTO_INPUT), falling back to the null display.
plat::Display& launcher_display();
void launcher_set_display(plat::Display* display);   // null: back to the settings
LauncherClock& launcher_clock();
void launcher_set_clock(LauncherClock* clock);       // null: the steady clock

// A picture the size of a window's client area.
struct SoftFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> px;   // 0x00RRGGBB, rows top-down
    void resize(int w, int h, uint32_t colour = 0);
    void fill(int x, int y, int w, int h, uint32_t colour);
    void put(int x, int y, uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            px[size_t(y) * width + x] = colour;
    }
};

// A text variable, never null.
inline const char* word_text(ScriptWord w)
{
    const char* s = script_text(w);
    return s ? s : "";
}

// A script colour 0x00BBGGRR as 0x00RRGGBB.
inline uint32_t colorref_rgb(uint32_t c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Opens (or re-opens) the display's window at the frame's size with its
// primary surface; returns the window's id, 0 on failure.
uint32_t lwin_open(plat::Display& d, int w, int h, bool fullscreen, const std::string& title);
// Copies the frame to the primary surface and presents it.
void lwin_present(plat::Display& d, const SoftFrame& f);
// The next message for the window, or false when the clock reaches 'due'
// first (UINT64_MAX: no time limit).
bool lwin_wait(plat::Display& d, LauncherClock& clock, uint64_t due, plat::WinMsg& m);

// Draws a text in the launcher's small face scaled to lines of 'cell_h'
// pixels, clipped to the rectangle; 'justify' 3 right, 4 centred, else left.
int lwin_text_width(const std::string& text, int cell_h);
void lwin_text(SoftFrame& f, const std::string& text, int x, int y, int w, int h, int cell_h, int justify,
               uint32_t colour);
