// Graphics start-up, the request protocol with the window thread, and
// the display mode search.
#include "win/initgrf.h"

#include "cmn/memstd.h"
#include "cmn/shape.h"
#include "win/abort.h"
#include "win/ddlock.h"
#include "win/dispwind.h"
#include "win/palette.h"
#include "win/startup.h"
#include "win/wiring.h"

using namespace plat;

// Brings the display up, switches its mode and takes it down again, by filling the shared
// windisplay record and posting requests that two handlers answer on the window thread. A start-up
// fills the record, opens the window and has the display object created, then tries display modes
// and publishes the result in the display atomics. The two threads meet in grfop_pending and
// grfoutcome: a handler writes the outcome first and the pending value last, because a zero there
// lets the sender go on and read the outcome. Memory classes must exist before the first start-up.
std::atomic<uint32_t> displayflags{0x45};
std::atomic<uint32_t> displaypages{2};
std::atomic<uint32_t> graphicsstate{0};
std::atomic<uint32_t> displaywidth{0}, displayheight{0}, displaydepth{0};
std::atomic<int32_t> grfop_pending{0};
int initloglevel = 0;
std::atomic<int (*)(int, int, int)> grfinithook{nullptr};
std::atomic<void (*)()> grfrestorehook{nullptr};
std::atomic<void (*)()> grfpagefliphook{nullptr};

