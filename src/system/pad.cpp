// Pad words from the input object through the controller maps, and the
// multimedia joystick path.
#include "system/pad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/registry.h"
#include "system/dinput.h"
#include "system/inputsvc.h"
#include "system/settings.h"

PadMapEntry padmaps[PAD_CONTROLLERS][PAD_MAPENTRIES];

// The index is the button number: entry i drives PAD_button(i), so reordering the table remaps the
// pad.
const uint8_t PAD_KEYBUTTONS[10] = {0x30, 0x31, 0x32, 0x22, 0x23, 0x24, 0x38, 0xB8, 0x39, 0x01};
// Up, down, left, right: the order of the dirs array in PAD_readkeyboard, which pairs the two by
// index.
const uint8_t PAD_KEYDIRS[4] = {0xC8, 0xD0, 0xCB, 0xCD};
// Keys that stand in for the buttons a joystick does not have; mapjoystick fills a map with them
// first.
const uint8_t PAD_FALLBACKKEYS[10] = {0xD3, 0xCF, 0xD1, 0xD2, 0xC7, 0xC9, 0xB8, 0x9D, 0x39, 0x01};

namespace {

CDirectInput* device() { return gamesettings.input; }

// Joysticks that can be read.
int joystickcount()
{
    // Comes out 0 without a device, so loops bounded by this count may use device() unchecked.
    CDirectInput* d = device();
    return d && d->joysticksok ? d->joystickcount : 0;
}

bool keydown(const CDirectInput& d, uint32_t key) { return key < 256 && (d.keystate[key] & 0x80); }

// n matters only for joystick entries; a key entry is tested on the keyboard whichever joystick's
// map holds it.
bool entrydown(const CDirectInput& d, int n, const PadMapEntry& e)
{
    if (e.kind == PADMAP_KEY)
        return keydown(d, e.code);
    return n >= 0 && n < DINPUT_MAXJOY && (d.joywords[n] & e.code) != 0;
}

void mapjoystick(PadMapEntry* map, int type)
{
    // Every button starts on its key, and the joystick's own buttons then replace the first ones.
    // With type 4, buttons 0-3 become joystick bits 0-3 and buttons 4-9 stay on keys.
    for (int i = 0; i < 10; i++)
        map[i] = {PAD_FALLBACKKEYS[i], PADMAP_KEY};
    // Type 2 puts its two bits on buttons 1 and 2 instead of 0 and 1; button 0 stays on its key.
    if (type == 2) {
        map[1] = {1u << 0, PADMAP_JOYMASK};
        map[2] = {1u << 1, PADMAP_JOYMASK};
        return;
    }
    for (int i = 0; i < std::min(type, 10); i++)
        map[i] = {1u << i, PADMAP_JOYMASK};
}

} // namespace

void PAD_initmaps()
{
    // Maps of joysticks that are not there stay all zero.
    memset(padmaps, 0, sizeof padmaps);
    CDirectInput* d = device();
    const int count = joystickcount();
    // Controller 4 stays the keyboard whatever the number of joysticks.
    for (int c = 0; c < PAD_KEYBOARD && c < count; c++)
        mapjoystick(padmaps[c], d->GetJoystickType(c));
    PadMapEntry* kb = padmaps[PAD_KEYBOARD];
    for (int i = 0; i < 10; i++)
        kb[i] = {PAD_KEYBUTTONS[i], PADMAP_KEY};
    // The keyboard's directions follow its ten buttons, in entries 10-13; joystick maps leave
    // these entries zero, as their directions come from the joystick word.
    for (int i = 0; i < 4; i++)
        kb[10 + i] = {PAD_KEYDIRS[i], PADMAP_KEY};
}

void PAD_setjoytypes()
{
    svc_ctlclearall();
    CDirectInput* d = device();
    const int count = joystickcount();
    for (int n = 0; n < count; n++) {
        const int t = d->GetJoystickType(n);
        // Only these types are set to 7; the others keep what svc_ctlclearall left.
        if (t == 2 || t == 4 || t == 6 || t == 8 || t >= 10)
            svc_ctlsettype(n, 7);
    }
}

