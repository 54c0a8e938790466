// Sound streams: music, speech and movie sound read as chunks from a
// chunked stream (its own, reading files or memory images queued as
// requests, or the caller's tap) and played through a packet player.
// "SCHl" chunks give a request's sample format, "SCDl" chunks its data as
// packets, "SCCl" a value, "SCEl" its end.  Requests are queued ahead, so
// the next one follows without a gap; one at another format waits for the
// first to drain, then the player restarts.  The service is a server
// client of the sound system, run from the system tasks.
//
// A stream lives in the caller's memory: its record, the request table,
// the packet player and, for its own chunk stream, that stream and its
// buffer (SNDSTRM_calcmem, plus at least 24576 bytes of buffer).
#pragma once
#include <cstdint>

#include "cmn/stream.h"
#include "mix/playopts.h"
#include "mix/sndpktplay.h"

constexpr int SNDSTRM_SLOTS = 16;
constexpr int SNDSTRM_MAXREQUESTS = 127;
constexpr int SNDSTRM_STARTCHUNKS = 10;   // chunks a pass takes before the player starts
constexpr int64_t SNDSTRM_MAXBUFFERED = 4000000;

// Chunk ids: the letters in file order, packed little-endian.
constexpr uint32_t SNDSTRM_ID(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t SNDSTRM_SCHL = SNDSTRM_ID('S', 'C', 'H', 'l');
constexpr uint32_t SNDSTRM_SCDL = SNDSTRM_ID('S', 'C', 'D', 'l');
constexpr uint32_t SNDSTRM_SCEL = SNDSTRM_ID('S', 'C', 'E', 'l');
constexpr uint32_t SNDSTRM_SCCL = SNDSTRM_ID('S', 'C', 'C', 'l');

enum : int { SNDSTRM_IDLE = 0, SNDSTRM_PLAYING = 1, SNDSTRM_PENDING = 2 };

// Request status (SNDSTRM_requeststatus).
enum : int { SNDSTRMREQ_WAITING = 0, SNDSTRMREQ_QUEUED = 1, SNDSTRMREQ_PLAYING = 2, SNDSTRMREQ_DONE = 3 };

struct SNDSTRMREQUEST {
    uint32_t streamreq;     // the chunk stream's request
    int32_t handle;
    int32_t firstpacket;    // ids submitted, -1 none
    int32_t lastpacket;
    int32_t datarate;       // bytes a second of its format
    int64_t played;         // frames
    int64_t total;          // frames, from its header
    int64_t submitted;      // frames submitted, not yet played
    int32_t packets;
    uint32_t value;         // its "SCCl" value
    int16_t prebuffer;      // ms; negative holds reading
};

struct SNDSTREAM {
    SNDSTRMREQUEST* requests;
    STREAMHANDLE chunks;
    int32_t playhandle;     // the packet player's, -1 none
    int32_t player;
    int32_t counter;        // request handles
    int32_t state;
    int32_t capacity;       // 1..127
    int32_t queued;
    int32_t reading;        // index of the request whose chunks are read
    int32_t external;
    SNDSTRMFORMAT current;
    SNDSTRMFORMAT pending;
    SNDSTRMPARAMS curparams;
    SNDSTRMPARAMS pendparams;
    PLAYOPTS opts;
};

int32_t SNDSTRM_calcmemext(int requests, int packets);
int32_t SNDSTRM_calcmem(int requests, int packets);
// A stream reading its own chunk stream, or the caller's tap: its slot,
// or a negative code.
int SNDSTRM_create(const PLAYOPTS* opts, int maxrequests, int packets, void* memory, int32_t size);
int SNDSTRM_createext(STREAMHANDLE chunks, const PLAYOPTS* opts, int maxrequests, int packets, void* memory,
                      int32_t size);
// Queue a request ending at its "SCEl": a request handle, or -13 (the
// stream's table is full), -1 (the chunk stream refused), -8, -10.  A
// memory image is read at address + offset; with 'bytes' given (the
// image's whole size) the request never reads past it, else it runs to
// its first "SCEl", which the image must hold.
int32_t SNDSTRM_queuefile(int slot, int prebufferms, const char* name, uint32_t offset);
int32_t SNDSTRM_queuemem(int slot, int prebufferms, const void* address, uint32_t offset, uint32_t bytes = 0);
int32_t SNDSTRM_queueext(int slot, int prebufferms, uint32_t request);
// Stop, then queue.
int32_t SNDSTRM_playfile(int slot, int prebufferms, const char* name, uint32_t offset);
int32_t SNDSTRM_playmem(int slot, int prebufferms, const void* address, uint32_t offset, uint32_t bytes = 0);
int SNDSTRM_stop(int slot);
int SNDSTRM_destroy(int slot);
int SNDSTRM_vol(int slot, int vol);
int SNDSTRM_autovol(int slot, int ms, int vol);
int SNDSTRM_setgreedylevel(int slot, uint32_t level);
int SNDSTRM_setpriority(int slot, int normal, int greedy);
// out: requests queued, the oldest one's handle (-1 none), the player's
// outstanding frames in ms.
int SNDSTRM_status(int slot, int32_t* out3);
// out: status, played ms, remaining ms, buffered ms.
int SNDSTRM_requeststatus(int32_t handle, int32_t* out4);

// The service: one pass over every stream (the server client).
void SNDSTRMI_service();
// The record of a slot, or null.
SNDSTREAM* SNDSTRM_get(int slot);

// An "SCHl" body read without side effects: the format, the play
// parameters (time-stretch data as offsets into the body) and the total.
struct SNDSTRMHEADER {
    SNDSTRMFORMAT format;
    SNDSTRMPARAMS params;
    int32_t platver;
    int32_t compression;
    int32_t bits;
    int32_t rep;            // tag 0xA0
    int64_t total;
    int32_t tsat[4];        // -1 none
    int32_t tslen[4];
};
enum : int {
    SNDSTRMHDR_OK = 0,
    SNDSTRMHDR_REFUSED = 1,   // does not fit its chunk: released unplayed
    SNDSTRMHDR_FATAL = 2,     // a format the library stops the program on
};
// 'why' (at least 96 bytes) says what is wrong when it is not OK.
int SNDSTRM_readheader(const uint8_t* body, int32_t bytes, SNDSTRMHEADER* out, char* why);
