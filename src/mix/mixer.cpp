/*
 * Mixes voices into 16-bit output. A voice is a chain of linked objects headed by the stage
 * nearest the output; each stage pulls frames from the next, down to a codec that reads the sample
 * data. MIX_play builds the chain, and the setters add, tune or remove stages while it plays.
 * MIX_mix renders in blocks: each active voice is pulled and added with its gains into the shared
 * accumulators, the effect hook runs over the sums, and they are then rounded out and cleared.
 * MIX_init must come first, since the buffers, the voices and the codec table all live in
 * mixstate.
 */
#include "mix/mixer.h"

#include <cmath>
#include <cstring>

#include "mix/filter.h"
#include "mix/mixstream.h"
#include "mix/sdecode.h"
#include "mix/sndmem.h"
#include "mix/sndsys.h"

MIXSTATE mixstate;
MIXCODECCTOR MIX_codectable[MIX_CODECS];
void (*MIX_fxsendhook)(int voice, const float* frames, int offset, int n, float level);
void (*MIX_fxprocesshook)(float* const* acc, int channels, int n);

namespace {

float s8table[256];

// Returns a 16-byte aligned block for the life of the mixer. The raw pointer goes into
// mixstate.blocks because the aligned one cannot be given to SNDMEMI_free. The 12 spare bytes are
// enough for a 4-byte aligned heap: an address ending in 4 moves up by 12.
void* heapblock(int32_t bytes)
{
    void* raw = SNDMEMI_alloc(bytes + 12);
    mixstate.blocks[mixstate.nblocks++] = raw;
    auto p = reinterpret_cast<uintptr_t>(raw);
    return reinterpret_cast<void*>((p + 15) & ~uintptr_t(15));
}

// ---- PCM and ADPCM codecs ----

struct CODEC {
    MIXOBJ h;
    const uint8_t* data;
    int32_t frames;
    int32_t loopstart;
    // The last frame of the loop, itself played, not one past it.
    int32_t loopend;
    int32_t pos;
    int rep;
    ADPCMSTATE st;
    // Decoder state from just before the loop start's block, put back at each wrap.
    ADPCMSTATE saved;
    int32_t bufblock;   // block held in buf, -1 none
    float buf[ADPCM_FRAMES];
};

// Both widths come out in the 16-bit range: s8table holds the signed byte times 256, so byte 0x80
// gives -32768 and 0x7F gives 32512.
float pcmframe(const CODEC* c, int32_t i)
{
    if (c->rep == 16)
        return float(int16_t(uint16_t(c->data[i * 2] | c->data[i * 2 + 1] << 8)));
    return s8table[c->data[i]];
}

// Each block's decoding starts from the state the block before it left in st, so blocks must be
// asked for in rising order. The only step back is the loop wrap in looped, which restores st
// first.
float adpcmframe(CODEC* c, int32_t i)
{
    int32_t block = i / ADPCM_FRAMES;
    if (c->bufblock != block) {
        // The state must be copied before the decode below changes it; otherwise the loop would
        // restart with the history of the wrong block.
        if (c->loopend > 0 && block == c->loopstart / ADPCM_FRAMES)
            c->saved = c->st;
        ADPCM_decodeblock(c->data + block * ADPCM_BLOCK, c->buf, &c->st);
        c->bufblock = block;
    }
    return c->buf[i % ADPCM_FRAMES];
}

// Frames [i, i + n) in order: ADPCM a decoded block's run at a time
// rather than a look-up a frame, the blocks decoded as frame by frame.
void codecframes(CODEC* c, int32_t i, int32_t n, float* out)
{
    if (c->rep != 3) {
        for (int32_t k = 0; k < n; ++k)
            out[k] = pcmframe(c, i + k);
        return;
    }
    while (n > 0) {
        int32_t at = i % ADPCM_FRAMES;
        // With i at 20 and n at 20, the first run is the 8 frames left in block 0 and the second
        // is 12 frames from block 1.
        int32_t run = ADPCM_FRAMES - at < n ? ADPCM_FRAMES - at : n;
        // Called only to get the block into buf; the frame it returns is not needed.
        adpcmframe(c, i);
        memcpy(out, c->buf + at, sizeof(float) * size_t(run));
        out += run;
        i += run;
        n -= run;
    }
}

// The end is reported one call late: the call that reaches the last frame pads with zeros and
// returns 1, and the next one returns -1.
int oneshot(MIXOBJ* obj, int n, float* out, float*)
{
    auto* c = reinterpret_cast<CODEC*>(obj);
    if (c->pos >= c->frames)
        return -1;
    int32_t have = c->frames - c->pos;
    int32_t take = have < n ? have : n;
    codecframes(c, c->pos, take, out);
    for (int32_t i = take; i < n; ++i)
        out[i] = 0.0f;
    // Moves by n, not take, so a padded call leaves pos past the end.
    c->pos += n;
    return 1;
}

// Plays up to loopend, then goes on from loopstart, as often as n needs. With a loop of 10 to 19,
// pos 15 and n 8, it copies frames 15 to 19, wraps, and copies 10 to 12. It ends only when the
// sample is empty.
int looped(MIXOBJ* obj, int n, float* out, float*)
{
    auto* c = reinterpret_cast<CODEC*>(obj);
    if (c->frames <= 0)
        return -1;
    for (int i = 0; i < n;) {
        // Up to the loop's end, or one frame when past it.
        int32_t left = c->pos < c->loopend ? c->loopend - c->pos + 1 : 1;
        int32_t run = left < n - i ? left : n - i;
        codecframes(c, c->pos, run, out + i);
        i += run;
        c->pos += run;
        if (c->pos - 1 >= c->loopend) {
            c->pos = c->loopstart;
            if (c->rep == 3) {
                c->st = c->saved;
                // The buffer may still hold the loop start's block when the loop is short;
                // dropping it forces a decode, so st moves on from the restored state.
                c->bufblock = -1;
            }
        }
    }
    return 1;
}

// rep: 8, 16 or 3 (ADPCM).
MIXOBJ* newcodec(const void* ctor, MIXPROCESS process, int rep, const void* data, int32_t frames,
                 int32_t loopstart, int32_t loopend, int32_t bytes)
{
    auto* c = reinterpret_cast<CODEC*>(MIX_newobj(sizeof(CODEC), ctor, process, MIXP_CODEC));
    c->data = static_cast<const uint8_t*>(data);
    c->frames = frames < 0 ? 0 : frames;
    // A negative byte count means the size is unknown and frames is taken as given. Otherwise
    // frames is cut to what the bytes hold, counting only whole ADPCM blocks: 40 bytes are 2
    // blocks, so 56 frames.
    if (bytes >= 0) {
        int32_t fit = rep == 16 ? bytes / 2 : rep == 8 ? bytes : bytes / ADPCM_BLOCK * ADPCM_FRAMES;
        if (c->frames > fit)
            c->frames = fit;
    }
    // A loop is kept inside the sample so it never reads past it.
    c->loopend = loopend < c->frames ? loopend : c->frames - 1;
    // Needs the loopend settled just above, as the start is held to it.
    c->loopstart = loopstart < 0 ? 0 : loopstart > c->loopend ? c->loopend : loopstart;
    c->rep = rep;
    c->bufblock = -1;
    return &c->h;
}

// One constructor per codec kind; its address names the kind.
template <MIXPROCESS PROCESS, int REP>
MIXOBJ* codecctor(int, const void* d, int32_t f, int32_t ls, int32_t le, int32_t bytes)
{
    return newcodec(reinterpret_cast<const void*>(&codecctor<PROCESS, REP>), PROCESS, REP, d, f, ls, le, bytes);
}

// ---- Speech codec, one-shot ----

struct SPEECHCODEC {
    MIXOBJ h;
    SPEECHSTATE st;
    SPEECHBITS bits;
    int32_t frames;
    int32_t pos;
    int have;
    int at;
    float buf[SPEECH_FRAME];
};

int speechoneshot(MIXOBJ* obj, int n, float* out, float*)
{
    auto* c = reinterpret_cast<SPEECHCODEC*>(obj);
    if (c->pos >= c->frames)
        return -1;
    for (int i = 0; i < n; ++i) {
        if (c->pos >= c->frames) {
            out[i] = 0.0f;
            continue;
        }
        // Both counters start at zero, so the first frame asked for triggers the first decode.
        // What is left of a decoded frame carries over to the next call.
        if (c->at >= c->have) {
            SPEECH_frame(&c->st, &c->bits, c->buf);
            c->have = SPEECH_FRAME;
            c->at = 0;
        }
        out[i] = c->buf[c->at++];
        ++c->pos;
    }
    return 1;
}

// The bit stream has no fixed size: without a byte count nothing plays.
MIXOBJ* speechctor(int, const void* data, int32_t frames, int32_t, int32_t, int32_t bytes)
{
    auto* c = reinterpret_cast<SPEECHCODEC*>(MIX_newobj(sizeof(SPEECHCODEC),
                                                        reinterpret_cast<const void*>(speechctor),
                                                        speechoneshot, MIXP_CODEC));
    SPEECH_bitsinit(&c->bits, data, bytes > 0 ? bytes : 0);
    SPEECH_header(&c->st, &c->bits);
    // Zero frames make the first pull return -1, which ends the voice.
    c->frames = bytes > 0 && frames > 0 ? frames : 0;
    return &c->h;
}

// ---- Resampler ----

struct RESAMPLER {
    MIXOBJ h;
    uint32_t step;
    // May be negative, down to just above -1.0, when the next output falls between prev and last.
    int64_t frac;     // position relative to the carried frame, 16.16
    int carried;
    float prev;       // frame before the carried one
    float last;       // the carried frame
};

// Linear interpolation at 16.16 positions, with two source frames carried between calls so blocks
// join without a gap. With step 0x18000, n 4 and nothing carried, outputs lie at 0, 1.5, 3 and
// 4.5. That makes m 5, and 6 frames are pulled, because position 4.5 needs frames 4 and 5.
int resample(MIXOBJ* obj, int n, float* out, float* scratch)
{
    auto* r = reinterpret_cast<RESAMPLER*>(obj);
    int64_t step = r->step;
    int64_t f = r->carried ? r->frac : 0;
    int32_t m = int32_t(((n - 1) * step + f) >> 16) + 1;
    // b[0] the frame before the carried one, b[1] the carried one.
    float* b = scratch;
    int got;
    if (r->carried) {
        b[0] = r->prev;
        b[1] = r->last;
        // The source is read into scratch, and out serves as the scratch of the stages below;
        // nothing is written to out as a result until they have finished. m can be 0 when frac is
        // negative, which MIX_pull answers with 1.
        got = MIX_pull(obj->next, m, b + 2, out);
    } else {
        got = MIX_pull(obj->next, m + 1, b + 1, out);
        b[0] = b[1];
    }
    // Nothing has been changed yet, so a source with no frames for now can be asked again from the
    // same position.
    if (got <= 0)
        return got;
    int32_t lastindex = m + 1;   // the last frame pulled
    for (int i = 0; i < n; ++i) {
        int64_t p = f + i * step + 65536;   // relative to b[0]
        int64_t j = p >> 16;
        float w = float(p & 0xFFFF) * (1.0f / 65536.0f);
        out[i] = b[j] + (b[j + 1] - b[j]) * w;
    }
    r->prev = b[lastindex - 1];
    r->last = b[lastindex];
    // Rebases the position onto the new carried frame. In the example above the next output is at
    // 6.0 and the carried frame is number 5, so frac becomes 1.0. With step 0x8000 and n 3 it
    // becomes -0.5, which is why prev is kept too.
    r->frac = f + n * step - (int64_t(lastindex - 1) << 16);
    r->carried = 1;
    return n;
}

// ---- Low-pass ----

struct LOWPASS {
    MIXOBJ h;
    float a;
    float y;
};

// One-pole filter: each output moves from the last one towards the input by the fraction a. With a
// at 0.25 and y at 0, a steady input of 1000 gives 250, then 437.5. y is kept between calls so
// blocks join smoothly.
int lowpass(MIXOBJ* obj, int n, float* out, float* scratch)
{
    auto* l = reinterpret_cast<LOWPASS*>(obj);
    int got = MIX_pull(obj->next, n, out, scratch);
    if (got <= 0)
        return got;
    float y = l->y;
    for (int i = 0; i < n; ++i) {
        y = y * (1.0f - l->a) + out[i] * l->a;
        out[i] = y;
    }
    l->y = y;
    return got;
}

// ---- Chains ----

void insert(MIXVOICE* v, MIXOBJ* obj)
{
    // Keeps the chain in rising priority from the head. The codec pulls from no other object, so
    // it has to sort last; a stage placed behind it would never run.
    MIXOBJ** at = &v->head;
    while (*at && (*at)->priority < obj->priority)
        at = &(*at)->next;
    obj->next = *at;
    *at = obj;
}

// Frees the object as well as unlinking it, so the caller must clear the voice's own pointer to
// it, as freechain and the setters do.
void remove(MIXVOICE* v, MIXOBJ* obj)
{
    for (MIXOBJ** at = &v->head; *at; at = &(*at)->next) {
        if (*at == obj) {
            *at = obj->next;
            // The block is freed, not the object, which may lie a few bytes into it.
            SNDMEMI_free(obj->block);
            return;
        }
    }
}

void freechain(MIXVOICE* v)
{
    while (v->head)
        remove(v, v->head);
    v->codec = v->stretch = v->resampler = v->lowpass = nullptr;
}

MIXVOICE* voiceat(int voice)
{
    if (!mixstate.inited || voice < 0 || voice >= mixstate.set.voices)
        SNDFATAL("MIX - INVALID VOICE %i.\n", voice);
    return &mixstate.voices[voice];
}

// The level is the mean of the present gains times the send: gains 0.5 and 1.0 with send 0.4 give
// 0.3. It reads gains, not target, so it has to be worked out again once a ramp is done.
void updatefxlevel(MIXVOICE* v)
{
    float sum = 0.0f;
    for (int c = 0; c < mixstate.set.channels; ++c)
        sum += v->gains[c];
    v->fxlevel = v->send != 0.0f ? sum / float(mixstate.set.channels) * v->send : 0.0f;
}

// Does not call voiceended; callers that must report the end do so themselves.
void endvoice(int voice)
{
    MIXVOICE* v = &mixstate.voices[voice];
    freechain(v);
    v->active = 0;
}

// Adds one voice to the accumulators in up to two pulls: first the ramp frames if the gains have
// changed, then the rest at constant gain. A pull below 0 ends the voice, and 0 means it has
// nothing yet and stays active.
void rendervoice(int voice, int n)
{
    MIXVOICE* v = &mixstate.voices[voice];
    int chans = mixstate.set.channels;
    float* x = mixstate.decode;
    int m = 0;
    if (v->gainschanged) {
        m = n < MIX_RAMP ? n : MIX_RAMP;
        int got = MIX_pull(v->head, m, x, mixstate.scratch);
        if (got < 0) {
            // The voice is freed before the callback hears of it, and is not touched here
            // afterwards.
            endvoice(voice);
            if (mixstate.set.voiceended)
                mixstate.set.voiceended(voice);
            return;
        }
        if (got > 0) {
            for (int i = 0; i < m; ++i) {
                // Runs from 1/m up to exactly 1, so the last ramp frame is already at the target:
                // with m at 4, a gain going from 0 to 1 takes 0.25, 0.5, 0.75 and 1.
                float t = float(i + 1) / float(m);
                float sum = 0.0f;
                for (int c = 0; c < chans; ++c) {
                    float g = v->gains[c] + (v->target[c] - v->gains[c]) * t;
                    mixstate.acc[c][i] += x[i] * g;
                    sum += g;
                }
                // The send follows the ramp frame by frame.
                if (MIX_fxsendhook && v->send != 0.0f)
                    MIX_fxsendhook(voice, x + i, i, 1, sum / float(chans) * v->send);
            }
        }
        // Done even when the pull gave nothing: no sound was playing, so the gains can move
        // without a click.
        memcpy(v->gains, v->target, sizeof v->gains);
        v->gainschanged = 0;
        updatefxlevel(v);
    }
    if (m >= n)
        return;
    int got = MIX_pull(v->head, n - m, x, mixstate.scratch);
    if (got < 0) {
        endvoice(voice);
        if (mixstate.set.voiceended)
            mixstate.set.voiceended(voice);
        return;
    }
    if (got == 0)
        return;
    for (int c = 0; c < chans; ++c) {
        float g = v->gains[c];
        if (g == 0.0f)
            continue;
        float* acc = mixstate.acc[c] + m;
        for (int i = 0; i < n - m; ++i)
            acc[i] += x[i] * g;
    }
    if (MIX_fxsendhook)
        MIX_fxsendhook(voice, x, m, n - m, v->fxlevel);
}

void renderblock(int n)
{
    for (int v = 0; v < mixstate.set.voices; ++v) {
        if (mixstate.voices[v].active)
            rendervoice(v, n);
    }
    // Comes after the voice loop, so that every voice's send is in before the effects add to the
    // sums.
    if (MIX_fxprocesshook)
        MIX_fxprocesshook(mixstate.acc, mixstate.set.channels, n);
}

void output(int c, int16_t* dest, int stride, int n)
{
    float* acc = mixstate.acc[c];
    for (int i = 0; i < n; ++i)
        dest[i * stride] = MIX_tosample(acc[i]);
    // Cleared after use rather than before rendering, because MIX_stopvoice adds its fade to the
    // accumulators between two mixes and that must survive until the next block.
    memset(acc, 0, sizeof(float) * MIX_BLOCK);
}

} // namespace

