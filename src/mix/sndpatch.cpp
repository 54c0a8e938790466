/*
 * Starts the sounds of a patch. SNDplay finds the patch in its bank, SNDBANKI_playpatch walks the
 * tag list and gathers parameters into one timbre block, and each time a timbre closes with
 * matching ranges SNDBANKI_playtimbre claims a channel, fills it in and starts the sample.
 * Channels still sounding at the end are joined into a group, and the handle of the last timbre
 * started is returned. If one timbre fails, those already started are stopped. The sound lock is
 * held throughout.
 */
#include "mix/sndpatch.h"

#include <cstring>

#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/sndfx.h"
#include "mix/sndplatform.h"
#include "mix/sndsample.h"
#include "mix/sndsys.h"

namespace {

uint8_t lastgroup;

// Takes 64 bits so that a parameter plus its random offset is limited before it could overflow.
int clamp(int64_t v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : int(v);
}

// The next group id after the last one that no sounding channel uses.
uint8_t freshgroup()
{
    const SNDCHANNEL* t = SNDCHAN_table();
    // 256 steps visit every id once, with 0 passed over. If all are taken, the last id tried is
    // returned anyway.
    for (int tries = 0; tries < 256; ++tries) {
        lastgroup = uint8_t(lastgroup + 1);
        if (lastgroup == 0)
            continue;
        bool used = false;
        for (int c = 0; c < SNDCHAN_count() && !used; ++c)
            used = t[c].state != SNDCHAN_FREE && t[c].groupid == lastgroup;
        if (!used)
            return lastgroup;
    }
    return lastgroup;
}

// Null when the timbre has no such table or when it does not lie wholly inside the image. The size
// may depend on other tags, so call this once the timbre is complete.
template <typename T>
const T* tableptr(const SNDIMAGE* im, const SNDTIMBRE* t, int tag)
{
    if (t->table[tag] == SNDTIMBRE_NOTABLE)
        return nullptr;
    return reinterpret_cast<const T*>(SNDIMG_at(im, t->table[tag], SNDTIMBRE_tablebytes(t, tag)));
}

// The timbres one play has started, as long as the channel table: each
// takes at least one channel, so one whose play no longer resolves makes
// room for the next.
struct STARTED {
    int32_t handles[SNDCHAN_MAX];
    int n = 0;
    void add(int32_t h)
    {
        if (n == SNDCHAN_MAX) {
            // Packs the handles that still resolve to the front, in place and in their order.
            int kept = 0;
            for (int i = 0; i < n; ++i) {
                if (SNDCHAN_find(handles[i]) >= 0)
                    handles[kept++] = handles[i];
            }
            n = kept;
        }
        handles[n++] = h;
    }
};

} // namespace

// With the zeroed lower limits, the key and velocity ranges cover 0 to 127, so a timbre without
// range tags matches every note.
void SNDTIMBRE_defaults(SNDTIMBRE* t)
{
    memset(t->p, 0, sizeof t->p);
    for (int64_t& x : t->table)
        x = SNDTIMBRE_NOTABLE;
    t->p[SNDT_VELHI] = 127;
    t->p[SNDT_KEYHI] = 127;
    t->p[SNDT_MASK] = -1;
    t->p[SNDT_ROOT] = 60;
    t->p[SNDT_RELEASE] = -1;
    t->p[SNDT_SEGMENTS] = 1;
    t->p[SNDT_CHANNELS] = 1;
    t->p[SNDT_PAN] = 64;
    t->p[SNDT_VOL] = 127;
    t->p[SNDT_ENVLEVEL] = 127;
    t->p[SNDT_PANSPREAD] = 1;
}

bool SNDTIMBRE_istable(int tag)
{
    switch (tag) {
    case SNDT_VOLMAP: case SNDT_PANMAP: case SNDT_BENDMAP: case SNDT_ENVELOPE: case SNDT_VOLMOD: case SNDT_PITCHMOD:
        return true;
    default:
        return false;
    }
}

