// The 3D driver's pages shown on the platform display.
#include "win/drvpage.h"

#include "win/abort.h"
#include "win/convshp.h"
#include "win/ddraw.h"
#include "win/initgrf.h"
#include "win/startup.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace plat;

namespace {

std::atomic<int> g_width{640}, g_height{480};

// Window thread: a fresh primary surface in a mode of the asked size.
int lib_driverdisplay(WINDISPLAY* rec, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t* result)
{
    *result = 0;
    Display* d = displaydevice();
    if (Surface* old = d->primary())
        d->release(old);
    int r;
    if (rec->fullscreen) {
        r = d->setmode(g_width, g_height, 16, true);
        if (r == DISP_ERR_NOMODE)
            r = d->setmode(g_width, g_height, 32, true);
    } else {
        r = d->setmode(g_width, g_height, d->desktop().bitcount, false);
    }
    if (r == DISP_ERR_NOEXCLUSIVE) {   // asked again once the application is active
        grfop_pending = -1;
        return 1;
    }
    Surface* p = r == DISP_OK ? d->createprimary(0, &r) : nullptr;
    if (!p)
        logprintf(&ddrawloglevel, 0, "[DDRAW] no display for the 3D driver's pages: %s\n", display_errtext(r));
    grfoutcome = p ? nullptr : "MODE";
    grfop_pending = 0;
    return 1;
}

// 5-6-5 to 0xFFRRGGBB, the low bits repeating the high ones as the
// display's own conversion does, so a page looks the same in every mode.
uint32_t expand565(uint32_t v)
{
    uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// One row of 5-6-5 pixels in the surface's format; false for a format the
// pages cannot be shown in (8 bits).
bool convertrow(const uint16_t* src, uint8_t* dst, int n, const SurfaceInfo& si)
{
    if (si.bitcount == 16 && si.depth == 16) {
        memcpy(dst, src, (size_t)n * 2);
    } else if (si.bitcount == 16) {
        row565to555(src, dst, n);
    } else if (si.bitcount == 32) {
        for (int x = 0; x < n; ++x) {
            uint32_t c = expand565(src[x]);
            memcpy(dst + 4 * x, &c, 4);
        }
    } else if (si.bitcount == 24) {
        for (int x = 0; x < n; ++x) {
            uint32_t c = expand565(src[x]);
            dst[3 * x] = (uint8_t)c;
            dst[3 * x + 1] = (uint8_t)(c >> 8);
            dst[3 * x + 2] = (uint8_t)(c >> 16);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

int drvpageopen(int width, int height)
{
    if (width <= 0 || height <= 0 || !windisplay.mainwnd.load())
        return 0;
    g_width = width;
    g_height = height;
    setmsghandler(WM_USER_DRIVERDISPLAY, lib_driverdisplay);
    return sendddrawrequest(WM_USER_DRIVERDISPLAY, 0) ? 0 : 1;
}

int drvpagepresent(const void* pixels, intptr_t pitch, int width, int height)
{
    Display* d = displaydevice();
    Surface* p = d->primary();
    SurfaceInfo si;
    if (!pixels || pitch < (intptr_t)width * 2 || !p || !d->info(p, si))
        return 0;
    void* bits = nullptr;
    int spitch = 0;
    int r = d->lock(p, &bits, &spitch);
    if (r == DISP_ERR_LOST && d->restore(p) == DISP_OK)
        r = d->lock(p, &bits, &spitch);
    if (r != DISP_OK)
        return 0;
    int w = std::min(width, si.width), h = std::min(height, si.height);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y)
        ok = convertrow(reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(pixels) + y * pitch),
                        static_cast<uint8_t*>(bits) + (size_t)y * spitch, w, si);
    d->unlock(p);
    return ok && d->present() == DISP_OK ? 1 : 0;
}