// Updates the word in place: directions and buttons are rebuilt, bits 14-23 cleared and the top
// byte kept. Without a device or with n outside 0-3 the word is left as it was. Key entries use
// the key state already held, since ReadKeyboard is not called here.
void PAD_readjoystick(int n, PadWord* word)
{
    CDirectInput* d = device();
    if (!d || n < 0 || n >= PAD_KEYBOARD)
        return;
    d->ReadJoystick(n);
    const uint32_t jw = d->joywords[n];
    PadWord w = *word & ~PAD_DIRS;
    if (jw & JOYW_UP)
        w |= PAD_UP;
    if (jw & JOYW_DOWN)
        w |= PAD_DOWN;
    if (jw & JOYW_LEFT)
        w |= PAD_LEFT;
    if (jw & JOYW_RIGHT)
        w |= PAD_RIGHT;
    w &= ~PAD_BUTTONS;
    for (int i = 0; i < 10; i++)
        if (entrydown(*d, n, padmaps[n][i]))
            w |= PAD_button(i);
    *word = w & ~0xFFC000u;
}

int PAD_readkeyboard(int, PadWord* word)
{
    // Only the top byte survives from the last word, so released keys drop out by themselves.
    PadWord w = *word & 0xFF000000u;
    CDirectInput* d = device();
    if (d) {
        const PadMapEntry* kb = padmaps[PAD_KEYBOARD];
        for (int i = 0; i < 10; i++) {
            // Outside a match Enter is the pause (start) button; Escape backs out of screens.
            const uint32_t key = (i == 9 && !svc_inmatch()) ? (uint32_t)plat::DIK_RETURN : kb[i].code;
            if (keydown(*d, key))
                w |= PAD_button(i);
        }
        const uint32_t dirs[4] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT};
        for (int i = 0; i < 4; i++)
            if (keydown(*d, kb[10 + i].code))
                w |= dirs[i];
    }
    // Any direction or button also sets 0x10000: up alone gives 0x10001 in the low 24 bits, no key
    // gives 0.
    if (w & 0x3FFF)
        w = (w & ~0xFF0000u) | 0x10000;
    *word = w;
    return 1;
}

int PAD_updatekeyboard()
{
    CDirectInput* d = device();
    return d ? d->ReadKeyboard() : 0;
}

// The outputs are written only when 1 is returned. Both buttons share one number, the second
// weighted by 8.
int PAD_readmouse(int* dx, int* dy, int* buttons)
{
    CDirectInput* d = device();
    if (!d || !d->ReadMouse())
        return 0;
    *dx = d->mousedx;
    *dy = d->mousedy;
    *buttons = d->mousebuttons[0] + 8 * d->mousebuttons[1];
    return 1;
}

int PAD_anypressed()
{
    CDirectInput* d = device();
    if (!d)
        return 0;
    // Joystick maps may hold key entries, so the key state must be fresh before they are tested.
    d->ReadKeyboard();
    // The cap keeps n off the keyboard's map, which follows the joysticks' maps.
    const int count = std::min(joystickcount(), PAD_KEYBOARD);
    for (int n = 0; n < count; n++) {
        d->ReadJoystick(n);
        for (int i = 0; i < 10; i++)
            if (entrydown(*d, n, padmaps[n][i]))
                return 1;
    }
    return 0;
}

// ---- Multimedia joystick path ----

namespace {

struct MmJoy {
    bool asked = false;
    int count = 0;
    plat::JoyInfo caps[plat::JOY_MAX];
    bool capsok[plat::JOY_MAX] = {};
};
MmJoy mmjoy;

const char* const MEDIARESOURCES = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\MediaResources\\Joystick";
const char* const OEMPROPERTIES =
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\MediaProperties\\PrivateProperties\\Joystick\\OEM";
// The driver key the platform's joysticks report.
const char* const MMJOY_DRIVERKEY = "kesto.joy";

// Axis values as the multimedia functions give them (0..65535).
uint32_t axis(const plat::JoyState& s, int a) { return (uint32_t)std::clamp(s.axis[a], 0, 65535); }

} // namespace

// Must run before the other calls of this path, which refuse any n not below the stored count.
// Starting from an empty record leaves nothing of a joystick since removed. One whose info cannot
// be read still counts and can be polled, but JOYSTICK_devicename refuses it.
int JOYSTICK_count()
{
    mmjoy = MmJoy{};
    mmjoy.asked = true;
    plat::InputState* in = DINPUT_source();
    mmjoy.count = in ? std::min(in->joycount(), (int)plat::JOY_MAX) : 0;
    for (int n = 0; n < mmjoy.count; n++)
        mmjoy.capsok[n] = in->joyinfo(n, mmjoy.caps[n]);
    return mmjoy.count;
}

