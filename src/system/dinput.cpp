// The input-device object over the platform's keyboard, mouse and joystick
// state.  The platform's devices are always there; what can fail is the
// foreground access (the application lost the focus) and a joystick that
// was pulled out.
#include "system/dinput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cmn/ticks.h"
#include "platform/debugout.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "win/ddraw.h"
#include "win/startup.h"

// Reads keyboard, mouse and joysticks from a plat::InputState into the public fields of
// CDirectInput. The constructor fetches that state and sets an ok flag for each kind of device it
// could acquire. Each Read method then takes the lock, tests its flag and asks for foreground
// access again. On success it updates its fields and returns 1; on failure it returns 0 and leaves
// the previous values, so callers must check the result before using them. The hooks can replace
// the state, window, clock and debug output.
DInputHooks dinputhooks = {};

// A source hook that returns null is taken at its word, with no fallback to the main window; the
// constructor then reports DIERR_DEVICENOTREG and starts no device.
plat::InputState* DINPUT_source() { return dinputhooks.source ? dinputhooks.source() : &displaydevice()->input(); }

// The clock behind click and hold timing in ReadMouse; a hook makes those times repeatable.
uint32_t CDirectInput::ticks() const { return dinputhooks.ticks ? dinputhooks.ticks() : getticks(); }

void CDirectInput::say(const char* text) const
{
    if (dinputhooks.debugout)
        dinputhooks.debugout(text);
    else
        plat::debugoutput(text);
}

// Foreground access: refused while another application has the focus.
uint32_t CDirectInput::acquire() const
{
    // in_ is null until the constructor has found both a window and a source, and again after
    // destruction.
    if (!in_)
        return DIERR_NOTINITIALIZED;
    return in_->isactive() ? DI_OK : DIERR_OTHERAPPHASPRIO;
}

// Writes the short text for a failed read. A code other than these three writes nothing.
void CDirectInput::reportlost(uint32_t err, const char* lost, const char* badparam) const
{
    if (err == DIERR_OTHERAPPHASPRIO)
        say("OTHER APPLICATION HAS PRIORITY\n");
    else if (err == DIERR_INPUTLOST)
        say(lost);
    else if (err == DIERR_INVALIDPARAM)
        say(badparam);
}

CDirectInput::CDirectInput()
{
    window = dinputhooks.window ? dinputhooks.window() : getmainhwnd();
    // Returning here leaves in_ null and the ok flags 0, so each Read method returns 0 before it
    // touches a device.
    if (!window) {
        plat::messagebox("Can't get window handle", "CDirectInput::CDirectInput()", plat::MB_OK | plat::MB_ICONHAND);
        return;
    }
    // Marks each entry as absent before the search, so entries past joystickcount show -1 buttons.
    for (auto& j : joysticks) {
        j = DInputJoystick{};
        j.buttons = -1;
    }
    in_ = DINPUT_source();
    if (!in_) {
        say(ErrorText(DIERR_DEVICENOTREG));
        say("\n");
    } else {
        initkeyboard();
        initmouse();
        initjoysticks();
    }
}

CDirectInput::~CDirectInput()
{
    // With no source nothing was set up, so there is nothing to report or clear.
    if (!in_)
        return;
    say("Releasing Keyboard\n");
    keyboardok = 0;
    say("Releasing Mouse\n");
    mouseok = 0;
    mousedx = mousedy = 0;
    say("Releasing Joystick(s)\n");
    for (auto& j : joysticks) {
        j = DInputJoystick{};
        j.buttons = -1;
    }
    joysticksok = 0;
    joystickcount = 0;
    // Only the pointer is dropped; the input state belongs to the platform or the hook.
    in_ = nullptr;
}

// Acquires, or writes why not.
bool CDirectInput::acquireorsay() const
{
    uint32_t err = acquire();
    if (err == DI_OK)
        return true;
    say(ErrorText(err));
    // The table's texts carry no newline, so it is written separately.
    say("\n");
    return false;
}

