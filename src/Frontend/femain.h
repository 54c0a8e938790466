// The front end's main loop: one run between matches (FE_enter), its
// services opened and closed, frames paced by the secondary timer (a frame
// every 3 library ticks, 33 1/3 a second), the frame's input and drawing,
// and the match it prepares before it returns.
//
//     FE_resetState();              // program start
//     FE_enter();                   // a run, inside the shell's arena mark
//     FE_getExitCode();             // 0 stay, 1 quit, else play a match
#pragma once
#include <cstdint>

// Exit codes.
enum : int { FE_EXIT_STAY = 0, FE_EXIT_QUIT = 1, FE_EXIT_PLAY = 2 };

// Program start: first entry, exit code 0, the second fade level 255, the
// in-match state and the graphics record cleared.  Reads the maintainer's
// KESTO_FE_START=SCnn[,SCmm] (the first run's screen and the later runs'
// in place of "SC04" and "SC05"); a bad value stops the program naming it.
void FE_resetState();
// One whole run (FEMAIN); 1.
int FE_enter();
int FEMAIN();
int FE_getExitCode();
void FE_setExitCode(int code);
// 0 at program start, 2 once the first run began (0 and 1: first entry).
uint16_t FE_firstEntryState();

void FE_openFrontEnd();
void FE_closeFrontEnd();
int FE_isOpen();

// One frame: wait for it, then its input and the screen's tick.
void FE_tick();
// Draws the frame and shows it.
void FE_render();
// The end of a drawn frame: system tasks and the menu music.
void FE_frameEnd();
// The secondary timer's callback; returns the input flow test's answer or
// 0 (a TIMERSLOT calls it through a wrapper).
int FE_frameCallback();
// Frames the timer gave since the run started.
uint32_t FE_getFrameCount();
// The frame callback on the secondary timer, and off again (the in-match
// front end's own frames; FE_enter runs its own).
void FE_startFrames();
void FE_stopFrames();

void FE_loadDatabase(int language);
void FE_unloadDatabase();
void FE_setupAudio();
void FE_startMusic();
void FE_stopMusic();

// The screens of the first and the later runs (KESTO_FE_START or "SC04"
// and "SC05").
const char* FE_firstScreen();
const char* FE_laterScreen();

// ---- Pads (fepad.cpp) ----

// The frame's pad pass: the control interface's record and the events of
// presses and repeats.
void FE_processInput();
void FE_readPads();
// Once per event, the pad word in front-end bits (1 up, 2 down, 4 right, 8
// left, 0x10 A, 0x20 B, 0x40 camera left, 0x80 Start, ...); 0 without.
uint32_t FE_takePadEdges();
uint32_t FE_takePadHeld();
uint32_t FE_mapPadBits(uint32_t word);
// Mode 1: a held button does not block a press, and a press repeats sooner.
void FE_setPadRepeatMode(int mode);
// Clears the button bits of the frame's pad word (entering a screen).
void FE_clearPadButtons();
// Forgets every press (program start and the tests).
void FE_resetPads();
// The buttons down now count as held, not pressed, until let go.
void FE_ignoreHeldPads();
