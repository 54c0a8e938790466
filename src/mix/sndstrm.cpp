/*
 * Plays queued audio made of tagged chunks, taking them from a STREAM reader and handing their
 * sound to a packet player. SNDSTRMI_service visits the streams that have requests; servestream
 * handles prebuffering and format changes, then passes chunks to handle, which sorts them by id. A
 * header sets the pending format, and a data chunk becomes a packet that points into the chunk
 * itself. The player's callbacks later release the chunk and credit the played frames, which is
 * how requests leave the queue. Queueing, stopping and the service change the same stream state,
 * so they run under the sound system lock.
 */
#include "mix/sndstrm.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "mix/filter.h"
#include "mix/mixstream.h"
#include "mix/sdecode.h"
#include "mix/sndchan.h"
#include "mix/sndmem.h"
#include "mix/sndplatform.h"
#include "mix/sndsample.h"
#include "mix/sndsys.h"
#include "mix/sndtag.h"
#include "win/abort.h"

namespace {

// Null marks a free slot. The streams themselves live in memory supplied by the caller of create.
SNDSTREAM* streams[SNDSTRM_SLOTS];
// The first stream registers the service and the shutdown hook, and destroying the last one
// removes both.
int streamcount;

// Indexed by channel count less one, with 65536 as a full turn: 0x2000 is 45 degrees to one side
// and 0xE000 is 45 degrees to the other.
const uint16_t defaultangles[4][4] = {
    {0, 0, 0, 0},
    {0xE000, 0x2000, 0, 0},
    {0xD555, 0x2AAA, 0x8000, 0},
    {0xE000, 0x2000, 0xA000, 0x6000},
};

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
size_t align8(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// Built byte by byte, so the address needs no alignment and the machine's byte order does not
// matter.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

SNDSTREAM* slotof(int slot)
{
    return slot >= 0 && slot < SNDSTRM_SLOTS ? streams[slot] : nullptr;
}

int slotindex(const SNDSTREAM* s)
{
    for (int i = 0; i < SNDSTRM_SLOTS; ++i) {
        if (streams[i] == s)
            return i;
    }
    return -1;
}

// The player callbacks are given just a player number, so the stream is found by searching for it.
SNDSTREAM* streamofplayer(int player)
{
    for (SNDSTREAM* s : streams) {
        if (s && s->player == player)
            return s;
    }
    return nullptr;
}

void refuse(const SNDSTREAM* s, const char* who, const char* why)
{
    logprintf(nullptr, 0, "%s - STREAM %i: %s, RELEASED UNPLAYED.\n", who, slotindex(s), why);
}

// Frees the stretch buffers these parameters own and clears the pointers, so a second call does no
// harm.
void freestretch(SNDSTRMPARAMS* p)
{
    for (int k = 0; k < 4; ++k) {
        if (p->tsdata[k])
            SNDMEMI_free(p->tsdata[k]);
        p->tsdata[k] = nullptr;
        p->tssize[k] = 0;
    }
}

bool hasstretch(const SNDSTRMPARAMS* p)
{
    for (uint8_t* t : p->tsdata) {
        if (t)
            return true;
    }
    return false;
}

// Compares the formats and parameters but not the time-stretch data; parseheader asks hasstretch
// for that separately.
bool sameformat(const SNDSTREAM* s)
{
    const SNDSTRMFORMAT &a = s->current, &b = s->pending;
    const SNDSTRMPARAMS &p = s->curparams, &q = s->pendparams;
    return a.rate == b.rate && a.channels == b.channels && a.rep == b.rep && p.mask == q.mask &&
           p.priority == q.priority && p.vol == q.vol && p.pan == q.pan && p.fxlevel == q.fxlevel &&
           p.bendrange == q.bendrange && p.platver == q.platver && memcmp(p.angles, q.angles, sizeof p.angles) == 0;
}

// Frames of a format to ms (0 without a rate).
int32_t framestoms(int64_t frames, int32_t rate)
{
    // The product is taken in 64 bits: 44100 frames at a rate of 22050 give 2000 ms.
    return rate > 0 ? int32_t(frames * 1000 / rate) : 0;
}

// ---- Requests ----

bool finished(const SNDSTREAM* s, int i)
{
    const SNDSTRMREQUEST& r = s->requests[i];
    if (r.total > 0 && r.played >= r.total)
        return true;
    // Its end read and every frame it gave played (a header whose total
    // is missing or too large).
    return i < s->reading && r.submitted == 0;
}

// The reading position is an index into the same array, so it moves down with the entries when one
// before it goes.
void removerequest(SNDSTREAM* s, int i)
{
    memmove(&s->requests[i], &s->requests[i + 1], sizeof(SNDSTRMREQUEST) * size_t(s->queued - i - 1));
    --s->queued;
    if (i < s->reading)
        --s->reading;
}

// Covers requests that credit cannot finish, such as one whose end was read when no frames of it
// were left to play.
void retire(SNDSTREAM* s)
{
    while (s->queued > 0 && finished(s, 0))
        removerequest(s, 0);
}

// Spreads played frames over the requests, oldest first, each taking no more than it has
// outstanding. With 300 and 500 submitted, 400 played frames become 300 for the first and 100 for
// the second.
void credit(SNDSTREAM* s, int64_t frames)
{
    for (int i = 0; frames > 0 && i < s->queued;) {
        SNDSTRMREQUEST& r = s->requests[i];
        int64_t take = frames < r.submitted ? frames : r.submitted;
        r.played += take;
        r.submitted -= take;
        frames -= take;
        // Removal shifts the next request into this position, so the index advances only when the
        // request stays.
        if (finished(s, i))
            removerequest(s, i);
        else
            ++i;
    }
}

// ---- Packet player callbacks ----

void packetdone(int player, const SNDPKT* pkt)
{
    SNDSTREAM* s = streamofplayer(player);
    if (s && pkt->owner)
        STREAM_release(s->chunks, pkt->owner);
}

void framesconsumed(int player, int32_t frames)
{
    if (SNDSTREAM* s = streamofplayer(player))
        credit(s, frames);
}

// ---- Formats ----

void startplayer(SNDSTREAM* s, const char* message)
{
    // Starts with the stream's own options, so a volume set earlier by SNDSTRM_vol also applies
    // after a change of format.
    int h = SNDPKTPLAY_start(s->player, &s->current, &s->curparams, &s->opts);
    if (h < 0)
        SNDFATAL("%s", message);
    // The player owns the time-stretch data now.
    for (int k = 0; k < 4; ++k) {
        s->curparams.tsdata[k] = nullptr;
        s->curparams.tssize[k] = 0;
    }
    s->playhandle = h;
    s->state = SNDSTRM_PLAYING;
}

// Moves the pending format into use. Ownership of the stretch buffers moves with it, and the
// pending pointers are cleared so that the same buffers are not freed twice.
void adopt(SNDSTREAM* s)
{
    freestretch(&s->curparams);
    s->current = s->pending;
    s->curparams = s->pendparams;
    for (int k = 0; k < 4; ++k) {
        s->pendparams.tsdata[k] = nullptr;
        s->pendparams.tssize[k] = 0;
    }
}

// The representation of a header, stopping the program where the library
// has no form for it.
int headerrep(const SNDSTRMHEADER& h)
{
    if (h.platver >= 2)
        SNDFATAL("SNDSTRM_queue - PATCH PLATFORM VERSION OF %i NOT SUPPORTED.\n", h.platver);
    // Version 0 headers describe the data by compression and bits; version 1 headers name the
    // representation directly.
    int rep = h.platver == 0 ? iSNDgetsamplerep(h.compression, h.bits) : h.rep;
    SNDPLATFORM_calcdatarate(rep, h.format.rate, h.format.channels);
    return rep;
}

// "SCHl": 0 ends the pass.
int parseheader(SNDSTREAM* s, SNDSTRMREQUEST& r, uint8_t* chunk, uint32_t size)
{
    SNDSTRMHEADER h;
    char why[96];
    // The chunk starts with its id and size, four bytes each, so the header body begins at byte 8
    // and is 8 bytes shorter than the chunk.
    int verdict = SNDSTRM_readheader(chunk + 8, int32_t(size - 8), &h, why);
    if (verdict == SNDSTRMHDR_FATAL) {
        headerrep(h);
        for (int k = 0; k < 4; ++k) {
            if (h.tsat[k] >= 0 && chunk[8 + h.tsat[k]] != 0)
                FILTERI_timestretchinit(-1, chunk + 8 + h.tsat[k]);   // stops on another version
        }
    }
    // Returning 1 lets the pass go on to the next chunk after a refused header.
    if (verdict != SNDSTRMHDR_OK) {
        refuse(s, "SNDSTRMI_parseheader", why);
        STREAM_release(s->chunks, chunk);
        return 1;
    }
    h.format.rep = uint8_t(headerrep(h));
    // An earlier header may have left stretch data that was never adopted; it is freed before the
    // new parameters replace it.
    freestretch(&s->pendparams);
    // The stretch data goes into the sound heap; data too large for it is
    // refused rather than stopping the program.
    SNDSTRMPARAMS params = h.params;
    for (int k = 0; k < 4; ++k) {
        if (h.tsat[k] < 0)
            continue;
        if (SNDMEMI_largest() < h.tslen[k] + 4) {
            // Channels copied before this one are freed, so a refused header leaves nothing behind
            // in the sound heap.
            freestretch(&params);
            refuse(s, "SNDSTRMI_parseheader", "ITS TIME-STRETCH DATA DOES NOT FIT THE SOUND HEAP");
            STREAM_release(s->chunks, chunk);
            return 1;
        }
        // Copied because the chunk is released below, while the player goes on using the stretch
        // data.
        auto* copy = static_cast<uint8_t*>(SNDMEMI_alloc(h.tslen[k]));
        memcpy(copy, chunk + 8 + h.tsat[k], size_t(h.tslen[k]));
        params.tsdata[k] = copy;
        params.tssize[k] = uint32_t(h.tslen[k]);
    }
    s->pending = h.format;
    s->pendparams = params;
    r.total = h.total;
    // servestream uses this rate to turn waiting bytes into milliseconds for the prebuffer test.
    r.datarate = SNDPLATFORM_calcdatarate(h.format.rep, h.format.rate, h.format.channels);
    STREAM_release(s->chunks, chunk);
    // The same format without stretch data runs on without a break. Returning 0 ends the pass, so
    // the next one can apply the prebuffer test now that the data rate is known.
    if (sameformat(s) && !hasstretch(&s->pendparams))
        return 0;
    // Another format is still in use. The pending state makes servestream hold back further chunks
    // until the player has run dry and can be restarted.
    if (s->current.rate != 0) {
        s->state = SNDSTRM_PENDING;
        return 0;
    }
    // No format has been in use since the last reset, so there is nothing to wait for and the new
    // one starts at once.
    adopt(s);
    if (!SNDPKTPLAY_started(s->player))
        startplayer(s, "SNDSTRMI_parseheader - FAILED TO START STREAMER VOICE.\n");
    return 0;
}

// Splits an interleaved PCM body in place: each channel's samples in turn.
void splitpcm(uint8_t* d, int64_t frames, int channels, int width)
{
    // Mono samples are already in order.
    if (channels < 2)
        return;
    // Reordering in place would overwrite samples not yet moved, so it reads from a copy. Stereo
    // L0 R0 L1 R1 becomes L0 L1 R0 R1.
    std::vector<uint8_t> copy(d, d + frames * channels * width);
    for (int k = 0; k < channels; ++k) {
        uint8_t* out = d + k * frames * width;
        for (int64_t i = 0; i < frames; ++i)
            memcpy(out + i * width, copy.data() + (i * channels + k) * width, size_t(width));
    }
}

// Splits a version 0 ADPCM body in place: each channel's predictor word,
// then its blocks, the left channel from the high nibbles.
void splitadpcm(uint8_t* d, int64_t blocks, int channels)
{
    // One channel's share after the split: its state followed by its blocks.
    int64_t part = MIXSTREAM_ADPCMSTATE + blocks * ADPCM_BLOCK;
    // Even a mono body has room for two predictor words, so its blocks move down four bytes to
    // follow the first word.
    if (channels == 1) {
        memmove(d + 4, d + 8, size_t(blocks * ADPCM_BLOCK));
        return;
    }
    std::vector<uint8_t> in(d, d + 8 + blocks * 2 * ADPCM_BLOCK);
    const uint8_t* x = in.data() + 8;
    memcpy(d, in.data(), 4);
    memcpy(d + part, in.data() + 4, 4);
    uint8_t* left = d + 4;
    uint8_t* right = d + part + 4;
    // Each input byte carries left in its high nibble and right in its low one, and two input
    // bytes make one byte for each side. 0x12 and 0x34 give 0x13 on the left and 0x24 on the
    // right.
    for (int64_t j = 0; j < blocks * ADPCM_BLOCK; ++j) {
        uint8_t a = x[2 * j], b = x[2 * j + 1];
        left[j] = uint8_t((a & 0xF0) | b >> 4);
        right[j] = uint8_t((a & 0x0F) << 4 | (b & 0x0F));
    }
}

// Speech bits past what a frame can take at least (360 bits for 432
// samples): frames beyond them are not data.
int64_t speechframesfit(int64_t bytes)
{
    // An upper limit with one frame to spare: 90 bytes are 720 bits, which allow 720 / 360 + 1 = 3
    // frames.
    return (bytes * 8 / 360 + 1) * SPEECH_FRAME;
}

// The per-channel data of an "SCDl" body; false when it does not fit.
bool packetdata(SNDSTREAM* s, uint8_t* body, int64_t bytes, SNDPKT* pkt, const char** why)
{
    int n = s->current.channels;
    int rep = s->current.rep;
    int64_t frames = pkt->frames;
    // A version 1 body is a frame count, one 4-byte offset per channel, then the channels' data.
    // The offsets count from the end of that table.
    if (s->curparams.platver == 1) {
        int64_t table = 4 * n;
        if (bytes - 4 < table) {
            *why = "ITS CHANNEL OFFSETS RUN PAST IT";
            return false;
        }
        uint8_t* base = body + 4 + table;
        int64_t avail = bytes - 4 - table;
        // A negative result means the size cannot be told from the frame count, as the tests below
        // show by treating that case apart.
        int64_t need = MIXSTREAM_packetbytes(SNDSAMPLE_splitrep(rep), frames);
        for (int k = 0; k < n; ++k) {
            int64_t off = le32(body + 4 + 4 * k);
            // The offset is tested first, so the space left after it cannot be negative in the
            // second test.
            if (off > avail || (need >= 0 && need > avail - off)) {
                *why = "ITS DATA RUNS PAST IT";
                return false;
            }
            pkt->data[k] = base + off;
            // With a known size the packet covers just what its frames need; otherwise it takes
            // the rest of the body.
            pkt->bytes[k] = int32_t(need >= 0 ? need : avail - off);
            if (need < 0 && frames > speechframesfit(avail - off)) {
                *why = "ITS FRAME COUNT IS MORE THAN ITS DATA HOLDS";
                return false;
            }
        }
        return true;
    }
    // Version 0 bodies hold one interleaved run after the frame count. The cases below check that
    // it fits before any splitting writes to it.
    uint8_t* d = body + 4;
    int64_t avail = bytes - 4;
    switch (rep) {
    case SNDREP_PCM16:
    case SNDREP_PCM8: {
        int width = rep == SNDREP_PCM16 ? 2 : 1;
        // Computed in 64 bits, so a huge frame count cannot wrap round and pass the test.
        if (frames * n * width > avail) {
            *why = "ITS FRAME COUNT IS MORE THAN ITS DATA HOLDS";
            return false;
        }
        // Rewrites the chunk itself, so the packet can point into it and no further buffer has to
        // live as long as the packet.
        splitpcm(d, frames, n, width);
        for (int k = 0; k < n; ++k) {
            pkt->data[k] = d + k * frames * width;
            pkt->bytes[k] = int32_t(frames * width);
        }
        return true;
    }
    case SNDREP_ADPCM: {
        // Rounds up, since a partly used last block still takes its full size.
        int64_t blocks = (frames + ADPCM_FRAMES - 1) / ADPCM_FRAMES;
        // The 8 bytes are the two predictor words, which are present for mono as well.
        if (n > 2 || 8 + blocks * ADPCM_BLOCK * n > avail) {
            *why = "ITS FRAME COUNT IS MORE THAN ITS DATA HOLDS";
            return false;
        }
        splitadpcm(d, blocks, n);
        int64_t part = MIXSTREAM_ADPCMSTATE + blocks * ADPCM_BLOCK;
        for (int k = 0; k < n; ++k) {
            pkt->data[k] = d + k * part;
            pkt->bytes[k] = int32_t(part);
        }
        return true;
    }
    case SNDREP_SPEECH:
        if (n != 1 || frames > speechframesfit(avail)) {
            *why = "ITS FRAME COUNT IS MORE THAN ITS DATA HOLDS";
            return false;
        }
        pkt->data[0] = d;
        // The compressed length does not follow from the frame count, so the packet gets
        // everything up to the end of the body.
        pkt->bytes[0] = int32_t(avail);
        return true;
    default:
        *why = "ITS FORMAT HAS NO INTERLEAVED FORM";
        return false;
    }
}

// "SCDl": a packet for the player.
int parsedata(SNDSTREAM* s, SNDSTRMREQUEST& r, uint8_t* chunk, uint32_t size)
{
    const char* why = nullptr;
    // Signed, so a chunk size below 8 goes negative and fails the length test instead of looking
    // huge.
    int64_t bytes = int64_t(size) - 8;
    SNDPKT pkt{};
    pkt.owner = chunk;
    // The order of the tests matters: the frame count is read only once the body is known to hold
    // its four bytes.
    if (!SNDPKTPLAY_started(s->player) || s->current.rate == 0)
        why = "DATA BEFORE ANY HEADER";
    else if (bytes < 4 || le32(chunk + 8) > uint32_t(INT32_MAX))
        why = "ITS FRAME COUNT DOES NOT FIT IT";
    if (!why) {
        pkt.frames = int32_t(le32(chunk + 8));
        // The result can be ignored because each failing path in packetdata sets the reason, which
        // is tested next.
        packetdata(s, chunk + 8, bytes, &pkt, &why);
    }
    if (why) {
        refuse(s, "SNDSTRMI_parsedata", why);
        STREAM_release(s->chunks, chunk);
        return 1;
    }
    // From here the chunk belongs to the packet, and packetdone releases it. servestream limits a
    // pass to the free places in the player, so a failure here is fatal.
    int id = SNDPKTPLAY_submit(s->player, &pkt);
    if (id < 0)
        SNDFATAL("SNDSTRMI_parsedata - ERROR %i SUBMITTING PACKET.\n", id);
    // Counts frames handed over but not yet played; credit takes them off again as the player
    // consumes them.
    r.submitted += pkt.frames;
    ++r.packets;
    // The value -1 stands until the first packet, and SNDSTRM_requeststatus reports such a request
    // as waiting.
    if (r.firstpacket < 0)
        r.firstpacket = id;
    r.lastpacket = id;
    return 1;
}

// One chunk: 0 ends the pass.
int handle(SNDSTREAM* s, uint8_t* chunk)
{
    SNDSTRMREQUEST& r = s->requests[s->reading];
    // The size is in the low 24 bits of the second word; the top byte is masked off.
    uint32_t id = le32(chunk), size = le32(chunk + 4) & 0xFFFFFF;
    switch (id) {
    case SNDSTRM_SCHL:
        return parseheader(s, r, chunk, size);
    case SNDSTRM_SCDL:
        return parsedata(s, r, chunk, size);
    // End of a request's data. Reading moves to the next request, while this one stays queued
    // until its frames have played.
    case SNDSTRM_SCEL:
        STREAM_release(s->chunks, chunk);
        ++s->reading;
        return 1;
    case SNDSTRM_SCCL:
        // The value is read only from a chunk long enough to hold four bytes after its own header.
        if (size >= 12)
            r.value = le32(chunk + 8);
        STREAM_release(s->chunks, chunk);
        return 1;
    // Unknown chunks are skipped, but they still have to be given back to the reader.
    default:
        STREAM_release(s->chunks, chunk);
        return 1;
    }
}

void servestream(SNDSTREAM* s)
{
    if (s->state == SNDSTRM_PENDING) {
        // Frames in the old format must finish first, because restarting the player would cut them
        // off.
        if (SNDPKTPLAY_started(s->player) && SNDPKTPLAY_framesoutstanding(s->player) > 0)
            return;
        adopt(s);
        if (SNDPKTPLAY_started(s->player))
            SNDPKTPLAY_stop(s->player);
        startplayer(s, "SNDSTRMI_service - COULDN'T START PACKET LAYER.\n");
    }
    if (s->reading < s->queued) {
        SNDSTRMREQUEST& r = s->requests[s->reading];
        // A negative prebuffer time holds the stream at this request, and none of its chunks are
        // read.
        if (r.prebuffer < 0)
            return;
        // The data rate is 0 until the request's header has been read, so the first pass goes
        // through to fetch the header and later passes do the waiting.
        if (r.prebuffer > 0 && r.datarate > 0) {
            int64_t waiting = STREAM_gettable(s->chunks);
            if (waiting > SNDSTRM_MAXBUFFERED)
                waiting = SNDSTRM_MAXBUFFERED;
            // A stream that has read everything, or has no room to read
            // on, has buffered all it can.
            int st = STREAM_state(s->chunks);
            // At 88200 bytes per second, 44100 waiting bytes are 500 ms, which meets a prebuffer
            // of 500 but not one of 600.
            if (waiting * 1000 / r.datarate < r.prebuffer && st == 1)
                return;
            // Cleared once met, so a dip in the buffered data later does not pause this request
            // again.
            r.prebuffer = 0;
        }
    }
    // A chunk gives at most one packet, so this many chunks cannot overfill the player. A player
    // that is not running has no such figure, so a fixed number is used.
    int n = SNDPKTPLAY_started(s->player) ? SNDPKTPLAY_submitspace(s->player) : SNDSTRM_STARTCHUNKS;
    for (int i = 0; i < n && s->reading < s->queued; ++i) {
        auto* chunk = static_cast<uint8_t*>(STREAM_get(s->chunks));
        if (!chunk || !handle(s, chunk))
            break;
    }
    retire(s);
}

void shutdown()
{
    for (int i = 0; i < SNDSTRM_SLOTS; ++i) {
        if (streams[i])
            SNDSTRM_destroy(i);
    }
}

// Brings a stream back to its state just after creation, keeping its player, its reader and its
// options.
void reset(SNDSTREAM* s)
{
    // The player stops before the chunks are dropped, because its packets point into them.
    if (SNDPKTPLAY_started(s->player))
        SNDPKTPLAY_stop(s->player);
    s->playhandle = -1;
    // An external reader belongs to the caller, so its requests are left alone.
    if (!s->external)
        STREAM_kill(s->chunks);
    // The buffers are freed before the parameters are cleared below; the other way round their
    // pointers would be lost.
    freestretch(&s->pendparams);
    freestretch(&s->curparams);
    s->queued = 0;
    s->reading = 0;
    s->current = SNDSTRMFORMAT{};
    s->pending = SNDSTRMFORMAT{};
    s->curparams = SNDSTRMPARAMS{};
    s->pendparams = SNDSTRMPARAMS{};
    s->state = SNDSTRM_IDLE;
}

// Lays out the caller's memory as the stream, its requests, the packet player and, when the stream
// has its own reader, the reader's buffer. The memory must stay valid until SNDSTRM_destroy.
int create(STREAMHANDLE ext, const PLAYOPTS* opts, int maxrequests, int packets, void* memory, int32_t size)
{
    const char* who = ext ? "SNDSTRM_createext" : "SNDSTRM_create";
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (maxrequests < 1 || maxrequests > SNDSTRM_MAXREQUESTS)
        SNDFATAL("%s - maxrequests OF %i IS OUT OF RANGE. VALID RANGE IS 1..127.\n", who, maxrequests);
    if (!memory)
        SNDFATAL("%s - pmem WAS NULL.\n", who);
    SNDSYS_enter(who);
    int slot = -1;
    for (int i = 0; i < SNDSTRM_SLOTS && slot < 0; ++i) {
        if (!streams[i])
            slot = i;
    }
    if (slot < 0) {
        SNDSYS_leave();
        return SND_ERR_NOFREE;
    }
    int64_t ext_bytes = SNDSTRM_calcmemext(maxrequests, packets);
    // A private reader gets one request more than the stream allows, plus at least the smallest
    // ring.
    int64_t need = ext ? ext_bytes : ext_bytes + STREAM_calcmem(maxrequests + 1, 1, 1) + STREAM_MINRING;
    if (packets < 0 || size < need)
        SNDFATAL("%s - INSUFFICIENT AMOUNT OF MEMORY FOR STREAMING.\n", who);
    auto base = reinterpret_cast<uintptr_t>(memory);
    // Moves up to the next multiple of 8. The spare 8 bytes counted in SNDSTRM_calcmemext pay for
    // this.
    auto* at = reinterpret_cast<uint8_t*>((base + 7) & ~uintptr_t(7));
    auto* s = reinterpret_cast<SNDSTREAM*>(at);
    memset(s, 0, sizeof *s);
    at += align8(sizeof(SNDSTREAM));
    s->requests = reinterpret_cast<SNDSTRMREQUEST*>(at);
    at += align8(sizeof(SNDSTRMREQUEST) * size_t(maxrequests));
    int32_t playerbytes = SNDPKTPLAY_calcmem(packets);
    int player = SNDPKTPLAY_create(packetdone, framesconsumed, at, playerbytes);
    if (player < 0) {
        SNDSYS_leave();
        return player;
    }
    at += playerbytes;
    if (ext) {
        s->chunks = ext;
        s->external = 1;
    } else {
        // All that remains of the caller's memory goes to the reader, so a larger block means more
        // buffered data.
        int32_t left = int32_t(size - (at - static_cast<uint8_t*>(memory)));
        s->chunks = STREAM_create(maxrequests + 1, 1, 1, at, left);
        if (!s->chunks) {
            // The stream is not in the table yet, so undoing the player is all the clean-up
            // needed.
            SNDPKTPLAY_destroy(player);
            SNDSYS_leave();
            return SND_ERR_INVALID;
        }
        STREAM_setgreedylevel(s->chunks, STREAM_buffersize(s->chunks) / 3);
    }
    s->player = player;
    s->playhandle = -1;
    s->counter = 0;
    s->capacity = maxrequests;
    if (opts)
        s->opts = *opts;
    else
        SNDplaysetdef(&s->opts);
    if (streamcount++ == 0) {
        iSNDserveraddclient(SNDSTRMI_service);
        sndsys.hooks.streams = shutdown;
    }
    streams[slot] = s;
    reset(s);
    SNDSYS_leave();
    return slot;
}

// A request comes from a file, from memory, or from an external reader on which the caller has
// already queued it.
enum { QFILE, QMEM, QEXT };

int32_t queue(int slot, int prebufferms, int kind, const char* name, const void* mem, uint32_t offset, uint32_t bytes,
              uint32_t request)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDSTRM_queue");
    SNDSTREAM* s = slotof(slot);
    if (!s) {
        SNDSYS_leave();
        return SND_ERR_INVALID;
    }
    // Finished requests free their places in retire and credit, so a full queue can accept more
    // after some playing.
    if (s->queued >= s->capacity) {
        SNDSYS_leave();
        return SND_ERR_FULL;
    }
    uint32_t id = request;
    if (kind == QFILE) {
        // An external stream takes no file or memory requests. The id 0 stands for failure here
        // and becomes SND_ERR_GENERIC below.
        id = s->external ? 0 : STREAM_queuefile(s->chunks, name, offset, SNDSTRM_SCEL);
    } else if (kind == QMEM) {
        const auto* image = static_cast<const uint8_t*>(mem);
        // The length is counted from the given address, not from the offset: 100 bytes with offset
        // 40 leave 60. An offset at or past the end is refused, and a length of 0 is passed on as
        // 0.
        uint32_t size = bytes ? (bytes > offset ? bytes - offset : 0) : 0;
        id = s->external || !mem || (bytes && size == 0) ? 0 : STREAM_queuemem(s->chunks, image + offset, size, SNDSTRM_SCEL);
    }
    if (id == 0) {
        SNDSYS_leave();
        return SND_ERR_GENERIC;
    }
    // Steps of 256 leave the low byte of the handle for the slot, and the counter restarts at 0
    // before it could overflow.
    s->counter = s->counter > INT32_MAX - 256 ? 0 : s->counter + 256;
    SNDSTRMREQUEST& r = s->requests[s->queued];
    r = SNDSTRMREQUEST{};
    r.streamreq = id;
    r.handle = s->counter + slot;
    r.firstpacket = r.lastpacket = -1;
    // The field is 16 bits wide, so the time is limited to its range and keeps its sign instead of
    // wrapping.
    r.prebuffer = int16_t(prebufferms < -32768 ? -32768 : prebufferms > 32767 ? 32767 : prebufferms);
    ++s->queued;
    SNDSYS_leave();
    return r.handle;
}

} // namespace

