// GlimraSoftwareR: the software 3D driver.  Two 640x480 5-6-5 pages
// (window 1 visible, window 2 the back page) and one depth buffer; every
// entry point of the game's table, exported under its plain C name.
#include "7limra/glimradrv.h"
#include "7limra/glimrastate.h"
#include "drivers/glimra_soft/gspresent.h"
#include "drivers/glimra_soft/gsraster.h"
#include "drivers/glimra_soft/gstexture.h"
#include "platform/backend.h"
#include "platform/path.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#define GLIMRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int PAGEW = 640, PAGEH = 480;

int drawindexed(GLIMRA_DEVICE*, uint32_t, uint32_t, const R3DVertex*, uint32_t, const uint16_t*, uint32_t, uint32_t);

struct Driver {
    // idle runs on whichever thread runs the library's system tasks.
    std::recursive_mutex mutex;
    bool up = false;
    std::vector<uint16_t> pages[2];
    std::vector<float> depth;
    int visible = 0;               // index of the page on screen (window 1)
    int window = 0;                // 0 none, 1 visible, 2 back
    int cx0 = 0, cy0 = 0, cx1 = PAGEW, cy1 = PAGEH;
    bool frontdirty = false;       // window 1 drawn since it was last presented

    std::unordered_map<int, intptr_t> states;
    uint32_t clearcolour = 0;
    bool clearcolouron = true, cull = false, depthtest = true, depthwrite = true;
    bool perspective = true, specular = false;
    int blend = 0, combine = 0, alpharef = 1;
    float drawdistance = 0;
    int display = 0;

    GsTextures textures;
    int texture = 0;

    // With queueing on, triangles wait here until something needs the page:
    // a read-back, a lock, a present, a line or point, a texture change.
    // Off unless asked (GS_STATE_BANDS): on the processors measured so far
    // the page and depth stay in the cache well enough without it, and
    // queueing costs more than it saves.
    GsQueue* queue = gs_queue_new(32);
    bool queueing = false;

    // Timing and counting (GS_STATE_NULLRASTER, GS_STATE_COUNTERS); the
    // null state is also how KESTO_DRAW=off leaves the drawing out.
    bool nullraster = false, countpixels = false;
    GsCounters counters{};

    GLIMRA_LOCK lockrec{};
    int locks = 0, lockedwindow = 0;
    const GLIMRA_CALLBACKS* callbacks = nullptr;
    GLIMRA_PRESENTER presenter{};
    GsHeadless headless;
    GLIMRA_DEVICE device{drawindexed};
    uint32_t caps[GLIMRA_TEX_COUNT]{};
    GLIMRA_ABOUT about{};
};

Driver* g_driver = nullptr;

// KESTO_DRAW=off: a headless run whose pictures nobody sees (no display,
// no frame dump) skips the drawing, which is most of its time.  Anything
// that shows or writes frames keeps drawing whatever the setting says.
bool drawingoff(const char* dump)
{
    const char* v = std::getenv("KESTO_DRAW");
    return v && std::strcmp(v, "off") == 0 && !(dump && *dump) && plat::videobackend() == plat::BACKEND_NULL;
}

// Made on first use and destroyed only when the library is unloaded, or
// after every exit handler has run: a host's exit functions still call
// restore, and an object destroyed among those handlers would be freed
// twice.
Driver& drv()
{
    static Driver* d = g_driver = new Driver;
    return *d;
}