void CDirectInput::initkeyboard()
{
    // In this class the flag is set only here, during construction; without the focus at that
    // moment ReadKeyboard keeps returning 0.
    if (acquireorsay())
        keyboardok = 1;
}

void CDirectInput::initmouse()
{
    if (!acquireorsay())
        return;
    in_->mouseread(nullptr, 0);
    mouseok = 1;
    ClearMouse();
}

void CDirectInput::initjoysticks()
{
    const int devices = std::min(in_->joycount(), (int)plat::JOY_MAX);
    for (int d = 0; d < devices; d++) {
        plat::JoyInfo info;
        if (!in_->joyinfo(d, info))
            continue;   // nothing attached at this number
        if (joystickcount == DINPUT_MAXJOY) {
            // The platform has no more than 16; stop rather than end the game.
            say("DirectInput: MAX DEVICES EXCEEDED!! EXIT!\n");
            break;
        }
        // Entries are packed while platform numbers may have gaps: with devices 0 and 2 attached,
        // joysticks[1] holds device 2. That is why the platform's number is kept in j.device.
        DInputJoystick& j = joysticks[joystickcount];
        // The name up to the first backslash, as the device names itself.
        const std::string name = info.name.substr(0, std::min(info.name.find('\\'), (size_t)DINPUT_NAMELEN));
        // The name was cut to at most 512 characters, so with its terminator it fits the 513-byte
        // field.
        memcpy(j.name, name.c_str(), name.size() + 1);
        char line[DINPUT_NAMELEN + 32];
        snprintf(line, sizeof line, "Device Name:%s\n", j.name);
        say(line);
        j.hasstart = info.hasstart;
        // Never negative for a found device, which keeps -1 free to mean no joystick.
        j.buttons = std::max(0, info.buttons);
        j.device = d;
        j.present = true;
        joystickcount++;
    }
    if (joystickcount == 0) {
        say("DIRECTINPUT: NO JOYSTICKS ATTACHED AND/OR DETECTED ON YOUR COMPUTER!\n");
        return;
    }
    // One refusal leaves joysticksok at 0 for all joysticks, though the entries and the count stay
    // filled.
    for (int n = 0; n < joystickcount; n++)
        if (!acquireorsay())
            return;
    joysticksok = 1;
}

int CDirectInput::ReadKeyboard()
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (!keyboardok)
        return 0;
    uint32_t err = acquire();   // a lost focus loses the input; taking it again may fail
    if (err != DI_OK) {
        reportlost(err, "KEY INPUT LOST\n", "INVALID PARAMETER FOR KEYBOARD\n");
        return 0;
    }
    in_->keyboard(keystate);
    return 1;
}

// Empties the queue and puts both buttons up. Motion and press times are kept.
void CDirectInput::ClearMouse()
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    queuehead = queuetail = 0;
    memset(mousequeue, 0, sizeof mousequeue);
    mousebuttons[0] = mousebuttons[1] = MOUSE_UP;
}

