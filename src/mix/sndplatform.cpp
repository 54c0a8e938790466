/*
 * Turns a channel's sample or stream into one mixer voice per sample channel, or into a driver 3D
 * buffer for mono samples. The play functions fill a record per voice with source rate, angle and
 * unscaled speaker gains. The later volume, pitch, pan, effect and stop calls read those records
 * together with the channel table. The record's method decides whether a change goes to the driver
 * or to the mixer, so it has to match what was actually started. Create must run before anything
 * touches the records.
 */
#include "mix/sndplatform.h"

#include <cstring>

#include "mix/mixer.h"
#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/snddrv.h"
#include "mix/sndmem.h"

namespace {

SNDPLATREC* recs;
int nrecs;

// Default angles of a multi-channel sample's channels.
const uint16_t defaultangles[4][4] = {
    {0, 0, 0, 0},
    {0xE000, 0x2000, 0, 0},
    {0xD555, 0x2AAA, 0x8000, 0},
    {0xE000, 0x2000, 0xA000, 0x6000},
};

// The voices of a channel: its own and those of its secondaries that
// still belong to it.
int voicesof(int c, int* voices)
{
    // The caller's array must hold 4 entries. A secondary counts only while it is in use, has no
    // handle of its own and names c as its primary; a channel since taken by another sound is
    // thereby left alone.
    int n = 0;
    voices[n++] = c;
    const SNDCHANNEL& ch = SNDCHAN_table()[c];
    for (int8_t s : ch.secondaries) {
        if (s < 0 || s >= SNDCHAN_count())
            continue;
        const SNDCHANNEL& sc = SNDCHAN_table()[s];
        if (sc.state != SNDCHAN_FREE && sc.handle == -1 && sc.primary == c)
            voices[n++] = s;
    }
    return n;
}

void scaledgains(const SNDPLATREC& rec, int volume, float* out)
{
    for (int k = 0; k < 4; ++k)
        out[k] = rec.gains[k] * float(volume) / 127.0f;
}

// A ratio of 4096 is the original rate: 6144 * 22050 / 4096 = 33075 Hz. The product is taken in 64
// bits because it can pass 32.
int32_t frequency(int32_t rateratio, int32_t srcrate)
{
    return int32_t(int64_t(rateratio) * srcrate / 4096);
}

} // namespace

void SNDPLATFORM_create(int voices)
{
    nrecs = voices;
    recs = static_cast<SNDPLATREC*>(SNDMEMI_alloc(voices * int32_t(sizeof(SNDPLATREC))));
    memset(recs, 0, sizeof(SNDPLATREC) * size_t(voices));
    // Zero is a valid channel number, so the empty links are marked with -1 and 255 after the
    // clearing.
    for (int i = 0; i < voices; ++i) {
        memset(recs[i].secondaries, -1, sizeof recs[i].secondaries);
        recs[i].primary = 255;
    }
}

void SNDPLATFORM_destroy()
{
    if (recs)
        SNDMEMI_free(recs);
    recs = nullptr;
    nrecs = 0;
}

SNDPLATREC* SNDPLATFORM_rec(int channel)
{
    return &recs[channel];
}

// Splits the sound linearly between the two speakers around the angle, so their gains add up to 1
// and the others stay 0. The speaker table must be in ascending order. One output channel takes
// everything, and more than 4 are treated as 4.
void SNDPLATFORM_gains(uint16_t angle, float* g)
{
    for (int k = 0; k < 4; ++k)
        g[k] = 0.0f;
    int n = sndsys.opts.channels;
    if (n <= 1) {
        g[0] = 1.0f;
        return;
    }
    if (n > 4)
        n = 4;
    const uint16_t* t = sndsys.opts.speakers[n - 1];
    int32_t a = angle;
    if (a <= t[0] || a >= t[n - 1]) {
        // Between the last speaker and the first, across the wrap.
        int32_t span = int32_t(t[0]) + 65536 - t[n - 1];
        // With speakers at 0x2000 and 0xE000, angle 0x1000 gives a span of 16384 and d = 4096 +
        // 65536 - 57344 = 12288, so speaker 0 gets 0.75 and speaker 1 gets 0.25.
        int32_t d = a >= t[n - 1] ? a - t[n - 1] : a + 65536 - t[n - 1];
        // A span above a full turn means the first speaker's angle is larger than the last one's;
        // the sound then goes to speaker 0.
        if (span <= 0 || span > 65536) {
            g[0] = 1.0f;
            return;
        }
        g[0] = float(d) / float(span);
        g[n - 1] = 1.0f - g[0];
        return;
    }
    // A pair with equal angles is skipped, which also avoids dividing by zero.
    for (int k = 0; k + 1 < n; ++k) {
        int32_t span = int32_t(t[k + 1]) - t[k];
        if (a < t[k] || a > t[k + 1] || span <= 0)
            continue;
        g[k] = float(t[k + 1] - a) / float(span);
        g[k + 1] = float(a - t[k]) / float(span);
        return;
    }
    g[0] = 1.0f;   // a speaker table out of order
}