namespace {

// Twelve 16-step ramps from a pale tint through the hue to a dark shade.
constexpr uint32_t hues[12] = {0xFC0000, 0xFC7C00, 0xFCFC00, 0x9CFC00, 0x00FC00, 0x00FCFC,
                               0x009CFC, 0x0000FC, 0x7C00FC, 0xFC00FC, 0xB46430, 0x8C5028};

// Step 7 is the pure hue. For a component of 0xFC, step 15 gives 252 - 189 = 63; for a component
// of 0, step 0 gives 252 * 7 / 8 = 220. Components must not exceed 0xFC, or the tint would darken
// them.
constexpr uint8_t rampcomp(uint32_t hue, int shift, int i)
{
    int c = (int)((hue >> shift) & 0xFF);
    if (i < 7)   // tint: towards white
        return (uint8_t)(c + (0xFC - c) * (7 - i) / 8);
    // shade: from the hue down to a quarter of it
    return (uint8_t)(c - c * (i - 7) * 3 / 4 / 8);
}

// The array is wrapped in a struct because a constexpr function cannot return a bare array.
struct PaletteTable {
    uint8_t v[768];
};

// Layout: 0-15 text colours, 16-31 greys, 32-47 reds, 48-223 the computed ramps, 224-254 a rising
// grey scale, 255 white.
constexpr PaletteTable makedefault()
{
    PaletteTable t{};
    constexpr uint32_t text[16] = {0x000000, 0x0000A8, 0x00A800, 0x00A8A8, 0xA80000, 0xA800A8, 0xA85400, 0xA8A8A8,
                                   0x545454, 0x5454FC, 0x54FC54, 0x54FCFC, 0xFC5454, 0xFC54FC, 0xFCFC54, 0xFCFCFC};
    constexpr uint32_t grey[16] = {0xFCFCFC, 0xDCDCDC, 0xCCCCCC, 0xC0C0C0, 0xB0B0B0, 0xA4A4A4, 0x989898, 0x888888,
                                   0x7C7C7C, 0x707070, 0x606060, 0x545454, 0x484848, 0x383838, 0x2C2C2C, 0x202020};
    constexpr uint32_t red[16] = {0xFCD8D8, 0xFCB8B8, 0xFC9C9C, 0xFC7C7C, 0xFC5C5C, 0xFC4040, 0xFC2020, 0xFC0000,
                                  0xE40000, 0xCC0000, 0xB40000, 0x9C0000, 0x840000, 0x700000, 0x580000, 0x400000};
    auto put = [&t](int i, uint32_t rgb) {
        t.v[i * 3] = (uint8_t)(rgb >> 16);
        t.v[i * 3 + 1] = (uint8_t)(rgb >> 8);
        t.v[i * 3 + 2] = (uint8_t)rgb;
    };
    for (int i = 0; i < 16; ++i) {
        put(i, text[i]);
        put(16 + i, grey[i]);
        put(32 + i, red[i]);
    }
    // Starts at 1 because the red ramp at 32-47 comes from its own table, so hues[0] is not read.
    // The last entry written is 32 + 11 * 16 + 15 = 223.
    for (int r = 1; r < 12; ++r)
        for (int i = 0; i < 16; ++i)
            put(32 + r * 16 + i, (uint32_t)rampcomp(hues[r], 16, i) << 16 | (uint32_t)rampcomp(hues[r], 8, i) << 8 |
                                     rampcomp(hues[r], 0, i));
    // The multiplication sets all three bytes at once. At most 8 * 30 = 240 lands in each, so no
    // byte carries into the next.
    for (int i = 0; i < 31; ++i)
        put(224 + i, 0x080808u * (uint32_t)i);
    put(255, 0xFFFFFF);
    return t;
}

constexpr PaletteTable g_default = makedefault();

// The text goes through "%s", so a percent sign in it is printed and not taken as a format.
void ilog(const char* fmt) { logprintf(&initloglevel, 1, "%s", fmt); }

// Sends a request again; a failed post stops the program.
bool postrequest(uint32_t msg, int param)
{
    if (sendwinmessage(msg, (uint32_t)param, 0))
        return true;
    ABORTPOS();
    fatalabort("initgraphics - FAILED TO SEND MESSAGE TO WINDOW THREAD.\n");
    return false;
}

// ---- Window-thread handlers ----

int lib_initgraphics(WINDISPLAY* rec, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t* result)
{
    *result = 0;
    // With the application inactive the request is put off, not failed: -1 makes the sender wait
    // and post it again.
    if (!isappactive()) {
        if (rec->mainwnd.load())
            displaydevice()->raise();
        grfop_pending = -1;
        return 1;
    }
    // A display object left from an earlier start is disposed of before a new one is created in
    // the same record.
    if (rec->ddraw)
        disposewindisplay(rec);
    // On failure grfoutcome is left alone, so the sender still finds the "SEND" it stored
    // beforehand and takes that as the error.
    if (createddraw(rec) && initddrawmodes(rec))
        grfoutcome = nullptr;
    grfop_pending = 0;
    return 1;
}

int lib_setdisplaymode(WINDISPLAY* rec, uint32_t, uint32_t, uint32_t, uint32_t lp, intptr_t* result)
{
    *result = 0;
    if (!isappactive()) {
        grfop_pending = -1;
        return 1;
    }
    // The surfaces go before any mode change; a request that ends postponed or failed after this
    // point has already lost them.
    removewinsurfaces(rec);
    int index = (int32_t)lp;
    // Index -2 asks only for the surfaces to be removed. Index -1 goes on to setdisplaymode as the
    // default resolution.
    if (index == -2) {
        grfoutcome = nullptr;
        grfop_pending = 0;
        return 1;
    }
    int r = setdisplaymode(rec, index);
    if (r == -1) {
        grfoutcome = "RETRY";
        grfop_pending = -1;
    } else if (r == 0) {
        grfoutcome = "MODE";
        grfop_pending = 0;
    } else {
        // If the configuration fails, the text already in grfoutcome stays: "SEND", or "RETRY"
        // when the request was postponed by setdisplaymode before. Either one counts as failure.
        if (configwindisplay(rec))
            grfoutcome = nullptr;
        grfop_pending = 0;
    }
    return 1;
}

// Copies the display flags into the record and, when graphics are down, hooks the library's
// display in. Returns 1 when the full-screen setting changed, which makes initddrawgraphics open
// the window again.
int setupdisplayrecord()
{
    WINDISPLAY* rec = &windisplay;
    if (!memclasses[0].load()) {
        ABORTPOS();
        fatalabort("initgraphics - INITMEM REQUIRED BEFORE INITGRAPHICS\n");
        return 0;
    }
    uint32_t f = displayflags.load();
    uint8_t old = rec->fullscreen;
    rec->fullscreen = (f & DISPLAY_FULLSCREEN) ? 1 : 0;
    if (f & DISPLAY_MODEX) {
        rec->sysmemB = rec->sysmemD = rec->libback = 0;
        rec->modexreq = 1;
        rec->reqpages = 2;
        rec->flippages = 2;
    } else {
        rec->modexreq = 0;
        rec->sysmemD = (f & DISPLAY_SYSMEMD) ? 1 : 0;
        rec->sysmemB = (f & DISPLAY_SYSMEMB) ? 1 : 0;
        rec->libback = (f & DISPLAY_LIBBACK) ? 1 : 0;
        rec->reqpages = (uint8_t)displaypages.load();
        // With the starting flags 0x45 (full screen, SYSMEMB, NOFLIPCHAIN) and two pages, reqpages
        // becomes 2 but flippages 1.
        rec->flippages = (f & (DISPLAY_NOFLIPCHAIN | DISPLAY_LIBBACK)) ? 1 : (uint8_t)displaypages.load();
    }
    rec->memclass = (uint32_t)defaultmemclass.load();
    if (graphicsstate.load() != GRAPHICS_DDRAW) {
        wiredisplay();
        if (windhooks.initrow)
            windhooks.initrow();
        // graphicsstate falls back to none after a restore or a failed start, so this block can
        // run many times; the static flag keeps the exit function from being added twice.
        static std::atomic<int> registered{0};
        if (!registered.exchange(1))
            addexitfunc(restoregraphics);
        graphicsstate = GRAPHICS_DDRAW;
        abortlockhook = ddrawaborthook;
    }
    ddrawunsetwindow();
    return old != rec->fullscreen ? 1 : 0;
}

// Returns 1 without sending anything when the display object and the window both exist and no
// reopening is asked for.
int initddrawgraphics(int reopen)
{
    WINDISPLAY* rec = &windisplay;
    bool first = rec->ddraw == nullptr;
    setmsghandler(WM_USER_INITGRAPHICS, lib_initgraphics);
    setmsghandler(WM_USER_SETMODE, lib_setdisplaymode);
    // Needed for initgraphicsmode, which sets no size: a record still at zero would otherwise open
    // a window without one.
    if (first && rec->fullscreen) {
        ilog("[INIT] first init fullscreen\n");
        if (!rec->width)
            rec->width = 640;
        if (!rec->height)
            rec->height = 480;
    }
    const char* outcome = nullptr;
    if (first || reopen || !rec->mainwnd.load()) {
        ilog("[INIT] opening window\n");
        if (openmainwindow(rec->width, rec->height, rec->fullscreen)) {
            outcome = sendddrawrequest(WM_USER_INITGRAPHICS, 0);
            foregroundmainwindow();
        } else {
            outcome = "OPEN";
        }
    }
    if (first)
        setpalette(0, 256, DEFAULTPALETTE);
    if (!outcome)
        return 1;
    logprintf(&initloglevel, 0, "[INIT] initddrawgraphics failed = %s\n", outcome);
    return 0;
}

// Copies what was really set up into the atomics. displaypages is also an input:
// setupdisplayrecord reads it, so the next start-up asks for the count stored here.
void publishdisplay()
{
    WINDISPLAY* rec = &windisplay;
    displaydepth = rec->depth;
    displaywidth = rec->width;
    displayheight = rec->height;
    displaypages = rec->page2 || rec->back ? 2 : 1;
    ddrawunsetwindow();
}

} // namespace

