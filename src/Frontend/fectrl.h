// The front end's control interface: one numbered command entry through
// which the front end reads the input layer's pads, keys and mouse.  A
// poll builds the front-end input record (8 words): word 2 the mouse (x
// bits 0-10, y 11-20, right held 21, left held 22), word 3 the pad with
// auto-repeat (low half) and held (high half), directions 1 up, 2 down, 4
// right, 8 left, buttons in bits 4-13.
//
//     FE_controlCommand(0, nullptr, 0);          // open
//     FE_controlCommand(2, nullptr, 0);          // poll, every frame
//     FE_controlCommand(3, nullptr, 0);          // latch
//     uint32_t rec[8];
//     FE_controlCommand(4, rec, 0);              // this frame's record
#pragma once
#include <cstdint>

constexpr int FE_INPUTWORDS = 8;

int32_t FE_controlCommand(int command, void* pointer, int value);

// ---- Keys ----

// Typematic: a new key at once, the same key again after 1000 ms, then
// every 500 ms.
int FE_keyReady();
// The pending key when ready (0 otherwise).
uint32_t FE_takeKey();
// 1: keys and the keyboard's slot move through the menus; 0 while a text
// entry takes the keys.
void FE_setKeyNavigation(int on);
int FE_getKeyNavigation();
// Forgets the pending key.
void FE_dropKey();

// ---- Slots, mouse, joysticks ----

// The controller slot whose pad drives the menus.
void FE_setControlSlot(int slot);
int FE_getControlSlot();
// Mouse code 0 (left button) or 1 (right): 0 up, 1 pressed, 2 held, 3
// released after a hold, 4 clicked; 0 while the front end has no mouse.
int FE_getMouseCode(int i);
void FE_setMouseCode(int i, int value);
void FE_getMousePosition(int* x, int* y);
// One controller slot's pad word in front-end bits (bit 31: an extra
// button).
uint32_t FE_readSlotPad(int slot);
// The pad word bits of a slot's pad in front-end bits.
uint32_t FE_mapSlotBits(uint32_t pad);
int FE_getJoystickCount();
// Clears the input device's mouse motion and both buttons.
void FE_clearMouse();

// The input layer's slot read (CTRL_selectinput); the tests put their own.
using FeSlotReader = uint32_t (*)(int slot);
void FE_setSlotReader(FeSlotReader reader);
// Closed, every counter and key cleared (program start and the tests).
void FE_resetControls();
// The key FE_takeKey would give, left waiting (0 when none is ready).
uint32_t FE_peekKey();
// The keyboard's own pad word in front-end bits (the keyboard is a pad of
// its own slot, whichever slot drives the menus).
uint32_t FE_readKeyboardPad();