__attribute__((destructor)) void freedriver()
{
    gs_countpixels(nullptr);
    if (g_driver)
        gs_queue_free(g_driver->queue);
    delete g_driver;
    g_driver = nullptr;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Draws the queued triangles: called before anything reads or writes the
// pages, depth or texels another way.
void settle(Driver& d)
{
    gs_flush(*d.queue);
}

uint16_t* page(Driver& d, int window)
{
    return d.pages[window == 1 ? d.visible : 1 - d.visible].data();
}

bool canDraw(Driver& d)
{
    if (!d.up || d.window == 0)
        return false;
    if (d.window == 1)
        d.frontdirty = true;
    return true;
}

GsTarget target(Driver& d)
{
    GsTarget t;
    t.pixels = page(d, d.window);
    t.pitch = PAGEW;
    t.depth = d.depth.data();
    t.width = PAGEW, t.height = PAGEH;
    t.cx0 = d.cx0, t.cy0 = d.cy0, t.cx1 = d.cx1, t.cy1 = d.cy1;
    return t;
}

GsRender render(Driver& d)
{
    GsRender r;
    r.tex = d.texture ? gstex_get(d.textures, d.texture) : nullptr;
    if (d.combine == 1)
        r.op = GSOP_ADD;
    else if (d.combine == 3)
        r.op = GSOP_MULTIPLY;
    else
        r.op = d.blend == 0 ? GSOP_REPLACE : d.blend == 1 ? GSOP_ADD : GSOP_BLEND;
    r.decal = d.combine == 2;
    r.cull = d.cull;
    r.depthtest = d.depthtest;
    r.depthwrite = d.depthwrite;
    r.perspective = d.perspective;
    r.specular = d.specular;
    r.alpharef = d.alpharef;
    return r;
}

void present(Driver& d)
{
    settle(d);
    d.frontdirty = false;
    const uint16_t* px = d.pages[d.visible].data();
    if (d.presenter.present) {
        GLIMRA_LOCK rec{const_cast<uint16_t*>(px), PAGEW * 2, GLIMRA_FMT_565, PAGEW, PAGEH};
        ++d.headless.frames;
        d.presenter.present(d.presenter.user, &rec);
        return;
    }
    gspres_present(d.headless, px, PAGEW, PAGEW, PAGEH);
}

// Runs fn(target, render states, queue) under the lock when the arguments
// are usable and a window is selected, counting the call's 'triangles';
// the queue is null when triangles are drawn at once (always while the
// page is locked: the host writes it between our calls).
template <typename F>
void drawing(bool usable, int64_t triangles, F fn)
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (!usable || !canDraw(d))
        return;
    d.counters.triangles += (uint64_t)std::max<int64_t>(triangles, 0);
    if (!d.nullraster)
        fn(target(d), render(d), d.queueing && d.locks == 0 ? d.queue : nullptr);
}

// Lines and points are drawn at once, after the triangles before them.
template <typename F>
void drawingnow(bool usable, F fn)
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (usable && canDraw(d) && !d.nullraster) {
        settle(d);
        fn(target(d), render(d));
    }
}

// Triangles of an index list through one vertex array.
template <typename Index>
void trilist(int count, const R3DVertex* v, const Index* idx)
{
    drawing(count > 0 && v && idx, count, [&](const GsTarget& t, const GsRender& r, GsQueue* q) {
        for (int i = 0; i < count; ++i, idx += 3)
            gs_triangle(t, r, v[idx[0]], v[idx[1]], v[idx[2]], q);
    });
}

int drawindexed(GLIMRA_DEVICE*, uint32_t primtype, uint32_t, const R3DVertex* v, uint32_t vcount,
                const uint16_t* idx, uint32_t icount, uint32_t)
{
    if (primtype != GLIMRA_PT_TRIANGLELIST)
        return -1;
    drawing(v && idx, icount / 3, [&](const GsTarget& t, const GsRender& r, GsQueue* q) {
        for (uint32_t i = 0; i + 3 <= icount; i += 3) {
            if (idx[i] < vcount && idx[i + 1] < vcount && idx[i + 2] < vcount)
                gs_triangle(t, r, v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], q);
        }
    });
    return 0;
}