// Reads the tagged header into h without touching any stream. REFUSED means the data is unusable
// and can be skipped; FATAL marks forms on which parseheader stops the program. On either result
// the reason is written to why, which must hold 96 characters.
int SNDSTRM_readheader(const uint8_t* body, int32_t bytes, SNDSTRMHEADER* h, char* why)
{
    *h = SNDSTRMHEADER{};
    // These values stand for tags the header leaves out.
    h->platver = 0;
    h->bits = 16;
    h->compression = 0;
    h->rep = SNDREP_ADPCMSPLIT;
    h->format.rate = 22050;
    h->format.channels = 1;
    h->params.mask = 0xFFFFFFFF;
    h->params.vol = 127;
    h->params.pan = 64;
    int32_t offsets[4] = {};
    int32_t channels = 1;
    for (int k = 0; k < 4; ++k)
        h->tsat[k] = -1;
    if (bytes < 4 || body[0] != 'P' || body[1] != 'T') {
        snprintf(why, 96, "ITS HEADER IS NOT A PATCH HEADER");
        return SNDSTRMHDR_REFUSED;
    }
    SNDTAGS r;
    // A bit in the fourth byte tells whether the tags begin at byte 8 or at byte 4.
    SNDTAG_start(&r, body, bytes, body[3] & 2 ? 8 : 4);
    SNDTAG t;
    int got;
    while ((got = SNDTAG_next(&r, &t)) > 0) {
        switch (t.tag) {
        case 0x80: h->platver = t.value; break;
        case 0x81: h->bits = t.value; break;
        case 0x82: channels = t.value; break;
        case 0x83: h->compression = t.value; break;
        case 0x84: h->format.rate = uint16_t(t.value); break;
        case 0x85: h->total = uint32_t(t.value); break;
        case 0xA0: h->rep = t.value; break;
        case 0x98: case 0x99: case 0x9A: case 0x9B:
            // Just the position and length within the body are kept; parseheader copies the bytes
            // once the header is accepted.
            h->tsat[t.tag - 0x98] = t.at;
            h->tslen[t.tag - 0x98] = t.length;
            break;
        case 0x9C: case 0x9D: case 0x9E: case 0x9F: offsets[t.tag - 0x9C] = t.value; break;
        case 5: h->params.mask = uint32_t(t.value); break;
        case 6: h->params.priority = uint8_t(t.value); break;
        case 10: h->params.bendrange = uint8_t(t.value); break;
        case 19: h->params.fxlevel = uint8_t(t.value); break;
        default: break;
        }
    }
    if (got < 0) {
        snprintf(why, 96, "ITS HEADER TAGS RUN PAST IT");
        return SNDSTRMHDR_REFUSED;
    }
    if (channels < 1 || channels > 4) {
        snprintf(why, 96, "ITS HEADER GIVES %i CHANNELS", channels);
        return SNDSTRMHDR_REFUSED;
    }
    h->format.channels = uint8_t(channels);
    h->params.platver = uint8_t(h->platver);
    for (int k = 0; k < channels; ++k)
        h->params.angles[k] = uint16_t(defaultangles[channels - 1][k] + uint32_t(offsets[k]));
    for (int k = 0; k < 4; ++k) {
        if (h->tsat[k] < 0)
            continue;
        // The length must cover the fixed header first, since the full size is worked out from the
        // data itself. Passing this also means the version byte tested further down is present.
        if (h->tslen[k] < TS_HEADER || h->tslen[k] < FILTERI_tsdatasize(body + h->tsat[k])) {
            snprintf(why, 96, "ITS TIME-STRETCH DATA OF CHANNEL %i IS SHORT", k);
            return SNDSTRMHDR_REFUSED;
        }
    }
    // What the library stops on: a platform version past 1, a format it
    // has no representation or rate for, stretch data of another version.
    if (h->platver < 0 || h->platver >= 2) {
        snprintf(why, 96, "PLATFORM VERSION %i", h->platver);
        return SNDSTRMHDR_FATAL;
    }
    int rep = h->rep;
    if (h->platver == 0) {
        bool known = (h->compression == 0 && (h->bits == 16 || h->bits == 8)) || h->compression == 7 ||
                     h->compression == 9 || h->compression == 5;
        if (!known) {
            snprintf(why, 96, "COMPRESSION %i WITH %i BITS", h->compression, h->bits);
            return SNDSTRMHDR_FATAL;
        }
        rep = h->compression == 7 ? SNDREP_ADPCM : h->compression == 9 ? SNDREP_SPEECH
            : h->compression == 5 ? SNDREP_NODECODER : h->bits == 16 ? SNDREP_PCM16 : SNDREP_PCM8;
    }
    switch (rep) {
    case SNDREP_PCM16: case SNDREP_PCM16SPLIT: case SNDREP_PCM8: case SNDREP_PCM8SPLIT: case SNDREP_ADPCM:
    case SNDREP_ADPCMSPLIT: case SNDREP_SPEECH: case SNDREP_VOCODER:
        break;
    default:
        snprintf(why, 96, "REPRESENTATION %i", rep);
        return SNDSTRMHDR_FATAL;
    }
    for (int k = 0; k < 4; ++k) {
        if (h->tsat[k] >= 0 && body[h->tsat[k]] != 0) {
            snprintf(why, 96, "TIME-STRETCH DATA VERSION %i", body[h->tsat[k]]);
            return SNDSTRMHDR_FATAL;
        }
    }
    // These limits match the interleaved cases in packetdata, so such a stream is refused once at
    // its header and not at each data chunk.
    if (h->platver == 0 && ((rep == SNDREP_ADPCM && channels > 2) || (rep == SNDREP_SPEECH && channels > 1))) {
        snprintf(why, 96, "ITS FORMAT HAS NO INTERLEAVED FORM FOR %i CHANNELS", channels);
        return SNDSTRMHDR_REFUSED;
    }
    h->format.rep = uint8_t(rep);
    return SNDSTRMHDR_OK;
}

