// Records shared by the game and the 3D driver library, and the driver's
// entry points.  Header-only: the driver includes it without linking any
// part of the game.
//
// The driver exports plain C names ("GLIMRA_drawtri"); the game binds them
// by name into its entry table.  On 64-bit every address, and every record
// word that can carry one, is pointer-sized.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// The screen-space vertex: the scene's projected vertex as the driver draws
// it.  z = 1 - w, w the reciprocal depth; colours are 0xAARRGGBB.
struct R3DVertex {
    float x, y, z, w;
    uint32_t colour;
    uint32_t colour2;   // added to the shaded colour when GLS_SPECULAR is on
    float u, v;
};
static_assert(sizeof(R3DVertex) == 32, "R3DVertex is 32 bytes");
static_assert(offsetof(R3DVertex, colour) == 16 && offsetof(R3DVertex, u) == 24, "R3DVertex layout");

// Pixel format codes of a lock record.
enum {
    GLIMRA_FMT_8 = 2,
    GLIMRA_FMT_555 = 3,
    GLIMRA_FMT_565 = 4,
    GLIMRA_FMT_24 = 5,
    GLIMRA_FMT_32 = 6,
};

// What lockwindow returns: the selected page's pixels until unlockwindow.
struct GLIMRA_LOCK {
    void* pixels;
    uintptr_t pitch;    // bytes between rows
    uintptr_t format;   // GLIMRA_FMT_*
    uintptr_t width;
    uintptr_t height;
};
static_assert(sizeof(GLIMRA_LOCK) == 5 * sizeof(void*), "lock record: five pointer-sized words");

// Texture format numbers (talloc's third argument, the capability index).
enum {
    GLIMRA_TEX_NA = 0,
    GLIMRA_TEX_INDEX_4 = 1,       // one byte a texel, palette entries 0..15
    GLIMRA_TEX_INDEX_8 = 2,
    GLIMRA_TEX_ARGB_1555 = 3,
    GLIMRA_TEX_RGB_565 = 4,
    GLIMRA_TEX_RGB_888 = 5,       // three bytes: blue, green, red
    GLIMRA_TEX_ARGB_8888 = 6,
    GLIMRA_TEX_ARGB_4444 = 7,
    GLIMRA_TEX_AI_44 = 8,         // alpha high nibble, intensity low nibble
    GLIMRA_TEX_AI_88 = 9,         // low byte palette index, high byte alpha
    GLIMRA_TEX_RGB_555 = 10,
    GLIMRA_TEX_XRGB_1555 = 11,
    GLIMRA_TEX_COUNT = 12,
};

// Capability word bits, one word per texture format.
enum {
    GLIMRA_CAP_SUPPORTED = 1,
    GLIMRA_CAP_NO_ONEBIT_ALPHA = 4,   // not to be chosen for one-bit-alpha data
};

enum { GLIMRA_VERSION = 104 };

// What about returns.  The version is the third word and the capability
// table is at byte 48, where the texture manager reads them.
struct GLIMRA_ABOUT {
    uint32_t kind;          // four letters, first in the highest byte
    uint32_t unused;
    uint32_t version;       // GLIMRA_VERSION
    uint32_t pagewidth;
    uint32_t pageheight;
    uint32_t pageformat;    // GLIMRA_FMT_*
    uint32_t pages;
    uint32_t maxtexture;    // largest texture side
    uint32_t texbudget;     // bytes of texture memory
    uint32_t reserved[3];
    const uint32_t* caps;   // GLIMRA_TEX_COUNT capability words
};
static_assert(offsetof(GLIMRA_ABOUT, version) == 8, "about: version word");
static_assert(offsetof(GLIMRA_ABOUT, caps) == 48, "about: capability table at the thirteenth word");

// A window-message handler of the driver: (display record, window,
// message, wParam, lParam, &result) -> nonzero when it handled the message.
// Runs on the window thread under the library's window lock.  A handler
// that findmsghandler returned may be called the same way, to pass a
// message on, and handed back to setmsghandler to restore it.
typedef int GLIMRA_MSGHANDLER(void* display, uint32_t window, uint32_t message, uint32_t wparam,
                              uint32_t lparam, intptr_t* result);

// The eight library callbacks handed over with setstate 18/25/19 at start-up
// (GLS_CALLBACKS).  The driver calls lock(1) while a page is locked and
// lock(0) when it is released.  cb_ddraw takes the driver's display object
// (on this platform only the library's own display is one) or null.
struct GLIMRA_CALLBACKS {
    void (*systasks)();
    void* (*getmainhwnd)();
    int (*setmsghandler)(unsigned message, GLIMRA_MSGHANDLER* handler);   // null removes it
    GLIMRA_MSGHANDLER* (*findmsghandler)(unsigned message);
    intptr_t (*cb_ddraw)(void* object);
    void (*cb_lock)(int flag);
    void (*cb_message)(int kind, const char* text);
    void (*cb_event)(int code, intptr_t value);
};

// The host's presenter (GLS_PRESENT).  present is called with the page that
// became visible; the record and its pixels are valid during the call only.
struct GLIMRA_PRESENTER {
    void (*present)(void* user, const GLIMRA_LOCK* page);
    void* user;
};