// Copies a rectangle of 5-6-5 pixels between the selected page and memory
// (rows width * 2 bytes apart), clipped to the page.
int copyrect(int x, int y, int w, int h, uint16_t* mem, bool topage)
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (!d.up || d.window == 0 || !mem || w <= 0 || h <= 0)
        return 0;
    settle(d);
    if (topage && d.window == 1)
        d.frontdirty = true;
    uint16_t* pg = page(d, d.window);
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = (int)std::min<int64_t>((int64_t)x + w, PAGEW), y1 = (int)std::min<int64_t>((int64_t)y + h, PAGEH);
    for (int row = y0; row < y1 && x0 < x1; ++row) {
        uint16_t* m = mem + (size_t)(row - y) * w + (x0 - x);
        uint16_t* p = pg + (size_t)row * PAGEW + x0;
        if (topage)
            std::memcpy(p, m, (size_t)(x1 - x0) * 2);
        else
            std::memcpy(m, p, (size_t)(x1 - x0) * 2);
    }
    return 1;
}

} // namespace

GLIMRA_EXPORT void GLIMRA_clearwindow()
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (!canDraw(d) || d.nullraster)
        return;
    settle(d);
    if (d.clearcolouron) {
        uint16_t c = gs_pack565((d.clearcolour >> 16) & 255, (d.clearcolour >> 8) & 255, d.clearcolour & 255);
        uint16_t* p = page(d, d.window);
        std::fill(p, p + PAGEW * PAGEH, c);
    }
    std::fill(d.depth.begin(), d.depth.end(), FLT_MAX);
}

GLIMRA_EXPORT void GLIMRA_drawpoint(const R3DVertex* a)
{
    drawingnow(a, [&](const GsTarget& t, const GsRender& r) { gs_point(t, r, *a); });
}

GLIMRA_EXPORT void GLIMRA_drawtri(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c)
{
    drawing(a && b && c, 1, [&](const GsTarget& t, const GsRender& r, GsQueue* q) { gs_triangle(t, r, *a, *b, *c, q); });
}

GLIMRA_EXPORT GLIMRA_LOCK* GLIMRA_lockwindow()
{
    Driver& d = drv();
    void (*hostlock)(int) = nullptr;
    {
        Guard g(d.mutex);
        if (d.callbacks)
            hostlock = d.callbacks->cb_lock;
    }
    // The host's lock is always taken before ours: unlockwindow and the
    // host's own drawing hold it while they call in here.
    if (hostlock)
        hostlock(1);
    bool first = false;
    GLIMRA_LOCK* rec = nullptr;
    {
        Guard g(d.mutex);
        if (d.up && d.window != 0) {
            settle(d);
            first = d.locks++ == 0;
            d.lockedwindow = d.window;
            d.lockrec = GLIMRA_LOCK{page(d, d.window), PAGEW * 2, GLIMRA_FMT_565, PAGEW, PAGEH};
            rec = &d.lockrec;
        }
    }
    // Only the first of nested locks keeps the host's lock.
    if (hostlock && !first)
        hostlock(0);
    return rec;
}

GLIMRA_EXPORT void GLIMRA_unlockwindow(GLIMRA_LOCK*)
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (d.locks == 0)
        return;
    if (--d.locks == 0) {
        if (d.callbacks && d.callbacks->cb_lock)
            d.callbacks->cb_lock(0);
        // The front end, fades and movies write the visible page directly.
        if (d.lockedwindow == 1 && d.up)
            present(d);
    }
}

GLIMRA_EXPORT int GLIMRA_writerect(int x, int y, int width, int height, const void* pixels)
{
    return copyrect(x, y, width, height, const_cast<uint16_t*>(static_cast<const uint16_t*>(pixels)), true);
}

GLIMRA_EXPORT int GLIMRA_readrect(int x, int y, int width, int height, void* pixels)
{
    return copyrect(x, y, width, height, static_cast<uint16_t*>(pixels), false);
}