// The first 8 bytes are spare, so create can align whatever address it is given.
int32_t SNDSTRM_calcmemext(int requests, int packets)
{
    size_t n = 8 + align8(sizeof(SNDSTREAM)) + align8(sizeof(SNDSTRMREQUEST) * size_t(requests > 0 ? requests : 0));
    return int32_t(n + size_t(SNDPKTPLAY_calcmem(packets)));
}

// Covers the reader's bookkeeping for one request more than asked; create requires STREAM_MINRING
// bytes on top of this.
int32_t SNDSTRM_calcmem(int requests, int packets)
{
    return SNDSTRM_calcmemext(requests, packets) + STREAM_calcmem(requests + 1, 1, 1);
}

int SNDSTRM_create(const PLAYOPTS* opts, int maxrequests, int packets, void* memory, int32_t size)
{
    return create(nullptr, opts, maxrequests, packets, memory, size);
}

int SNDSTRM_createext(STREAMHANDLE chunks, const PLAYOPTS* opts, int maxrequests, int packets, void* memory,
                      int32_t size)
{
    if (!chunks)
        SNDFATAL("SNDSTRM_createext - pstream WAS NULL.\n");
    return create(chunks, opts, maxrequests, packets, memory, size);
}

int32_t SNDSTRM_queuefile(int slot, int prebufferms, const char* name, uint32_t offset)
{
    return queue(slot, prebufferms, QFILE, name, nullptr, offset, 0, 0);
}

