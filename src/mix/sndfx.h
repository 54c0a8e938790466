// The effect bus: one bus (0), a reverb.  Every voice sends a share of
// its sound to it (the patch's effect level x the play's x the bus master
// level); once a mix block the sum runs through up to three chains of
// damped all-pass delay filters that an "FX" header describes, and the
// chains' outputs are added to the output channels.
//
// Header: "FX", version 0, a reserved byte, the filter counts of chains 0,
// 1 and 2, the decay setting b (feedback scaled by (b + 100) / 350), then
// 4 bytes a filter: delay in ms (u16 big-endian), all-pass gain g and
// damping d (i8, / 127).
#pragma once
#include <cstdint>

constexpr int SNDFX_HEADER = 8;
constexpr int SNDFX_FILTERBYTES = 4;
constexpr int SNDFX_CHAINS = 3;
constexpr int32_t SNDFX_IDLEBLOCKS = 2000;   // blocks without a send before the bus rests

// Bus types: 0 off, 1 the caller's header, any other the built-in one.
enum : int { SNDFX_OFF = 0, SNDFX_CALLER = 1, SNDFX_BUILTIN = 2 };

// The built-in header: four filters in chain 0, b = 250.
extern const uint8_t SNDFX_builtin[SNDFX_HEADER + 4 * SNDFX_FILTERBYTES];

// The bus master level, 0..127 (0 until the bus is set up).
extern int32_t SNDFX_masterlevel;

int SNDfxinitbus(int bus, int level, int type, const void* header, int32_t extra);
int SNDfxmasterlevel(int bus, int level);
int SNDfxlevel(int32_t handle, int bus, int level);

// A channel's effect send: patch level x play level x master level / 16129.
int32_t SNDFX_send(int patchfx, int playfx);
// Bytes a header takes, from its filter counts.
int32_t SNDFX_headersize(const uint8_t* header);
// The set-up of the bus for a type (-1: the type stored by SNDfxinitbus);
// the driver layer runs it at each start and with 0 when it is destroyed.
void SNDFX_setup(int type);

// The state tests look at: the delay lengths of the filters built (their
// count returned) and the blocks since the last send.
int SNDFX_delays(int32_t* lengths, int max);
int32_t SNDFX_idle();
// The mixer's hooks, while the bus is on.
void SNDFX_sendhook(int voice, const float* frames, int offset, int n, float level);
void SNDFX_processhook(float* const* acc, int channels, int n);
