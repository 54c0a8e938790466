// The entry thread's display and clock, and software frames shown on it.
#include "launcher/dlgframe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// wait returns how many milliseconds the caller should still block for messages. This clock passes
// the full time back, so lwin_wait sleeps inside getmessage; a clock that returns 0 makes it poll
// without blocking.
struct SteadyClock : LauncherClock {
    uint64_t now_ms() override
    {
        using namespace std::chrono;
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    int wait(int ms) override { return ms; }
};

SteadyClock g_steady;
LauncherClock* g_clock = nullptr;
plat::Display* g_display = nullptr;
std::unique_ptr<plat::Display> g_own;

} // namespace

// A display set from outside takes precedence and is not owned here. Otherwise the launcher's own
// is opened on first use and kept; setting null goes back to it.
plat::Display& launcher_display()
{
    if (g_display)
        return *g_display;
    if (!g_own)
        g_own = plat::display_open();
    return *g_own;
}

void launcher_set_display(plat::Display* display) { g_display = display; }
LauncherClock& launcher_clock() { return g_clock ? *g_clock : g_steady; }
void launcher_set_clock(LauncherClock* clock) { g_clock = clock; }

// Keeps px at exactly width * height entries, the size that the indexing in fill and lwin_present
// relies on. Negative sizes count as 0, and the old contents are lost.
void SoftFrame::resize(int w, int h, uint32_t colour)
{
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    px.assign(size_t(width) * height, colour);
}

void SoftFrame::fill(int x, int y, int w, int h, uint32_t colour)
{
    // Clipped to the frame first, so callers may pass rectangles that lie partly or wholly
    // outside.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            px[size_t(yy) * width + xx] = colour;
}

// Returns the window's number, or 0 when any step fails. Sizes below 1 are raised to 1.
uint32_t lwin_open(plat::Display& d, int w, int h, bool fullscreen, const std::string& title)
{
    w = std::max(w, 1), h = std::max(h, 1);
    if (!d.openwindow(w, h, fullscreen, title))
        return 0;
    // If 32 bits per pixel is refused, a second try passes depth 0 and windowed mode.
    if (d.setmode(w, h, 32, fullscreen) != plat::DISP_OK && d.setmode(w, h, 0, false) != plat::DISP_OK)
        return 0;
    if (!d.createprimary(0))
        return 0;
    return d.window();
}

void lwin_present(plat::Display& d, const SoftFrame& f)
{
    plat::Surface* s = d.primary();
    plat::SurfaceInfo info;
    if (!s || !d.info(s, info))
        return;
    void* bits = nullptr;
    int pitch = 0;
    if (d.lock(s, &bits, &pitch) != plat::DISP_OK)
        return;
    // Only the area common to surface and frame is copied, since their sizes may differ.
    const int w = std::min(info.width, f.width), h = std::min(info.height, f.height);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, not by width, because a surface may pad its rows.
        uint8_t* row = static_cast<uint8_t*>(bits) + size_t(y) * pitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = f.px[size_t(y) * f.width + x];
            const unsigned r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            if (info.bitcount == 32) {
                memcpy(row + x * 4, &c, 4);
            } else if (info.bitcount == 24) {
                row[x * 3] = uint8_t(b), row[x * 3 + 1] = uint8_t(g), row[x * 3 + 2] = uint8_t(r);
            } else if (info.bitcount == 16) {
                // 16-bit surfaces hold 5-5-5 or 5-6-5 colour, told apart by depth. The grey
                // 0xC0C0C0 becomes 0x6318 in the first and 0xC618 in the second. Pixel sizes other
                // than 32, 24 and 16 bits are left untouched.
                const uint16_t v = info.depth == 15 ? uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                                                    : uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                memcpy(row + x * 2, &v, 2);
            }
        }
    }
    d.unlock(s);
    d.present();
}

// Returns true with a message in m, or false once due is reached. Messages are polled before the
// time is checked, so waiting input goes ahead of a tick that is already due.
bool lwin_wait(plat::Display& d, LauncherClock& clock, uint64_t due, plat::WinMsg& m)
{
    for (;;) {
        if (d.getmessage(m, 0))
            return true;
        const uint64_t now = clock.now_ms();
        if (due != UINT64_MAX && now >= due)
            return false;
        // Capped at 1000 before the cast, so a distant deadline cannot overflow int. With due at
        // 5000 and now at 3200, it waits at most 1000, then looks again. Without a deadline the
        // slices are 100.
        const int left = due == UINT64_MAX ? -1 : int(std::min<uint64_t>(due - now, 1000));
        // Bounded slices keep an injected clock and the display's script in step.
        const int block = clock.wait(left < 0 ? 100 : left);
        if (block > 0 && d.getmessage(m, block))
            return true;
    }
}