void SNDTIMBRE_set(SNDTIMBRE* t, const SNDTAG* tag)
{
    if (tag->tag < 0 || tag->tag >= SNDTIMBRE_TAGS)
        return;
    t->p[tag->tag] = tag->value;
    // A table tag's value is a distance from the tag's own position. The sum is kept in 64 bits
    // and is checked against the image only when the table is used.
    if (SNDTIMBRE_istable(tag->tag))
        t->table[tag->tag] = int64_t(tag->at) + tag->value;
}

int32_t SNDTIMBRE_tablebytes(const SNDTIMBRE* t, int tag)
{
    switch (tag) {
    case SNDT_VOLMAP: case SNDT_PANMAP: case SNDT_BENDMAP: return 128;
    case SNDT_ENVELOPE: {
        // Read as a signed byte, as the channel's segcount is. A value of 200 becomes -56 and
        // counts as one segment, 8 bytes.
        int segments = int8_t(t->p[SNDT_SEGMENTS]);
        return (segments > 1 ? segments : 1) * 8;
    }
    case SNDT_VOLMOD: return uint8_t(t->p[SNDT_VOLMODLEN]);
    case SNDT_PITCHMOD: return uint8_t(t->p[SNDT_PITCHMODLEN]);
    default: return 0;
    }
}