uint32_t SNDPLATFORM_step(int32_t rateratio, int32_t srcrate)
{
    // The factor 16 turns 4.12 into 16.16: 4096 * 22050 * 16 / 44100 = 32768, half a source frame
    // per output frame. At 44100 Hz the product 4096 * 44100 * 16 already exceeds a signed 32-bit
    // value, hence the 64 bits. Results too large are capped.
    int64_t step = int64_t(rateratio) * srcrate * 16 / (sndsys.opts.rate ? sndsys.opts.rate : 22050);
    return uint32_t(step > 0x7FFFFFFF ? 0x7FFFFFFF : step);
}

int SNDBANK_play(const SNDIMAGE* image, const SNDSAMPLEDEF* def, int c, const SNDPLAYARGS* a)
{
    if (def->platver > 1)
        SNDFATAL("SNDBANK_play - PATCH PLATFORM VERSION OF %i NOT SUPPORTED.\n", def->platver);
    SNDCHANNEL& ch = SNDCHAN_table()[c];
    // Methods 1 and 2 play through the mixer like method 0. Only method 3 tries the driver, and
    // other values are fatal.
    int method = def->method == 1 || def->method == 2 ? 0 : def->method;
    int32_t loopstart = def->loopstart < -1 ? -1 : def->loopstart;
    int32_t loopend = def->loopend < -1 ? -1 : def->loopend;
    SNDPLATREC& rec = recs[c];
    rec.srcrate = uint16_t(def->rate);
    rec.nchannels = uint8_t(def->channels);
    rec.frames = uint32_t(def->frames);
    rec.angle = a->direction;
    rec.primary = 255;
    // Starts as mixer and changes only once the driver has accepted the buffer. If there is no
    // buffer, no play3d, or it fails, the sample falls through to the mixer below, and later calls
    // must then go there too.
    rec.method = SNDPLATFORM_MIXER;
    memcpy(rec.secondaries, ch.secondaries, sizeof rec.secondaries);
    if (method == SNDPLATFORM_3DBUFFER) {
        if (def->channels != 1)
            SNDFATAL("SNDBANK_play - DS3D SOUNDS MUST BE MONO.\n");
        intptr_t buffer = SNDBANK_buffer(image, def);
        if (buffer && snddrv.play3d &&
            snddrv.play3d(buffer, c, loopend > 0, frequency(ch.rateratio, rec.srcrate), a->volume, a->send,
                          a->direction, a->elevation) >= 0) {
            rec.method = SNDPLATFORM_3DBUFFER;
            return 0;
        }
    } else if (method != 0) {
        SNDFATAL("SNDBANK_play - UNSUPPORTED 3D METHOD.\n");
    }
    int rep = SNDSAMPLE_rep(def);
    if (rep == SNDREP_NODECODER)
        return SND_ERR_INVALID;   // nothing decodes it: silence, not noise
    int playrep = SNDSAMPLE_splitrep(rep);
    // Measured on the stored form; -1 means the length cannot be told from the frame count.
    int64_t perchannel = SNDSAMPLE_channelbytes(rep, def->frames);
    uint32_t step = SNDPLATFORM_step(ch.rateratio, rec.srcrate);
    float lowpass = float(a->cutoff) / (float(sndsys.opts.rate) / 2.0f);
    int n = def->channels < 1 ? 1 : def->channels > 4 ? 4 : def->channels;
    for (int k = 0; k < n; ++k) {
        int voice = k == 0 ? c : ch.secondaries[k - 1];
        if (voice < 0)
            return SND_ERR_INVALID;
        SNDPLATREC& r = recs[voice];
        // The first channel's record was filled above; each further one is cleared and linked back
        // to c.
        if (k > 0) {
            r = SNDPLATREC{};
            memset(r.secondaries, -1, sizeof r.secondaries);
            r.srcrate = rec.srcrate;
            r.nchannels = rec.nchannels;
            r.frames = rec.frames;
            r.primary = uint8_t(c);
        }
        // Without an offset per channel the bodies lie back to back: 1000 frames of 16-bit samples
        // take 2000 bytes, so channel 2 starts at data[0] + 4000. Data of unknown length may run
        // to the image's end.
        int64_t offset = def->platver == 1 ? def->data[k] : def->data[0] + k * (perchannel > 0 ? perchannel : 0);
        int64_t bytes = perchannel >= 0 ? perchannel : image->bytes - offset;
        const uint8_t* data = SNDIMG_at(image, offset, bytes);
        if (!data)
            return SND_ERR_INVALID;
        const uint8_t* ts = def->tsat[k] >= 0 ? SNDIMG_at(image, def->tsat[k], def->tslen[k]) : nullptr;
        // The sum wraps at 16 bits, as angles do: 0xE000 plus 0x4000 is 0x2000. Negative offsets
        // work the same way.
        r.angle = n == 1 ? a->direction : uint16_t(defaultangles[n - 1][k] + uint32_t(def->angle[k]));
        SNDPLATFORM_gains(r.angle, r.gains);
        float gains[4];
        scaledgains(r, a->volume, gains);
        MIX_play(voice, playrep, MIX_PLAYMEMORY, data, ts, def->frames, loopstart, loopend, gains, a->stretch,
                 int32_t(bytes));
        MIX_seteffectsend(voice, float(a->send) / 127.0f);
        MIX_setstep(voice, step);
        MIX_setlowpass(voice, lowpass);
    }
    return 0;
}

