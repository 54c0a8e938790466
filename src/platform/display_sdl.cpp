// The SDL2 display: a real window showing the presented frames (scaled to
// the window, 8-bit frames through the palette), and its keyboard, mouse,
// focus, close and joystick events as window messages and input state.
// SDL video calls are made one at a time (under videolock_): a window
// opened again comes from a new window thread while the old one still
// pumps.  present() on another thread only hands the frame over and wakes
// the window thread, through the message queue, never through SDL.  The
// window thread sleeps on the queue and the X connection together.  A
// loss the X library's handlers note is acted on by the window thread's
// loop; from then on SDL is left alone.
#include "platform/display.h"

#ifdef KESTO_HAVE_SDL
#include "platform/sdlquit.h"
#include "platform/xwatch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>
#endif

namespace plat {

#ifdef KESTO_HAVE_SDL

namespace {

// SDL scan codes (USB usage numbers) to DirectInput key codes.
const struct {
    SDL_Scancode sdl;
    uint8_t dik;
} g_scancodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

unsigned sdl2dik(SDL_Scancode sc)
{
    for (const auto& e : g_scancodes)
        if (e.sdl == sc)
            return e.dik;
    return 0;
}

// Hat positions to hundredths of a degree clockwise from up.
uint32_t hatpov(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POV_CENTRED;
    }
}

// The window on the X server: its connection and id, for the handlers,
// and the connection's descriptor (none on another system).
struct XWindow {
    void* display = nullptr;
    unsigned long window = 0;
    int fd = -1;
};

XWindow xwindowof(SDL_Window* w)
{
    XWindow x;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info))
        return x;
#ifdef SDL_VIDEO_DRIVER_X11
    if (info.subsystem == SDL_SYSWM_X11) {
        x.display = info.info.x11.display;
        x.window = (unsigned long)info.info.x11.window;
        x.fd = ConnectionNumber(info.info.x11.display);
    }
#endif
    return x;
}

// The longest the window thread sleeps without pumping: SDL finds sticks
// plugged in (and keeps the screen saver off) only while it pumps.  Open
// sticks are read by pumping, as often as before.
constexpr int PUMPMS = 1000, STICKMS = 10;

class SdlDisplay : public Display {
public:
    SdlDisplay()
    {
        joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        SDL_DisplayMode dm;
        int maxw = 1024, maxh = 768;
        if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
            setdesktop({dm.w, dm.h, 32, 32, dm.refresh_rate});
            maxw = dm.w, maxh = dm.h;
        }
        // Frames are scaled to the window, so every listed mode works.
        setmodelist(standardmodes(maxw, maxh));
    }

    ~SdlDisplay() override
    {
        closewin();
        for (SDL_Joystick*& j : joys_) {
            if (j)
                SDL_JoystickClose(j);
            j = nullptr;
        }
        if (joysticks_)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        // SDL's video would destroy the lost window as its own, waiting for
        // the server's word that it went: it stays as it is.
        if (!lost())
            sdl_quitsubsystem(SDL_INIT_VIDEO);
    }

    const char* name() const override { return "sdl"; }

    void showcursor(bool on) override
    {
        if (lost())
            return;
        std::lock_guard<std::recursive_mutex> v(videolock_);
        SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
    }
    void warpmouse(int x, int y) override
    {
        if (lost())
            return;
        std::lock_guard<std::recursive_mutex> v(videolock_);
        if (win_)
            SDL_WarpMouseInWindow(win_, x, y);
    }

    void raise() override
    {
        if (lost())
            return;
        std::lock_guard<std::recursive_mutex> v(videolock_);
        if (win_) {
            SDL_RestoreWindow(win_);
            SDL_RaiseWindow(win_);
        }
    }
    void minimise() override
    {
        if (lost())
            return;
        std::lock_guard<std::recursive_mutex> v(videolock_);
        if (win_)
            SDL_MinimizeWindow(win_);
    }