int JOYSTICK_getcount() { return mmjoy.count; }
void JOYSTICK_reset() { mmjoy = MmJoy{}; }

// Any output may be null, and none is written when 0 is returned.
int JOYSTICK_readpos(int n, uint32_t* buttons, uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* r, uint32_t* u,
                     uint32_t* v, uint32_t* pov)
{
    if (n < 0 || n >= mmjoy.count)
        return 0;
    plat::InputState* in = DINPUT_source();
    plat::JoyState s;
    if (!in || !in->joystate(n, s))
        return 0;
    if (buttons) {
        *buttons = 0;
        for (int b = 0; b < 32; b++)
            if (s.buttons[b] & 0x80)
                *buttons |= 1u << b;
    }
    // x, y, z, then the rudder (rz) and the fifth and sixth axes (rx, ry).
    uint32_t* outs[6] = {x, y, z, r, u, v};
    const int axes[6] = {0, 1, 2, 5, 3, 4};
    for (int i = 0; i < 6; i++)
        if (outs[i])
            *outs[i] = axis(s, axes[i]);
    // A centred hat reads 0xFFFF, as the multimedia functions report it.
    if (pov)
        *pov = s.pov[0] == plat::JOY_POV_CENTRED ? 0xFFFFu : s.pov[0];
    return 1;
}

// The bits have their own layout, not the pad word's: button 1 is 0x40 here and 0x20 there. A
// joystick that cannot be read gives 0, the same as one at rest.
uint32_t JOYSTICK_readmask(int n)
{
    uint32_t buttons, x, y;
    if (!JOYSTICK_readpos(n, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr))
        return 0;
    static const uint32_t masks[10] = {0x10, 0x40, 0x20, 0x80, 0x100, 0x200, 0x400, 0x100, 0x8000, 0x10000};
    uint32_t m = 0;
    for (int b = 0; b < 10; b++)
        if (buttons & (1u << b))
            m |= masks[b];
    // The dead zone is 8192 either side of the centre 32768: 24576 to 40960 sets no direction.
    if (x >= 40961)
        m |= 0x4;
    else if (x < 24576)
        m |= 0x8;
    if (y > 40960)
        m |= 0x2;
    else if (y < 24576)
        m |= 0x1;
    return m;
}

int JOYSTICK_devicename(int n, char* name, int namelen, int* buttons, int* axes)
{
    if (n < 0 || n >= mmjoy.count || !mmjoy.capsok[n] || !name || namelen <= 0)
        return 0;
    uint32_t b;
    // A trial read, so a joystick that no longer answers gets no name.
    if (!JOYSTICK_readpos(n, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return 0;
    const plat::JoyInfo& caps = mmjoy.caps[n];
    std::string found;
    const std::string key = std::string(MEDIARESOURCES) + "\\" + MMJOY_DRIVERKEY + "\\CurrentJoystickSettings";
    char value[64];
    // The registry counts joysticks from 1: n = 0 looks up "Joystick1OEMName".
    snprintf(value, sizeof value, "Joystick%d%s", n + 1, "OEMName");
    // The first value names a key under the OEM branch, whose own OEMName is the readable name. If
    // that second look-up fails the first value is used, and if the first fails, the name in caps.
    if (plat::reg_getstring(key, value, found) && !found.empty()) {
        std::string oem;
        if (plat::reg_getstring(std::string(OEMPROPERTIES) + "\\" + found, "OEMName", oem) && !oem.empty())
            found = oem;
    }
    if (found.empty())
        found = caps.name;
    // Cuts a long name to namelen - 1 characters and ends it with a NUL.
    snprintf(name, (size_t)namelen, "%s", found.c_str());
    if (buttons)
        *buttons = caps.buttons;
    if (axes)
        *axes = caps.axes;
    return 1;
}

uint32_t JOYSTICK_readpair()
{
    uint32_t w = 0;
    // With every output null the read is a mere presence test; joystick 1 alone gives 0xC.
    for (int n = 0; n < 2; n++)
        if (JOYSTICK_readpos(n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
            w |= 0x3u << (2 * n);
    return w;
}

uint32_t JOYSTICK_readpairbuttons()
{
    uint32_t w = 0;
    for (int n = 0; n < 2; n++) {
        uint32_t b;
        // Joystick 1 with only its second button down has b = 2, which lands as 0x8.
        if (JOYSTICK_readpos(n, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
            w |= (b & 0x3u) << (2 * n);
    }
    return w;
}
