// The display: a main window with its message queue and input, display
// modes, DirectDraw-like surfaces (a primary surface with an optional back
// buffer, off-screen surfaces) kept in main memory, locks with a pitch,
// flips, blits, an 8-bit palette, and presentation of the primary surface.
//
// Backends (one small class each): "null", headless, the default and what
// tests use; "sdl", a real window, built when SDL2 is installed.  Both keep
// the surfaces here; a backend only shows presented frames and turns its
// window's events into input.  KESTO_FRAME_DUMP writes presented frames as
// PNG files; KESTO_INPUT plays an input script (input_script.h).
//
// Threads: the window calls (openwindow, closewindow, pump, getmessage,
// setmode) belong to the window thread; post() and the input readers may be
// called from any thread; surfaces, flips and palettes from any thread, the
// caller keeping a lock across a surface's lock..unlock as the library's
// display lock does.  Every call is safe against the others.
//
// A frame is shown only by flip() or present(): drawing on the primary
// surface shows after the next present().  The primary surface covers the
// picture only (its (0, 0) is the client area's corner, in a window too).
#pragma once
#include "platform/backend.h"
#include "platform/framedump.h"
#include "platform/input.h"
#include "platform/input_script.h"
#include "platform/winmsg.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// Results of the surface and mode calls.
enum DisplayResult : int {
    DISP_OK = 0,
    DISP_ERR_INVALID,       // bad argument or surface
    DISP_ERR_NOWINDOW,      // no main window open
    DISP_ERR_NOMODE,        // the mode is not offered, or switching to it failed
    DISP_ERR_NOEXCLUSIVE,   // a full-screen change while the application is inactive: retry later
    DISP_ERR_BUSY,          // the surface (or one it needs) is locked
    DISP_ERR_NOTLOCKED,
    DISP_ERR_LOST,          // the surface was lost: restore it
    DISP_ERR_WRONGMODE,     // the surface belongs to another display mode
    DISP_ERR_NOFLIP,        // the primary surface has no back buffer
    DISP_ERR_EXISTS,        // a primary surface exists already
    DISP_ERR_NOMEM,
};
const char* display_errtext(int result);

struct DisplayMode {
    int width = 0, height = 0;
    int bitcount = 0;   // 8, 16, 24 or 32
    int depth = 0;      // 8, 15, 16, 24 or 32 (15: a 16-bit 5-5-5 mode)
    int refresh = 0;
    bool operator==(const DisplayMode&) const = default;
};

// What the display hardware offers.
struct DisplayCaps {
    bool hwflip = true;
    bool blt = true, bltfill = true, bltstretch = false, srckey = true, sysmemblt = true;
    bool bankswitched = false;
    bool overlay_yuy2 = false, blt_yuy2 = false;   // movie frames go the software way
    uint32_t vidmem_total = 8u << 20, vidmem_free = 8u << 20;
};

struct Surface;   // owned by the display

struct SurfaceInfo {
    int width = 0, height = 0, bitcount = 0, depth = 0, pitch = 0;
    bool primary = false, backbuffer = false, locked = false, lost = false;
};

enum : unsigned { BLIT_SRCKEY = 1 };   // skip source pixels equal to the source's colour key

class Display {
public:
    virtual ~Display();
    virtual const char* name() const = 0;