// Adds up the motion since the last read and carries each button through its states: PRESSED, then
// HELD after 50 ticks, then CLICKED or RELEASEDHELD on release, then UP.
int CDirectInput::ReadMouse()
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (!mouseok)
        return 0;
    uint32_t err = acquire();
    if (err != DI_OK) {
        reportlost(err, "MOUSE INPUT LOST\n", "INVALID PARAMETER FOR MOUSE\n");
        return 0;
    }
    plat::MouseEvent events[DINPUT_BUFFERSIZE];
    // At most 16 events come in per read and the queue is emptied before returning, so its 32
    // entries cannot wrap onto unread ones.
    const size_t count = in_->mouseread(events, DINPUT_BUFFERSIZE);

    mousedx = mousedy = 0;
    // Release states last for one read only, so a click is seen once.
    for (uint8_t& s : mousebuttons)
        if (s == MOUSE_RELEASEDHELD || s == MOUSE_CLICKED)
            s = MOUSE_UP;
    // Running states, indexed like the queue pairs: [0] button 1, [1] button 0.
    uint8_t run[2] = {mousebuttons[0], mousebuttons[1]};
    // One time serves the whole batch: a press and release arriving in the same read are 0 ticks
    // apart and count as a click.
    const uint32_t now = ticks();
    for (size_t i = 0; i < count; i++) {
        const plat::MouseEvent& e = events[i];
        mousedx += e.dx;
        mousedy += e.dy;
        if (e.button != 0 && e.button != 1)
            continue;   // the middle button and the wheel are not used
        // States are stored with button 1 first, while presstimes is indexed by the button number
        // itself; mixing the two would time the wrong button.
        const int slot = e.button == 0 ? 1 : 0;
        if (e.down) {
            run[slot] = MOUSE_PRESSED;
            presstimes[e.button] = now;
        } else {
            // Pressed at tick 100, a release at 150 is a click and one at 151 is not. The unsigned
            // difference stays right when the counter wraps.
            run[slot] = now - presstimes[e.button] <= MOUSE_CLICKTICKS ? MOUSE_CLICKED : MOUSE_RELEASEDHELD;
        }
        // Each entry stores both buttons, so the one that did not change keeps its running state.
        mousequeue[queuetail][0] = run[0];
        mousequeue[queuetail][1] = run[1];
        queuetail = (queuetail + 1) % DINPUT_MOUSEQUEUE;
    }
    // Later entries overwrite earlier ones: a press and release within one read shows only
    // CLICKED, never PRESSED.
    while (queuehead != queuetail) {
        mousebuttons[0] = mousequeue[queuehead][0];
        mousebuttons[1] = mousequeue[queuehead][1];
        queuehead = (queuehead + 1) % DINPUT_MOUSEQUEUE;
    }
    for (int slot = 0; slot < 2; slot++) {
        const int button = slot == 0 ? 1 : 0;
        // A button still down turns to HELD once more than 50 ticks have passed, and stays so
        // until its release.
        if (mousebuttons[slot] == MOUSE_PRESSED && now - presstimes[button] > MOUSE_CLICKTICKS)
            mousebuttons[slot] = MOUSE_HELD;
    }
    return 1;
}

int CDirectInput::ReadJoystick(int n)
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (!joysticksok) {
        say("DIRECTINPUT - NO STICK DATA OBTAINED AS YOU DO NOT HAVE A JOYSTICK!\n");
        return 0;
    }
    // The caller's number indexes the packed list, not the platform's devices.
    if (n < 0 || n >= joystickcount)
        return 0;
    const DInputJoystick& j = joysticks[n];
    plat::JoyState st;
    // Asked before the focus check, so a pulled-out joystick is reported as lost even while
    // another application has the focus.
    if (!in_->joystate(j.device, st)) {
        say("JOYSTICK INPUT LOST\n");   // pulled out: taking it again fails too
        return 0;
    }
    uint32_t err = acquire();
    if (err != DI_OK) {
        reportlost(err, "JOYSTICK INPUT LOST\n", "INVALID PARAMETER FOR JOYSTICK\n");
        return 0;
    }
    // Each device's own button count (not that of the last one found).
    const int buttons = std::min(j.buttons, 10);
    uint32_t w = 0;
    for (int i = 0; i < buttons; i++)
        if (st.buttons[i] & 0x80)
            w |= 1u << i;
    const int32_t x = st.axis[0], y = st.axis[1];
    // The limits lie 20000 either side of the centre 32768, and a value exactly on a limit gives
    // no direction. The axes are tested apart, so diagonals work: x = 0, y = 0 gives JOYW_UP |
    // JOYW_LEFT, 0x50000000.
    if (y < JOY_AXISLOW)
        w |= JOYW_UP;
    else if (y > JOY_AXISHIGH)
        w |= JOYW_DOWN;
    if (x < JOY_AXISLOW)
        w |= JOYW_LEFT;
    else if (x > JOY_AXISHIGH)
        w |= JOYW_RIGHT;
    // Stored only once the word is complete; the failed paths above leave the last one in place.
    joywords[n] = w;
    return 1;
}

