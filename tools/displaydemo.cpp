// Opens the main window through the game library (window thread, display
// mode, pages), draws a test pattern on the back page, flips it to the
// screen and saves what was shown as <out>/displaydemo.png.
//   displaydemo [--frames N] [--out DIR] [--fullscreen]
// KESTO_VIDEO chooses the display (SDL_VIDEODRIVER=dummy runs SDL without one).
#include "cmn/memstd.h"
#include "platform/framedump.h"
#include "win/ddlock.h"
#include "win/ddraw.h"
#include "win/initgrf.h"
#include "win/pageflip.h"
#include "win/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Rgb {
    int r, g, b;
    uint8_t index;   // the nearest colour of the start palette, at 8 bits
};

// Colour bars over the top half, a grey ramp, and a moving checkerboard.
Rgb pattern(int x, int y, int frame)
{
    static const Rgb bars[8] = {{255, 255, 255, 15}, {255, 255, 0, 14}, {0, 255, 255, 11}, {0, 255, 0, 10},
                                {255, 0, 255, 13},   {255, 0, 0, 12},   {0, 0, 255, 9},    {0, 0, 0, 0}};
    if (y < 240)
        return bars[x * 8 / 640];
    if (y < 320) {
        int v = x * 255 / 639;
        return {v, v, v, (uint8_t)(224 + v * 30 / 255)};
    }
    bool dark = (((x + frame * 4) / 40) + ((y - 320) / 40)) & 1;
    return dark ? Rgb{20, 40, 120, 1} : Rgb{240, 200, 40, 6};
}

// Writes one pixel in the page's format.
void putpixel(uint8_t* p, int depth, const Rgb& c)
{
    switch (depth) {
    case 8: *p = c.index; break;
    case 15: *reinterpret_cast<uint16_t*>(p) = (uint16_t)(0x8000 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3); break;
    case 16: *reinterpret_cast<uint16_t*>(p) = (uint16_t)((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3); break;
    case 24: p[0] = (uint8_t)c.b, p[1] = (uint8_t)c.g, p[2] = (uint8_t)c.r; break;
    default: *reinterpret_cast<uint32_t*>(p) = 0xFF000000u | c.r << 16 | c.g << 8 | c.b; break;
    }
}

bool drawframe(int frame)
{
    WINDISPLAY* rec = &windisplay;
    plat::Surface* page = rec->back ? rec->back : rec->primary;
    if (!locksurface(rec, page, nullptr))
        return false;
    int pitch = 0, depth = 0;
    getsurfaceinfo(page, nullptr, nullptr, &depth, &pitch, nullptr);
    int bytes = depth == 15 ? 2 : depth / 8;
    auto* bits = static_cast<uint8_t*>(rec->lockptr);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            putpixel(bits + (size_t)y * pitch + (size_t)x * bytes, depth, pattern(x, y, frame));
    unlocksurface(rec);
    pageflip();
    if (!rec->back)
        rec->ddraw->present();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 30;
    std::string out = ".";
    bool fullscreen = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--fullscreen"))
            fullscreen = true;
        else {
            std::fprintf(stderr, "usage: displaydemo [--frames N] [--out DIR] [--fullscreen]\n");
            return 2;
        }
    }
    initmem(4 << 20);
    if (!fullscreen)
        displayflags &= ~DISPLAY_FULLSCREEN;
    if (!initgraphics(640, 480, 16)) {
        std::fprintf(stderr, "displaydemo: the display did not start\n");
        return 1;
    }
    plat::Display* d = displaydevice();
    std::printf("display %s, %ux%u, depth %u\n", d->name(), displaywidth.load(), displayheight.load(),
                displaydepth.load());
    for (int f = 0; f < frames; ++f) {
        if (!drawframe(f)) {
            std::fprintf(stderr, "displaydemo: could not lock the page\n");
            return 1;
        }
        threadsleep(16);
    }
    plat::Frame shot = d->lastframe();
    // The first bar is white, the sixth red, and the last row shows the checkerboard.
    auto at = [&shot](int x, int y) { return &shot.rgb[((size_t)y * shot.width + x) * 3]; };
    bool ok = shot.width == 640 && shot.height == 480 && at(10, 10)[0] > 240 && at(10, 10)[2] > 240 &&
              at(420, 100)[0] > 240 && at(420, 100)[1] < 16 && at(0, 479)[2] != at(0, 10)[2];
    if (!ok)
        std::fprintf(stderr, "displaydemo: the screenshot does not show the pattern\n");
    std::string path = out + "/displaydemo.png";
    if (!plat::writefile_atomic(path, plat::png_encode(shot))) {
        std::fprintf(stderr, "displaydemo: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%d frames presented, screenshot %s\n", (int)d->presented(), path.c_str());
    restoregraphics();
    return ok ? 0 : 1;
}