int32_t SNDSTRM_queuemem(int slot, int prebufferms, const void* address, uint32_t offset, uint32_t bytes)
{
    return queue(slot, prebufferms, QMEM, nullptr, address, offset, bytes, 0);
}

int32_t SNDSTRM_queueext(int slot, int prebufferms, uint32_t request)
{
    return queue(slot, prebufferms, QEXT, nullptr, nullptr, 0, 0, request);
}

// Drops what is queued or playing, then queues the new file. If the stop fails, nothing is queued.
int32_t SNDSTRM_playfile(int slot, int prebufferms, const char* name, uint32_t offset)
{
    int r = SNDSTRM_stop(slot);
    return r < 0 ? r : SNDSTRM_queuefile(slot, prebufferms, name, offset);
}

int32_t SNDSTRM_playmem(int slot, int prebufferms, const void* address, uint32_t offset, uint32_t bytes)
{
    int r = SNDSTRM_stop(slot);
    return r < 0 ? r : SNDSTRM_queuemem(slot, prebufferms, address, offset, bytes);
}

int SNDSTRM_stop(int slot)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    // Held for the whole call: the service runs in other threads.
    SNDSYS_enter("SNDSTRM_stop");
    SNDSTREAM* s = slotof(slot);
    if (s)
        reset(s);
    SNDSYS_leave();
    return s ? 0 : SND_ERR_INVALID;
}

