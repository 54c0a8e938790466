// The software mixer: one voice per sound channel, each a chain of
// processing objects (low-pass <- resampler <- time-stretch <- codec)
// pulled from the output end, mixed in float into one accumulator per
// output channel and written as 16-bit samples.
#pragma once
#include <cstdint>

constexpr int MIX_BLOCK = 256;
constexpr int MIX_WORK = 2300;      // floats in the decode and scratch buffers
constexpr int MIX_RAMP = 32;
constexpr int MIX_MAXCHANNELS = 4;
constexpr int32_t MIX_MAXSTEP = 0x80000;

struct MIXSETTINGS {
    int32_t rate;
    int32_t voices;
    int32_t channels;       // output channels 1..4
    int32_t interleaved;    // 2 channels in one interleaved buffer
    void (*voiceended)(int32_t voice);
};

// One processing object.  process -> frames produced (any positive value
// means the whole request is in 'out'), 0 none this time, negative when
// the source has ended.
struct MIXOBJ;
using MIXPROCESS = int (*)(MIXOBJ* obj, int frames, float* out, float* scratch);
enum MIXPRIORITY { MIXP_LOWPASS = 0, MIXP_RESAMPLE = 1, MIXP_STRETCH = 2, MIXP_CODEC = 3 };

struct MIXOBJ {
    MIXOBJ* next;
    const void* ctor;   // identifies the kind
    MIXPROCESS process;
    int priority;
    void* block;        // heap block to free
};

// Pulls n frames from an object (0 frames: nothing).
int MIX_pull(MIXOBJ* obj, int frames, float* out, float* scratch);
// An object of 'bytes' (its MIXOBJ first) from the sound heap, zeroed.
MIXOBJ* MIX_newobj(int32_t bytes, const void* ctor, MIXPROCESS process, int priority);

struct MIXVOICE {
    int active;
    int gainschanged;
    float send;
    float fxlevel;
    float gains[MIX_MAXCHANNELS];
    float target[MIX_MAXCHANNELS];
    MIXOBJ* head;
    MIXOBJ* codec;
    MIXOBJ* stretch;
    MIXOBJ* resampler;
    MIXOBJ* lowpass;
};

// A codec constructor: (voice, data, frames, loop start, loop end, data
// bytes).  The byte count bounds every read: frames beyond it are not
// played (-1: the frames are trusted, for the fixed-size formats).
using MIXCODECCTOR = MIXOBJ* (*)(int voice, const void* data, int32_t frames, int32_t loopstart,
                                 int32_t loopend, int32_t bytes);
// Five families of five slots: family base + 0 one-shot, + 1 looped, + 2
// packet stream (the stream codecs come from mixstream).
constexpr int MIX_CODECS = 25;
extern MIXCODECCTOR MIX_codectable[MIX_CODECS];
int MIX_codecfamily(int rep);

// Effect bus hooks: per voice the frames it sends from 'offset' in the
// block with its level (during a gain ramp one frame at a time, each at its
// own level), once a block the accumulators.
extern void (*MIX_fxsendhook)(int voice, const float* frames, int offset, int n, float level);
extern void (*MIX_fxprocesshook)(float* const* acc, int channels, int n);

struct MIXSTATE {
    MIXSETTINGS set;
    MIXVOICE* voices;
    float* decode;
    float* scratch;
    float* acc[MIX_MAXCHANNELS];
    int16_t* staging;
    void* blocks[8];
    int nblocks;
    int inited;
    int64_t mixed;   // frames rendered since the mixer started
};
extern MIXSTATE mixstate;

void MIX_init(const MIXSETTINGS* set);
void MIX_shutdown();

enum { MIX_PLAYSTREAM = 0, MIX_PLAYMEMORY = 1 };
int MIX_play(int voice, int rep, int playtype, const void* data, const void* tsdata, int32_t frames,
             int32_t loopstart, int32_t loopend, const float* gains, int32_t stretch, int32_t bytes = -1);
void MIX_setgains(int voice, const float* gains);
void MIX_seteffectsend(int voice, float send);
void MIX_setstep(int voice, uint32_t step);
void MIX_setlowpass(int voice, float value);
// The time-stretch ratio (4096 = 1.0) of a voice playing stretch data.
void MIX_setstretch(int voice, int32_t ratio);
void MIX_stopvoice(int voice);
void MIX_stopandrelease(int voice);
int MIX_voiceactive(int voice);

// The driver's mix callback: one address per output channel, or one
// interleaved stereo address.
void MIX_mix(int16_t** dest, int32_t frames);

// Float to 16 bits: rounded to nearest even, saturated.
int16_t MIX_tosample(float v);
