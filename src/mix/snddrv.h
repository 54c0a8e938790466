// The sound driver layer: binds the outside driver library, reads its
// capabilities into the options, starts and stops it, and runs the
// service thread that lets it serve its buffers.
#pragma once
#include <cstdint>

#include "mix/snddrvabi.h"
#include "mix/sndsys.h"

// The driver library's name, looked up in the program's folder.
extern const char* SNDDRV_libname;
// A driver linked into the program (tests and tools) in place of the
// library: its entry points by their exported names.  Null: the library
// is loaded.
extern void* (*SNDDRV_builtin)(const char* name);

// 0 bound (or already bound); failures are fatal.
int SNDDRV_loaddll();
void SNDDRV_unloaddll();
// First call: binds the driver, reads its capabilities and sets the option
// defaults; negative on failure.  Later calls return 0.
int SNDDRV_open(SNDOPTS* opts);
// Limits the settings to the driver's capabilities.
void SNDDRV_clamp(SNDOPTS* opts);
int SNDDRV_create();
int SNDDRV_start();
void SNDDRV_stop();
void SNDDRV_destroy();
// 1 while the service runs.
int SNDDRV_serviceactive();
// Stepped service (fast pace, set before the start): no service thread;
// the game clock's steps serve the driver instead, each through
// SNDDRV_step, so what it plays follows the game's time exactly whatever
// the machine's load.  Needs a driver that takes the game's clock; with
// one that does not, the thread serves as in real pace.
void SNDDRV_setstepped(int on);
// One service pass of a stepped service (nothing otherwise).
void SNDDRV_step();

// The callbacks given to the driver.
void SNDDRV_mix(int16_t** dest, int32_t frames);
void SNDDRV_vector3d(int32_t direction, int32_t elevation, float* out3);
int32_t SNDDRV_convertsample(const void* src, int32_t srcrep, int32_t first, int32_t last, int32_t frames,
                             void* dst, int32_t dstrep);

// Splits interleaved stereo data in place: the left channel's samples
// first, then the right one's (16-bit, 8-bit and ADPCM representations).
void SNDDRV_deinterleave(void* data, int32_t rep, int32_t frames);

// Driver entries other parts use (null until bound).
struct SNDDRVENTRIES {
    VZRSND_fxinit fxinit;
    VZRSND_create3dbuf create3dbuf;
    VZRSND_removebuf removebuf;
    VZRSND_play3d play3d;
    VZRSND_pos3d pos3d;
    VZRSND_chanint vol;
    VZRSND_chanint fxlevel;
    VZRSND_chanint rate;
    VZRSND_stopbuf stopbuf;
};
extern SNDDRVENTRIES snddrv;

// The effect bus set-up the effect module leaves for the driver start:
// run there when set, told "off" (type 0) by SNDDRV_destroy.
extern void (*SNDDRV_fxpending)(int type);
