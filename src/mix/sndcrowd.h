// The crowd engine: up to 8 looping patches of one bank play under the
// match all the time, and a 100 Hz service moves a crowd level (0..511)
// that sets each loop's volume and pitch through curves in the crowd file.
// The level drifts between random lows and highs on its own; crowd events
// push it up to a peak and let it decay; the game can steer it with a
// controller value blended in by a fixed share.  Pause and resume fade
// the whole crowd out and in.
//
// Crowd file ("CRDl" version 2, little-endian): a 360-byte header (levels,
// times, loop patches, 16 event records, then per loop the offsets from
// their own fields to a volume curve and a pitch curve of 512 signed bytes
// each).  The file is read in place; the offsets stay offsets.
#pragma once
#include <atomic>
#include <cstdint>

#include "mix/sndimage.h"

constexpr int SNDCROWD_LOOPS = 8;
constexpr int SNDCROWD_EVENTS = 16;
constexpr int SNDCROWD_LEVELS = 512;
constexpr int32_t SNDCROWD_HEADER = 360;

enum : int {
    SNDCROWD_OFF = 0,       // not set up
    SNDCROWD_SETUP = 1,
    SNDCROWD_RUNNING = 2,
    SNDCROWD_PAUSED = 3,
    SNDCROWD_PAUSING = 4,
};

// Phases of the level machine.
enum : int { SNDCROWD_EVENTRISE = 0, SNDCROWD_EVENTDECAY = 1, SNDCROWD_DRIFTUP = 2, SNDCROWD_DRIFTDOWN = 3 };

struct SNDCROWD {
    std::atomic<int> state;
    int bank;
    SNDIMAGE file;
    int event;                         // the last event that pushed the level
    int phase;
    std::atomic<int32_t> volcurrent;   // 16.16, 0..127
    std::atomic<int32_t> volstep;
    std::atomic<int32_t> voltarget;
    std::atomic<int32_t> resumevol;    // 0..127
    int loopsstarted;
    int32_t share;                     // of the controller, out of 512
    int32_t complement;
    int32_t smoothed;                  // controller level, moving 4 a tick
    int32_t level;                     // 16.16, 0..511
    int32_t target;
    int32_t step;
    std::atomic<int32_t> requested;    // controller level asked for
    int32_t mixed;
    int32_t handles[SNDCROWD_LOOPS];
    uint8_t lastvol[SNDCROWD_LOOPS];   // 255: none sent
    uint8_t lastbend[SNDCROWD_LOOPS];
};
extern SNDCROWD sndcrowd;

// 'bytes' is the file's size: a header or curve outside it is refused (-8).
int SNDcrowdinit(int bank, void* file, int32_t bytes);
int SNDcrowdstart(int vol);
int SNDcrowdevent(int event);
int SNDcrowdcontrol(int level);
int SNDcrowdvol(int vol);
int SNDcrowdpause(int ticks);
int SNDcrowdresume(int ticks);
int SNDcrowdstop();
int SNDcrowdrestore();

// The 100 Hz service.
void SNDCROWD_service();
// A loop's volume (which 0) or pitch (1) curve, checked against the file;
// null when it does not lie inside.
const int8_t* SNDCROWD_curve(const SNDIMAGE* file, int loop, int which);