    // ---- Window (window thread) ----
    // Opens the main window with a picture of w x h; returns its id (never
    // 0), 0 on failure.  The application starts active.  Opening again
    // replaces the window (surfaces are released).
    uint32_t openwindow(int w, int h, bool fullscreen, const std::string& title);
    void closewindow();
    uint32_t window() const;
    bool fullscreen() const;
    bool isactive() const { return input_.isactive(); }
    // Takes the backend's pending events (and due script events, unless
    // setpumpscript(false)) into the queue.
    void pump();
    // Whether pump plays the script too.  Off while a clock that moves in
    // steps drives it: then only playscript's callers play it.
    void setpumpscript(bool on) { pumpscript_ = on; }
    // Every message posted so far has been taken by getmessage and handled
    // (its caller came back for the next one); or the window is lost, and
    // the program is ending without it.
    bool messageshandled() const { return lost_.load() || queue_.drained(handled_.load()); }
    // Only the script events due by the clock now.  An input reader calls it
    // first, so over a clock that moves in steps the script reaches it at the
    // same time of that clock whenever the thread that pumps runs.
    void playscript();
    // The next message, pumping meanwhile; timeout -1 waits for ever, 0 not at all.
    bool getmessage(WinMsg& m, int timeout_ms);
    // Any thread: posts a message to the main window (false: no window or the queue is full).
    bool post(uint32_t message, uint32_t wparam, uint32_t lparam);
    // Any thread: WM_QUIT with an exit code, for the window thread's loop.
    bool postquit(int code) { return queue_.post({0, WM_QUIT, (uint32_t)code, 0}); }
    MsgQueue& queue() { return queue_; }
    InputState& input() { return input_; }
    // Window thread: the cursor, and the window brought forward or minimised.
    // Only a real window does anything; the application's activation still
    // comes as messages (the null display changes it by script or test).
    virtual void showcursor(bool) {}
    virtual void warpmouse(int, int) {}
    virtual void raise() {}
    virtual void minimise() {}

    // ---- A lost window ----
    // The window, or the display's connection, was lost under the program:
    // the hook is told once, on the window thread's loop (in pump, once the
    // backend has given the thread back and let go of its locks), why and
    // whether the connection went.  Afterwards the backend is left alone:
    // the window thread only takes posted messages and frames are kept but
    // not shown.  Without a hook the process ends there, with the reason
    // on standard error and status 3.
    void setlosthook(std::function<void(const std::string& why, bool connection)> fn);
    bool lost() const { return lost_.load(); }

    // ---- Modes ----
    std::vector<DisplayMode> modes() const;
    DisplayMode desktop() const;
    DisplayCaps caps() const;
    // Full screen: one of modes() (by size and bit count).  Window: any size;
    // the bit count follows the desktop's.  Surfaces of the old mode are lost.
    int setmode(int width, int height, int bitcount, bool fullscreen);
    DisplayMode currentmode() const;   // width 0 before a mode is set

    // ---- Surfaces ----
    // The primary surface of the current mode, with 0 or 1 back buffers.
    Surface* createprimary(int backbuffers, int* result = nullptr);
    // An off-screen surface; bit count 0 takes the mode's.
    Surface* createoffscreen(int width, int height, int bitcount = 0, int* result = nullptr);
    Surface* backbuffer(Surface* primary) const;
    Surface* primary() const;
    // A primary takes its back buffer with it.  Memory still locked stays
    // valid (for whoever draws into it) until the display is destroyed.
    void release(Surface* s);
    int lock(Surface* s, void** bits, int* pitch);
    int unlock(Surface* s);
    bool islost(Surface* s) const;
    int restore(Surface* s);   // contents are cleared, as on a real display
    bool info(Surface* s, SurfaceInfo& out) const;
    int setcolourkey(Surface* s, uint32_t key);
    // Exchanges the primary surface and its back buffer and presents.
    int flip();
    // Copies w x h pixels (clipped to both surfaces) of the same format.
    int blit(Surface* dst, int dx, int dy, Surface* src, int sx, int sy, int w, int h, unsigned flags = 0);
    int fill(Surface* dst, int x, int y, int w, int h, uint32_t colour);
    // Shows the primary surface: counts the frame, keeps its checksum,
    // dumps it when asked, hands it to the backend.  A lost primary shows nothing.
    int present();

    // ---- Palette (8-bit modes) ----
    void setpalette(int first, int count, const PaletteEntry* entries);
    void getpalette(int first, int count, PaletteEntry* out) const;

    // ---- What was presented ----
    uint64_t presented() const;
    uint64_t checksum() const;   // of the last presented frame (0 before any)
    Frame lastframe() const;