int SNDSTRM_destroy(int slot)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDSTRM_destroy");
    SNDSTREAM* s = slotof(slot);
    if (!s) {
        SNDSYS_leave();
        return SND_ERR_INVALID;
    }
    // Stops the sound and empties the queue while the player and reader still exist; both are
    // taken down after it.
    reset(s);
    if (--streamcount == 0) {
        iSNDserverremoveclient(SNDSTRMI_service);
        sndsys.hooks.streams = nullptr;
    }
    SNDPKTPLAY_destroy(s->player);
    if (!s->external)
        STREAM_destroy(s->chunks);
    streams[slot] = nullptr;
    SNDSYS_leave();
    return 0;
}

int SNDSTRM_vol(int slot, int vol)
{
    if (vol < 0 || vol > 127)
        SNDFATAL("SNDSTRM_vol - VOLUME OF %i IS OUT OF RANGE.\n", vol);
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDSTRM_vol");
    SNDSTREAM* s = slotof(slot);
    int r = SND_ERR_INVALID;
    if (s) {
        // Kept in the options as well, so the volume also holds for a player that starts later.
        s->opts.vol = uint8_t(vol);
        r = 0;
        if (s->playhandle >= 0)
            SNDvol(s->playhandle, vol);
    }
    SNDSYS_leave();
    return r;
}

