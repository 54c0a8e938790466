// The platform side of a channel: turns a timbre on its channels into
// mixer voices (one a sample channel) or a driver 3D buffer, and carries
// volume, pitch, pan and stop to them.
#pragma once
#include <cstdint>

#include "mix/sndimage.h"
#include "mix/sndpktplay.h"
#include "mix/sndsample.h"

constexpr int SNDPLATFORM_MIXER = 0;
constexpr int SNDPLATFORM_3DBUFFER = 3;

struct SNDPLATREC {
    uint32_t frames;
    float gains[4];         // speaker gains of the angle, one an output channel
    uint16_t srcrate;
    uint16_t angle;         // 65536 a turn
    int8_t secondaries[3];  // -1 none
    uint8_t nchannels;      // of the sample
    uint8_t method;         // mixer or driver 3D buffer
    uint8_t primary;        // 255 none
};

// What the timbre start hands the platform play.
struct SNDPLAYARGS {
    int32_t volume;         // the channel's mix volume
    int32_t stretch;        // 4.12
    int32_t cutoff;         // Hz, 0xFFFF none
    int32_t send;           // effect send 0..127
    uint16_t direction;
    int16_t elevation;
};

// One record a channel (from the driver layer's create); freed with it.
void SNDPLATFORM_create(int voices);
void SNDPLATFORM_destroy();
SNDPLATREC* SNDPLATFORM_rec(int channel);

// The speaker gains of an angle over the output channels' speaker table.
void SNDPLATFORM_gains(uint16_t angle, float* gains);
// The mixer's 16.16 step for a 4.12 rate ratio and a source rate.
uint32_t SNDPLATFORM_step(int32_t rateratio, int32_t srcrate);

// Plays a timbre's sample on its channels: 0, or a negative code.
int SNDBANK_play(const SNDIMAGE* image, const SNDSAMPLEDEF* def, int channel, const SNDPLAYARGS* args);
// Starts a stream's channels in the mixer as stream voices: voices[k]
// plays sample channel k of the format (the packet player's start).
int SNDPLATFORM_streamplay(int channel, const SNDSTRMFORMAT* format, const SNDSTRMPARAMS* params,
                           const int8_t* voices, const SNDPLAYARGS* args);
// Bytes a second of a format; fatal for a representation it cannot rate.
int32_t SNDPLATFORM_calcdatarate(int rep, int32_t rate, int channels);
// A channel's effect send (0..127) to its voices or its driver buffer.
void SNDPLATFORM_fxsend(int channel, int32_t send);
void SNDPLATFORM_volume(int channel);
void SNDPLATFORM_pitch(int channel);
void SNDPLATFORM_pan(int channel, uint16_t angle, int elevation);
// Stops the channel's voices (or buffer) and frees its channels.
void SNDPLATFORM_stop(int channel);