GLIMRA_EXPORT const GLIMRA_ABOUT* GLIMRA_about()
{
    Driver& d = drv();
    Guard g(d.mutex);
    for (int f = 1; f < GLIMRA_TEX_COUNT; ++f)
        d.caps[f] = gstex_texelbytes(f) ? GLIMRA_CAP_SUPPORTED : 0;
    GLIMRA_ABOUT& a = d.about;
    a.kind = ('S' << 24) | ('O' << 16) | ('F' << 8) | 'T';
    a.version = GLIMRA_VERSION;
    a.pagewidth = PAGEW, a.pageheight = PAGEH, a.pageformat = GLIMRA_FMT_565, a.pages = 2;
    a.maxtexture = 1024;
    a.texbudget = d.textures.budget;
    a.caps = d.caps;
    return &a;
}

GLIMRA_EXPORT void GLIMRA_restore()
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (d.locks > 0 && d.callbacks && d.callbacks->cb_lock)
        d.callbacks->cb_lock(0);
    settle(d);
    d.locks = 0;
    d.up = false;
    d.window = 0;
    for (auto& p : d.pages)
        std::vector<uint16_t>().swap(p);
    std::vector<float>().swap(d.depth);
}

GLIMRA_EXPORT void GLIMRA_drawlinemesh(int lines, const R3DVertex* v, const uint32_t* idx)
{
    drawingnow(lines > 0 && v && idx, [&](const GsTarget& t, const GsRender& r) {
        for (int i = 0; i < lines; ++i, idx += 2)
            gs_line(t, r, v[idx[0]], v[idx[1]]);
    });
}

GLIMRA_EXPORT int GLIMRA_tupdate(int handle, const void* texels, const uint32_t* palette)
{
    Driver& d = drv();
    Guard g(d.mutex);
    settle(d);
    return gstex_update(d.textures, handle, texels, palette) ? 1 : 0;
}

GLIMRA_EXPORT void GLIMRA_drawquadmesh(int quads, const R3DVertex* v, const uint32_t* idx)
{
    drawing(quads > 0 && v && idx, 2 * (int64_t)quads, [&](const GsTarget& t, const GsRender& r, GsQueue* q) {
        for (int i = 0; i < quads; ++i, idx += 4) {
            gs_triangle(t, r, v[idx[0]], v[idx[1]], v[idx[2]], q);
            gs_triangle(t, r, v[idx[0]], v[idx[2]], v[idx[3]], q);
        }
    });
}

GLIMRA_EXPORT void GLIMRA_pageflip()
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (!d.up)
        return;
    settle(d);
    d.visible = 1 - d.visible;
    d.counters.lasttriangles = std::exchange(d.counters.triangles, 0);
    d.counters.lastpixels = std::exchange(d.counters.pixels, 0);
    present(d);
}

GLIMRA_EXPORT void GLIMRA_drawline(const R3DVertex* a, const R3DVertex* b)
{
    drawingnow(a && b, [&](const GsTarget& t, const GsRender& r) { gs_line(t, r, *a, *b); });
}

GLIMRA_EXPORT void GLIMRA_settexture(int handle)
{
    Driver& d = drv();
    Guard g(d.mutex);
    d.texture = gstex_get(d.textures, handle) ? handle : 0;
}

// Only 640 x 480 (mode code 1) exists here.
GLIMRA_EXPORT int GLIMRA_setvideomode(int mode, int, int)
{
    return mode == 1 ? 1 : 0;
}

GLIMRA_EXPORT int GLIMRA_init()
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (d.up)
        return 1;
    for (auto& p : d.pages)
        p.assign((size_t)PAGEW * PAGEH, 0);
    d.depth.assign((size_t)PAGEW * PAGEH, FLT_MAX);
    d.visible = 0;
    d.frontdirty = false;
    const char* dump = std::getenv("KESTO_FRAME_DUMP");
    gspres_configure(d.headless, dump ? plat::perprogram(dump).c_str() : nullptr);
    if (drawingoff(dump))
        d.nullraster = true;
    d.up = true;
    return 1;
}

GLIMRA_EXPORT void GLIMRA_drawpointmesh(int triangles, const R3DVertex* v, const uint16_t* idx)
{
    trilist(triangles, v, idx);
}