// Result shared by all stages: below 0 the source has ended, 0 nothing is ready now, above 0 the
// frames were written. A missing object counts as ended.
int MIX_pull(MIXOBJ* obj, int frames, float* out, float* scratch)
{
    if (!obj)
        return -1;
    if (frames <= 0)
        return 1;
    return obj->process(obj, frames, out, scratch);
}

// The object comes back zeroed, which the stages rely on for their starting state (position,
// carried flag, filter memory). It belongs to no chain until insert links it.
MIXOBJ* MIX_newobj(int32_t bytes, const void* ctor, MIXPROCESS process, int priority)
{
    // The heap works in 4-byte units; records holding pointers need 8.
    void* block = SNDMEMI_alloc(bytes + 4);
    auto* o = reinterpret_cast<MIXOBJ*>((reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t(7));
    memset(o, 0, bytes);
    o->ctor = ctor;
    o->process = process;
    o->priority = priority;
    o->block = block;
    return o;
}

// First slot of a codec family in the table. MIX_play adds 0 for a one-shot, 1 for a loop and 2
// for a stream, so rep 10 with a loop gives slot 11. A rep not listed falls to slot 0, the 8-bit
// family.
int MIX_codecfamily(int rep)
{
    switch (rep) {
    case 7: case 8: return 5;
    case 10: return 10;
    case 4: return 15;
    case 64: return 20;
    default: return 0;
    }
}

int16_t MIX_tosample(float v)
{
    // False only for NaN, which has no defined conversion to an integer. The limits below are
    // tested before the cast for the same reason.
    if (!(v == v))
        return 0;
    float r = std::nearbyint(v);
    if (r >= 32767.0f)
        return 32767;
    if (r <= -32768.0f)
        return -32768;
    return int16_t(r);
}

void MIX_init(const MIXSETTINGS* set)
{
    // Must come before the memset, which would wipe the list of blocks to free.
    if (mixstate.inited)
        MIX_shutdown();
    memset(&mixstate, 0, sizeof mixstate);
    mixstate.set = *set;
    if (mixstate.set.channels < 1)
        mixstate.set.channels = 1;
    if (mixstate.set.channels > MIX_MAXCHANNELS)
        mixstate.set.channels = MIX_MAXCHANNELS;
    mixstate.decode = static_cast<float*>(heapblock(MIX_WORK * sizeof(float)));
    mixstate.scratch = static_cast<float*>(heapblock(MIX_WORK * sizeof(float)));
    for (int c = 0; c < mixstate.set.channels; ++c) {
        mixstate.acc[c] = static_cast<float*>(heapblock(MIX_BLOCK * sizeof(float)));
        memset(mixstate.acc[c], 0, MIX_BLOCK * sizeof(float));
    }
    if (mixstate.set.interleaved)
        mixstate.staging = static_cast<int16_t*>(heapblock(MIX_BLOCK * 2 * sizeof(int16_t)));
    int32_t vbytes = mixstate.set.voices * int32_t(sizeof(MIXVOICE));
    mixstate.voices = static_cast<MIXVOICE*>(heapblock(vbytes > 0 ? vbytes : 4));
    memset(mixstate.voices, 0, vbytes);
    for (int i = 0; i < 256; ++i)
        s8table[i] = float(int8_t(i) * 256);
    MIX_codectable[0] = codecctor<oneshot, 8>;
    MIX_codectable[1] = codecctor<looped, 8>;
    MIX_codectable[5] = codecctor<oneshot, 16>;
    MIX_codectable[6] = codecctor<looped, 16>;
    MIX_codectable[10] = codecctor<oneshot, 3>;
    MIX_codectable[11] = codecctor<looped, 3>;
    MIX_codectable[15] = speechctor;
    MIXSTREAM_init(MIX_codectable);
    // Set last; until then voiceat rejects every voice.
    mixstate.inited = 1;
}

void MIX_shutdown()
{
    if (!mixstate.inited)
        return;
    // The chains go first, because the voice array that holds their heads is itself one of the
    // blocks freed below.
    for (int v = 0; v < mixstate.set.voices; ++v)
        freechain(&mixstate.voices[v]);
    for (int i = mixstate.nblocks - 1; i >= 0; --i)
        SNDMEMI_free(mixstate.blocks[i]);
    mixstate.nblocks = 0;
    mixstate.inited = 0;
}

// Starts a sound at its full gains, without a ramp. The PCM and ADPCM codecs and the stretch
// filter keep pointers into data and tsdata, so both must outlive the voice. Restarting an active
// voice frees its whole chain without calling voiceended; step and low-pass must then be set
// again, while the effect send stays.
int MIX_play(int voice, int rep, int playtype, const void* data, const void* tsdata, int32_t frames,
             int32_t loopstart, int32_t loopend, const float* gains, int32_t stretch, int32_t bytes)
{
    MIXVOICE* v = voiceat(voice);
    int slot = MIX_codecfamily(rep);
    if (playtype == MIX_PLAYMEMORY)
        slot += loopend > 0 ? 1 : 0;
    else if (playtype == MIX_PLAYSTREAM)
        slot += 2;
    else
        SNDFATAL("MIX_play - UNSUPPORTED PLAY TYPE.\n");
    if (!MIX_codectable[slot])
        SNDFATAL("MIX_play - CODEC NOT INITED.\n");
    if (v->active)
        endvoice(voice);
    v->codec = MIX_codectable[slot](voice, data, frames, loopstart, loopend, bytes);
    insert(v, v->codec);
    memcpy(v->gains, gains, sizeof(float) * mixstate.set.channels);
    memcpy(v->target, gains, sizeof(float) * mixstate.set.channels);
    v->gainschanged = 0;
    if (tsdata) {
        v->stretch = FILTERI_timestretchinit(voice, tsdata);
        insert(v, v->stretch);
        FILTERI_timestretchratio(v->stretch, stretch);
        // A stream voice's filter waits for its packet player's frames.
        if (playtype == MIX_PLAYSTREAM)
            FILTERI_timestretchsource(v->stretch, MIXSTREAM_held, v->codec);
    }
    updatefxlevel(v);
    v->active = 1;
    return 0;
}

void MIX_setgains(int voice, const float* gains)
{
    MIXVOICE* v = voiceat(voice);
    // Tiny gains become exactly 0, so that rendervoice can skip the channel once the ramp is over.
    for (int c = 0; c < mixstate.set.channels; ++c)
        v->target[c] = gains[c] < 0.01f ? 0.0f : gains[c];
    v->gainschanged = 1;
    updatefxlevel(v);
}

void MIX_seteffectsend(int voice, float send)
{
    MIXVOICE* v = voiceat(voice);
    v->send = send;
    updatefxlevel(v);
}

// Step is source frames per output frame in 16.16, so 0x8000 plays at half speed. At exactly
// 0x10000 the stage would change nothing and is taken out of the chain.
void MIX_setstep(int voice, uint32_t step)
{
    MIXVOICE* v = voiceat(voice);
    if (step == 0x10000) {
        if (v->resampler)
            remove(v, v->resampler);
        v->resampler = nullptr;
        return;
    }
    // The source frames needed for a block grow with the step and must fit the work buffer.
    if (step > uint32_t(MIX_MAXSTEP))
        step = MIX_MAXSTEP;
    if (step == 0)
        step = 1;
    auto* r = reinterpret_cast<RESAMPLER*>(v->resampler);
    if (!r) {
        r = reinterpret_cast<RESAMPLER*>(MIX_newobj(sizeof(RESAMPLER), reinterpret_cast<const void*>(resample),
                                                    resample, MIXP_RESAMPLE));
        v->resampler = &r->h;
        insert(v, v->resampler);
    } else if ((r->step < 0x10000) != (step < 0x10000)) {
        // Crossing between slowing down and speeding up drops the carried frames, and the next
        // call starts afresh from the source.
        r->carried = 0;
        r->frac = 0;
    }
    r->step = step;
}

void MIX_setstretch(int voice, int32_t ratio)
{
    MIXVOICE* v = voiceat(voice);
    if (v->stretch)
        FILTERI_timestretchratio(v->stretch, ratio);
}

void MIX_setlowpass(int voice, float value)
{
    MIXVOICE* v = voiceat(voice);
    // At 1 the filter would pass its input unchanged, so the stage is removed.
    if (value >= 1.0f) {
        if (v->lowpass)
            remove(v, v->lowpass);
        v->lowpass = nullptr;
        return;
    }
    auto* l = reinterpret_cast<LOWPASS*>(v->lowpass);
    if (!l) {
        l = reinterpret_cast<LOWPASS*>(MIX_newobj(sizeof(LOWPASS), reinterpret_cast<const void*>(lowpass),
                                                  lowpass, MIXP_LOWPASS));
        v->lowpass = &l->h;
        insert(v, v->lowpass);
    }
    // Only the coefficient changes on an existing filter; its memory is kept, so the sound goes on
    // without a jump.
    l->a = value;
}

// Frees the voice at once, but leaves a fade of MIX_RAMP frames in the accumulators to be heard in
// the next mix. The factor falls to exactly 0 on the last frame. voiceended is not called.
void MIX_stopvoice(int voice)
{
    MIXVOICE* v = voiceat(voice);
    if (!v->active)
        return;
    // Fade to silence over a few frames so the stop does not click.
    int got = MIX_pull(v->head, MIX_RAMP, mixstate.decode, mixstate.scratch);
    if (got > 0) {
        for (int i = 0; i < MIX_RAMP; ++i) {
            float t = 1.0f - float(i + 1) / float(MIX_RAMP);
            for (int c = 0; c < mixstate.set.channels; ++c)
                mixstate.acc[c][i] += mixstate.decode[i] * v->gains[c] * t;
        }
    }
    endvoice(voice);
}

// The callback runs even if the voice was not active.
void MIX_stopandrelease(int voice)
{
    MIX_stopvoice(voice);
    if (mixstate.set.voiceended)
        mixstate.set.voiceended(voice);
}

int MIX_voiceactive(int voice)
{
    return voiceat(voice)->active;
}

void MIX_mix(int16_t** dest, int32_t frames)
{
    if (!mixstate.inited)
        return;
    mixstate.mixed += frames > 0 ? frames : 0;
    int chans = mixstate.set.channels;
    // Channels 0 and 1 are rendered into the two halves of staging, then woven together as
    // left-right pairs of samples.
    if (mixstate.set.interleaved) {
        int16_t* d = dest[0];
        for (int32_t done = 0; done < frames;) {
            int n = frames - done < MIX_BLOCK ? frames - done : MIX_BLOCK;
            renderblock(n);
            output(0, mixstate.staging, 1, n);
            output(1, mixstate.staging + MIX_BLOCK, 1, n);
            for (int i = 0; i < n; ++i) {
                d[i * 2] = mixstate.staging[i];
                d[i * 2 + 1] = mixstate.staging[MIX_BLOCK + i];
            }
            d += n * 2;
            done += n;
        }
        return;
    }
    // Local copies of the pointers, so the caller's array is not moved.
    int16_t* d[MIX_MAXCHANNELS];
    for (int c = 0; c < chans; ++c)
        d[c] = dest[c];
    for (int32_t done = 0; done < frames;) {
        int n = frames - done < MIX_BLOCK ? frames - done : MIX_BLOCK;
        renderblock(n);
        for (int c = 0; c < chans; ++c) {
            output(c, d[c], 1, n);
            // Only the last block can be shorter than MIX_BLOCK, and the pointers are not used
            // after it.
            d[c] += MIX_BLOCK;
        }
        done += n;
    }
}
