// The packet player: plays packets of sample data, one after another and
// without gaps, on channels of priority 101 started as the mixer's stream
// voices.  Its memory is the caller's; up to 16 players exist at a time.
// A packet carries a frame count and one data address a sample channel;
// the mixer's stream codecs fetch them channel by channel, and the player
// reports each packet done (its memory may be reused) once the reference
// channel, the one mixed last, has moved past it.
#pragma once
#include <cstdint>

#include "mix/playopts.h"

constexpr int SNDPKTPLAY_SLOTS = 16;
constexpr int SNDPKTPLAY_MINPACKETS = 8;
constexpr int SNDPKTPLAY_PRIORITY = 101;

// The sample format of a stream.
struct SNDSTRMFORMAT {
    uint16_t rate;        // Hz; 0: no format
    uint8_t channels;     // 1..4
    uint8_t rep;          // sample representation (sndsample.h)
};

// How a stream plays: the timbre tags of its header and its channels'
// angles and time-stretch data (in the sound heap).
struct SNDSTRMPARAMS {
    uint32_t mask;        // channels it may take
    uint8_t priority;
    uint8_t vol;          // 127
    uint8_t pan;          // 64
    uint8_t fxlevel;      // the patch effect level
    uint8_t bendrange;    // semitones
    uint8_t platver;      // 0 interleaved data bodies, 1 an offset a channel
    uint16_t angles[4];   // default angle of the channel plus the header's offset
    uint8_t* tsdata[4];   // time-stretch data of each channel, null none
    uint32_t tssize[4];
};

// One packet: its frames and, per sample channel, where its data lies and
// how many bytes it may read there.
struct SNDPKT {
    int32_t id;
    int32_t frames;
    const uint8_t* data[4];
    int32_t bytes[4];
    void* owner;          // handed back with the done report (a stream's chunk)
};

using SNDPKTDONE = void (*)(int player, const SNDPKT* packet);
using SNDPKTCONSUMED = void (*)(int player, int32_t frames);

struct SNDPKTPLAYER {
    int32_t playhandle;       // -1 before start
    SNDPKT* ring;
    int32_t capacity;
    int32_t queued;           // packets not yet reported done
    int32_t write;
    int32_t read;             // the reference channel's packet, -1 none
    int32_t nextid;
    int64_t framesqueued;     // submitted, not yet handed to the mixer
    int64_t framesinmixer;    // handed to the mixer, not yet consumed
    int64_t submitted;        // packets submitted since start
    int64_t done;             // packets reported done since start
    int64_t submittedframes;
    int64_t taken[4];         // per sample channel: packets fetched
    int64_t takenframes[4];
    int32_t readpos[4];       // per sample channel: the packet it plays
    int8_t voices[4];         // the channel (voice) of each sample channel
    int32_t nchannels;
    int32_t reference;        // sample channel whose fetches move the ring
    SNDPKTDONE donecb;
    SNDPKTCONSUMED consumedcb;
    uint8_t* tsdata[4];       // taken over at start, freed at stop
};

// Bytes a player for 'packets' packets takes.
int32_t SNDPKTPLAY_calcmem(int32_t packets);
// Makes a player in the memory: its index, or -9 when 16 exist.  Fewer
// than 8 packets of room is fatal.
int SNDPKTPLAY_create(SNDPKTDONE done, SNDPKTCONSUMED consumed, void* memory, int32_t size);
// Starts it on channels for the format: the play handle, or a negative
// code.  The time-stretch data of the parameters becomes the player's.
int SNDPKTPLAY_start(int player, const SNDSTRMFORMAT* format, const SNDSTRMPARAMS* params, const PLAYOPTS* opts);
// Queues a packet (its id is filled in): the id, or -13 when full.
int SNDPKTPLAY_submit(int player, SNDPKT* packet);
int SNDPKTPLAY_submitspace(int player);
int64_t SNDPKTPLAY_framesoutstanding(int player);
int64_t SNDPKTPLAY_hardwareframesoutstanding(int player);
void SNDPKTPLAY_stop(int player);
void SNDPKTPLAY_destroy(int player);
// Whether a player exists there, and whether it is started.
SNDPKTPLAYER* SNDPKTPLAY_get(int player);
int SNDPKTPLAY_started(int player);

// The mixer's side.  The player (and its sample channel) a voice plays,
// -1 none.
int SNDPKTPLAY_voice(int voice, int* channel);
// The next packet for a sample channel: 1, or 0 when none is there yet.
int SNDPKTPLAY_next(int player, int channel, SNDPKT* out);
// Frames a sample channel played (counted on the reference channel).
void SNDPKTPLAY_consumed(int player, int channel, int32_t frames);
// Frames submitted that a sample channel has not fetched yet.
int64_t SNDPKTPLAY_unfetched(int player, int channel);
// Forgets every player (from the sound system's start).
void SNDPKTPLAY_init();
