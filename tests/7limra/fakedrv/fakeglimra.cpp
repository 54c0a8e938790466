// A fake 3D driver for the binding's tests: every call is written to a
// log the test reads back.  Built several times with FAKE_* switches (the
// version it reports, entries it leaves out).
#include "7limra/glimradrv.h"

#include <cstdio>
#include <string>

#ifndef FAKE_VERSION
// Reported through GLIMRA_about only, so it has no effect in a build with FAKE_OMIT_ABOUT.
#define FAKE_VERSION 104
#endif

// C linkage keeps the names unmangled, so they can be looked up by plain text; default visibility
// exports them even when the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_log;
// The caller's table, not a copy: it must live as long as locks and unlocks may call it.
// fakeglimra_reset leaves it in place.
const GLIMRA_CALLBACKS* g_callbacks = nullptr;
int g_initresult = 1;
int g_lockfails = 0;
unsigned g_format = GLIMRA_FMT_565;
int g_window = 0;
// Two pages of 480 rows of 640 16-bit pixels, for windows 1 and 2. Only GLIMRA_lockwindow uses
// them, hence maybe_unused for builds without it.
[[maybe_unused]] uint16_t g_pixels[2][480][640];
[[maybe_unused]] GLIMRA_LOCK g_lock;
[[maybe_unused]] GLIMRA_ABOUT g_about;

void note(const std::string& s)
{
    // Entries are parted by single spaces with none in front, as in "init window(2) clearwindow".
    if (!g_log.empty())
        g_log += ' ';
    g_log += s;
}

std::string num(intptr_t v)
{
    // Values beyond 65535 either way, such as pointers that differ from run to run, become "*" so
    // that logs can be compared as fixed text: 640 gives "640", 65536 gives "*".
    return v >= -0xFFFF && v <= 0xFFFF ? std::to_string(v) : std::string("*");
}

} // namespace

// Test controls.
FAKE_EXPORT const char* fakeglimra_log()
{
    // The pointer holds only until the next logged call or reset changes the string, so callers
    // copy the text first.
    return g_log.c_str();
}
FAKE_EXPORT void fakeglimra_reset()
{
    g_log.clear();
    g_initresult = 1;
    g_lockfails = 0;
    g_format = GLIMRA_FMT_565;
    g_window = 0;
}
FAKE_EXPORT void fakeglimra_set(int initresult, int lockfails, unsigned format)
{
    // These settings last until the next set or reset: GLIMRA_init returns initresult as given,
    // and any nonzero lockfails makes each lock fail.
    g_initresult = initresult;
    g_lockfails = lockfails;
    g_format = format;
}
FAKE_EXPORT const GLIMRA_CALLBACKS* fakeglimra_callbacks()
{
    return g_callbacks;
}