// Claims a channel, copies the timbre and the play options into it, then starts the sample. The
// handle comes from the allocation, so it means something to the caller only when 0 is returned.
int SNDBANKI_playtimbre(const SNDTIMBRE* t, const SNDIMAGE* im, int32_t sampleat, const PLAYOPTS* r,
                        int32_t shareddraw, int32_t* handle)
{
    const int32_t* p = t->p;
    // The cast makes 128 to 255 negative, so one test catches them; the three tests below work
    // alike.
    if (int8_t(r->vol) < 0)
        SNDFATAL("SNDBANKI_playtimbre - VOLUME OF %i OUT OF RANGE.\n", r->vol);
    if (int8_t(r->pan) < 0)
        SNDFATAL("SNDBANKI_playtimbre - PAN OF %i OUT OF RANGE.\n", r->pan);
    if (int8_t(r->fxlevel0) < 0)
        SNDFATAL("SNDBANKI_playtimbre - FXLEVEL0 OF %i OUT OF RANGE.\n", r->fxlevel0);
    if (int8_t(r->bend) < 0)
        SNDFATAL("SNDBANKI_playtimbre - PITCH BEND OF %i OUT OF RANGE.\n", r->bend);
    int patchpan = clamp(int64_t(p[SNDT_PAN]) + SNDrandrange(p[SNDT_PANRAND]), 0, 127);
    SNDSAMPLEDEF def;
    SNDSAMPLE_read(im, sampleat, &def);
    int c = iSNDallocchan(uint32_t(p[SNDT_MASK]), def.channels, uint8_t(p[SNDT_PRIORITY]), handle);
    if (c < 0)
        return SND_ERR_NOFREE;
    SNDCHANNEL& ch = SNDCHAN_table()[c];
    // Kept as a signed 16-bit number of cents.
    int64_t cents = (int64_t(r->keynum) - p[SNDT_ROOT]) * 100 + p[SNDT_TUNE];
    if (p[SNDT_SHAREDRAND])
        cents += shareddraw;
    cents += SNDrandrange(p[SNDT_TUNERAND]);
    ch.basepitch = int16_t(cents);
    // Levels are held with 16 fraction bits: 100 becomes 6553600. Target equal to current and a
    // step of 0 mean no fade is under way.
    ch.volcurrent = r->vol << 16;
    ch.voltarget = ch.volcurrent;
    ch.volstep = 0;
    ch.pan = r->pan;
    ch.panspread = int8_t(p[SNDT_PANSPREAD]);
    ch.patchpan = int8_t(patchpan);
    ch.panmap = tableptr<int8_t>(im, t, SNDT_PANMAP);
    ch.volmap = tableptr<int8_t>(im, t, SNDT_VOLMAP);
    ch.bendmap = tableptr<int8_t>(im, t, SNDT_BENDMAP);
    int patchvol = clamp(int64_t(p[SNDT_VOL]) + SNDrandrange(p[SNDT_VOLRAND]), -128, 127);
    // Velocity scales the patch volume here, once, at the start: volume 100 at velocity 64 gives
    // 6400 / 127 = 50.
    ch.patchvol = int8_t(patchvol * r->velocity / 127);
    ch.bendrange = uint16_t(int64_t(p[SNDT_BENDRANGE]) * 100);
    ch.bend = r->bend;
    const uint8_t* envelope = tableptr<uint8_t>(im, t, SNDT_ENVELOPE);
    ch.envelope = envelope ? envelope : SNDCHAN_defaultenvelope;
    ch.envcurrent = clamp(p[SNDT_ENVLEVEL], 0, 127) << 16;
    ch.segcount = int8_t(p[SNDT_SEGMENTS]);
    ch.relsegment = int8_t(p[SNDT_RELEASE]);
    SNDCHAN_beginsegment(c, 0, true);
    ch.volmod = tableptr<int8_t>(im, t, SNDT_VOLMOD);
    ch.pitchmod = tableptr<int8_t>(im, t, SNDT_PITCHMOD);
    // A table that could not be resolved gets length 0, whatever its length tag says.
    ch.modlen[SNDMOD_VOL] = ch.volmod ? uint8_t(p[SNDT_VOLMODLEN]) : 0;
    ch.modlen[SNDMOD_PITCH] = ch.pitchmod ? uint8_t(p[SNDT_PITCHMODLEN]) : 0;
    // The random starting step stays below the table's length. Testing the length first also
    // avoids a division by zero.
    ch.modstep[SNDMOD_VOL] = p[SNDT_VOLMODRAND] && ch.modlen[SNDMOD_VOL] ? uint8_t(SNDrand() % ch.modlen[SNDMOD_VOL]) : 0;
    ch.modstep[SNDMOD_PITCH] =
        p[SNDT_PITCHMODRAND] && ch.modlen[SNDMOD_PITCH] ? uint8_t(SNDrand() % ch.modlen[SNDMOD_PITCH]) : 0;
    ch.pitchdepth = int16_t(p[SNDT_PITCHDEPTH]);
    ch.pitchmul = r->pitch;
    ch.pitchratio = 0;
    SNDCHAN_pitch(&ch);
    ch.patchfx = uint8_t(p[SNDT_FXLEVEL]);
    ch.playfx = r->fxlevel0;
    ch.bank = r->bank;
    ch.patch = uint16_t(r->patch);
    ch.stretch = r->stretch;
    SNDCHAN_mixvolume(&ch);
    SNDPLAYARGS a;
    a.volume = ch.mixvol;
    a.stretch = r->stretch;
    a.cutoff = r->cutoff;
    a.send = SNDFX_send(uint8_t(p[SNDT_FXLEVEL]), r->fxlevel0);
    if (r->is3d) {
        a.direction = r->direction;
        a.elevation = r->elevation;
    } else {
        // Pan becomes an angle around centre: 64 gives 0, 127 gives 16128, and 0 gives -16384,
        // which wraps to 49152 as an unsigned 16-bit value.
        a.direction = uint16_t((SNDCHAN_effectivepan(&ch) - 64) * 256);
        a.elevation = 0;
    }
    int rc = SNDBANK_play(im, &def, c, &a);
    // The channel is already claimed and filled in by now, so it is stopped before the error goes
    // back.
    if (rc < 0) {
        SNDPLATFORM_stop(c);
        return rc;
    }
    return 0;
}