// Bound to a compile-time table, so it can already be used while other static objects are being
// initialised.
const uint8_t (&DEFAULTPALETTE)[768] = g_default.v;

// Posts a request to the window thread and polls until it is answered, returning null on success.
// There is no time limit: a postponed request waits as long as the application stays inactive and
// the window thread lives.
const char* sendddrawrequest(uint32_t msg, int param)
{
    // Both values are set before posting, since the window thread may answer at once and a later
    // store would wipe out its answer.
    grfop_pending = 1;
    grfoutcome = "SEND";
    ddrawunsetwindow();   // the window thread must never wait for our lock
    logprintf(&initloglevel, 1, "[INIT] send ddraw request %d %d\n", (int)msg, param);
    if (!postrequest(msg, param))
        return grfoutcome.load();
    ilog("[INIT] sent message\n");
    while (grfop_pending.load() != 0) {
        if (!windowthreadalive()) {
            grfop_pending = 0;   // nobody will answer: the outcome stays "SEND"
            break;
        }
        threadsleep(1);
        // Keeps the due tasks running during the wait, but only on the thread this test accepts;
        // other callers just sleep.
        if (isthreadcurrent(nullptr))
            runwintasks();
        if (grfop_pending.load() < 0) {
            threadsleep(100);
            if (isappactive() && displaydevice()->isactive()) {
                ilog("[INIT] postponed, retrying\n");
                // Back to 1 before the new post, for the same reason as at the start. grfoutcome
                // is not reset here.
                grfop_pending = 1;
                foregroundmainwindow();
                if (!postrequest(msg, param))
                    return grfoutcome.load();
            } else {
                ilog("[INIT] postponed, waiting\n");
            }
        }
        logprintf(&initloglevel, 2, "[INIT] grfop_pending = %d\n", (int)grfop_pending.load());
    }
    const char* outcome = grfoutcome.load();
    logprintf(&initloglevel, 1, "[INIT] message processed (%s)\n", outcome ? outcome : "okay");
    return outcome;
}

