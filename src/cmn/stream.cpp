// Chunked streams over the threaded file system.
#include "cmn/stream.h"

#include "cmn/syncfile.h"
#include "cmn/systask.h"
#include "win/abort.h"
#include "win/file.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// Shared by every stream: each new request adds 256 (0 is skipped).
std::atomic<uint32_t> generation{0};

// Copied because chunk sizes are not rounded, so a chunk can start at an odd address in the ring.
uint32_t rd32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

void wr32(uint8_t* p, uint32_t v)
{
    memcpy(p, &v, 4);
}

// The second word of a sorted chunk holds two things: the size in the low 24 bits and the tap
// number in the top 8.
uint32_t chunksize(const uint8_t* p)
{
    return rd32(p + 4) & 0xFFFFFF;
}

int chunktap(const uint8_t* p)
{
    return (int)(rd32(p + 4) >> 24);
}

// The size survives, since advanceoldest and the other walks need it to step over the chunk. The
// tap number is cleared.
void markreleased(uint8_t* p)
{
    wr32(p + 4, chunksize(p));
    wr32(p, STREAM_RELEASEDID);
}

size_t align8(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// p in the ring interval [begin, end), which may wrap; empty when equal.
bool inrange(const uint8_t* p, const uint8_t* begin, const uint8_t* end)
{
    // In a wrapped interval from 900 to 100, the positions 950 and 50 are inside and 500 is not.
    if (begin <= end)
        return p >= begin && p < end;
    return p >= begin || p < end;
}

// The largest chunk that can always complete in the ring: one read and a
// wrap marker must fit beside it.
uint32_t usable(const STRM* s)
{
    return (uint32_t)(s->ringend - s->ringstart) - 8 - STREAM_READ;
}

// A handle is the address of one of the stream's taps. STREAM_destroy clears the signature, so a
// later call through an old handle is refused as long as the memory is left alone.
STRM* streamof(STREAMHANDLE h, const char* who)
{
    if (!h || !h->stream || memcmp(h->stream->signature, "STRM", 4) != 0) {
        ABORTPOS();
        fatalabort("%s - invalid stream handle\n", who);
        return nullptr;
    }
    return h->stream;
}

// Holds the stream lock for one scope. The helpers in this namespace expect their caller to hold
// it; queuerequest and the three file callbacks take it themselves.
struct Held {
    LOCK lock;
    explicit Held(STRM* s) : lock(s->lock) { enterlock(lock); }
    ~Held() { leavelock(lock); }
};

void unlink(STRM* s, STRMREQ* r)
{
    (r->previous ? r->previous->next : s->queuehead) = r->next;
    (r->next ? r->next->previous : s->queuetail) = r->previous;
    if (s->current == r)
        s->current = nullptr;
    // The low byte is the slot number and stays for good. Dropping the rest makes ids handed out
    // for the old request stop matching.
    r->id &= 255;
    r->state = 0;
    r->previous = nullptr;
    r->next = s->freerequests;
    s->freerequests = r;
}

int activepriority(const STRM* s)
{
    return s->greedy ? s->greedypriority : s->normalpriority;
}

void setgreedy(STRM* s, int on)
{
    s->greedy = on;
    // Only turning greedy on touches an operation already queued; turning it off affects later
    // choices of priority.
    if (on && s->state == 1 && s->operation)
        FILE_setpriorityop(s->operation, s->greedypriority);
}

// Declared early because endrequest, advance and fill can each lead back to the others.
void advance(STRM* s, int priority);
void fill(STRM* s, int priority);

// The current request's data ends here (a bad chunk file, an operation
// that could not start): complete it and go on with the next.
void endrequest(STRM* s)
{
    if (s->current && s->current->state != 4)
        s->current->state = 3;
    advance(s, s->greedypriority);
}

void readdone(uint32_t id, int32_t outcome, intptr_t user);
void opendone(uint32_t id, int32_t outcome, intptr_t user);
void closedone(uint32_t id, int32_t outcome, intptr_t user);

void queueop(STRM* s, uint32_t id, FILECALLBACK callback, const char* failmsg)
{
    // An id of 0 means that nothing was queued and no callback will come, so the request has to be
    // ended here or the stream would stay busy.
    if (!id) {
        ABORTPOS();
        fatalabort("%s", failmsg);
        s->operation = 0;
        endrequest(s);
        return;
    }
    // Stored before the callback is attached, because the callback sets operation back to 0.
    s->operation = id;
    FILE_callbackop(id, callback);
}

void queueopen(STRM* s, int priority)
{
    queueop(s, FILE_queueopen(s->filename, FILE_READONLY, priority, (intptr_t)s), opendone,
            "STREAM - unable to initiate file open\n");
}

void advance(STRM* s, int priority)
{
    STRMREQ* r = s->current;
    // When nothing is waiting, current stays on the finished request. A request queued later is
    // then found through its next pointer.
    if (r && r->state != 1)
        r = r->next;
    if (!r || r->state != 1) {
        s->state = 0;
        return;
    }
    s->current = r;
    r->state = 2;
    // Marks where the request's chunks begin in the ring. retire, STREAM_cancelrequest and
    // STREAM_taprequestid use it to tell which request a chunk came from.
    r->ringstart = s->parsed;
    s->filled = s->parsed;   // bytes past the last whole chunk are dropped
    s->state = 1;
    if (r->kind == 1) {
        // For a memory request fileoffset counts the bytes copied so far, and start holds the
        // total size instead of a file position.
        s->fileoffset = 0;
        fill(s, priority);
        return;
    }
    s->fileoffset = r->start;
    // Requests on the same file reuse the open handle, so only the read position changes.
    if (s->filehandle && strcmp(r->filename, s->filename) == 0) {
        fill(s, priority);
        return;
    }
    // The name must be in place before the close is queued: closedone calls queueopen, which opens
    // s->filename. From there opendone calls fill, and each readdone calls it again.
    memcpy(s->filename, r->filename, sizeof s->filename);
    if (int32_t h = s->filehandle) {
        s->filehandle = 0;
        queueop(s, FILE_queueclose(h, priority, (intptr_t)s), closedone, "STREAM - unable to initiate file close\n");
    } else {
        queueopen(s, priority);
    }
}

// Space comes free only from the oldest end. With chunks A, B and C held, releasing B moves
// nothing; releasing A then moves oldest past both, to C.
void advanceoldest(STRM* s)
{
    while (s->oldest != s->parsed) {
        uint32_t id = rd32(s->oldest);
        if (id == STREAM_WRAPID)
            s->oldest = s->ringstart;
        else if (id == STREAM_RELEASEDID)
            s->oldest += chunksize(s->oldest);
        else
            break;
    }
}

// Requests at the head whose chunks have all been released.
void retire(STRM* s)
{
    // The next request must have started, so that its ringstart marks the end of the head's data.
    // The head goes once the byte before that mark is no longer held.
    STRMREQ* h;
    while ((h = s->queuehead) && h != s->current && h->next && h->next->state != 1 &&
           !inrange(h->next->ringstart - 1, s->oldest, s->filled))
        unlink(s, h);
}

// Contiguous free space at filled (wrapping when the end is short);
// false when the stream must stall.
bool freespace(STRM* s, uint32_t* space)
{
    // The held data wraps round the end. One byte always stays free, because filled catching up
    // with oldest would look like an empty ring: oldest at 500 and filled at 200 leave 299.
    if (s->oldest > s->filled) {
        *space = (uint32_t)(s->oldest - 1 - s->filled);
        return true;
    }
    // Eight bytes at the end are kept back for the wrap marker.
    auto endspace = (uint32_t)(s->ringend - s->filled - 8);
    if (endspace >= STREAM_READ) {
        *space = endspace;
        return true;
    }
    // These are the bytes of a chunk that has not fully arrived. They move along on a wrap, since
    // a chunk must lie in one piece.
    auto partial = (uint32_t)(s->filled - s->parsed);
    if (s->oldest == s->parsed) {
        // Nothing held: the partial chunk moves to the start, whatever its
        // length, so a large chunk never waits on space it holds itself.
        memmove(s->ringstart, s->parsed, partial);
        // With nothing held, no request before the current one still has chunks in the ring, so
        // their slots are freed.
        while (s->queuehead && s->queuehead != s->current)
            unlink(s, s->queuehead);
        if (s->current)
            s->current->ringstart = s->ringstart;
        s->oldest = s->parsed = s->ringstart;
        s->filled = s->ringstart + partial;
        *space = (uint32_t)(s->ringend - s->filled - 8);
        return true;
    }
    // The partial chunk and one free byte must fit below oldest, or the move would overwrite
    // chunks still held. Otherwise the stream stalls until a release.
    if ((uint32_t)(s->oldest - s->ringstart) < partial + 1)
        return false;
    memmove(s->ringstart, s->parsed, partial);
    // Written after the move, because the marker overwrites the first eight bytes of the partial
    // chunk's old place. Walks that reach it go on at ringstart.
    wr32(s->parsed, STREAM_WRAPID);
    wr32(s->parsed + 4, 8);
    s->parsed = s->ringstart;
    s->filled = s->ringstart + partial;
    *space = (uint32_t)(s->oldest - 1 - s->filled);
    return true;
}

int findtap(const STRM* s, uint32_t id)
{
    // The first match wins, so narrow filters belong before wide ones. A mask of 0xFF with value
    // 0x41 catches ids whose low byte is 0x41; a zero mask and value catch every id.
    for (int i = 0; i < s->filtercount; i++)
        if ((id & s->filters[i].mask) == s->filters[i].value)
            return s->filters[i].tap;
    return STREAM_ABORTTAP;
}

// MORE means the request may go on. ENDCHUNK and BROKEN both finish it in completed, the first at
// its end chunk and the second at a bad header.
enum Sorted { MORE, ENDCHUNK, BROKEN };

Sorted sortchunks(STRM* s)
{
    STRMREQ* r = s->current;
    while (s->filled - s->parsed >= 8) {
        // A read can land after its request was cancelled; its chunks must not reach the taps.
        if (r->state == 4)
            return MORE;
        uint32_t id = rd32(s->parsed), size = rd32(s->parsed + 4);
        // The top byte has to be empty in the file because the tap number is stored there below.
        if (size & 0xFF000000) {
            ABORTPOS();
            fatalabort("STREAM - invalid chunk file (chunk too large)\n");
            return BROKEN;
        }
        // A size under 8 could not even cover the header, and one over usable could never arrive
        // whole, which would stall the stream for good.
        if (size < 8 || size > usable(s)) {
            ABORTPOS();
            fatalabort("STREAM - invalid chunk file (chunk of %u bytes: a chunk takes 8 to %u bytes in this stream)\n",
                       size, usable(s));
            return BROKEN;
        }
        // In the ring these ids would be taken for the stream's own markers, and the walks would
        // go astray.
        if (id == STREAM_WRAPID || id == STREAM_RELEASEDID) {
            ABORTPOS();
            fatalabort("STREAM - invalid chunk file (reserved chunk id %08X)\n", id);
            return BROKEN;
        }
        if (s->filled - s->parsed < size)
            return MORE;
        int tap = findtap(s, id);
        if (tap == STREAM_ABORTTAP) {
            ABORTPOS();
            fatalabort("STREAM - chunk received at abort tap\n");
        }
        if (tap < 1) {
            // An unwanted chunk counts as released from the start: no tap or byte count sees it,
            // and advanceoldest reclaims its space.
            markreleased(s->parsed);
            s->parsed += size;
            continue;
        }
        // A chunk of 0x120 bytes for tap 2 gets the word 0x02000120.
        wr32(s->parsed + 4, size | (uint32_t)tap << 24);
        STRMTAP* t = &s->taps[tap - 1];
        // If the tap already has chunks waiting, next points to an older one and must stay.
        if (t->waiting == 0)
            t->next = s->parsed;
        t->waiting += size;
        uint32_t before = s->buffered;
        s->buffered += size;
        // Greedy is dropped only when the level is crossed, so a state set by
        // STREAM_setgreedystate lasts until the next crossing.
        if (before < s->greedylevel && s->buffered >= s->greedylevel)
            s->greedy = 0;
        s->parsed += size;
        if (id == r->endid)
            return ENDCHUNK;
    }
    return MORE;
}

// After n bytes arrived; true when the request wants more.
bool completed(STRM* s, uint32_t n, bool ended)
{
    s->filled += n;
    s->fileoffset += n;
    Sorted sorted = sortchunks(s);
    STRMREQ* r = s->current;
    if (r->state == 4) {
        advance(s, s->greedypriority);
        return false;
    }
    // A request goes on only if the source has more and the sorting found neither an end chunk nor
    // a bad one. Bytes already read past an end chunk are dropped by advance.
    if (!ended && sorted == MORE)
        return true;
    r->state = 3;
    advance(s, s->greedypriority);
    return false;
}

// Keeps the current request supplied. A file request queues one read and returns, to be called
// again from readdone; a memory request is copied piece by piece in this loop. Running out of room
// sets state 2, which resume ends after a release.
void fill(STRM* s, int priority)
{
    for (;;) {
        STRMREQ* r = s->current;
        if (!r || r->state != 2) {
            // A request cancelled during a stall or a file open is left behind here.
            if (r && r->state == 4)
                advance(s, s->greedypriority);
            return;
        }
        // Reclaims released chunks, then request slots, before space is measured; retire relies on
        // the new oldest.
        advanceoldest(s);
        retire(s);
        uint32_t space = 0;
        if (!freespace(s, &space) || space < STREAM_READ) {
            s->state = 2;
            return;
        }
        s->state = 1;
        if (r->kind == 0) {
            s->readsize = STREAM_READ;
            queueop(s, FILE_queueread(s->filehandle, s->fileoffset, s->filled, STREAM_READ, priority, (intptr_t)s),
                    readdone, "STREAM - unable to initiate file read\n");
            return;
        }
        // With 1000 bytes to copy and 600 free, the first round takes 600 and the next at most the
        // remaining 400.
        uint32_t left = r->start - s->fileoffset;
        uint32_t n = left < space ? left : space;
        memcpy(s->filled, r->memory, n);
        r->memory += n;
        // The end test is worked out before completed adds n to fileoffset, so n is added here by
        // hand.
        if (!completed(s, n, s->fileoffset + n >= r->start))
            return;
        priority = s->greedypriority;
    }
}

void readdone(uint32_t id, int32_t outcome, intptr_t user)
{
    auto* s = reinterpret_cast<STRM*>(user);
    Held held(s);
    intptr_t v = FILE_completeop(id);
    s->operation = 0;
    // A failed read counts as 0 bytes. That is less than was asked for, so it ends the request
    // just as a short read at the end of the file does.
    uint32_t n = outcome == 1 ? (uint32_t)v : 0;
    if (n > s->readsize)
        n = 0;
    if (completed(s, n, n < s->readsize))
        fill(s, s->greedypriority);
}

void opendone(uint32_t id, int32_t outcome, intptr_t user)
{
    auto* s = reinterpret_cast<STRM*>(user);
    Held held(s);
    intptr_t v = FILE_completeop(id);
    s->operation = 0;
    if (outcome == 1 && v) {
        s->filehandle = (int32_t)v;
        // If the request was cancelled during the open, fill moves on to the next one, and the
        // handle stays for a request on the same file.
        fill(s, s->greedypriority);
        return;
    }
    ABORTPOS();
    fatalabort("STREAM - unable to open file '%s'\n", s->filename);
    s->filename[0] = 0;
    endrequest(s);
}

void closedone(uint32_t id, int32_t, intptr_t user)
{
    auto* s = reinterpret_cast<STRM*>(user);
    Held held(s);
    FILE_completeop(id);
    s->operation = 0;
    // A cancelled request's file is not opened. filehandle is already 0, so advance opens whatever
    // the next request needs.
    if (s->current && s->current->state == 4)
        advance(s, s->greedypriority);
    else
        queueopen(s, s->greedypriority);
}

// Takes the tap's next chunk (size field plain again).
uint8_t* take(STRM* s, STRMTAP* t)
{
    if (!t->waiting || !t->next)
        return nullptr;
    uint8_t* p = t->next;
    uint32_t size = chunksize(p);
    // This gives the caller a plain size and also marks the chunk as taken: with tap 0 no walk for
    // a tap finds it again, while its unreleased id still holds its space.
    wr32(p + 4, size);
    t->waiting -= size < t->waiting ? size : t->waiting;
    t->next = nullptr;
    // Bytes still waiting mean that a later chunk belongs to this tap. The walk passes other taps'
    // chunks, taken and released ones, and wrap markers, up to parsed.
    if (t->waiting) {
        uint8_t* q = p + size;
        while (q != s->parsed) {
            uint32_t id = rd32(q);
            if (id == STREAM_WRAPID) {
                q = s->ringstart;
                continue;
            }
            if (id != STREAM_RELEASEDID && chunktap(q) == t->number)
                break;
            q += chunksize(q);
        }
        if (q != s->parsed)
            t->next = q;
        else
            t->waiting = 0;
    }
    return p;
}

// Marks a chunk released and takes it off buffered.
void giveback(STRM* s, uint8_t* p)
{
    // buffered falls here and not in take, so it also counts chunks a caller is still using. With
    // a level of 1000, going from 1200 to 900 turns greedy on.
    uint32_t size = chunksize(p);
    markreleased(p);
    uint32_t before = s->buffered;
    s->buffered -= size < s->buffered ? size : s->buffered;
    if (before >= s->greedylevel && s->buffered < s->greedylevel)
        setgreedy(s, 1);
}

// Reading goes on after ring space came free.
void resume(STRM* s)
{
    // Only a stalled stream needs a push. One that is reading continues from its callback, and an
    // idle one waits for a request.
    if (s->state == 2) {
        s->state = 1;
        fill(s, activepriority(s));
    }
}

// Marks the tap's chunks in [begin, end) released.
void releaserange(STRM* s, STRMTAP* t, uint8_t* begin, uint8_t* end)
{
    uint8_t* p = begin;
    // The step limit and the bounds test below end the walk even if the sizes in the ring do not
    // lead to end.
    for (int guard = 0; p != end && guard < 1 << 24; guard++) {
        if (p < s->ringstart || p > s->ringend - 8)
            break;
        uint32_t id = rd32(p);
        if (id == STREAM_WRAPID) {
            p = s->ringstart;
            continue;
        }
        uint32_t size = chunksize(p);
        // Chunks already taken carry tap 0, so they stay with their holder until STREAM_release.
        if (id != STREAM_RELEASEDID && chunktap(p) == t->number) {
            t->waiting -= size < t->waiting ? size : t->waiting;
            giveback(s, p);
        }
        p += size;
    }
    if (!t->waiting)
        t->next = nullptr;
}

uint32_t queuerequest(STRM* s, int kind, const char* name, const void* memory, uint32_t start, uint32_t endid)
{
    Held held(s);
    STRMREQ* r = s->freerequests;
    // A finished request keeps its slot until retire or freespace unlinks it, so the pool can be
    // empty although nothing is being read.
    if (!r)
        return 0;
    s->freerequests = r->next;
    uint32_t g;
    // fetch_add returns the old value, hence the second 256. The low byte stays clear for the
    // slot, so generation 0x300 in slot 2 gives id 0x302; zero is skipped because ids below 256
    // count as invalid.
    do
        g = generation.fetch_add(256) + 256;
    while (g == 0);
    r->id = g | (r->id & 255);
    r->state = 1;
    r->kind = kind;
    r->filename[0] = 0;
    if (name) {
        strncpy(r->filename, name, sizeof r->filename - 1);
        r->filename[sizeof r->filename - 1] = 0;
    }
    r->memory = static_cast<const uint8_t*>(memory);
    r->start = start;
    r->endid = endid;
    r->ringstart = s->parsed;
    r->next = nullptr;
    r->previous = s->queuetail;
    (s->queuetail ? s->queuetail->next : s->queuehead) = r;
    s->queuetail = r;
    uint32_t id = r->id;
    if (!s->current)
        s->current = r;
    // Only an idle stream has to be started. A busy or stalled one reaches the new request when
    // advance follows the queue.
    if (s->state == 0)
        advance(s, activepriority(s));
    return id;
}

} // namespace