// Unlike a bank sample, a stream starts with no data address, no frame count and no loop; its data
// comes from the packets. A failure leaves voices already started running, and SNDPKTPLAY_start
// ends them through SNDPLATFORM_stop.
int SNDPLATFORM_streamplay(int c, const SNDSTRMFORMAT* fmt, const SNDSTRMPARAMS* par, const int8_t* voices,
                           const SNDPLAYARGS* a)
{
    int n = fmt->channels;
    int rep = SNDSAMPLE_splitrep(fmt->rep);
    uint32_t step = SNDPLATFORM_step(SNDCHAN_table()[c].rateratio, fmt->rate);
    float lowpass = float(a->cutoff) / (float(sndsys.opts.rate) / 2.0f);
    for (int k = 0; k < n; ++k) {
        int voice = voices[k];
        if (voice < 0 || voice >= nrecs)
            return SND_ERR_INVALID;
        SNDPLATREC& r = recs[voice];
        r = SNDPLATREC{};
        memset(r.secondaries, -1, sizeof r.secondaries);
        // Only the first voice carries the links to the others; the rest point back through
        // primary.
        if (k == 0)
            memcpy(r.secondaries, SNDCHAN_table()[c].secondaries, sizeof r.secondaries);
        r.srcrate = fmt->rate;
        r.nchannels = uint8_t(n);
        r.method = SNDPLATFORM_MIXER;
        r.primary = k == 0 ? 255 : uint8_t(c);
        // A mono stream goes where the play points, turned by its offset.
        r.angle = n == 1 ? uint16_t(a->direction + par->angles[0]) : par->angles[k];
        SNDPLATFORM_gains(r.angle, r.gains);
        float gains[4];
        scaledgains(r, a->volume, gains);
        MIX_play(voice, rep, MIX_PLAYSTREAM, nullptr, par->tsdata[k], 0, -1, -1, gains, a->stretch);
        MIX_seteffectsend(voice, float(a->send) / 127.0f);
        MIX_setstep(voice, step);
        MIX_setlowpass(voice, lowpass);
    }
    return 0;
}