FAKE_EXPORT void GLIMRA_clearwindow() { note("clearwindow"); }
#ifndef FAKE_OMIT_DRAWPOINT
FAKE_EXPORT void GLIMRA_drawpoint(const R3DVertex*) { note("drawpoint"); }
#endif
FAKE_EXPORT void GLIMRA_drawtri(const R3DVertex*, const R3DVertex*, const R3DVertex*) { note("drawtri"); }
FAKE_EXPORT void GLIMRA_unlockwindow(GLIMRA_LOCK*)
{
    // The call is logged and cb_lock(0) sent whether or not a lock succeeded before; the lock
    // argument is ignored.
    note("unlockwindow");
    if (g_callbacks)
        g_callbacks->cb_lock(0);
}
FAKE_EXPORT int GLIMRA_writerect(int, int, int, int, const void*) { note("writerect"); return 1; }
#ifndef FAKE_OMIT_ABOUT
FAKE_EXPORT const GLIMRA_ABOUT* GLIMRA_about()
{
    note("about");
    // The four letters are packed with 'F' in the top byte, giving 0x46414B45.
    g_about.kind = ('F' << 24) | ('A' << 16) | ('K' << 8) | 'E';
    g_about.version = FAKE_VERSION;
    return &g_about;
}
#endif
// Also told on standard error, for tests whose process ends.
FAKE_EXPORT void GLIMRA_restore()
{
    note("restore");
    fputs("[fake] restore\n", stderr);
}
FAKE_EXPORT void GLIMRA_drawlinemesh(int, const R3DVertex*, const uint32_t*) { note("drawlinemesh"); }
FAKE_EXPORT int GLIMRA_tupdate(int, const void*, const uint32_t*) { note("tupdate"); return 1; }
FAKE_EXPORT void GLIMRA_drawquadmesh(int, const R3DVertex*, const uint32_t*) { note("drawquadmesh"); }
FAKE_EXPORT void GLIMRA_pageflip() { note("pageflip"); }
FAKE_EXPORT void GLIMRA_drawline(const R3DVertex*, const R3DVertex*) { note("drawline"); }
FAKE_EXPORT void GLIMRA_settexture(int h) { note("settexture(" + num(h) + ")"); }
FAKE_EXPORT int GLIMRA_setvideomode(int mode, int a, int b)
{
    note("setvideomode(" + num(mode) + "," + num(a) + "," + num(b) + ")");
    return 1;
}
FAKE_EXPORT int GLIMRA_init() { note("init"); return g_initresult; }
FAKE_EXPORT void GLIMRA_drawpointmesh(int, const R3DVertex*, const uint16_t*) { note("drawpointmesh"); }
#ifndef FAKE_OMIT_LOCK
FAKE_EXPORT GLIMRA_LOCK* GLIMRA_lockwindow()
{
    note("lockwindow");
    // The call is already in the log when it fails. Without window 1 or 2 selected, as after a
    // reset, it returns null and cb_lock is not told.
    if (g_lockfails || g_window < 1 || g_window > 2)
        return nullptr;
    if (g_callbacks)
        g_callbacks->cb_lock(1);
    // Window 2 gets g_pixels[1]; 1280 is the bytes in a row, 640 pixels of 2 bytes. The one g_lock
    // is refilled by each call, so an earlier result changes with it.
    g_lock = GLIMRA_LOCK{g_pixels[g_window - 1], 1280, g_format, 640, 480};
    return &g_lock;
}
#endif
FAKE_EXPORT int GLIMRA_talloc(int, int, int, int, int) { note("talloc"); return 1; }
FAKE_EXPORT int GLIMRA_readrect(int, int, int, int, void*) { note("readrect"); return 1; }
FAKE_EXPORT void GLIMRA_drawpointstrip(int, const R3DVertex*) { note("drawpointstrip"); }
FAKE_EXPORT void GLIMRA_flushwindow() { note("flushwindow"); }
#ifndef FAKE_OMIT_IDLE
FAKE_EXPORT void GLIMRA_idle() { note("idle"); }
#endif
FAKE_EXPORT int GLIMRA_sync(int) { note("sync"); return 1; }
FAKE_EXPORT int GLIMRA_setstate(int id, intptr_t value)
{
    // The id is written out in full, while a large value is masked: a callback table typically
    // shows as "setstate(19,*)".
    note("setstate(" + std::to_string(id) + "," + num(value) + ")");
    // State 19 carries the callback table as an integer; a value of 0 turns the callbacks off
    // again.
    if (id == 19)
        g_callbacks = reinterpret_cast<const GLIMRA_CALLBACKS*>(value);
    return 1;
}
FAKE_EXPORT void GLIMRA_treset() { note("treset"); }
FAKE_EXPORT void GLIMRA_drawtrifan(int, const R3DVertex*) { note("drawtrifan"); }
FAKE_EXPORT int GLIMRA_is() { note("is"); return 1; }
FAKE_EXPORT void GLIMRA_drawlinestrip(int, const R3DVertex*) { note("drawlinestrip"); }
FAKE_EXPORT void GLIMRA_drawtristrip(int, const R3DVertex*) { note("drawtristrip"); }
FAKE_EXPORT void GLIMRA_drawquad(const R3DVertex*, const R3DVertex*, const R3DVertex*, const R3DVertex*) { note("drawquad"); }
FAKE_EXPORT void GLIMRA_drawtrimesh(int, const R3DVertex*, const uint32_t*) { note("drawtrimesh"); }
FAKE_EXPORT void GLIMRA_window(int w)
{
    note("window(" + num(w) + ")");
    // Any number is kept here; the range is checked only when GLIMRA_lockwindow picks the page.
    g_window = w;
}
FAKE_EXPORT void GLIMRA_clip(int x, int y, int w, int h)
{
    // All four numbers are logged in call order, for example "clip(0,0,640,480)"; nothing is
    // clipped.
    note("clip(" + num(x) + "," + num(y) + "," + num(w) + "," + num(h) + ")");
}
FAKE_EXPORT void GLIMRA_selectdisplay(int d) { note("selectdisplay(" + num(d) + ")"); }