int32_t STREAM_calcmem(int requests, int filters, int taps)
{
    // Must match the layout laid out in STREAM_create. The ring is not included; the caller adds
    // at least STREAM_MINRING bytes for it, plus up to 7 for alignment.
    return (int32_t)(align8(sizeof(STRM)) + align8(requests * sizeof(STRMREQ)) +
                     align8(filters * sizeof(STRMFILTER)) + align8(taps * sizeof(STRMTAP)));
}

STREAMHANDLE STREAM_create(int requests, int filters, int taps, void* memory, int32_t size)
{
    const char* fault = nullptr;
    // The upper limit of 256 follows from the slot number having only the low byte of a request
    // id.
    if (requests < 2)
        fault = "STREAM_create - a minimum of two requests is required\n";
    else if (requests > 256)
        fault = "STREAM_create - too many requests\n";
    else if (filters < 1 || filters > 16)
        fault = "STREAM_create - invalid number of filters\n";
    else if (taps < 1 || taps > filters)
        fault = "STREAM_create - invalid number of taps\n";
    auto base = reinterpret_cast<uintptr_t>(memory);
    // Bytes up to the next multiple of 8: an address ending in 5 skips 3, an aligned one skips
    // none.
    uintptr_t skip = (8 - (base & 7)) & 7;
    // Signed 64-bit arithmetic makes a buffer that is too small come out negative rather than as a
    // huge ring.
    int64_t ring = (int64_t)size - (int64_t)skip - (fault ? 0 : STREAM_calcmem(requests, filters, taps));
    if (!fault && (!memory || ring < (int64_t)STREAM_MINRING))
        fault = "STREAM_create - stream buffer too small\n";
    if (fault) {
        ABORTPOS();
        fatalabort("%s", fault);
        return nullptr;
    }
    auto* at = static_cast<uint8_t*>(memory) + skip;
    // The stream lives entirely in the caller's memory, which must stay in place until
    // STREAM_destroy returns.
    auto* s = new (at) STRM{};
    at += align8(sizeof(STRM));
    s->requests = reinterpret_cast<STRMREQ*>(at);
    at += align8(requests * sizeof(STRMREQ));
    s->filters = reinterpret_cast<STRMFILTER*>(at);
    at += align8(filters * sizeof(STRMFILTER));
    s->taps = reinterpret_cast<STRMTAP*>(at);
    at += align8(taps * sizeof(STRMTAP));
    s->requestcount = requests;
    s->filtercount = filters;
    s->tapcount = taps;
    s->ringstart = at;
    s->ringend = at + ring;
    s->normalpriority = 150;
    s->greedypriority = 50;
    s->oldest = s->parsed = s->filled = s->ringstart;
    // Built from the back, so slot 0 is the first to be handed out.
    for (int i = requests - 1; i >= 0; i--) {
        STRMREQ* r = new (&s->requests[i]) STRMREQ{};
        r->id = (uint32_t)i;
        r->next = s->freerequests;
        s->freerequests = r;
    }
    // Until filters are set, each one matches every id and sends it to tap 1.
    for (int i = 0; i < filters; i++)
        new (&s->filters[i]) STRMFILTER{0, 0, 1};
    for (int i = 0; i < taps; i++)
        new (&s->taps[i]) STRMTAP{s, i + 1, 0, nullptr};
    s->lock = createlock();
    // Written last, so streamof accepts the stream only once it is complete.
    memcpy(s->signature, "STRM", 4);
    return &s->taps[0];
}

