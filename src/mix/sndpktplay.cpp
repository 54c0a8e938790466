/*
 * Plays caller-supplied packets through a ring laid out behind the player structure in the
 * caller's memory. A player is created, started on allocated channels and then fed by submit; the
 * mixer side finds it from a voice, fetches packets per sample channel with next and reports
 * played frames with consumed. A packet's frames count as queued until the reference channel
 * fetches it, then as in the mixer until consumed. The reference channel's following fetch, or a
 * stop, reports the packet done, which opens a place in the ring.
 */
#include "mix/sndpktplay.h"

#include <cstring>

#include "mix/sndchan.h"
#include "mix/sndfx.h"
#include "mix/sndmem.h"
#include "mix/sndplatform.h"
#include "mix/sndsys.h"

namespace {

SNDPKTPLAYER* players[SNDPKTPLAY_SLOTS];

// Which player and sample channel each voice plays.
struct VOICEMAP {
    int8_t player;
    int8_t channel;
};
VOICEMAP voicemap[SNDCHAN_MAX];

// Rounds up to a multiple of 8 (13 becomes 16, 16 stays 16). Create and calcmem must both use it,
// or the ring would not fit the computed size.
size_t align8(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// Callers dereference the result without a check, so this relies on SNDFATAL not returning.
SNDPKTPLAYER* startedplayer(int index, const char* who)
{
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    if (!p || p->playhandle == -1)
        SNDFATAL("%s - DO NOT CALL BEFORE SNDPKTPLAY_start.\n", who);
    return p;
}

void unmap(int index)
{
    for (VOICEMAP& m : voicemap) {
        if (m.player == index)
            m = VOICEMAP{-1, -1};
    }
}

void freestretch(SNDPKTPLAYER* p)
{
    for (uint8_t*& t : p->tsdata) {
        if (t)
            SNDMEMI_free(t);
        t = nullptr;
    }
}

// The packet the reference channel played before is done.
void reportdone(int index, SNDPKTPLAYER* p)
{
    // Before the reference channel's first fetch read is still -1 and there is nothing to report.
    if (p->read < 0 || p->queued <= 0)
        return;
    // The counts change before the callback, so a submit made from inside it already finds the
    // freed place. The packet handed over is a local copy whose address is valid only during the
    // call.
    SNDPKT done = p->ring[p->read];
    --p->queued;
    ++p->done;
    if (p->donecb)
        p->donecb(index, &done);
}

} // namespace

void SNDPKTPLAY_init()
{
    memset(players, 0, sizeof players);
    // Player 0 and channel 0 are real, so a voice without a player needs -1, not zero.
    for (VOICEMAP& m : voicemap)
        m = VOICEMAP{-1, -1};
}

int32_t SNDPKTPLAY_calcmem(int32_t packets)
{
    return int32_t(align8(sizeof(SNDPKTPLAYER)) + size_t(packets > 0 ? packets : 0) * sizeof(SNDPKT));
}

SNDPKTPLAYER* SNDPKTPLAY_get(int index)
{
    return index >= 0 && index < SNDPKTPLAY_SLOTS ? players[index] : nullptr;
}

int SNDPKTPLAY_started(int index)
{
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    return p && p->playhandle != -1;
}

int SNDPKTPLAY_create(SNDPKTDONE done, SNDPKTCONSUMED consumed, void* memory, int32_t size)
{
    // Signed 64-bit arithmetic makes a size smaller than the player structure come out as too few
    // packets instead of wrapping to a huge count. Memory sized by SNDPKTPLAY_calcmem(8) gives a
    // capacity of exactly 8.
    int64_t packets = (int64_t(size) - int64_t(align8(sizeof(SNDPKTPLAYER)))) / int64_t(sizeof(SNDPKT));
    if (!memory || packets < SNDPKTPLAY_MINPACKETS)
        SNDFATAL("SNDPKTPLAY_create - SPACE FOR AT LEAST 8 PACKETS IS REQUIRED.\n");
    SNDSYS_enter("SNDPKTPLAY_create");
    int index = -1;
    for (int i = 0; i < SNDPKTPLAY_SLOTS && index < 0; ++i) {
        if (!players[i])
            index = i;
    }
    if (index < 0) {
        SNDSYS_leave();
        return SND_ERR_NOFREE;
    }
    // The player is built in place, so the memory must be aligned for the structure and stay valid
    // until destroy, which does not release it.
    auto* p = static_cast<SNDPKTPLAYER*>(memory);
    memset(p, 0, sizeof *p);
    p->playhandle = -1;
    p->ring = reinterpret_cast<SNDPKT*>(static_cast<uint8_t*>(memory) + align8(sizeof(SNDPKTPLAYER)));
    p->capacity = int32_t(packets);
    p->read = -1;
    p->donecb = done;
    p->consumedcb = consumed;
    players[index] = p;
    SNDSYS_leave();
    return index;
}

int SNDPKTPLAY_start(int index, const SNDSTRMFORMAT* fmt, const SNDSTRMPARAMS* par, const PLAYOPTS* opts)
{
    iSNDcheckplayopts(opts);
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    if (!p)
        return SND_ERR_INVALID;
    int n = fmt->channels;
    if (n < 1 || n > 4)
        return SND_ERR_INVALID;
    SNDSYS_enter("SNDPKTPLAY_start");
    int32_t handle;
    int c = iSNDallocchan(par->mask, n, SNDPKTPLAY_PRIORITY, &handle);
    if (c < 0) {
        SNDSYS_leave();
        return SND_ERR_NOFREE;
    }
    SNDCHANNEL& ch = SNDCHAN_table()[c];
    // Only the playing state is reset; ring, capacity and callbacks come from create and remain,
    // so a stopped player can be started again.
    p->queued = 0;
    p->write = 0;
    p->read = -1;
    p->nextid = 0;
    p->framesqueued = p->framesinmixer = 0;
    p->submitted = p->done = p->submittedframes = 0;
    p->nchannels = n;
    p->reference = 0;
    for (int k = 0; k < 4; ++k) {
        p->taken[k] = p->takenframes[k] = 0;
        p->readpos[k] = -1;
        p->voices[k] = int8_t(k == 0 ? c : k <= n - 1 ? ch.secondaries[k - 1] : -1);
        p->tsdata[k] = par->tsdata[k];
    }
    for (int k = 0; k < n; ++k) {
        // The highest voice number becomes the reference: voices 5, 9 and 7 select sample channel
        // 1.
        if (p->voices[k] > p->voices[p->reference])
            p->reference = k;
        voicemap[p->voices[k]] = VOICEMAP{int8_t(index), int8_t(k)};
    }
    // Like a timbre without tables: an envelope held at full level.
    ch.volcurrent = ch.voltarget = opts->vol << 16;
    ch.volstep = 0;
    ch.pan = opts->pan;
    ch.panspread = 1;
    ch.patchpan = int8_t(par->pan);
    ch.panmap = ch.volmap = ch.bendmap = ch.volmod = ch.pitchmod = nullptr;
    // Velocity scales the header's volume: 100 at velocity 64 gives 6400 / 127 = 50.
    ch.patchvol = int8_t(par->vol * opts->velocity / 127);
    ch.bendrange = uint16_t(par->bendrange * 100);
    ch.bend = opts->bend;
    ch.envelope = SNDCHAN_defaultenvelope;
    ch.envcurrent = 127 << 16;
    ch.segcount = 1;
    ch.relsegment = -1;
    SNDCHAN_beginsegment(c, 0, true);
    ch.modlen[SNDMOD_VOL] = ch.modlen[SNDMOD_PITCH] = 0;
    ch.modstep[SNDMOD_VOL] = ch.modstep[SNDMOD_PITCH] = 0;
    ch.pitchdepth = 0;
    ch.basepitch = 0;
    ch.pitchmul = opts->pitch;
    ch.pitchratio = 0;
    SNDCHAN_pitch(&ch);
    ch.patchfx = par->fxlevel;
    ch.playfx = opts->fxlevel0;
    ch.bank = opts->bank;
    ch.patch = uint16_t(opts->patch);
    ch.stretch = opts->stretch;
    SNDCHAN_mixvolume(&ch);
    SNDPLAYARGS a;
    a.volume = ch.mixvol;
    a.stretch = opts->stretch;
    a.cutoff = opts->cutoff;
    a.send = SNDFX_send(ch.patchfx, ch.playfx);
    if (opts->is3d) {
        a.direction = opts->direction;
        a.elevation = opts->elevation;
    } else {
        // Pan 64 becomes angle 0, pan 96 becomes 32 * 256 = 0x2000, and pan 32 wraps to 0xE000.
        a.direction = uint16_t((SNDCHAN_effectivepan(&ch) - 64) * 256);
        a.elevation = 0;
    }
    int rc = SNDPLATFORM_streamplay(c, fmt, par, p->voices, &a);
    // Some voices may already have begun when a later one fails; SNDPLATFORM_stop ends them and
    // frees the channels.
    if (rc < 0) {
        unmap(index);
        for (uint8_t*& t : p->tsdata)
            t = nullptr;   // still the caller's
        SNDPLATFORM_stop(c);
        SNDSYS_leave();
        return rc;
    }
    // Set last, because a player fresh from create or stop counts as not started until then.
    p->playhandle = handle;
    SNDSYS_leave();
    return handle;
}

int SNDPKTPLAY_submit(int index, SNDPKT* packet)
{
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    if (!p || p->playhandle == -1)
        SNDFATAL("SNDPKTPLAY_submit - DO NOT SUBMIT PACKETS BEFORE STARTING.\n");
    SNDSYS_enter("SNDPKTPLAY_submit");
    // The packet being played is still counted in queued. One slot stays empty, so a capacity of 8
    // takes at most 7 packets.
    if (p->queued >= p->capacity - 1) {
        SNDSYS_leave();
        return SND_ERR_FULL;
    }
    packet->id = p->nextid;
    // Ids wrap to 0 and never go negative, which keeps them apart from the error codes.
    p->nextid = p->nextid == INT32_MAX ? 0 : p->nextid + 1;
    p->ring[p->write] = *packet;
    p->write = (p->write + 1) % p->capacity;
    ++p->queued;
    ++p->submitted;
    // A negative count adds 0 here; SNDPKTPLAY_next clamps the same way, so framesqueued later
    // loses exactly what was added.
    int32_t frames = packet->frames > 0 ? packet->frames : 0;
    p->framesqueued += frames;
    p->submittedframes += frames;
    SNDSYS_leave();
    return packet->id;
}

int SNDPKTPLAY_submitspace(int index)
{
    SNDPKTPLAYER* p = startedplayer(index, "SNDPKTPLAY_submitspace");
    return p->capacity - 1 - p->queued;
}

int64_t SNDPKTPLAY_framesoutstanding(int index)
{
    SNDPKTPLAYER* p = startedplayer(index, "SNDPKTPLAY_framesoutstanding");
    // A fetch moves frames from one count to the other and leaves this sum alone; during play it
    // falls only through SNDPKTPLAY_consumed.
    return p->framesqueued + p->framesinmixer;
}

int64_t SNDPKTPLAY_hardwareframesoutstanding(int index)
{
    SNDPKTPLAYER* p = startedplayer(index, "SNDPKTPLAY_hardwareframesoutstanding");
    return p->framesinmixer;
}

void SNDPKTPLAY_stop(int index)
{
    SNDPKTPLAYER* p = startedplayer(index, "SNDPKTPLAY_stop");
    SNDSYS_enter("SNDPKTPLAY_stop");
    // The voices were started with the stretch data, so they stop before freestretch releases it.
    SNDstop(p->playhandle);
    unmap(index);
    reportdone(index, p);
    p->read = -1;
    p->playhandle = -1;
    freestretch(p);
    SNDSYS_leave();
}

void SNDPKTPLAY_destroy(int index)
{
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    if (!p)
        return;
    SNDSYS_enter("SNDPKTPLAY_destroy");
    // Stop finds the player through its slot, so it must run before the slot is cleared. It enters
    // SNDSYS again within this section, so enter and leave have to nest.
    if (p->playhandle != -1)
        SNDPKTPLAY_stop(index);
    players[index] = nullptr;
    SNDSYS_leave();
}

int SNDPKTPLAY_voice(int voice, int* channel)
{
    if (voice < 0 || voice >= SNDCHAN_MAX || voicemap[voice].player < 0)
        return -1;
    *channel = voicemap[voice].channel;
    return voicemap[voice].player;
}

int SNDPKTPLAY_next(int index, int k, SNDPKT* out)
{
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    if (!p || p->playhandle == -1 || k < 0 || k >= p->nchannels)
        return 0;
    // A channel that fell behind the reference skips the packets already
    // given back.
    if (p->taken[k] < p->done)
        p->taken[k] = p->done;
    if (p->taken[k] >= p->submitted)
        return 0;
    // Packet j since the start lies in slot j of the ring.
    int32_t at = int32_t(p->taken[k] % p->capacity);
    // Submitted minus done stays below the capacity, so this slot has not been overwritten. With
    // capacity 8, packet 10 lies in slot 2.
    p->readpos[k] = at;
    ++p->taken[k];
    const SNDPKT& pkt = p->ring[at];
    int32_t frames = pkt.frames > 0 ? pkt.frames : 0;
    p->takenframes[k] += frames;
    *out = pkt;
    if (k == p->reference) {
        // read still names the previous packet, and that is the one reported; setting read first
        // would give back the packet about to play. After the reference channel's fifth fetch,
        // done is 4.
        reportdone(index, p);
        p->read = at;
        p->framesqueued -= frames;
        p->framesinmixer += frames;
    }
    return 1;
}

void SNDPKTPLAY_consumed(int index, int k, int32_t frames)
{
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    if (!p || k != p->reference || frames <= 0)
        return;
    // The clamp keeps the count from going below 0: 128 frames reported with 100 left passes 100
    // to the callback.
    if (frames > p->framesinmixer)
        frames = int32_t(p->framesinmixer);
    p->framesinmixer -= frames;
    if (p->consumedcb && frames > 0)
        p->consumedcb(index, frames);
}

int64_t SNDPKTPLAY_unfetched(int index, int k)
{
    SNDPKTPLAYER* p = SNDPKTPLAY_get(index);
    if (!p || k < 0 || k >= 4)
        return 0;
    return p->submittedframes - p->takenframes[k];
}
