// Sound channels: the channel table, allocation with stealing, play
// handles and groups, the per-play controls, the channel work of the
// 100 Hz service (volume ramps, envelopes, modulation) and the mix volume
// and pitch of a channel.
#pragma once
#include <cstdint>

#include "mix/sndsys.h"

constexpr int SNDCHAN_MAX = 32;
constexpr int SNDCHAN_NEVERSTOLEN = 101;   // priorities from here on are never stolen

enum : uint8_t { SNDCHAN_FREE = 0, SNDCHAN_BUSY = 1, SNDCHAN_ENDED = 2 };

struct SNDCHANNEL {
    int32_t handle;          // play handle; -1 on a secondary channel
    int8_t secondaries[3];   // on a multi-channel sample's first channel: channels 2..4
    uint16_t patch;
    int8_t bank;
    uint8_t state;           // free, busy, or ended but kept for its group
    uint8_t priority;
    uint32_t tick;           // of allocation (busy) or release (free)
    int32_t volstep;         // play volume, 16.16 (0..127), and its ramp
    int32_t voltarget;
    int32_t volcurrent;
    int32_t envstep;         // envelope level, 16.16 (0..127)
    int32_t envcurrent;
    int32_t envcountdown;    // ticks left in the segment; negative: held
    int8_t patchvol;         // timbre volume x velocity / 127
    int8_t mixvol;
    int8_t patchpan;
    uint8_t bend;
    int8_t segcount;
    int8_t segment;
    int8_t relsegment;
    int8_t panspread;
    uint8_t patchfx;         // effect level of the patch and of the play (bus 0)
    uint8_t playfx;
    uint8_t groupmaster;
    uint8_t groupid;         // 0: no group
    uint8_t modlen[2];       // volume and pitch modulation tables
    uint8_t modstep[2];
    int8_t primary;          // on a secondary channel: the first channel
    uint8_t pan;             // the play's pan
    uint16_t stretch;
    const uint8_t* envelope; // pairs of 32-bit (duration, level)
    const int8_t* volmap;
    const int8_t* panmap;
    const int8_t* bendmap;
    const int8_t* volmod;
    const int8_t* pitchmod;
    int16_t pitchdepth;
    uint16_t bendrange;      // cents
    int16_t basepitch;       // cents
    uint16_t pitchratio;     // 4.12; 0 = to be recomputed
    uint16_t pitchmul;       // 4.12 from the request
    uint16_t rateratio;      // pitch ratio x multiplier / 4096
};

enum { SNDMOD_VOL = 0, SNDMOD_PITCH = 1 };

// The envelope a timbre without one plays: one held segment at 127.
extern const uint8_t SNDCHAN_defaultenvelope[8];

inline SNDCHANNEL* SNDCHAN_table()
{
    return static_cast<SNDCHANNEL*>(sndsys.channels);
}
inline int SNDCHAN_count()
{
    return sndsys.opts.voices;
}

// Installs the channel work in the core's hooks and resets the handle
// generation (from SNDSYS_create).
void SNDCHAN_init();

// The channel a play handle names, or -1 when it names no play.
int SNDCHAN_find(int32_t handle);
// Channels of the group a valid handle names, in table order; returns the
// count.
int SNDCHAN_group(int32_t handle, int* channels);

int iSNDallocchan(uint32_t mask, int count, int priority, int32_t* handle);
void iSNDfreechan(int channel);

int SNDstop(int32_t handle);
int SNDdone(int32_t handle);
int SNDvol(int32_t handle, int vol);
int SNDautovol(int32_t handle, int ticks, int target);
int SNDpan(int32_t handle, int pan);
// SNDvol and SNDpitchbend for callers that hold the sound lock (the 100 Hz
// clients): no range checks, no lock.
int iSNDvol(int32_t handle, int vol);
int iSNDpitchbend(int32_t handle, int bend);
int SNDpitchbend(int32_t handle, int bend);
int SNDpos3d(int32_t handle, int direction, int elevation);
int iSNDreleasechan(int32_t handle);

// The channel's pan after spread, patch pan and pan map.
int SNDCHAN_effectivepan(const SNDCHANNEL* ch);
// Starts envelope segment 'segment' (stops the play past the last one,
// except for a play's first segment); 0 when the play was stopped.
int SNDCHAN_beginsegment(int channel, int segment, bool atstart = false);
// Recomputes the mix volume.
int SNDCHAN_mixvolume(SNDCHANNEL* ch);
// Recomputes the pitch ratio when it is 0, then the rate ratio.
void SNDCHAN_pitch(SNDCHANNEL* ch);
// Cents to a 4.12 ratio.
int32_t SNDCHAN_centstoratio(int32_t cents);
extern const uint8_t SNDCHAN_fraction[256];

// The channel work of one 100 Hz tick (the core's service hook).
void SNDCHAN_service();