void STREAM_setfilter(STREAMHANDLE h, int filter, uint32_t mask, uint32_t value, int tap)
{
    STRM* s = streamof(h, "STREAM_setfilter");
    if (!s)
        return;
    Held held(s);
    // The last filter must keep a zero mask and value so that it catches whatever the others let
    // through. The stream must be idle because sorting reads the filters for each chunk.
    const char* fault = nullptr;
    if (filter < 1 || filter > s->filtercount)
        fault = "STREAM_setfilter - invalid filter number\n";
    else if (filter == s->filtercount && (mask || value))
        fault = "STREAM_setfilter - last filter must be null\n";
    else if ((tap < 1 && tap != STREAM_DROPTAP && tap != STREAM_ABORTTAP) || tap > s->tapcount)
        fault = "STREAM_setfilter - invalid tap number\n";
    else if (s->state != 0)
        fault = "STREAM_setfilter - stream must be idle to set filter\n";
    if (fault) {
        ABORTPOS();
        fatalabort("%s", fault);
        return;
    }
    s->filters[filter - 1] = STRMFILTER{mask, value, tap};
}

STREAMHANDLE STREAM_taphandle(STREAMHANDLE h, int tap)
{
    STRM* s = streamof(h, "STREAM_taphandle");
    if (!s)
        return nullptr;
    if (tap < 1 || tap > s->tapcount) {
        ABORTPOS();
        fatalabort("STREAM_taphandle - invalid tap number\n");
        return nullptr;
    }
    return &s->taps[tap - 1];
}

