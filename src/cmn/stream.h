// Chunked streams: chunk files read ahead into a ring in the caller's
// memory and handed out, in file order, to taps chosen by filters on the
// chunk ids.  A chunk is a four-letter id, a 32-bit size that counts the
// 8-byte header (8..0xFFFFFF), then the payload; every chunk handed out is
// contiguous in the ring and is used in place until released.
//
// The stream never allocates and never frees: it lives in the memory its
// creator gives it (header, tables, then the ring).
#pragma once
#include <cstdint>

#include "win/threads.h"

constexpr uint32_t STREAM_MINRING = 24576;
constexpr uint32_t STREAM_READ = 8192;
constexpr uint32_t STREAM_WRAPID = 0xFFFFFFFF;
constexpr uint32_t STREAM_RELEASEDID = 0xFFFFFFFE;
constexpr int STREAM_DROPTAP = -1;
constexpr int STREAM_ABORTTAP = -2;

struct STRM;

struct STRMREQ {
    uint32_t id;            // generation << 8 | index
    int32_t state;          // 0 free, 1 queued, 2 reading, 3 read complete, 4 cancelled
    STRMREQ* previous;
    STRMREQ* next;          // also the free list
    int32_t kind;           // 0 file, 1 memory
    char filename[260];
    const uint8_t* memory;  // memory: where the next bytes come from
    uint32_t start;         // file: offset of the first chunk; memory: byte count
    uint32_t endid;
    uint8_t* ringstart;     // parsed position when it began
};

struct STRMFILTER {
    uint32_t mask;
    uint32_t value;
    int32_t tap;            // 1..taps, STREAM_DROPTAP, STREAM_ABORTTAP
};

// A stream handle is the address of one of these.
struct STRMTAP {
    STRM* stream;
    int32_t number;         // 1-based
    uint32_t waiting;       // bytes sorted to it and not yet taken
    uint8_t* next;          // its next chunk
};

struct STRM {
    char signature[4];      // "STRM"
    LOCK lock;
    STRMREQ* requests;
    int32_t requestcount;
    STRMFILTER* filters;
    int32_t filtercount;
    STRMTAP* taps;
    int32_t tapcount;
    uint8_t* ringstart;
    uint8_t* ringend;
    int32_t state;          // 0 idle, 1 reading, 2 stalled
    int32_t normalpriority;
    int32_t greedypriority;
    uint32_t greedylevel;
    int32_t greedy;
    uint32_t buffered;
    uint8_t* oldest;
    uint8_t* parsed;
    uint8_t* filled;
    STRMREQ* queuehead;
    STRMREQ* current;
    STRMREQ* queuetail;
    STRMREQ* freerequests;
    char filename[260];
    int32_t filehandle;
    uint32_t fileoffset;
    uint32_t operation;
    uint32_t readsize;
};

using STREAMHANDLE = STRMTAP*;

int32_t STREAM_calcmem(int requests, int filters, int taps);
STREAMHANDLE STREAM_create(int requests, int filters, int taps, void* memory, int32_t size);
void STREAM_setfilter(STREAMHANDLE h, int filter, uint32_t mask, uint32_t value, int tap);
STREAMHANDLE STREAM_taphandle(STREAMHANDLE h, int tap);
int STREAM_tapnum(STREAMHANDLE h);
void STREAM_setpriority(STREAMHANDLE h, int normal, int greedy);
void STREAM_setgreedylevel(STREAMHANDLE h, uint32_t level);
void STREAM_setgreedystate(STREAMHANDLE h, int on);
uint32_t STREAM_queuefile(STREAMHANDLE h, const char* name, uint32_t offset, uint32_t endid);
// size 0: up to and including the first chunk with the end id.
uint32_t STREAM_queuemem(STREAMHANDLE h, const void* memory, uint32_t size, uint32_t endid);
void* STREAM_get(STREAMHANDLE h);
void STREAM_release(STREAMHANDLE h, void* chunk);
void STREAM_cancelrequest(STREAMHANDLE h, uint32_t id);
void STREAM_kill(STREAMHANDLE h);
void STREAM_destroy(STREAMHANDLE h);

uint32_t STREAM_gettable(STREAMHANDLE h);
int STREAM_state(STREAMHANDLE h);
int STREAM_isendofstream(STREAMHANDLE h);
uint32_t STREAM_buffersize(STREAMHANDLE h);
uint32_t STREAM_bufferusage(STREAMHANDLE h);
uint32_t STREAM_taprequestid(STREAMHANDLE h);
int STREAM_requeststate(STREAMHANDLE h, uint32_t id);