// Full screen: tries listed modes from the closest width up, then smaller sizes, then the same at
// 8 bits, and at last the default resolution. In a window only the default request is sent. A null
// record means windisplay.
int selectddrawmode(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    if (rec->fullscreen) {
        uint32_t w = rec->width, h = rec->height, bits = rec->bitcount;
        logprintf(&initloglevel, 1, "[INIT] searching for display mode [%dx%dx%d]\n", w, h, bits);
        for (;;) {
            int best = -1;
            uint32_t limit = 100000;
            for (int i = 0; i < rec->modecount; ++i) {
                const DISPLAYMODEENTRY& e = rec->modelist[i];
                logprintf(&initloglevel, 2, "[INIT]  ->mode %d of %d [%dx%dx%d]\n", i, rec->modecount, e.width,
                          e.height, e.bitcount);
                if (e.bitcount != bits || (e.flags & DDMODE_FAILED) || e.width < w || e.height < h)
                    continue;
                // Only the surplus width is compared, and on a tie the earlier entry wins. For a
                // width of 640, an 800 wide mode scores 160 and a 640 wide one 0. The test above
                // keeps the subtraction from wrapping.
                if (e.width - w < limit) {
                    limit = e.width - w;
                    best = i;
                }
            }
            logprintf(&initloglevel, 1, "[INIT] search result = %d\n", best);
            if (best >= 0) {
                if (!sendddrawrequest(WM_USER_SETMODE, best)) {
                    logprintf(&initloglevel, 1, "[INIT] havemode %d\n", best);
                    return 1;
                }
                // The mark takes the mode out of the next pass, so each failure shortens the list
                // and the loop must end.
                rec->modelist[best].flags |= DDMODE_FAILED;
                continue;
            }
            // The size is a minimum, so lowering it lets smaller modes in: 640x480 becomes
            // 440x280, then 240x80. From 1024x768 the fourth step gives 224 by -32, which wraps to
            // a huge height.
            if (w > 320) {
                ilog("[INIT] try smaller\n");
                w -= 200;
                h -= 200;   // unsigned: a negative height matches no mode
            } else if (bits == 8) {
                break;
            } else {
                ilog("[INIT] try 8bit\n");
                w = rec->width;
                h = rec->height;
                bits = 8;
            }
        }
        ilog("[INIT] attempting default resolution\n");
    }
    bool ok = sendddrawrequest(WM_USER_SETMODE, -1) == nullptr;
    logprintf(&initloglevel, 1, "[INIT] havemode %d\n", -1);
    if (!ok)
        ilog("[INIT] all video modes failed\n");
    return ok ? 1 : 0;
}

int initgraphics(int width, int height, int depth)
{
    // An installed driver hook replaces the whole start-up and gets the arguments as passed,
    // before 0 and -1 are replaced by default sizes.
    if (auto hook = grfinithook.load())
        return hook(width, height, depth);
    if (width == 0)
        width = 640;
    else if (width == -1)
        width = 1024;
    if (height == 0)
        height = 480;
    else if (height == -1)
        height = 768;
    if (depth == 0 || depth == -1 || depth == 15)
        depth = 16;
    WINDISPLAY* rec = &windisplay;
    // The second attempt runs with DISPLAY_EMULATION added, which then stays set in displayflags.
    // If it was set from the start, there is only one attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int changed = setupdisplayrecord();
        rec->width = width;
        rec->height = height;
        rec->bitcount = depth;
        rec->depth = (uint8_t)depth;
        logprintf(&initloglevel, 1, "[INIT] requested mode is %dx%dx%d\n", width, height, depth);
        if (!initddrawgraphics(changed)) {
            graphicsstate = GRAPHICS_NONE;
            return 0;
        }
        logprintf(&initloglevel, 1, "[INIT] select mode which matches %dx%dx%d\n", width, height, depth);
        int found = selectddrawmode(rec);
        logprintf(&initloglevel, 1, "[INIT] selectddrawmode return %d\n", found);
        if (found) {
            publishdisplay();
            return 1;
        }
        ilog("[INIT] all video modes failed\n");
        if (displayflags.load() & DISPLAY_EMULATION)
            break;
        displayflags |= DISPLAY_EMULATION;
    }
    graphicsstate = GRAPHICS_NONE;
    return 0;
}