int STREAM_tapnum(STREAMHANDLE h)
{
    return streamof(h, "STREAM_tapnum") ? h->number : 0;
}

void STREAM_setpriority(STREAMHANDLE h, int normal, int greedy)
{
    if (STRM* s = streamof(h, "STREAM_setpriority")) {
        Held held(s);
        s->normalpriority = normal;
        s->greedypriority = greedy;
    }
}

void STREAM_setgreedylevel(STREAMHANDLE h, uint32_t level)
{
    STRM* s = streamof(h, "STREAM_setgreedylevel");
    if (!s)
        return;
    Held held(s);
    // Greedy changes only when the new level puts buffered on its other side, so a state set by
    // hand is otherwise kept.
    bool was = s->buffered < s->greedylevel;
    s->greedylevel = level;
    bool now = s->buffered < level;
    if (was != now)
        setgreedy(s, now);
}

void STREAM_setgreedystate(STREAMHANDLE h, int on)
{
    if (STRM* s = streamof(h, "STREAM_setgreedystate")) {
        Held held(s);
        setgreedy(s, on ? 1 : 0);
    }
}

uint32_t STREAM_queuefile(STREAMHANDLE h, const char* name, uint32_t offset, uint32_t endid)
{
    STRM* s = streamof(h, "STREAM_queuefile");
    return s ? queuerequest(s, 0, name ? name : "", nullptr, offset, endid) : 0;
}

