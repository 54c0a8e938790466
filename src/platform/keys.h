// The keyboard's keys by name, PC set-1 scan code and virtual-key code.
//
// A key is named here by its DirectInput key code: the set-1 scan code, with
// 0x80 added for the extended keys (the right-hand Ctrl and Alt, the arrow
// and editing block, keypad Enter and /).  So Up is 0xC8, right Alt 0xB8.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct KeyInfo {
    const char* name;   // "ESCAPE", "A", "LSHIFT", "UP", ...
    uint8_t dik;        // DirectInput key code
    uint8_t vk;         // virtual key (left/right variants for the modifiers)
};

// Key codes used by the input layer itself.
enum : uint8_t {
    DIK_ESCAPE = 0x01, DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D, DIK_LSHIFT = 0x2A,
    DIK_RSHIFT = 0x36, DIK_LMENU = 0x38, DIK_SPACE = 0x39, DIK_CAPITAL = 0x3A,
    DIK_F10 = 0x44, DIK_NUMLOCK = 0x45, DIK_SCROLL = 0x46, DIK_RCONTROL = 0x9D, DIK_RMENU = 0xB8,
    DIK_UP = 0xC8, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_DOWN = 0xD0,
};

// The key of a DirectInput code, or null for a code no key has.
const KeyInfo* key_bydik(unsigned dik);
// The key of a name, without regard to case, with or without "VK_" or
// "DIK_"; a few friendly aliases ("ESC", "ENTER", "CTRL", "ALT") too.
const KeyInfo* key_byname(const std::string& name);

// The virtual key a key message carries: the modifiers as VK_SHIFT,
// VK_CONTROL and VK_MENU, as the system reports them.
uint8_t key_msgvk(const KeyInfo& k);

// The character a key gives on a US keyboard, as the system's translation
// of a key-down makes WM_CHAR: 0 for keys without one.
unsigned key_char(unsigned dik, bool shift, bool ctrl, bool capslock);

} // namespace plat