// Returns the handle of the last timbre started, or a negative code. When no timbre matches the
// key and velocity, that code is SND_ERR_NOFREE, the starting value of last.
int SNDBANKI_playpatch(const PLAYOPTS* r, const SNDIMAGE* im, int32_t tagsat)
{
    if (int8_t(r->velocity) < 0)
        SNDFATAL("SNDBANKI_playpatch - VELOCITY OF %i OUT OF RANGE.\n", r->velocity);
    if (int8_t(r->keynum) < 0)
        SNDFATAL("SNDBANKI_playpatch - KEYNUM OF %i OUT OF RANGE.\n", r->keynum);
    SNDSYS_enter("SNDBANKI_playpatch");
    uint8_t group = freshgroup();
    SNDTIMBRE t;
    SNDTIMBRE_defaults(&t);
    bool drawn = false, open = false;
    int32_t draw = 0, sampleat = -1, last = SND_ERR_NOFREE;
    STARTED started;
    int failed = 0;
    auto trytimbre = [&]() {
        const int32_t* p = t.p;
        // Both ends of each range are included. A timbre out of range is skipped quietly and does
        // not count as a failure.
        if (r->velocity < p[SNDT_VELLO] || r->velocity > p[SNDT_VELHI] || r->keynum < p[SNDT_KEYLO] ||
            r->keynum > p[SNDT_KEYHI])
            return;
        int32_t h;
        int rc = SNDBANKI_playtimbre(&t, im, sampleat, r, draw, &h);
        if (rc < 0) {
            failed = rc;
            return;
        }
        started.add(h);
        last = h;
    };
    SNDTAGS tags;
    SNDTAG_start(&tags, im->base, im->bytes, tagsat);
    SNDTAG tag;
    int got;
    // Testing failed first ends the walk at the first timbre that could not start.
    while (!failed && (got = SNDTAG_next(&tags, &tag)) > 0) {
        if (tag.tag == SNDTAG_OPEN) {
            open = true;
            // The sample description begins one byte past the opening tag's position.
            sampleat = tag.at + 1;
        } else if (tag.tag == SNDTAG_CLOSE) {
            // A close without an open starts nothing, but it still resets the block, so no
            // parameter carries over into the next timbre.
            if (open)
                trytimbre();
            SNDTIMBRE_defaults(&t);
            open = false;
        } else if (tag.tag < SNDTIMBRE_TAGS) {
            // Drawn once per play, with the range of the first such tag met; later tags reuse the
            // number even if their range differs.
            if (tag.tag == SNDT_SHAREDRAND && !drawn) {
                draw = SNDrandrange(tag.value);
                drawn = true;
            }
            SNDTIMBRE_set(&t, &tag);
        }
    }
    // A last timbre the list ends without closing.
    if (!failed && open)
        trytimbre();
    // A patch plays whole or not at all, so what was started before the failure is stopped again.
    if (failed) {
        for (int i = 0; i < started.n; ++i)
            SNDstop(started.handles[i]);
        SNDSYS_leave();
        return failed;
    }
    // A later timbre may have taken the channel of an earlier one, so handles are looked up again
    // before grouping. A single survivor needs no group.
    int live = 0;
    for (int i = 0; i < started.n; ++i)
        live += SNDCHAN_find(started.handles[i]) >= 0;
    if (live > 1) {
        SNDCHANNEL* ct = SNDCHAN_table();
        for (int i = 0; i < started.n; ++i) {
            int c = SNDCHAN_find(started.handles[i]);
            if (c < 0)
                continue;
            ct[c].groupid = group;
            // The master is the channel whose handle the caller receives.
            ct[c].groupmaster = started.handles[i] == last;
        }
    }
    SNDSYS_leave();
    return last;
}

// The lock is taken before the bank lookup and kept until the play is done, so the image found is
// the one played. A bank whose entry is still marked async gives SND_ERR_LOADING.
int SNDplay(PLAYOPTS* r)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (!r)
        SNDFATAL("SNDplaysetdef - POINTER PASSED WAS NULL.\n");
    SNDSYS_enter("SNDplay");
    SNDIMAGE im;
    int32_t at;
    int rc = SNDBANK_patch(r->bank, r->patch, &im, &at);
    if (rc == 0 && SNDBANK_entry(r->bank)->async)
        rc = SND_ERR_LOADING;
    if (rc == 0)
        rc = SNDBANKI_playpatch(r, &im, SNDBANK_tagsat(&im, at));
    SNDSYS_leave();
    return rc;
}

int SNDplaypatch(int bank, int patch, PLAYOPTS* r)
{
    if (!r)
        SNDFATAL("SNDplaysetdef - POINTER PASSED WAS NULL.\n");
    // Written into the caller's own options, which keep this bank and patch afterwards.
    r->bank = int8_t(bank);
    r->patch = patch;
    return SNDplay(r);
}