uint32_t STREAM_queuemem(STREAMHANDLE h, const void* memory, uint32_t size, uint32_t endid)
{
    STRM* s = streamof(h, "STREAM_queuemem");
    if (!s)
        return 0;
    // The chunks are walked by their sizes, and the memory must hold one with endid, since nothing
    // else ends the search. A size under 8 is refused because the walk might not move forward.
    if (size == 0) {
        // Up to and including the first end chunk.
        const auto* p = static_cast<const uint8_t*>(memory);
        for (;;) {
            uint32_t n = rd32(p + 4);
            if (n < 8 || n > 0xFFFFFF) {
                ABORTPOS();
                fatalabort("STREAM_queuemem - invalid chunk before the end chunk\n");
                return 0;
            }
            bool last = rd32(p) == endid;
            p += n;
            if (last)
                break;
        }
        size = (uint32_t)(p - static_cast<const uint8_t*>(memory));
    }
    // Only the pointer is stored; fill copies the bytes as room appears. The memory must therefore
    // stay valid until the request is finished.
    return queuerequest(s, 1, nullptr, memory, size, endid);
}

void* STREAM_get(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_get");
    if (!s)
        return nullptr;
    Held held(s);
    // The pointer leads into the ring itself and holds that space until STREAM_release. It is null
    // when nothing waits at this tap.
    return take(s, h);
}

