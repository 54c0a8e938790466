// The game's pace.  Real pace runs on the real clock, as a player sees it.
// Fast pace (KESTO_PACE=fast, the default when neither pictures nor sound
// reach a person: video null, sound null or written to a WAV file) puts
// one virtual clock under the library timer, the game's tick count and
// performance counter, the processor's counter, the input script and the
// sound service: it moves only when the game's own thread (the one that
// set the pace up: the frame loops') waits on it or steps it, other threads'
// waits waiting for those steps, so a headless run takes what the machine
// needs and comes out the same every time, its WAV file too.  KESTO_SEED fixes the seed the
// game would take from the time of day.
#pragma once
#include <cstdint>

struct PaceChoice {
    int fast;             // 1: the virtual clock
    uint32_t frametime;   // fast pace: game milliseconds a drawn frame steps the clock
};

constexpr uint32_t PACE_FRAMETIME = 33;

// KESTO_PACE's value ("real", "fast", "fast:MS"; null or empty: the
// default).  0 with *out at the default for a value it does not know.
int PACE_parse(const char* value, int defaultfast, PaceChoice* out);
// 1 when fast pace is the default: video null and sound null, to a WAV file
// or switched off by the command file, and no link asked for (a linked game
// runs in real pace: the peer's input and the link's time-outs follow the
// real clock).
int PACE_defaultfast(int audiooff, int linked = 0);

// Chooses the pace from the environment and, in fast pace, installs the
// virtual clock.  Start-up calls it once, before the library starts the
// timer and opens the main window.
void PACE_setup(int audiooff, int linked = 0);
// A headless run that opens a link goes on in real pace: with fast pace
// only the default (KESTO_PACE unset), the virtual clock follows the wall
// clock from its present reading (no timer sees time run backwards).  1
// when it switched now.
int PACE_goreal();
// The virtual clock follows the wall clock.
int PACE_isfollowing();
// Back to the real clock (tests).
void PACE_restore();
int PACE_isfast();
// In fast pace: the input script's events due by the game clock, for the
// input poll to read first, and their messages handled by the window thread
// (which then plays no script itself: its real-time moments would make a
// press fall on a frame by chance).
void PACE_catchupinput();
uint32_t PACE_frametime();
// The frame loop's step of the virtual clock (nothing in real pace).
void PACE_advance(uint32_t ms);

// The game clock in milliseconds (virtual in fast pace).
uint32_t PACE_nowms();

// The seed the game takes from the time of day: KESTO_SEED when set.
uint32_t PACE_seed();