int SNDSTRM_autovol(int slot, int ms, int vol)
{
    if (vol < 0 || vol > 127)
        SNDFATAL("SNDSTRM_autovol - VOLUME OF %i IS OUT OF RANGE.\n", vol);
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDSTRM_autovol");
    SNDSTREAM* s = slotof(slot);
    int r = SND_ERR_INVALID;
    if (s) {
        s->opts.vol = uint8_t(vol);
        r = 0;
        // Fades count in ticks of 10 ms, so 250 ms becomes 25. The options already hold the
        // target, so a player restarted during the fade begins at the final volume.
        if (s->playhandle >= 0)
            SNDautovol(s->playhandle, ms / 10, vol);
    }
    SNDSYS_leave();
    return r;
}

int SNDSTRM_setgreedylevel(int slot, uint32_t level)
{
    SNDSTREAM* s = slotof(slot);
    if (!s)
        return SND_ERR_INVALID;
    STREAM_setgreedylevel(s->chunks, level);
    return 0;
}

int SNDSTRM_setpriority(int slot, int normal, int greedy)
{
    SNDSTREAM* s = slotof(slot);
    if (!s)
        return SND_ERR_INVALID;
    STREAM_setpriority(s->chunks, normal, greedy);
    return 0;
}

// Fills three values: the number of queued requests, the handle of the oldest or -1, and the
// milliseconds still held by the player.
int SNDSTRM_status(int slot, int32_t* out)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDSTRM_status");
    SNDSTREAM* s = slotof(slot);
    if (!s) {
        SNDSYS_leave();
        return SND_ERR_INVALID;
    }
    out[0] = s->queued;
    out[1] = s->queued ? s->requests[0].handle : -1;
    int64_t frames = SNDPKTPLAY_started(s->player) ? SNDPKTPLAY_framesoutstanding(s->player) : 0;
    out[2] = framestoms(frames, s->current.rate);
    SNDSYS_leave();
    return 0;
}