void STREAM_release(STREAMHANDLE h, void* chunk)
{
    STRM* s = streamof(h, "STREAM_release");
    if (!s)
        return;
    Held held(s);
    auto* p = static_cast<uint8_t*>(chunk);
    if (p < s->ringstart || p > s->ringend - 8) {
        ABORTPOS();
        fatalabort("STREAM_release - chunk does not belong to specified stream\n");
        return;
    }
    // The mark shows a second release only as long as the space has not been filled with new data.
    if (rd32(p) == STREAM_RELEASEDID) {
        ABORTPOS();
        fatalabort("STREAM_release - chunk has already been released\n");
        return;
    }
    // The chunk is marked first, so that a stalled stream finds the new room when fill runs.
    giveback(s, p);
    resume(s);
}

void STREAM_cancelrequest(STREAMHANDLE h, uint32_t id)
{
    STRM* s = streamof(h, "STREAM_cancelrequest");
    if (!s)
        return;
    Held held(s);
    uint32_t i = id & 255;
    if (id < 256 || (int)i >= s->requestcount)
        return;
    STRMREQ* r = &s->requests[i];
    // The full comparison turns away an id whose slot has since been freed or given to another
    // request.
    if (r->id != id || r->state == 0 || r->state == 4)
        return;
    // A request that has not started owns nothing in the ring and can simply be unlinked.
    if (r->state == 1) {
        unlink(s, r);
        return;
    }
    // An operation under way is not stopped. Its callback sees state 4 and moves on to the next
    // request.
    r->state = 4;
    // The request's part of the ring runs up to the next started request or to parsed. For the
    // head it begins at oldest, since the space before that has already been reclaimed.
    uint8_t* begin = r == s->queuehead ? s->oldest : r->ringstart;
    uint8_t* end = r->next && r->next->state != 1 ? r->next->ringstart : s->parsed;
    for (int k = 0; k < s->tapcount; k++) {
        STRMTAP* t = &s->taps[k];
        if (!t->waiting)
            continue;
        // If the tap's next chunk belongs to an older request, it must stay next, so this
        // request's chunks are released behind it. Otherwise they are taken from the front, which
        // moves next on.
        if (!inrange(t->next, begin, end))
            releaserange(s, t, begin, end);
        else
            while (t->waiting && inrange(t->next, begin, end))
                giveback(s, take(s, t));
    }
    resume(s);
}