GLIMRA_EXPORT int GLIMRA_talloc(int width, int height, int format, int, int levels)
{
    Driver& d = drv();
    Guard g(d.mutex);
    settle(d);   // the texture table may move
    return gstex_alloc(d.textures, width, height, format, levels);
}

GLIMRA_EXPORT void GLIMRA_drawpointstrip(int count, const R3DVertex* v)
{
    drawingnow(count > 0 && v, [&](const GsTarget& t, const GsRender& r) {
        for (int i = 0; i < count; ++i)
            gs_point(t, r, v[i]);
    });
}

// Finishes the drawing; a frame drawn into the visible page is shown now.
GLIMRA_EXPORT void GLIMRA_flushwindow()
{
    Driver& d = drv();
    Guard g(d.mutex);
    settle(d);
    if (d.up && d.window == 1 && d.locks == 0)
        present(d);
}

// Once a library tick: shows what was drawn into the visible page.
GLIMRA_EXPORT void GLIMRA_idle()
{
    Driver& d = drv();
    Guard g(d.mutex);
    if (d.up && d.frontdirty && d.locks == 0)
        present(d);
}

// Finishes the drawing and shows the visible page's.  Answers 1.
GLIMRA_EXPORT int GLIMRA_sync(int)
{
    Driver& d = drv();
    Guard g(d.mutex);
    settle(d);
    GLIMRA_idle();
    return 1;
}

GLIMRA_EXPORT int GLIMRA_setstate(int id, intptr_t value)
{
    Driver& d = drv();
    Guard g(d.mutex);
    d.states[id] = value;
    switch (id) {
    case GLS_CULL: d.cull = value != 0; break;
    case GLS_CLEARCOLOUR: d.clearcolour = (uint32_t)value; break;
    case GLS_DEPTHTEST: d.depthtest = value != 0; break;
    case GLS_BLEND: d.blend = (int)value; break;
    case GLS_COMBINE: d.combine = (int)value; break;
    case GLS_DEPTHWRITE: d.depthwrite = value != 0; break;
    case GLS_ALPHAREF: d.alpharef = (int)std::min<intptr_t>(std::max<intptr_t>(value, 0), 256); break;
    case GLS_SPECULAR: d.specular = value != 0; break;
    case GLS_PERSPECTIVE: d.perspective = value != 0; break;
    case GLS_CALLBACKS: d.callbacks = reinterpret_cast<const GLIMRA_CALLBACKS*>(value); break;
    case GLS_CLEARCOLOURON: d.clearcolouron = value != 0; break;
    case GLS_DEVICE:
        if (value)
            *reinterpret_cast<GLIMRA_DEVICE**>(value) = &d.device;
        break;
    case GLS_DRAWDISTANCE:
        if (value)
            std::memcpy(&d.drawdistance, reinterpret_cast<const void*>(value), sizeof(float));
        break;
    case GLS_PRESENT:
        d.presenter = value ? *reinterpret_cast<const GLIMRA_PRESENTER*>(value) : GLIMRA_PRESENTER{};
        break;
    case GS_STATE_BANDS:
        settle(d);
        d.queueing = value > 0;
        if (d.queueing)
            gs_setbandrows(*d.queue, (int)std::min<intptr_t>(value, PAGEH));
        return d.queueing ? gs_bandrows(*d.queue) : 0;
    case GS_STATE_NULLRASTER:
        settle(d);
        d.nullraster = value != 0;
        return d.nullraster ? 1 : 0;
    case GS_STATE_COUNTPIXELS:
        settle(d);   // queued triangles count under the setting they were drawn with
        d.countpixels = value != 0;
        gs_countpixels(d.countpixels ? &d.counters.pixels : nullptr);
        return d.countpixels ? 1 : 0;
    case GS_STATE_COUNTERS:
        if (value) {
            settle(d);
            *reinterpret_cast<GsCounters*>(value) = d.counters;
        }
        break;
    case GS_STATE_SIMD: return gs_setsimdcap((int)std::min<intptr_t>(std::max<intptr_t>(value, 0), 16));
    case GLS_TEXBUDGET: d.textures.budget = (uint32_t)std::max<intptr_t>(value, 0); break;
    case GLS_STATS:
        if (value) {
            settle(d);
            GLIMRA_STATS* s = reinterpret_cast<GLIMRA_STATS*>(value);
            s->frames = d.headless.frames;
            s->checksum = d.headless.checksum;
            s->dumped = d.headless.dumped;
            s->texused = d.textures.used;
            s->texbudget = d.textures.budget;
        }
        break;
    default: break;   // stored only
    }
    return 1;
}

