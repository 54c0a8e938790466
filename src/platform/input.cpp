// Input state and the window messages it posts.
#include "platform/input.h"

#include "platform/keys.h"

#include <algorithm>

namespace plat {

// Keeps the keyboard, mouse and joystick state under one lock and posts window messages as keys,
// mouse and activation change. Backend calls update the state first and then post, so message
// flags reflect the new state. A tap presses a key through key(), and keyboard() counts it down
// and lets it go, so taps advance only as the reader polls. The lock is not recursive: the private
// helpers expect it held, while key() takes it itself and must be called without it.
JoyState joy_rest()
{
    JoyState s;
    for (int32_t& a : s.axis)
        a = JOY_AXIS_CENTRE;
    for (uint32_t& p : s.pov)
        p = JOY_POV_CENTRED;
    std::fill(std::begin(s.buttons), std::end(s.buttons), 0);
    return s;
}

void InputState::setwindow(uint32_t window)
{
    std::lock_guard<std::mutex> l(lock_);
    window_ = window;
}

// Called with lock_ held.
void InputState::post(uint32_t msg, uint32_t wp, uint32_t lp)
{
    if (window_)
        queue_.post({window_, msg, wp, lp});
}

unsigned InputState::mkflags() const
{
    // Starts from the held buttons, so a caller changing a button must update mouse_.mk first.
    unsigned f = mouse_.mk;
    if (keys_[DIK_LSHIFT] || keys_[DIK_RSHIFT])
        f |= MK_SHIFT;
    if (keys_[DIK_LCONTROL] || keys_[DIK_RCONTROL])
        f |= MK_CONTROL;
    return f;
}

void InputState::key(unsigned dik, bool down, bool repeat)
{
    if (dik == 0 || dik > 0xFF)
        return;
    std::lock_guard<std::mutex> l(lock_);
    bool wasdown = keys_[dik] != 0;
    if (!down && !wasdown)
        return;   // a release we never saw pressed (focus came back mid-press)
    keys_[dik] = down ? 0x80 : 0;
    // Only a fresh press flips the light; auto-repeat arrives with the key already down and leaves
    // it alone.
    if (down && !wasdown && (dik == DIK_CAPITAL || dik == DIK_NUMLOCK || dik == DIK_SCROLL))
        toggles_[dik] = !toggles_[dik];
    const KeyInfo* k = key_bydik(dik);
    uint32_t vk = k ? key_msgvk(*k) : 0;
    // When Alt itself is released its entry in keys_ is already cleared, so the virtual key is
    // tested as well; otherwise its own release would not count as an Alt message.
    bool alt = keys_[DIK_LMENU] || keys_[DIK_RMENU] || (!down && vk == VK_MENU);
    bool ctrl = keys_[DIK_LCONTROL] || keys_[DIK_RCONTROL];
    // The system sends the SYS variants while Alt is held without Ctrl, and for F10.
    bool sys = (alt && !ctrl) || dik == DIK_F10;
    uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The previous-state flag: set for each release, and for a press only when the key was already
    // down or the backend calls it a repeat.
    bool prev = down ? (wasdown || repeat) : true;
    // Key codes carry the extended flag in bit 0x80: 0x9D goes out as scan code 0x1D, extended.
    // translate() puts the two together again.
    post(msg, vk, keylparam(dik & 0x7F, (dik & 0x80) != 0, 1, alt, prev, !down));
}

bool InputState::translate(const WinMsg& m)
{
    if (m.message != WM_KEYDOWN)
        return false;   // Alt combinations make WM_SYSCHAR, which nothing here wants
    std::lock_guard<std::mutex> l(lock_);
    unsigned dik = lparam_scan(m.lparam) | (lparam_extended(m.lparam) ? 0x80 : 0);
    // Shift, Ctrl and Caps Lock are taken as they are now, not as they were when the key-down was
    // posted.
    bool shift = keys_[DIK_LSHIFT] || keys_[DIK_RSHIFT];
    bool ctrl = keys_[DIK_LCONTROL] || keys_[DIK_RCONTROL];
    unsigned c = key_char(dik, shift, ctrl, toggles_[DIK_CAPITAL]);
    if (!c)
        return false;
    // Goes to the window of the key-down rather than window_, with the same lparam.
    queue_.post({m.window, WM_CHAR, c, m.lparam});
    return true;
}

void InputState::bufmouse(const MouseEvent& e)
{
    // When 64 changes are waiting the oldest is dropped, so a reader that falls behind still gets
    // the newest. Needs lock_ held.
    if (mousebuf_.size() >= MOUSE_BUFFER)
        mousebuf_.erase(mousebuf_.begin());
    mousebuf_.push_back(e);
}

void InputState::mousemove(int x, int y, int dx, int dy)
{
    std::lock_guard<std::mutex> l(lock_);
    mouse_.x = x;
    mouse_.y = y;
    // A move without relative motion still updates the position and posts its message, but puts
    // nothing in the buffer. Button -1 marks an entry as movement.
    if (dx || dy)
        bufmouse({dx, dy, -1, false});
    post(WM_MOUSEMOVE, mkflags(), makelparam(x, y));
}

void InputState::mousebutton(int button, bool down, bool doubleclick)
{
    static const unsigned mk[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    static const uint32_t msgs[3][3] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    if (button < 0 || button > 2)
        return;
    std::lock_guard<std::mutex> l(lock_);
    bool was = (mouse_.mk & mk[button]) != 0;
    // A repeated press, or a release without a press, changes nothing and posts nothing.
    if (was == down)
        return;
    // Updated before the message is built, so a press carries its own button flag and a release
    // does not.
    mouse_.mk = down ? (mouse_.mk | mk[button]) : (mouse_.mk & ~mk[button]);
    bufmouse({0, 0, button, down});
    // Columns are down, up, double-click. A double-click message takes the place of the second
    // down; the buffered event is a plain press either way.
    post(msgs[button][down ? (doubleclick ? 2 : 0) : 1], mkflags(), makelparam(mouse_.x, mouse_.y));
}

// Keys and buttons held when the focus goes are let go quietly: the window
// thread marks its own keys up on deactivation, and no release would come.
void InputState::releaseall()
{
    std::fill(std::begin(keys_), std::end(keys_), 0);
    std::fill(std::begin(taps_), std::end(taps_), 0);
    // Waiting taps go too, or a later keyboard read would press them after the focus was lost.
    // Lock lights and buffered mouse changes stay.
    for (std::vector<uint8_t>& q : queued_)
        q.clear();
    mouse_.mk = 0;
}

void InputState::activate(bool active, bool minimised)
{
    std::lock_guard<std::mutex> l(lock_);
    // active_ starts true, so a first activate(true) posts nothing.
    if (active == active_)
        return;
    active_ = active;
    if (!active)
        releaseall();
    post(WM_ACTIVATEAPP, active ? 1 : 0, 0);
    // The low word says active or not, the high word minimised: losing focus while minimised gives
    // WA_INACTIVE | 0x10000.
    post(WM_ACTIVATE, (active ? WA_ACTIVE : WA_INACTIVE) | ((minimised ? 1u : 0u) << 16), 0);
}

void InputState::close()
{
    std::lock_guard<std::mutex> l(lock_);
    post(WM_CLOSE, 0, 0);
}

bool InputState::isactive() const
{
    std::lock_guard<std::mutex> l(lock_);
    return active_;
}

void InputState::tap(unsigned dik, int reads)
{
    if (dik == 0 || dik > 0xFF)
        return;
    // Clamped before narrowing to a byte, and never 0, since a count of 0 means that no tap holds
    // the key.
    const uint8_t n = (uint8_t)std::clamp(reads, 1, 255);
    {
        // A tap on a key an earlier tap still holds waits for that one's
        // let-go and one read of the key up: pressed over it, the game
        // would see one long press and lose the second letter.
        std::lock_guard<std::mutex> l(lock_);
        if (taps_[dik]) {
            queued_[dik].push_back(n);
            return;
        }
    }
    // The block above has released the lock by now; key() takes it again and would deadlock
    // otherwise.
    key(dik, true);
    std::lock_guard<std::mutex> l(lock_);
    taps_[dik] = n;
}

uint64_t InputState::keyboardreads() const
{
    std::lock_guard<std::mutex> l(lock_);
    return reads_;
}

void InputState::keyboard(uint8_t state[256])
{
    std::vector<unsigned> done, next;
    {
        std::lock_guard<std::mutex> l(lock_);
        reads_++;
        // Copied before the counts go down, so the read that ends a tap still shows the key
        // pressed. With 2 reads: reads 1 and 2 see it down, read 3 sees it up and starts a waiting
        // tap, read 4 sees that one down.
        std::copy(std::begin(keys_), std::end(keys_), state);
        for (unsigned k = 1; k < 256; k++) {
            if (taps_[k]) {
                if (--taps_[k] == 0)
                    done.push_back(k);
            } else if (!queued_[k].empty() && !keys_[k]) {
                // A key that is down for another reason, such as a real press, keeps its waiting
                // taps waiting.
                next.push_back(k);
            }
        }
    }
    // Presses and releases are collected under the lock and carried out after it, because key()
    // locks for itself.
    for (unsigned k : done)
        key(k, false);
    // A waiting tap goes down once a read has seen its key up.
    for (unsigned k : next) {
        key(k, true);
        std::lock_guard<std::mutex> l(lock_);
        taps_[k] = queued_[k].front();
        queued_[k].erase(queued_[k].begin());
    }
}

bool InputState::toggled(unsigned dik) const
{
    std::lock_guard<std::mutex> l(lock_);
    return dik < 256 && toggles_[dik];
}

bool InputState::keydown(unsigned dik) const
{
    std::lock_guard<std::mutex> l(lock_);
    return dik < 256 && keys_[dik];
}

MouseState InputState::mouse() const
{
    std::lock_guard<std::mutex> l(lock_);
    return mouse_;
}

size_t InputState::mouseread(MouseEvent* out, size_t max)
{
    std::lock_guard<std::mutex> l(lock_);
    // 'out' needs room for 'max' entries; changes beyond that stay buffered for the next call.
    size_t n = std::min(max, mousebuf_.size());
    std::copy(mousebuf_.begin(), mousebuf_.begin() + n, out);
    mousebuf_.erase(mousebuf_.begin(), mousebuf_.begin() + n);
    return n;
}

void InputState::joyconnect(int n, const JoyInfo& info)
{
    if (n < 0 || n >= JOY_MAX)
        return;
    std::lock_guard<std::mutex> l(lock_);
    Joy& j = joys_[n];
    j.connected = true;
    j.info = info;
    // Counts are cut to the sizes of the JoyState arrays, so a reader looping up to them stays
    // inside. A device reporting 40 buttons is shown with 32.
    j.info.buttons = std::clamp(info.buttons, 0, (int)JOY_BUTTONS);
    j.info.axes = std::clamp(info.axes, 0, (int)JOY_AXES);
    j.info.povs = std::clamp(info.povs, 0, (int)JOY_POVS);
    j.state = joy_rest();
}

void InputState::joydisconnect(int n)
{
    if (n < 0 || n >= JOY_MAX)
        return;
    std::lock_guard<std::mutex> l(lock_);
    // Info and state stay in the slot but cannot be read until joyconnect overwrites them.
    joys_[n].connected = false;
}

void InputState::joybutton(int n, int button, bool down)
{
    std::lock_guard<std::mutex> l(lock_);
    if (n >= 0 && n < JOY_MAX && joys_[n].connected && button >= 0 && button < JOY_BUTTONS)
        joys_[n].state.buttons[button] = down ? 0x80 : 0;
}

void InputState::joyaxis(int n, int axis, int value)
{
    std::lock_guard<std::mutex> l(lock_);
    if (n >= 0 && n < JOY_MAX && joys_[n].connected && axis >= 0 && axis < JOY_AXES)
        joys_[n].state.axis[axis] = std::clamp(value, (int)JOY_AXIS_MIN, (int)JOY_AXIS_MAX);
}

void InputState::joypov(int n, int pov, uint32_t value)
{
    std::lock_guard<std::mutex> l(lock_);
    // Directions run from 0 to 35999, so 9000 is right; anything from 36000 up is stored as
    // centred.
    if (n >= 0 && n < JOY_MAX && joys_[n].connected && pov >= 0 && pov < JOY_POVS)
        joys_[n].state.pov[pov] = value < 36000 ? value : JOY_POV_CENTRED;
}

int InputState::joycount() const
{
    std::lock_guard<std::mutex> l(lock_);
    // Searches from the top: with slots 0 and 2 connected the result is 3, so slots below it may
    // be empty and joyinfo must be asked for each.
    for (int n = JOY_MAX; n > 0; --n)
        if (joys_[n - 1].connected)
            return n;
    return 0;
}

bool InputState::joyinfo(int n, JoyInfo& out) const
{
    std::lock_guard<std::mutex> l(lock_);
    if (n < 0 || n >= JOY_MAX || !joys_[n].connected)
        return false;
    out = joys_[n].info;
    return true;
}

bool InputState::joystate(int n, JoyState& out) const
{
    std::lock_guard<std::mutex> l(lock_);
    if (n < 0 || n >= JOY_MAX || !joys_[n].connected)
        return false;
    out = joys_[n].state;
    return true;
}

} // namespace plat