void STREAM_kill(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_kill");
    if (!s)
        return;
    Held held(s);
    // Waiting requests go from the tail and finished ones from the head. The current one stays,
    // because a pending callback still looks at it.
    while (STRMREQ* r = s->queuetail) {
        if (r->state == 1 && r != s->current)
            unlink(s, r);
        else
            break;
    }
    while (s->queuehead && s->current && s->queuehead != s->current)
        unlink(s, s->queuehead);
    if (s->current)
        s->current->state = 4;
    for (int k = 0; k < s->tapcount; k++) {
        s->taps[k].waiting = 0;
        s->taps[k].next = nullptr;
    }
    uint32_t before = s->buffered;
    s->buffered = 0;
    if (before >= s->greedylevel && s->greedylevel > 0)
        setgreedy(s, 1);
    // Chunks that callers have taken but not released are marked too, so pointers from STREAM_get
    // must not be used after a kill.
    for (uint8_t* p = s->oldest; p != s->parsed;) {
        uint32_t id = rd32(p);
        if (id == STREAM_WRAPID) {
            p = s->ringstart;
            continue;
        }
        uint32_t size = chunksize(p);
        markreleased(p);
        p += size;
    }
    // A stalled stream has no operation pending whose callback could make it idle, so that is done
    // here.
    if (s->state == 2)
        s->state = 0;
}