protected:
    bool openwin(int w, int h, bool fullscreen, const std::string& title) override
    {
        std::lock_guard<std::recursive_mutex> v(videolock_);
        closewin();
        Uint32 flags = SDL_WINDOW_SHOWN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE);
        win_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!win_)
            return false;
        // Frames come drawn; the renderer only copies and scales them.  The
        // software one keeps a GL driver's own threads out of the game: a
        // window destroyed under it left them running code their driver
        // had freed, and the game crashed on its way out.
        ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
        if (!ren_)
            ren_ = SDL_CreateRenderer(win_, -1, 0);
        if (!ren_) {
            closewin();
            return false;
        }
        SDL_RenderSetLogicalSize(ren_, w, h);
        SDL_StopTextInput();   // characters come from key-downs, as the system makes them
        const XWindow x = xwindowof(win_);
        xwatch_window(x.display, x.window);
        xfd_ = x.fd;
        return true;
    }

    void closewin() override
    {
        xwatch_window(nullptr, 0);
        xfd_ = -1;
        if (lost()) {
            // A window destroyed under us is only forgotten: SDL would hide
            // it first and wait for the server's word that it is hidden.
            tex_ = nullptr, ren_ = nullptr, win_ = nullptr;
            return;
        }
        std::lock_guard<std::recursive_mutex> v(videolock_);
        if (tex_)
            SDL_DestroyTexture(tex_);
        if (ren_)
            SDL_DestroyRenderer(ren_);
        if (win_)
            SDL_DestroyWindow(win_);
        tex_ = nullptr, ren_ = nullptr, win_ = nullptr;
        texw_ = texh_ = 0;
    }

    bool applymode(const DisplayMode& m, bool fullscreen) override
    {
        std::lock_guard<std::recursive_mutex> v(videolock_);
        if (!win_ || lost())
            return false;
        if (SDL_SetWindowFullscreen(win_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        if (!fullscreen)
            SDL_SetWindowSize(win_, m.width, m.height);
        SDL_RenderSetLogicalSize(ren_, m.width, m.height);
        return true;
    }

    // The events are taken under the video lock and handled outside it:
    // handling posts messages, which takes the display's own lock, which
    // openwin's caller holds while it waits for the video lock.
    void pumpevents() override
    {
        std::vector<SDL_Event> events;
        Uint32 shown = 0;
        {
            std::lock_guard<std::recursive_mutex> v(videolock_);
            SDL_Event e;
            while (SDL_PollEvent(&e))
                events.push_back(e);
            shown = win_ ? SDL_GetWindowID(win_) : 0;
        }
        for (const SDL_Event& e : events)
            if (e.type != SDL_WINDOWEVENT || e.window.windowID == shown)   // not a window closed before
                handle(e);
        {
            std::lock_guard<std::recursive_mutex> v(videolock_);
            if (!lost())
                render();
        }
        takeloss();
    }

    // The window thread waits on the message queue and the X connection's
    // descriptor, not in SDL: waking it through SDL from another thread (a
    // post, a frame) made X calls there, and a server lost under such a
    // call left that thread in the X library.  The server's events are
    // pumped at the end of the wait.
    void waitevents(int timeout_ms) override
    {
        const int most = sticksopen() ? STICKMS : PUMPMS;
        const int ms = timeout_ms < 0 ? most : std::min(timeout_ms, most);
        int fd = -1;
        {
            // Drawing reads the server's answers, and the events that came
            // with them wait in the X library, not on the descriptor.
            std::lock_guard<std::recursive_mutex> v(videolock_);
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
                return;
            fd = xfd_;
        }
        if (takeloss())
            return;
        if (fd < 0)
            queue().waitnonempty(std::min(ms, STICKMS));   // nothing to wait on: look as often as sticks
        else
            queue().waitnonempty(ms, fd);
    }

    void show(const Frame& f) override
    {
        {
            std::lock_guard<std::mutex> l(framelock_);
            frame_ = f;
            fresh_ = dirty_ = true;
        }
        queue().nudge();
    }

private:
    // Acts on a loss the X library's handlers noted (on this thread or
    // another, inside the library): here, outside it and the video lock.
    bool takeloss()
    {
        std::string why;
        bool connection = false;
        if (!xwatch_loss(why, connection))
            return false;
        lose(why, connection);
        return true;
    }

    bool sticksopen() const
    {
        for (SDL_Joystick* j : joys_)
            if (j)
                return true;
        return false;
    }

    // The frame is taken under the frame lock and drawn outside it: a
    // presenting thread never waits for SDL (nor for a window thread that
    // lost its server inside SDL and stays there).
    void render()
    {
        {
            std::lock_guard<std::mutex> l(framelock_);
            if (!dirty_)
                return;
            dirty_ = false;
            if (fresh_)
                std::swap(shown_, frame_);
            fresh_ = false;
        }
        if (!ren_ || shown_.width <= 0)
            return;
        if (!tex_ || texw_ != shown_.width || texh_ != shown_.height) {
            if (tex_)
                SDL_DestroyTexture(tex_);
            tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, shown_.width,
                                     shown_.height);
            texw_ = shown_.width, texh_ = shown_.height;
            if (!tex_)
                return;
        }
        SDL_UpdateTexture(tex_, nullptr, shown_.rgb.data(), shown_.width * 3);
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
        SDL_RenderCopy(ren_, tex_, nullptr, nullptr);
        SDL_RenderPresent(ren_);
    }

    int joyslot(SDL_JoystickID id) const
    {
        for (int n = 0; n < JOY_MAX; ++n)
            if (joys_[n] && SDL_JoystickInstanceID(joys_[n]) == id)
                return n;
        return -1;
    }

    void joyadded(int device)
    {
        int n = 0;
        while (n < JOY_MAX && joys_[n])
            ++n;
        if (n == JOY_MAX)
            return;   // more sticks than the game can use are left alone
        SDL_Joystick* j = SDL_JoystickOpen(device);
        if (!j)
            return;
        joys_[n] = j;
        JoyInfo info;
        const char* nm = SDL_JoystickName(j);
        info.name = nm ? nm : "Joystick";
        info.buttons = SDL_JoystickNumButtons(j);
        info.axes = SDL_JoystickNumAxes(j);
        info.povs = SDL_JoystickNumHats(j);
        input().joyconnect(n, info);
    }

    void joyremoved(SDL_JoystickID id)
    {
        int n = joyslot(id);
        if (n < 0)
            return;
        SDL_JoystickClose(joys_[n]);
        joys_[n] = nullptr;
        input().joydisconnect(n);
    }

    void windowevent(const SDL_WindowEvent& w)
    {
        switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: input().activate(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: input().activate(false); break;
        case SDL_WINDOWEVENT_MINIMIZED: input().activate(false, true); break;
        case SDL_WINDOWEVENT_EXPOSED: {
            std::lock_guard<std::mutex> l(framelock_);
            dirty_ = true;
            break;
        }
        default: break;
        }
        if (w.event == SDL_WINDOWEVENT_EXPOSED)
            post(WM_PAINT, 0, 0);
    }

    void handle(const SDL_Event& e)
    {
        static const int buttons[] = {-1, 0, 2, 1};   // SDL's left, middle, right
        InputState& in = input();
        switch (e.type) {
        case SDL_QUIT: in.close(); break;   // the close box (signals are the program's own)
        case SDL_WINDOWEVENT: windowevent(e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (unsigned dik = sdl2dik(e.key.keysym.scancode))
                in.key(dik, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        case SDL_MOUSEMOTION: in.mousemove(e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button >= 1 && e.button.button <= 3) {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                in.mousebutton(buttons[e.button.button], down, down && e.button.clicks == 2);
            }
            break;
        case SDL_JOYDEVICEADDED: joyadded(e.jdevice.which); break;
        case SDL_JOYDEVICEREMOVED: joyremoved(e.jdevice.which); break;
        case SDL_JOYAXISMOTION:
            in.joyaxis(joyslot(e.jaxis.which), e.jaxis.axis, e.jaxis.value + 32768);
            break;
        case SDL_JOYHATMOTION: in.joypov(joyslot(e.jhat.which), e.jhat.hat, hatpov(e.jhat.value)); break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            in.joybutton(joyslot(e.jbutton.which), e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
            break;
        default: break;
        }
    }

    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    int texw_ = 0, texh_ = 0;
    bool joysticks_ = false;
    SDL_Joystick* joys_[JOY_MAX] = {};
    int xfd_ = -1;   // the X connection's descriptor (window thread)
    std::recursive_mutex videolock_;
    std::mutex framelock_;
    Frame frame_;          // the last presented, under the frame lock
    bool fresh_ = false;   // frame_ is newer than shown_
    bool dirty_ = false;   // the window wants drawing again
    Frame shown_;          // what the window shows (window thread)
};

} // namespace

std::unique_ptr<Display> display_sdl(std::string& err)
{
    // SIGINT and SIGTERM would become a close the window thread alone could
    // act on: the program catches them itself, to end at any moment.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Before SDL connects: its own handler passes errors on to these.
    xwatch_install();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        err = std::string("SDL cannot start its video: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL starts anyway, on a driver that shows nothing:
    // the game ran on, drawing into no window, and said nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0) {
        err = std::string("no display to open a window on (SDL's video driver would be '") +
              (driver ? driver : "none") + "')";
        sdl_quitsubsystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlDisplay>();
}

#else

std::unique_ptr<Display> display_sdl(std::string& err)
{
    err = "SDL2 was not built into this program";
    return nullptr;
}

#endif

} // namespace plat
