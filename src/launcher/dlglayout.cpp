// Button layouts: the buttons stand at equal steps along one side, 50
// pixels in from it; each control's size counts both edge pixels (right -
// left + 1), as the window rectangles the layout was made for do.
#include "launcher/dlglayout.h"

namespace {

void place(int layout, LayoutButton& b, int x, int y)
{
    const int w = b.w + 1, h = b.h + 1;
    switch (layout) {
    case LAYOUT_TOP: b.left = x - w / 2, b.top = y; break;            // top centre
    case LAYOUT_LEFT: b.left = x, b.top = y - h / 2; break;           // left middle
    case LAYOUT_BOTTOM: b.left = x - w / 2, b.top = y - h; break;     // bottom centre
    default: b.left = x - w, b.top = y - h / 2; break;                // right middle
    }
    b.x = b.left;
    b.y = b.top;
}

} // namespace

void layout_dialog(int layout, const LayoutRect& c, std::vector<LayoutButton>& buttons, LayoutLogo& logo)
{
    int n = 0;
    for (const LayoutButton& b : buttons)
        n += b.visible ? 1 : 0;
    const int across = (c.right - c.left + 1) / (n + 1);
    const int down = (c.bottom - c.top + 1) / (n + 1);

    logo.left = 50, logo.top = 50;
    if (layout == LAYOUT_TOP)
        logo.top = c.bottom - logo.h - 51;
    else if (layout == LAYOUT_LEFT)
        logo.left = c.right - logo.w - 51;

    if (layout < LAYOUT_TOP || layout > LAYOUT_RIGHT) {
        // Manual, and the layouts with no placement of their own.
        for (LayoutButton& b : buttons) {
            const int edge = b.border ? DIALOG_EDGE : 0;
            b.left = b.x - edge, b.top = b.y - edge;
        }
        return;
    }
    int x = 0, y = 0, dx = 0, dy = 0;
    switch (layout) {
    case LAYOUT_TOP: x = across, y = 50, dx = across; break;
    case LAYOUT_LEFT: x = 50, y = down, dy = down; break;
    case LAYOUT_BOTTOM: x = across, y = c.bottom - 50, dx = across; break;
    default: x = c.right - 50, y = down, dy = down; break;
    }
    for (LayoutButton& b : buttons) {
        if (!b.visible)
            continue;
        place(layout, b, x, y);
        x += dx, y += dy;
    }
}

void dialog_window_place(int screen_w, int screen_h, int window_w, int window_h, int* x, int* y)
{
    if (screen_w == 640) {
        *x = -3, *y = -3;
        return;
    }
    *x = (screen_w - window_w) / 2;
    *y = (screen_h - window_h) / 2;
}
