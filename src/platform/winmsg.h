// Window messages with their Windows numbers and parameter layouts, as the
// window thread and its handlers expect them, and the queue that carries
// them from the backends (and from other threads) to the window thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace plat {

// Message numbers.
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SETTINGCHANGE = 0x001A,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_POWERBROADCAST = 0x0218,
    WM_USER = 0x0400,
};

// WM_ACTIVATE's low word.
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// WM_SYSCOMMAND's wParam (low four bits are the system's own).
enum : uint32_t {
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// Mouse messages' wParam: buttons and modifier keys down.
enum : uint32_t {
    MK_LBUTTON = 0x01,
    MK_RBUTTON = 0x02,
    MK_SHIFT = 0x04,
    MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10,
};

// Virtual-key codes (key messages' wParam).
enum : uint32_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
    VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
    VK_F1 = 0x70, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4, VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};

// Key messages' lParam: repeat count (bits 0-15), scan code (16-23),
// extended key (24), Alt down (29), key was down before (30), released (31).
inline uint32_t keylparam(unsigned scan, bool extended, unsigned repeat, bool altdown, bool wasdown, bool up)
{
    return (repeat & 0xFFFF) | ((scan & 0xFF) << 16) | ((uint32_t)extended << 24) | ((uint32_t)altdown << 29) |
           ((uint32_t)wasdown << 30) | ((uint32_t)up << 31);
}
inline unsigned lparam_repeat(uint32_t lp) { return lp & 0xFFFF; }
inline unsigned lparam_scan(uint32_t lp) { return (lp >> 16) & 0x7F; }   // bits 16-22
inline bool lparam_extended(uint32_t lp) { return (lp >> 24) & 1; }
inline bool lparam_alt(uint32_t lp) { return (lp >> 29) & 1; }

// Mouse messages' lParam: x in the low word, y in the high word (signed).
inline uint32_t makelparam(int lo, int hi) { return (uint32_t)(uint16_t)lo | ((uint32_t)(uint16_t)hi << 16); }
inline int lparam_x(uint32_t lp) { return (int16_t)(lp & 0xFFFF); }
inline int lparam_y(uint32_t lp) { return (int16_t)(lp >> 16); }

// One message.  'window' names the main window it was sent to (0: none,
// e.g. WM_QUIT), so handlers can ignore messages for an old window.
struct WinMsg {
    uint32_t window = 0;
    uint32_t message = 0;
    uint32_t wparam = 0;
    uint32_t lparam = 0;
};

// The thread-safe message queue of the main window.  Any thread posts; the
// window thread takes them in order.  Like a system queue it is bounded:
// a post into a full queue fails.
class MsgQueue {
public:
    static constexpr size_t LIMIT = 10000;

    bool post(const WinMsg& m);
    bool get(WinMsg& m);                        // does not wait
    bool wait(WinMsg& m, int timeout_ms);       // -1 waits for ever
    // Waits until a message is queued (without taking it), nudge() is
    // called, or the time runs out; true for a message or a nudge.
    bool waitnonempty(int timeout_ms);
    // The same, and until 'fd' has something to read (a backend's events
    // come on it); true for a message, a nudge or the descriptor.  One
    // thread at a time waits so.
    bool waitnonempty(int timeout_ms, int fd);
    // Any thread: ends a waitnonempty without a message (a frame to show).
    void nudge();
    size_t size() const;
    // Messages taken so far (get and wait).
    uint64_t taken() const;
    // Empty, with exactly 'handled' messages taken.
    bool drained(uint64_t handled) const;
    void clear();

    MsgQueue() = default;
    ~MsgQueue();
    MsgQueue(const MsgQueue&) = delete;
    MsgQueue& operator=(const MsgQueue&) = delete;

private:
    // Wakes a waiter on a descriptor (lock_ held).
    void wake();

    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::deque<WinMsg> q_;
    uint64_t taken_ = 0;
    bool nudged_ = false;
    int wakefd_ = -1;         // an eventfd, made for the first wait on a descriptor
    bool polling_ = false;    // a thread waits on it
};

} // namespace plat