// The type is simply the button count found at start, 0 or more, or -1 when the joystick is not
// usable.
int CDirectInput::GetJoystickType(int n) const
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (!joysticksok || n < 0 || n >= joystickcount)
        return -1;
    return joysticks[n].buttons;
}

// Searches the table in order and returns a constant string the caller must not free. Codes
// without an entry, such as DIERR_NOTBUFFERED, get the general text at the end.
const char* CDirectInput::ErrorText(uint32_t code)
{
    struct Text {
        uint32_t code;
        const char* text;
    };
    static const Text texts[] = {
        {DI_OK, "The operation completed successfully."},
        {DI_NOTATTACHED, "The device exists but is not currently attached."},
        {DI_POLLEDDEVICE, "The device is a polled device. As a result, device buffering will not collect any data and event notifications will not be signalled until GetDeviceState is called."},
        {DI_DOWNLOADSKIPPED, "The parameters of the effect were successfully updated, but the effect could not be downloaded because the associated device was not acquired in exclusive mode."},
        {DI_EFFECTRESTARTED, "The effect was stopped, the parameters were updated, and the effect was restarted."},
        {DI_TRUNCATED, "The parameters of the effect were successfully updated, but some of them were beyond the capabilities of the device and were truncated to the nearest supported value."},
        {DI_TRUNCATEDANDRESTARTED, "Equivalent to DI_EFFECTRESTARTED | DI_TRUNCATED."},
        {DIERR_OLDDIRECTINPUTVERSION, "The application requires a newer version of DirectInput."},
        {DIERR_BETADIRECTINPUTVERSION, "The application was written for an unsupported prerelease version of DirectInput."},
        {DIERR_BADDRIVERVER, "The object could not be created due to an incompatible driver version or mismatched or incomplete driver components."},
        {DIERR_DEVICENOTREG, "The device or device instance is not registered with DirectInput."},
        {DIERR_NOTFOUND, "The requested object does not exist."},
        {DIERR_INVALIDPARAM, "An invalid parameter was passed to the returning function, or the object was not in a state that permitted the function to be called."},
        {DIERR_NOINTERFACE, "The specified interface is not supported by the object."},
        {DIERR_GENERIC, "An undetermined error occurred inside the DirectInput subsystem."},
        {DIERR_OUTOFMEMORY, "The DirectInput subsystem could not allocate sufficient memory to complete the call."},
        {DIERR_UNSUPPORTED, "The function called is not supported at this time."},
        {DIERR_NOTINITIALIZED, "This object has not been initialized."},
        {DIERR_ALREADYINITIALIZED, "This object is already initialized."},
        {DIERR_NOAGGREGATION, "This object does not support aggregation."},
        {DIERR_OTHERAPPHASPRIO, "Another application has a higher priority level, preventing this call from succeeding."},
        {DIERR_INPUTLOST, "Access to the input device has been lost. It must be reacquired."},
        {DIERR_ACQUIRED, "The operation cannot be performed while the device is acquired."},
        {DIERR_NOTACQUIRED, "The operation cannot be performed unless the device is acquired."},
        {DIERR_PENDING, "Data is not yet available."},
        {DIERR_INSUFFICIENTPRIVS, "Unable to IDirectInputJoyConfig_Acquire because the user does not have sufficient privileges to change the joystick configuration."},
        {DIERR_DEVICEFULL, "The device is full."},
        {DIERR_MOREDATA, "Not all the requested information fitted into the buffer."},
        {DIERR_NOTDOWNLOADED, "The effect is not downloaded."},
        {DIERR_HASEFFECTS, "The device cannot be reinitialized because there are still effects attached to it."},
        {DIERR_NOTEXCLUSIVEACQUIRED, "The operation cannot be performed unless the device is acquired in DISCL_EXCLUSIVE mode."},
    };
    for (const Text& t : texts)
        if (t.code == code)
            return t.text;
    return "Unknown Direct Input Error";
}