void STREAM_destroy(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_destroy");
    if (!s)
        return;
    STREAM_kill(h);
    for (;;) {
        // An operation the file system no longer knows (dropped when it
        // shut down, as on a fatal stop) never calls back: not waited for.
        enterlock(s->lock);
        uint32_t op = s->operation;
        if (op && FILE_statusop(op) == -3)
            op = s->operation = 0;
        // The lock must be free during the wait, because the callback needs it to clear operation.
        leavelock(s->lock);
        if (!op)
            break;
        if (isthreadcurrent(nullptr))
            runsystemtasks(0);
        threadsleep(1);
    }
    // Happens only after the last operation is over, as a late callback would still use the lock
    // and the stream. The memory itself remains the caller's.
    memset(s->signature, 0, 4);
    removelock(s->lock);
    s->lock = nullptr;
    if (s->filehandle)
        syncclosefile(s->filehandle, 100);
    s->filehandle = 0;
}

uint32_t STREAM_gettable(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_gettable");
    if (!s)
        return 0;
    Held held(s);
    return h->waiting;
}

int STREAM_state(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_state");
    if (!s)
        return 0;
    Held held(s);
    return s->state;
}

int STREAM_isendofstream(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_isendofstream");
    if (!s)
        return 0;
    Held held(s);
    // Chunks already taken from this tap do not count, nor do those waiting at other taps.
    return s->state == 0 && h->waiting == 0;
}

uint32_t STREAM_buffersize(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_buffersize");
    return s ? (uint32_t)(s->ringend - s->ringstart) : 0;
}

uint32_t STREAM_bufferusage(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_bufferusage");
    if (!s)
        return 0;
    Held held(s);
    // Covers all taps together, including chunks taken but not yet released, unlike
    // STREAM_gettable.
    return s->buffered;
}

uint32_t STREAM_taprequestid(STREAMHANDLE h)
{
    STRM* s = streamof(h, "STREAM_taprequestid");
    if (!s)
        return 0;
    Held held(s);
    if (!h->waiting || !h->next)
        return 0;
    // Started requests lie in the ring in queue order, so the one whose stretch contains the tap's
    // next chunk is its source. Waiting requests have no stretch and end the search.
    for (STRMREQ* r = s->queuehead; r && r->state != 1; r = r->next) {
        uint8_t* begin = r == s->queuehead ? s->oldest : r->ringstart;
        uint8_t* end = r->next && r->next->state != 1 ? r->next->ringstart : s->parsed;
        if (inrange(h->next, begin, end))
            return r->id;
    }
    return 0;
}

int STREAM_requeststate(STREAMHANDLE h, uint32_t id)
{
    STRM* s = streamof(h, "STREAM_requeststate");
    if (!s)
        return 0;
    Held held(s);
    uint32_t i = id & 255;
    // An id from an earlier use of the slot gives 0, the same as a free one. Otherwise the result
    // is 1 waiting, 2 being read, 3 finished or 4 cancelled.
    if (id < 256 || (int)i >= s->requestcount || s->requests[i].id != id)
        return 0;
    return s->requests[i].state;
}
