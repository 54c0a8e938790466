// Sequences: compact MIDI-style event streams ("MIDx", or "MD" version 0)
// played on the patches of a bank.  Up to 32 images are registered, up to
// 16 play at once, sharing 24 note voices; a 100 Hz client advances them.
#pragma once
#include <atomic>
#include <cstdint>

#include "mix/playopts.h"
#include "mix/sndimage.h"

constexpr int SNDSEQ_ENTRIES = 32;
constexpr int SNDSEQ_SLOTS = 16;
constexpr int SNDSEQ_VOICES = 24;
constexpr int SNDSEQ_DRUMCHANNEL = 9;
// Events one step may run without a wait before it yields to the next tick
// (a loop of zero waits must not hold the service for ever).
constexpr int SNDSEQ_STEPEVENTS = 256;

enum : uint8_t { SNDSEQ_FREE = 0, SNDSEQ_STOPPED = 2, SNDSEQ_PLAYING = 3, SNDSEQ_PAUSED = 5, SNDSEQ_FADING = 6 };

// Channel word: pan angle / 32 in bits 0-10, volume 11-17, bend 18-24,
// program 25-31.
constexpr uint32_t SNDSEQ_CHANNELWORD = 0xFF03F800;

struct SNDSEQENTRY {
    uint8_t* image;     // null: empty
    int32_t bytes;
    uint8_t bank;
    uint8_t drumbank;   // 255 none
};

struct SNDSEQSLOT {
    uint32_t ticks;
    uint32_t steps;
    int32_t event;       // offset of the next event in the image
    int32_t loopstart;   // offset, -1 none
    std::atomic<int32_t> handle;   // -1 free
    std::atomic<int32_t> volcurrent;   // 16.16
    int32_t volstep;
    int32_t voltarget;
    uint16_t angle;
    uint8_t loopcounter; // 255 unset
    uint8_t waitcounter;
    uint8_t state;
    uint8_t bank;
    int8_t drumbank;     // -1 none
    uint8_t bendoffset;
    uint16_t tempo;      // percent
    uint8_t is3d;
    uint32_t channels[16];
    SNDIMAGE image;      // kept while it plays, even when its entry goes
};

struct SNDSEQVOICE {
    int32_t handle;      // -1 free
    uint8_t slot;        // 255 none
    uint8_t channel;
    uint8_t key;
    uint8_t velocity;
    uint8_t released;    // its note-off has come
};

extern const uint16_t SNDSEQ_pantoangle[128];
extern const uint8_t SNDSEQ_angletopan[256];

int SNDmidiinit();
int SNDmidirestore();
int SNDseqadd(int bank, int drumbank, void* image, int32_t bytes);
int SNDseqremove(int seq);
int SNDseqplayPVB(int seq, int pan, int vol, int bend);
int SNDMIDI_play(const PLAYOPTS* opts, void* image, int bank, int drumbank, int32_t bytes);
int SNDseqstop(int32_t handle);
int SNDmidistopall();
int SNDseqstatus(int32_t handle);
int SNDseqvol(int32_t handle, int vol);
int SNDseqgetvol(int32_t handle);
int SNDseqautovol(int32_t handle, int ticks, int target);
int SNDseqpause(int32_t handle);
int SNDseqresume(int32_t handle);

// The sequencer's 100 Hz work.
void SNDSEQ_service();
// Read-only views for tests and tools.
const SNDSEQSLOT* SNDSEQ_slot(int slot);
const SNDSEQVOICE* SNDSEQ_voice(int voice);
// Where a sequence image's events start: 4 ("MIDx"), 8 ("MD"), or -1.
int32_t SNDSEQ_eventsat(const uint8_t* image, int32_t bytes);
// Bytes an event takes from its status byte.
int SNDSEQ_eventbytes(uint8_t status);
