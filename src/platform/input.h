// Keyboard, mouse and joystick state, fed by a display backend (a real
// window's events, or a script) and read the way the game's DirectInput
// devices read theirs.  Every change also posts the window message the
// system would send to the main window.  All calls are thread-safe.
#pragma once
#include "platform/winmsg.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

enum : int { JOY_MAX = 16, JOY_AXES = 8, JOY_POVS = 4, JOY_BUTTONS = 32 };
enum : int { JOY_AXIS_MIN = 0, JOY_AXIS_CENTRE = 32767, JOY_AXIS_MAX = 65535 };
enum : uint32_t { JOY_POV_CENTRED = 0xFFFFFFFF };   // else hundredths of a degree, 0 = up

// One joystick's state in DirectInput's layout: axes x, y, z, rx, ry, rz and
// two sliders in 0..65535; hats in hundredths of a degree clockwise from up;
// button bytes with 0x80 while down.
struct JoyState {
    int32_t axis[JOY_AXES];
    uint32_t pov[JOY_POVS];
    uint8_t buttons[JOY_BUTTONS];
};

struct JoyInfo {
    std::string name;
    int buttons = 10;
    int axes = 2;
    int povs = 0;
    bool hasstart = false;   // one of its buttons is named "Start"
};

// One buffered mouse change, oldest first: movement, or a button (0 left,
// 1 right, 2 middle) going down or up.
struct MouseEvent {
    int dx = 0, dy = 0;
    int button = -1;
    bool down = false;
};

struct MouseState {
    int x = 0, y = 0;    // in the picture's pixels
    unsigned mk = 0;     // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
};

class InputState {
public:
    static constexpr size_t MOUSE_BUFFER = 64;

    explicit InputState(MsgQueue& queue) : queue_(queue) {}

    // The window the messages go to (0: none, nothing is posted).
    void setwindow(uint32_t window);

    // Backend side.
    void key(unsigned dik, bool down, bool repeat = false);
    // A key pressed until the game has read the keyboard 'reads' times
    // (keyboard() below, 1..255), however long that takes: with the
    // default two, one press for the game, never a held key that repeats.
    // A tap on a key a tap still holds comes after it, as a press of its own.
    void tap(unsigned dik, int reads = 2);
    void mousemove(int x, int y, int dx, int dy);
    void mousebutton(int button, bool down, bool doubleclick = false);
    void activate(bool active, bool minimised = false);
    void close();
    void joyconnect(int n, const JoyInfo& info);
    void joydisconnect(int n);
    void joybutton(int n, int button, bool down);
    void joyaxis(int n, int axis, int value);
    void joypov(int n, int pov, uint32_t value);

    // The system's translation of a key-down: posts WM_CHAR with the
    // character the key gives (US layout); false when it gives none.
    bool translate(const WinMsg& m);

    // Reader side.
    bool isactive() const;
    void keyboard(uint8_t state[256]);   // 0x80 while down, by key code; a tap's read
    uint64_t keyboardreads() const;      // how often keyboard() was called
    bool keydown(unsigned dik) const;
    // The light of Caps Lock, Num Lock or Scroll Lock (key codes 0x3A, 0x45,
    // 0x46): each press of the key toggles it; all start off.
    bool toggled(unsigned dik) const;
    MouseState mouse() const;
    size_t mouseread(MouseEvent* out, size_t max);   // takes buffered changes
    int joycount() const;                            // highest connected + 1
    bool joyinfo(int n, JoyInfo& out) const;
    bool joystate(int n, JoyState& out) const;

private:
    void post(uint32_t msg, uint32_t wp, uint32_t lp);
    void bufmouse(const MouseEvent& e);
    unsigned mkflags() const;
    void releaseall();

    MsgQueue& queue_;
    mutable std::mutex lock_;
    uint32_t window_ = 0;
    bool active_ = true;
    bool toggles_[256] = {};   // the lock keys' lights
    uint8_t keys_[256] = {};
    uint8_t taps_[256] = {};   // a tap's reads still to come
    std::vector<uint8_t> queued_[256];   // taps waiting for the key's let-go, their reads
    uint64_t reads_ = 0;
    MouseState mouse_;
    std::vector<MouseEvent> mousebuf_;
    struct Joy {
        bool connected = false;
        JoyInfo info;
        JoyState state;
    };
    Joy joys_[JOY_MAX];
};

// A joystick state at rest: axes centred, hats centred, no buttons.
JoyState joy_rest();

} // namespace plat