int32_t SNDPLATFORM_calcdatarate(int rep, int32_t rate, int channels)
{
    int64_t frames = int64_t(rate) * channels;
    switch (rep) {
    case SNDREP_PCM16: case SNDREP_PCM16SPLIT: return int32_t(frames * 2);
    case SNDREP_PCM8: case SNDREP_PCM8SPLIT: return int32_t(frames);
    // An integer approximation, slightly below the 15 bytes per 28 frames of
    // SNDSAMPLE_channelbytes: 44100 mono frames give 44100 * 136 >> 8 = 23428 bytes.
    case SNDREP_ADPCM: case SNDREP_ADPCMSPLIT: return int32_t(frames * 136 >> 8);
    case SNDREP_SPEECH: return int32_t(frames * 51 >> 8);
    // 13 bytes a 160-frame frame.
    case SNDREP_VOCODER: return int32_t(frames * 13 / 160);
    default: SNDFATAL("SNDPLATFORM_calcdatarate - UNRECOGNIZED SAMPLE REPRESENTATION %i.\n", rep);
    }
}

void SNDPLATFORM_fxsend(int c, int32_t send)
{
    if (recs[c].method == SNDPLATFORM_3DBUFFER) {
        // A driver without this entry point simply ignores the change; volume, pitch and pan do
        // likewise.
        if (snddrv.fxlevel)
            snddrv.fxlevel(c, send);
        return;
    }
    int voices[4];
    int n = voicesof(c, voices);
    for (int i = 0; i < n; ++i)
        MIX_seteffectsend(voices[i], float(send) / 127.0f);
}

void SNDPLATFORM_volume(int c)
{
    const SNDCHANNEL& ch = SNDCHAN_table()[c];
    if (recs[c].method == SNDPLATFORM_3DBUFFER) {
        if (snddrv.vol)
            snddrv.vol(c, ch.mixvol);
        return;
    }
    int voices[4];
    int n = voicesof(c, voices);
    for (int i = 0; i < n; ++i) {
        float gains[4];
        // Every voice takes the volume of channel c but keeps its own speaker gains.
        scaledgains(recs[voices[i]], ch.mixvol, gains);
        MIX_setgains(voices[i], gains);
    }
}

void SNDPLATFORM_pitch(int c)
{
    const SNDCHANNEL& ch = SNDCHAN_table()[c];
    if (recs[c].method == SNDPLATFORM_3DBUFFER) {
        if (snddrv.rate)
            snddrv.rate(c, frequency(ch.rateratio, recs[c].srcrate));
        return;
    }
    int voices[4];
    int n = voicesof(c, voices);
    for (int i = 0; i < n; ++i)
        MIX_setstep(voices[i], SNDPLATFORM_step(ch.rateratio, recs[voices[i]].srcrate));
}

void SNDPLATFORM_pan(int c, uint16_t angle, int elevation)
{
    SNDPLATREC& rec = recs[c];
    // Records that have not been started have 0 channels and are left alone too.
    if (rec.nchannels != 1)
        return;   // a multi-channel sample keeps its channels' angles
    rec.angle = angle;
    if (rec.method == SNDPLATFORM_3DBUFFER) {
        if (snddrv.pos3d)
            snddrv.pos3d(c, angle, elevation);
        return;
    }
    // The new gains are kept in the record, so a later volume change holds this position.
    // Elevation matters only to the driver path above.
    SNDPLATFORM_gains(angle, rec.gains);
    float gains[4];
    scaledgains(rec, SNDCHAN_table()[c].mixvol, gains);
    MIX_setgains(c, gains);
}

void SNDPLATFORM_stop(int c)
{
    if (recs[c].method == SNDPLATFORM_3DBUFFER) {
        if (snddrv.stopbuf)
            snddrv.stopbuf(c);
        iSNDfreechan(c);
        return;
    }
    int voices[4];
    // The voices are collected before any channel is freed, because voicesof checks the state of
    // the secondaries. The driver path needs no such list, since its sounds are mono.
    int n = voicesof(c, voices);
    for (int i = 0; i < n; ++i) {
        MIX_stopvoice(voices[i]);
        iSNDfreechan(voices[i]);
    }
}