int SNDSTRM_requeststatus(int32_t handle, int32_t* out)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDSTRM_requeststatus");
    SNDSTREAM* s = handle >= 0 ? slotof(handle & 255) : nullptr;
    if (!s) {
        SNDSYS_leave();
        return SND_ERR_INVALID;
    }
    int i = 0;
    while (i < s->queued && s->requests[i].handle != handle)
        ++i;
    // A handle no longer in the queue counts as done, with its three times at 0. Retired requests
    // leave no record, so an unknown number in a valid slot gets the same answer.
    if (i == s->queued) {
        out[0] = SNDSTRMREQ_DONE;
        out[1] = out[2] = out[3] = 0;
        SNDSYS_leave();
        return 0;
    }
    const SNDSTRMREQUEST& r = s->requests[i];
    if (r.submitted > SNDSTRM_MAXBUFFERED)
        SNDFATAL("SNDSTRM_requeststatus - TOO MUCH BUFFERED, MATH OVERFLOW.\n");
    out[0] = r.firstpacket < 0 ? SNDSTRMREQ_WAITING : i == 0 ? SNDSTRMREQ_PLAYING : SNDSTRMREQ_QUEUED;
    // Later requests may already have a newer header than the one playing, so their times use the
    // pending rate, or the current one when no pending rate is known.
    int32_t rate = i == 0 ? s->current.rate : s->pending.rate;
    if (rate == 0)
        rate = s->current.rate;
    out[1] = framestoms(r.played, rate);
    // The header's total may be missing or smaller than what has played, so the difference is
    // taken only when it is positive.
    out[2] = framestoms(r.total > r.played ? r.total - r.played : 0, rate);
    out[3] = framestoms(r.submitted, rate);
    SNDSYS_leave();
    return 0;
}

void SNDSTRMI_service()
{
    int (*locked)() = sndsys.opts.issurfacelocked;
    // While the optional callback reports a locked surface the whole run is skipped, before the
    // lock is taken.
    if (!sndsys.initialised || (locked && locked()))
        return;
    SNDSYS_enterservice();
    for (SNDSTREAM* s : streams) {
        if (s && s->queued > 0)
            servestream(s);
    }
    SNDSYS_leave();
}

SNDSTREAM* SNDSTRM_get(int slot)
{
    return slotof(slot);
}