namespace {

// A small face of our own: 3 x 5 cells, top row first, bit 14 the top-left.
// Lower case shows as upper case; characters it lacks show as a block.
uint16_t glyph(unsigned char c)
{
    static const struct {
        char c;
        uint16_t bits;
    } face[] = {
        {'!', 0x2482},
        {'"', 0x5A00},
        {'%', 0x52A5},
        {'&', 0x2AAB},
        {'\'', 0x2400},
        {'(', 0x1491},
        {')', 0x4494},
        {'+', 0x05D0},
        {',', 0x0014},
        {'-', 0x01C0},
        {'.', 0x0002},
        {'/', 0x12A4},
        {'0', 0x7B6F},
        {'1', 0x2C97},
        {'2', 0x62A7},
        {'3', 0x628E},
        {'4', 0x5BC9},
        {'5', 0x798E},
        {'6', 0x39EF},
        {'7', 0x7292},
        {'8', 0x7BEF},
        {'9', 0x7BCE},
        {':', 0x0410},
        {'=', 0x0E38},
        {'?', 0x6282},
        {'A', 0x2BED},
        {'B', 0x6BAE},
        {'C', 0x3923},
        {'D', 0x6B6E},
        {'E', 0x79A7},
        {'F', 0x79A4},
        {'G', 0x396B},
        {'H', 0x5BED},
        {'I', 0x7497},
        {'J', 0x126A},
        {'K', 0x5BAD},
        {'L', 0x4927},
        {'M', 0x5FED},
        {'N', 0x6B6D},
        {'O', 0x2B6A},
        {'P', 0x6BA4},
        {'Q', 0x2B73},
        {'R', 0x6BAD},
        {'S', 0x388E},
        {'T', 0x7492},
        {'U', 0x5B6F},
        {'V', 0x5B6A},
        {'W', 0x5BFD},
        {'X', 0x5AAD},
        {'Y', 0x5A92},
        {'Z', 0x72A7},
        {'_', 0x0007},
    };
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 'a' + 'A');
    for (const auto& g : face)
        if (static_cast<unsigned char>(g.c) == c)
            return g.bits;
    return 0x7FFF;
}

// Whole pixels per glyph cell: a height of 11 gives 13 / 6 = 2, and 16 gives 3. Small heights stay
// at 1.
int text_scale(int cell_h) { return std::max(1, (cell_h + 2) / 6); }

} // namespace

// Each character takes 4 cells, 3 for the glyph and 1 for the gap, and the last gap is counted
// too. Three characters at height 11 give 3 * 4 * 2 = 24.
int lwin_text_width(const std::string& text, int cell_h)
{
    return int(text.size()) * 4 * text_scale(cell_h);
}

void lwin_text(SoftFrame& f, const std::string& text, int x, int y, int w, int h, int cell_h, int justify,
               uint32_t colour)
{
    const int scale = text_scale(cell_h);
    const int width = lwin_text_width(text, cell_h);
    int left = x;
    // 3 aligns right and 4 centres; other values align left. Text wider than the box can start
    // left of x, and the test for each pixel below cuts it off.
    if (justify == 3)
        left = x + w - width;
    else if (justify == 4)
        left = x + (w - width) / 2;
    // Centres the 5 rows in the text height: 14 gives scale 2, 10 pixels of glyph and an offset of
    // 2.
    const int top = y + std::max(0, (cell_h - 5 * scale) / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // Spaces and control characters draw nothing but still take up a position, so a line break
        // in the text does not start a new line.
        if (static_cast<unsigned char>(text[i]) <= ' ')
            continue;
        const uint16_t bits = glyph(static_cast<unsigned char>(text[i]));
        const int cx = left + int(i) * 4 * scale;
        for (int py = 0; py < 5 * scale; ++py) {
            for (int px = 0; px < 3 * scale; ++px) {
                const int xx = cx + px, yy = top + py;
                // Bits run row by row from 14 down, so row 1, column 2 is bit 14 - 3 - 2 = 9.
                // Dividing by scale repeats each cell as a square.
                const int bit = 14 - (py / scale) * 3 - px / scale;
                if ((bits >> bit & 1) && xx >= x && xx < x + w && yy >= y && yy < y + h)
                    f.put(xx, yy, colour);
            }
        }
    }
}
