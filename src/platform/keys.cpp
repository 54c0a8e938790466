// Key table: names, DirectInput codes and virtual keys.
#include "platform/keys.h"

#include "platform/winmsg.h"

#include <cctype>
#include <cstring>

namespace plat {

// Translates between key names, DirectInput codes, virtual keys and characters. The lookups by
// code and by name scan this one table and return pointers into it, so the results stay valid for
// the life of the program and are not to be freed. The code identifies a key, while the virtual
// key may not: RETURN and NUMPADENTER share VK_RETURN. The message key is derived from an entry
// found this way, whereas characters come from separate tables indexed by scan code.
static const KeyInfo g_keys[] = {
    {"ESCAPE", 0x01, VK_ESCAPE},
    {"1", 0x02, '1'}, {"2", 0x03, '2'}, {"3", 0x04, '3'}, {"4", 0x05, '4'}, {"5", 0x06, '5'},
    {"6", 0x07, '6'}, {"7", 0x08, '7'}, {"8", 0x09, '8'}, {"9", 0x0A, '9'}, {"0", 0x0B, '0'},
    {"MINUS", 0x0C, VK_OEM_MINUS}, {"EQUALS", 0x0D, VK_OEM_PLUS}, {"BACK", 0x0E, VK_BACK},
    {"TAB", 0x0F, VK_TAB},
    {"Q", 0x10, 'Q'}, {"W", 0x11, 'W'}, {"E", 0x12, 'E'}, {"R", 0x13, 'R'}, {"T", 0x14, 'T'},
    {"Y", 0x15, 'Y'}, {"U", 0x16, 'U'}, {"I", 0x17, 'I'}, {"O", 0x18, 'O'}, {"P", 0x19, 'P'},
    {"LBRACKET", 0x1A, VK_OEM_4}, {"RBRACKET", 0x1B, VK_OEM_6}, {"RETURN", 0x1C, VK_RETURN},
    {"LCONTROL", 0x1D, VK_LCONTROL},
    {"A", 0x1E, 'A'}, {"S", 0x1F, 'S'}, {"D", 0x20, 'D'}, {"F", 0x21, 'F'}, {"G", 0x22, 'G'},
    {"H", 0x23, 'H'}, {"J", 0x24, 'J'}, {"K", 0x25, 'K'}, {"L", 0x26, 'L'},
    {"SEMICOLON", 0x27, VK_OEM_1}, {"APOSTROPHE", 0x28, VK_OEM_7}, {"GRAVE", 0x29, VK_OEM_3},
    {"LSHIFT", 0x2A, VK_LSHIFT}, {"BACKSLASH", 0x2B, VK_OEM_5},
    {"Z", 0x2C, 'Z'}, {"X", 0x2D, 'X'}, {"C", 0x2E, 'C'}, {"V", 0x2F, 'V'}, {"B", 0x30, 'B'},
    {"N", 0x31, 'N'}, {"M", 0x32, 'M'},
    {"COMMA", 0x33, VK_OEM_COMMA}, {"PERIOD", 0x34, VK_OEM_PERIOD}, {"SLASH", 0x35, VK_OEM_2},
    {"RSHIFT", 0x36, VK_RSHIFT}, {"MULTIPLY", 0x37, VK_MULTIPLY}, {"LMENU", 0x38, VK_LMENU},
    {"SPACE", 0x39, VK_SPACE}, {"CAPITAL", 0x3A, VK_CAPITAL},
    {"F1", 0x3B, VK_F1}, {"F2", 0x3C, VK_F1 + 1}, {"F3", 0x3D, VK_F1 + 2}, {"F4", 0x3E, VK_F1 + 3},
    {"F5", 0x3F, VK_F1 + 4}, {"F6", 0x40, VK_F1 + 5}, {"F7", 0x41, VK_F1 + 6}, {"F8", 0x42, VK_F1 + 7},
    {"F9", 0x43, VK_F1 + 8}, {"F10", 0x44, VK_F10},
    {"NUMLOCK", 0x45, VK_NUMLOCK}, {"SCROLL", 0x46, VK_SCROLL},
    {"NUMPAD7", 0x47, VK_NUMPAD0 + 7}, {"NUMPAD8", 0x48, VK_NUMPAD0 + 8}, {"NUMPAD9", 0x49, VK_NUMPAD9},
    {"SUBTRACT", 0x4A, VK_SUBTRACT},
    {"NUMPAD4", 0x4B, VK_NUMPAD0 + 4}, {"NUMPAD5", 0x4C, VK_NUMPAD0 + 5}, {"NUMPAD6", 0x4D, VK_NUMPAD0 + 6},
    {"ADD", 0x4E, VK_ADD},
    {"NUMPAD1", 0x4F, VK_NUMPAD0 + 1}, {"NUMPAD2", 0x50, VK_NUMPAD0 + 2}, {"NUMPAD3", 0x51, VK_NUMPAD0 + 3},
    {"NUMPAD0", 0x52, VK_NUMPAD0}, {"DECIMAL", 0x53, VK_DECIMAL},
    {"OEM_102", 0x56, VK_OEM_102}, {"F11", 0x57, VK_F11}, {"F12", 0x58, VK_F12},
    {"NUMPADENTER", 0x9C, VK_RETURN}, {"RCONTROL", 0x9D, VK_RCONTROL}, {"DIVIDE", 0xB5, VK_DIVIDE},
    {"SNAPSHOT", 0xB7, VK_SNAPSHOT}, {"RMENU", 0xB8, VK_RMENU}, {"PAUSE", 0xC5, VK_PAUSE},
    {"HOME", 0xC7, VK_HOME}, {"UP", 0xC8, VK_UP}, {"PRIOR", 0xC9, VK_PRIOR},
    {"LEFT", 0xCB, VK_LEFT}, {"RIGHT", 0xCD, VK_RIGHT}, {"END", 0xCF, VK_END},
    {"DOWN", 0xD0, VK_DOWN}, {"NEXT", 0xD1, VK_NEXT}, {"INSERT", 0xD2, VK_INSERT},
    {"DELETE", 0xD3, VK_DELETE}, {"LWIN", 0xDB, VK_LWIN}, {"RWIN", 0xDC, VK_RWIN}, {"APPS", 0xDD, VK_APPS},
};

// Other spellings, compared after upper-casing and after a "VK_" or "DIK_" prefix is removed, so
// they are written here without one: "VK_OEM_PLUS" arrives as "OEM_PLUS" and becomes "EQUALS".
// Each target must be spelled exactly as in g_keys, or the alias finds nothing.
static const struct {
    const char* alias;
    const char* name;
} g_aliases[] = {
    {"ESC", "ESCAPE"}, {"ENTER", "RETURN"}, {"BACKSPACE", "BACK"}, {"SHIFT", "LSHIFT"},
    {"CTRL", "LCONTROL"}, {"CONTROL", "LCONTROL"}, {"ALT", "LMENU"}, {"MENU", "LMENU"},
    {"RCTRL", "RCONTROL"}, {"LCTRL", "LCONTROL"}, {"LALT", "LMENU"}, {"RALT", "RMENU"},
    {"CAPSLOCK", "CAPITAL"}, {"PGUP", "PRIOR"}, {"PAGEUP", "PRIOR"}, {"PGDN", "NEXT"},
    {"PAGEDOWN", "NEXT"}, {"SYSRQ", "SNAPSHOT"}, {"SCROLLLOCK", "SCROLL"}, {"OEM_MINUS", "MINUS"},
    {"OEM_PLUS", "EQUALS"}, {"OEM_COMMA", "COMMA"}, {"OEM_PERIOD", "PERIOD"},
};

const KeyInfo* key_bydik(unsigned dik)
{
    for (const KeyInfo& k : g_keys)
        if (k.dik == dik)
            return &k;
    return nullptr;
}

// Brings the name to the table's form in three steps whose order matters: upper case, prefix off,
// alias replaced. So "vk_enter" becomes "VK_ENTER", then "ENTER", then "RETURN". An empty or
// unknown name gives null.
const KeyInfo* key_byname(const std::string& name)
{
    std::string n;
    for (char c : name)
        n += (char)toupper((unsigned char)c);
    if (n.rfind("VK_", 0) == 0)
        n.erase(0, 3);
    else if (n.rfind("DIK_", 0) == 0)
        n.erase(0, 4);
    // The loop runs on after a match, so a target that were itself an alias further down would be
    // replaced again; no present target is an alias.
    for (const auto& a : g_aliases)
        if (n == a.alias)
            n = a.name;
    for (const KeyInfo& k : g_keys)
        if (n == k.name)
            return &k;
    return nullptr;
}

// Folds the left and right modifiers into one code; other keys keep their own.
uint8_t key_msgvk(const KeyInfo& k)
{
    switch (k.vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return k.vk;
    }
}

// Keypad keys are answered first, then the main block by table, where Ctrl takes precedence over
// Shift and Caps Lock. A result of 0 means no character.
unsigned key_char(unsigned dik, bool shift, bool ctrl, bool capslock)
{
    // Unshifted and shifted characters of the main block, by scan code 0..0x39.
    static const char plain[] = "\0\x1b" "1234567890-=\b\t" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0*\0 ";
    // Must match the table above position by position: index 0x02 is '1' there and '!' here. The
    // pieces are separate literals because in the first table the digits after \x1b would
    // otherwise be read as part of the hex escape.
    static const char shifted[] = "\0\x1b" "!@#$%^&*()_+\b\t" "QWERTYUIOP{}\r\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0*\0 ";
    // 0x3A characters plus the closing NUL; a character added or lost in either table would shift
    // the keys after it, and this stops the build.
    static_assert(sizeof(plain) == 0x3A + 1 && sizeof(shifted) == 0x3A + 1);
    switch (dik) {
    // These codes lie beyond the tables, so they are handled before the bound check. The modifiers
    // are not looked at: 0x48 gives '8' with or without Shift or Ctrl.
    case 0x47: case 0x48: case 0x49: return '7' + (dik - 0x47);
    case 0x4B: case 0x4C: case 0x4D: return '4' + (dik - 0x4B);
    case 0x4F: case 0x50: case 0x51: return '1' + (dik - 0x4F);
    case 0x52: return '0';
    case 0x53: return '.';
    case 0x4A: return '-';
    case 0x4E: return '+';
    case 0xB5: return '/';
    case 0x9C: return '\r';
    default: break;
    }
    // Keeps the index inside the tables; function keys and the remaining extended keys end here.
    if (dik >= 0x3A)
        return 0;
    unsigned c = (unsigned char)plain[dik];
    bool letter = c >= 'a' && c <= 'z';
    // Ctrl with a letter gives its place in the alphabet, so Ctrl+C is 3, whatever Shift and Caps
    // Lock say. Return, Backspace and Escape keep their codes and the rest give 0.
    if (ctrl)
        return letter ? c - 'a' + 1 : (c == '\r' || c == '\b' || c == 0x1b ? c : 0);
    // Shift and Caps Lock cancel each other for letters. For other keys Caps Lock plays no part,
    // as the last line shows.
    if (letter)
        return (shift != capslock) ? c - 'a' + 'A' : c;
    return (unsigned char)(shift ? shifted[dik] : plain[dik]);
}

} // namespace plat