GLIMRA_EXPORT void GLIMRA_treset()
{
    Driver& d = drv();
    Guard g(d.mutex);
    settle(d);
    gstex_reset(d.textures);
    d.texture = 0;
}

GLIMRA_EXPORT void GLIMRA_drawtrifan(int count, const R3DVertex* v)
{
    drawing(count >= 3 && v, count - 2, [&](const GsTarget& t, const GsRender& r, GsQueue* q) {
        for (int i = 1; i + 1 < count; ++i)
            gs_triangle(t, r, v[0], v[i], v[i + 1], q);
    });
}

// 1 while the driver is up.
GLIMRA_EXPORT int GLIMRA_is()
{
    Driver& d = drv();
    Guard g(d.mutex);
    return d.up ? 1 : 0;
}

GLIMRA_EXPORT void GLIMRA_drawlinestrip(int count, const R3DVertex* v)
{
    drawingnow(count >= 2 && v, [&](const GsTarget& t, const GsRender& r) {
        for (int i = 0; i + 1 < count; ++i)
            gs_line(t, r, v[i], v[i + 1]);
    });
}

GLIMRA_EXPORT void GLIMRA_drawtristrip(int count, const R3DVertex* v)
{
    drawing(count >= 3 && v, count - 2, [&](const GsTarget& t, const GsRender& r, GsQueue* q) {
        for (int i = 0; i + 2 < count; ++i) {
            if (i & 1)   // every other triangle is wound the other way round
                gs_triangle(t, r, v[i + 1], v[i], v[i + 2], q);
            else
                gs_triangle(t, r, v[i], v[i + 1], v[i + 2], q);
        }
    });
}

GLIMRA_EXPORT void GLIMRA_drawquad(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c, const R3DVertex* e)
{
    drawing(a && b && c && e, 2, [&](const GsTarget& t, const GsRender& r, GsQueue* q) {
        gs_triangle(t, r, *a, *b, *c, q);
        gs_triangle(t, r, *a, *c, *e, q);
    });
}

GLIMRA_EXPORT void GLIMRA_drawtrimesh(int triangles, const R3DVertex* v, const uint32_t* idx)
{
    trilist(triangles, v, idx);
}

GLIMRA_EXPORT void GLIMRA_window(int window)
{
    Driver& d = drv();
    Guard g(d.mutex);
    d.window = window == 1 || window == 2 ? window : 0;
}

GLIMRA_EXPORT void GLIMRA_clip(int x, int y, int width, int height)
{
    Driver& d = drv();
    Guard g(d.mutex);
    d.cx0 = std::min(std::max(x, 0), PAGEW);
    d.cy0 = std::min(std::max(y, 0), PAGEH);
    d.cx1 = (int)std::min<int64_t>(std::max<int64_t>((int64_t)x + std::max(width, 0), d.cx0), PAGEW);
    d.cy1 = (int)std::min<int64_t>(std::max<int64_t>((int64_t)y + std::max(height, 0), d.cy0), PAGEH);
}

GLIMRA_EXPORT void GLIMRA_selectdisplay(int display)
{
    Driver& d = drv();
    Guard g(d.mutex);
    d.display = display;
}