// What the headless presenter counts (GLS_STATS fills it).
struct GLIMRA_STATS {
    uint64_t frames;        // pages presented
    uint32_t checksum;      // headless: CRC-32 of the last presented page (rows without padding)
    uint32_t dumped;        // frame files written
    uint32_t texused;       // bytes of texture memory allocated
    uint32_t texbudget;
};

// The device handed out through GLS_DEVICE: one indexed triangle-list draw,
// the shape of the scene's hardware batch flush.  Vertices are screen-space
// R3DVertex records; indices are 16-bit.  Returns 0, or -1 for a primitive
// type other than GLIMRA_PT_TRIANGLELIST.
enum { GLIMRA_PT_TRIANGLELIST = 4 };
struct GLIMRA_DEVICE {
    int (*drawindexed)(GLIMRA_DEVICE* self, uint32_t primtype, uint32_t vertextype,
                       const R3DVertex* vertices, uint32_t vertexcount,
                       const uint16_t* indices, uint32_t indexcount, uint32_t flags);
};

// The 34 entries, in the order of the game's table.
typedef void GLIMRA_clearwindow_fn();
typedef void GLIMRA_drawpoint_fn(const R3DVertex* a);
typedef void GLIMRA_drawtri_fn(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c);
typedef void GLIMRA_unlockwindow_fn(GLIMRA_LOCK* lock);
typedef int GLIMRA_writerect_fn(int x, int y, int width, int height, const void* pixels);
typedef const GLIMRA_ABOUT* GLIMRA_about_fn();
typedef void GLIMRA_restore_fn();
typedef void GLIMRA_drawlinemesh_fn(int lines, const R3DVertex* vertices, const uint32_t* indices);
typedef int GLIMRA_tupdate_fn(int handle, const void* texels, const uint32_t* palette);
typedef void GLIMRA_drawquadmesh_fn(int quads, const R3DVertex* vertices, const uint32_t* indices);
typedef void GLIMRA_pageflip_fn();
typedef void GLIMRA_drawline_fn(const R3DVertex* a, const R3DVertex* b);
typedef void GLIMRA_settexture_fn(int handle);
typedef int GLIMRA_setvideomode_fn(int mode, int a, int b);
typedef int GLIMRA_init_fn();
typedef void GLIMRA_drawpointmesh_fn(int triangles, const R3DVertex* vertices, const uint16_t* indices);
typedef GLIMRA_LOCK* GLIMRA_lockwindow_fn();
typedef int GLIMRA_talloc_fn(int width, int height, int format, int arg, int levels);
typedef int GLIMRA_readrect_fn(int x, int y, int width, int height, void* pixels);
typedef void GLIMRA_drawpointstrip_fn(int count, const R3DVertex* vertices);
typedef void GLIMRA_flushwindow_fn();
typedef void GLIMRA_idle_fn();
typedef int GLIMRA_sync_fn(int wait);
typedef int GLIMRA_setstate_fn(int id, intptr_t value);
typedef void GLIMRA_treset_fn();
typedef void GLIMRA_drawtrifan_fn(int count, const R3DVertex* vertices);
typedef int GLIMRA_is_fn();
typedef void GLIMRA_drawlinestrip_fn(int count, const R3DVertex* vertices);
typedef void GLIMRA_drawtristrip_fn(int count, const R3DVertex* vertices);
typedef void GLIMRA_drawquad_fn(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c, const R3DVertex* d);
typedef void GLIMRA_drawtrimesh_fn(int triangles, const R3DVertex* vertices, const uint32_t* indices);
typedef void GLIMRA_window_fn(int window);
typedef void GLIMRA_clip_fn(int x, int y, int width, int height);
typedef void GLIMRA_selectdisplay_fn(int display);

} // extern "C"

// The export names in table order (slot i of the game's table).
inline constexpr const char* GLIMRA_EXPORTS[34] = {
    "GLIMRA_clearwindow", "GLIMRA_drawpoint", "GLIMRA_drawtri", "GLIMRA_unlockwindow",
    "GLIMRA_writerect", "GLIMRA_about", "GLIMRA_restore", "GLIMRA_drawlinemesh",
    "GLIMRA_tupdate", "GLIMRA_drawquadmesh", "GLIMRA_pageflip", "GLIMRA_drawline",
    "GLIMRA_settexture", "GLIMRA_setvideomode", "GLIMRA_init", "GLIMRA_drawpointmesh",
    "GLIMRA_lockwindow", "GLIMRA_talloc", "GLIMRA_readrect", "GLIMRA_drawpointstrip",
    "GLIMRA_flushwindow", "GLIMRA_idle", "GLIMRA_sync", "GLIMRA_setstate",
    "GLIMRA_treset", "GLIMRA_drawtrifan", "GLIMRA_is", "GLIMRA_drawlinestrip",
    "GLIMRA_drawtristrip", "GLIMRA_drawquad", "GLIMRA_drawtrimesh", "GLIMRA_window",
    "GLIMRA_clip", "GLIMRA_selectdisplay",
};