int initgraphicsmode(int index)
{
    WINDISPLAY* rec = &windisplay;
    int changed = setupdisplayrecord();
    if (!initddrawgraphics(changed)) {
        graphicsstate = GRAPHICS_NONE;
        return 0;
    }
    // Checked only after initddrawgraphics, because creating the display object is what sets up
    // the mode list.
    if (index < 0 || index >= rec->modecount)
        index = -1;
    const char* outcome = sendddrawrequest(WM_USER_SETMODE, index);
    publishdisplay();
    return !outcome && graphicsstate.load() == GRAPHICS_DDRAW ? 1 : 0;
}

int reinitgraphics()
{
    // Read before the window is closed, so the mode asked for does not depend on what closing
    // leaves in the record.
    int index = windisplay.modeindex;
    closemainwindow();
    return initgraphicsmode(index);
}

void restoregraphics()
{
    ddrawunsetwindow();
    if (auto hook = grfrestorehook.load()) {
        hook();
        return;
    }
    ilog("[INIT] restoring graphics\n");
    // Tested apart from graphicsstate: a failed start-up sets that to none but leaves its window
    // open.
    if (windisplay.mainwnd.load())
        closemainwindow();
    if (graphicsstate.load() == GRAPHICS_DDRAW) {
        if (windhooks.freerowspace)
            windhooks.freerowspace();
        graphicsstate = GRAPHICS_NONE;
        abortlockhook = nullptr;
    }
    ilog("[INIT] restore completed\n");
}

// On the thread that may restore graphics it takes the display down and returns no lock. On
// another thread the display stays up, and the thread lock is returned still held, for the caller
// to release.
LOCK ddrawaborthook()
{
    if (isthreadcurrent(nullptr)) {
        restoregraphics();
        displaydevice()->showcursor(true);
        return nullptr;
    }
    LOCK sl = initthreads();
    enterlock(sl);
    if (windisplay.mainwnd.load())
        showmainwindow(1);
    displaydevice()->showcursor(true);
    return sl;
}

int getdisplaymodecount()
{
    // Asking for the count can start graphics, with the default 640x480 at 16 bits; the other
    // queries below do the same.
    if (!windisplay.ddraw)
        initgraphics(0, 0, 0);
    return windisplay.modecount;
}

int getdisplaymode(int index, DISPLAYMODE* out)
{
    WINDISPLAY* rec = &windisplay;
    if (!rec->ddraw)
        initgraphics(0, 0, 0);
    *out = {};
    if (index >= 0 && index < rec->modecount) {
        const DISPLAYMODEENTRY& e = rec->modelist[index];
        out->width = e.width;
        out->height = e.height;
        out->depth = e.depth;
        out->shapetype = shapetypeofdepth(e.bitcount);
        // Pairs of mode entry flag and reported flag; entry flags 0x18 are reported as 0x2 | 0x8 =
        // 0xA. For MODEX entries only the first five pairs count.
        static const uint32_t map[][2] = {{0x8, 0x2}, {0x4, 0x4}, {0x10, 0x8}, {0x2, 0x10}, {0x800, 0x800},
                                          {0x400, 0x20}, {0x40, 0x40}, {0x80, 0x80}, {0x100, 0x100},
                                          {0x200, 0x200}, {0x20, 0x400}};
        int n = (e.flags & DDMODE_MODEX) ? 5 : 11;
        for (int i = 0; i < n; ++i)
            if (e.flags & map[i][0])
                out->flags |= map[i][1];
        return 1;
    }
    // Index -1 describes the current window settings and is refused in full screen. A refused
    // index leaves the structure zeroed.
    if (index == -1 && !rec->fullscreen) {
        out->width = rec->width;
        out->height = rec->height;
        out->depth = rec->depth;
        out->shapetype = shapetypeofdepth(rec->depth);
        out->flags = (rec->bankswitched ? 0x2 : 0) | (rec->modexactive ? 0x4 : 0) |
                     (rec->flippages > 1 && rec->hwflip ? 0x8 : 0);
        return 1;
    }
    return 0;
}

uint32_t getvideocaps(uint32_t* depthbits, int* bankswitched)
{
    if (!windisplay.ddraw)
        initgraphics(0, 0, 0);
    // Returns before either output is written, so callers must not read them after a 0.
    if (graphicsstate.load() == GRAPHICS_NONE)
        return 0;
    uint32_t total = 0;
    if (!getddrawcaps(&windisplay, &total, nullptr, bankswitched, depthbits))
        return 0;
    return total;
}
