// The pad layer: the input devices turned into pad words, the one
// controller format the match, the menus and the front end read, through a
// controller map per joystick and one for the keyboard.  Beside it the
// older multimedia joystick path.
#pragma once
#include <cstdint>

// Pad word: directions in bits 0-3, buttons 0-9 in bits 4-13, an extra byte
// in bits 14-21.
using PadWord = uint32_t;
enum : uint32_t { PAD_UP = 0x1, PAD_DOWN = 0x2, PAD_LEFT = 0x4, PAD_RIGHT = 0x8, PAD_DIRS = 0xF,
                  PAD_BUTTONS = 0x3FF0, PAD_PAUSE = 0x2000, PAD_KEYBOARDDOWN = 0x4000 };
constexpr uint32_t PAD_button(int i) { return 1u << (4 + i); }

// Controller maps: 0-3 the joysticks, 4 the keyboard.
constexpr int PAD_CONTROLLERS = 5;
constexpr int PAD_KEYBOARD = 4;
constexpr int PAD_MAPENTRIES = 16;
enum : uint32_t { PADMAP_KEY = 0, PADMAP_JOYMASK = 1 };
struct PadMapEntry {
    uint32_t code;
    uint32_t kind;
};
extern PadMapEntry padmaps[PAD_CONTROLLERS][PAD_MAPENTRIES];

extern const uint8_t PAD_KEYBUTTONS[10];
extern const uint8_t PAD_KEYDIRS[4];
extern const uint8_t PAD_FALLBACKKEYS[10];

// The input object they read is gamesettings.input.
void PAD_initmaps();
void PAD_setjoytypes();
void PAD_readjoystick(int n, PadWord* word);
int PAD_readkeyboard(int unused, PadWord* word);
int PAD_updatekeyboard();
int PAD_readmouse(int* dx, int* dy, int* buttons);
int PAD_anypressed();

// ---- Multimedia joystick path ----
// Button bits 1..10 and directions of JOYSTICK_readmask.
int JOYSTICK_count();
int JOYSTICK_readpos(int n, uint32_t* buttons, uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* r, uint32_t* u,
                     uint32_t* v, uint32_t* pov);
uint32_t JOYSTICK_readmask(int n);
int JOYSTICK_devicename(int n, char* name, int namelen, int* buttons, int* axes);
// Joysticks 0 and 1 in one word: presence 0x3 / 0xC, each with its two lowest buttons.
uint32_t JOYSTICK_readpair();
uint32_t JOYSTICK_readpairbuttons();
// The count JOYSTICK_count stored (0 until it runs).
int JOYSTICK_getcount();
void JOYSTICK_reset();
