// The game's one input-device object: the system keyboard, the system mouse
// and up to 16 joysticks, read from the platform's input state and turned
// into plain words for the pad layer.  Failures go to the debugger output
// and leave the device marked unusable; the game goes on without it.
#pragma once
#include <cstdint>
#include <mutex>

namespace plat { class InputState; }

// Result codes of the device calls (DirectInput's values).
enum : uint32_t {
    DI_OK = 0, DI_NOTATTACHED = 1, DI_POLLEDDEVICE = 2, DI_DOWNLOADSKIPPED = 3, DI_EFFECTRESTARTED = 4,
    DI_TRUNCATED = 8, DI_TRUNCATEDANDRESTARTED = 0xC,
    DIERR_OLDDIRECTINPUTVERSION = 0x8007047E, DIERR_BETADIRECTINPUTVERSION = 0x80070481,
    DIERR_BADDRIVERVER = 0x80070077, DIERR_DEVICENOTREG = 0x80040154, DIERR_NOTFOUND = 0x80070002,
    DIERR_INVALIDPARAM = 0x80070057, DIERR_NOINTERFACE = 0x80004002, DIERR_GENERIC = 0x80004005,
    DIERR_OUTOFMEMORY = 0x8007000E, DIERR_UNSUPPORTED = 0x80004001, DIERR_NOTINITIALIZED = 0x80070015,
    DIERR_ALREADYINITIALIZED = 0x800704DF, DIERR_NOAGGREGATION = 0x80040110,
    DIERR_OTHERAPPHASPRIO = 0x80070005, DIERR_INPUTLOST = 0x8007001E, DIERR_ACQUIRED = 0x800700AA,
    DIERR_NOTACQUIRED = 0x8007000C, DIERR_PENDING = 0x8000000A, DIERR_INSUFFICIENTPRIVS = 0x80040200,
    DIERR_DEVICEFULL = 0x80040201, DIERR_MOREDATA = 0x80040202, DIERR_NOTDOWNLOADED = 0x80040203,
    DIERR_HASEFFECTS = 0x80040204, DIERR_NOTEXCLUSIVEACQUIRED = 0x80040205,
    DIERR_INCOMPLETEEFFECT = 0x80040206, DIERR_NOTBUFFERED = 0x80040207, DIERR_EFFECTPLAYING = 0x80040208,
};

// Mouse button states.
enum : uint8_t { MOUSE_UP = 0, MOUSE_PRESSED = 1, MOUSE_HELD = 2, MOUSE_RELEASEDHELD = 3, MOUSE_CLICKED = 4 };
// Library ticks within which a press and release is a click.
constexpr uint32_t MOUSE_CLICKTICKS = 50;

// Joystick word bits.
enum : uint32_t { JOYW_BUTTONS = 0x3FF, JOYW_UP = 0x10000000, JOYW_DOWN = 0x20000000, JOYW_LEFT = 0x40000000,
                  JOYW_RIGHT = 0x80000000 };
// Axis limits beyond which a direction counts (0..65535 range).
constexpr int32_t JOY_AXISLOW = 12768, JOY_AXISHIGH = 52768;

constexpr int DINPUT_MAXJOY = 16;
constexpr int DINPUT_MOUSEQUEUE = 32;
constexpr int DINPUT_BUFFERSIZE = 16;   // events taken per mouse read
constexpr int DINPUT_NAMELEN = 512;

// Where the devices come from; tests replace them.  Null entries take the
// library's: the main window's input state, getmainhwnd, getticks and the
// debugger output.
struct DInputHooks {
    plat::InputState* (*source)();
    uint32_t (*window)();
    uint32_t (*ticks)();
    void (*debugout)(const char* text);
};
extern DInputHooks dinputhooks;
// The input state the devices read (the hook's, else the main window's).
plat::InputState* DINPUT_source();

struct DInputJoystick {
    bool present;                      // created and set up
    int32_t buttons;                   // -1 when none
    char name[DINPUT_NAMELEN + 1];
    uint8_t hasstart;
    int device;                        // the platform's joystick number
};

class CDirectInput final {
public:
    CDirectInput();
    virtual ~CDirectInput();
    CDirectInput(const CDirectInput&) = delete;
    CDirectInput& operator=(const CDirectInput&) = delete;

    virtual int ReadKeyboard();
    virtual int ReadMouse();
    virtual int ReadJoystick(int n);

    void ClearMouse();
    int GetJoystickType(int n) const;
    static const char* ErrorText(uint32_t code);

    int32_t keyboardok = 0;
    int32_t mouseok = 0;
    int32_t joysticksok = 0;
    int32_t joystickcount = 0;
    uint32_t joywords[DINPUT_MAXJOY] = {};
    uint8_t keystate[256] = {};
    int32_t mousedx = 0, mousedy = 0;
    uint8_t mousequeue[DINPUT_MOUSEQUEUE][2] = {};   // (button 1, button 0)
    int32_t queuehead = 0, queuetail = 0;
    uint8_t mousebuttons[2] = {};                    // [0] button 1 (right), [1] button 0 (left)
    uint32_t presstimes[2] = {};                     // button 0, button 1
    DInputJoystick joysticks[DINPUT_MAXJOY];
    // Kept inside the object: an early exit that never destroys it leaks
    // nothing.
    uint8_t workbuffers[3][256] = {};
    uint32_t window = 0;

private:
    plat::InputState* in_ = nullptr;
    // The timer thread's poll and the front end both read; the state is
    // kept consistent under one lock.
    mutable std::recursive_mutex lock_;

    void initkeyboard();
    void initmouse();
    void initjoysticks();
    uint32_t acquire() const;
    bool acquireorsay() const;
    uint32_t ticks() const;
    void say(const char* text) const;
    void reportlost(uint32_t err, const char* lost, const char* badparam) const;
};