    // ---- Settings and test hooks ----
    void setframedump(const FrameDumpTarget& target);
    void setscript(InputScript script);
    // The script's clock in ms (default: a steady clock); read at openwindow and pump.
    void setclock(std::function<uint64_t()> ms);
    void setmodelist(std::vector<DisplayMode> modes);
    void setdesktop(const DisplayMode& m);
    void failmode(int width, int height, int bitcount);   // switching to it fails
    void losesurfaces();                                 // as when the user switches away
    void movememory(Surface* s);                         // its next lock returns new memory

protected:
    Display();
    // Backend hooks.  openwin/closewin/applymode/pumpevents/waitevents run
    // on the window thread; show() on the presenting thread.  waitevents
    // waits until the backend has events, a message is posted or nudge()
    // called, or the time runs out (-1: no limit; a backend may return
    // sooner).
    virtual bool openwin(int w, int h, bool fullscreen, const std::string& title) = 0;
    virtual void closewin() = 0;
    virtual bool applymode(const DisplayMode& m, bool fullscreen) = 0;
    virtual void pumpevents() = 0;
    virtual void waitevents(int timeout_ms) = 0;
    virtual void show(const Frame& f) = 0;
    // Whether show() needs the frame at all (a headless display does not).
    virtual bool showsframes() const { return true; }

    static std::vector<DisplayMode> standardmodes(int maxw, int maxh);
    // The backend's report of a lost window or connection: from its
    // pumpevents or waitevents, outside its own locks.
    void lose(const std::string& why, bool connection);

private:
    bool scriptplaying();
    Surface* newsurface(int w, int h, int bitcount, int depth);
    void dropsurfaces(const std::function<bool(Surface*)>& which);
    bool valid(Surface* s) const;
    int showlocked(Surface* p);
    const Frame& lastlocked() const;

    mutable std::mutex lock_;
    MsgQueue queue_;
    InputState input_{queue_};
    uint32_t window_ = 0, nextwindow_ = 1;
    bool fullscreen_ = false;
    std::vector<DisplayMode> modes_;
    std::vector<DisplayMode> failed_;
    DisplayMode desktop_{1024, 768, 32, 32, 60};
    DisplayMode mode_;
    uint32_t modegen_ = 0;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Surface>> orphans_;   // released while locked
    PaletteEntry palette_[256];
    uint64_t presented_ = 0;
    // The last presented picture as the surface held it.  It becomes RGB and
    // its checksum only when someone asks: a headless match presents
    // thousands of frames that nobody looks at.
    struct Shot {
        std::vector<uint8_t> mem;
        int pitch = 0, width = 0, height = 0, bitcount = 0, depth = 0;
        PaletteEntry palette[256];
    } shot_;
    mutable Frame last_;
    mutable uint64_t checksum_ = 0;
    mutable bool converted_ = true, summed_ = true;
    std::unique_ptr<FrameDumper> dumper_;
    std::mutex scriptlock_;
    std::unique_ptr<ScriptPlayer> script_;
    std::function<uint64_t()> clock_;
    uint64_t scriptstart_ = 0;
    bool scriptstarted_ = false;
    std::atomic<bool> pumpscript_{true};
    std::atomic<uint64_t> handled_{0};
    std::atomic<bool> lost_{false};
    std::mutex losthooklock_;
    std::function<void(const std::string&, bool)> losthook_;
};

// The backends.  display_null never fails; display_sdl gives null with a
// message when SDL2 was not built in or has no display to show a window on.
std::unique_ptr<Display> display_null();
std::unique_ptr<Display> display_sdl(std::string& err);

// The display the settings ask for: KESTO_VIDEO (null|sdl; unset: sdl when
// built in and a display exists, falling back to null when SDL cannot
// start), KESTO_FRAME_DUMP and KESTO_INPUT (a "%p" in either is the
// program's name, perprogram in path.h).  Null with a message in 'err'
// when a setting is bad or KESTO_VIDEO=sdl cannot start.
std::unique_ptr<Display> display_create(std::string& err);
// display_create, or when it fails the null display, the reason said on
// standard error first (a program asked for a window it cannot have runs
// on headless, never silently).
std::unique_ptr<Display> display_open();

} // namespace plat
