/*
 * Hands out mixer channels to plays and runs the controls that act on them. A play is named by a
 * handle: the low five bits are its first channel, the rest a generation, so an old handle stops
 * matching once the channel is given out again, until the generation wraps. The SND calls enter
 * the sound lock, expand the handle into channels with SNDCHAN_group, change the shared channel
 * table and pass the result to the platform layer. SNDCHAN_service advances modulation, ramps and
 * envelopes once a tick. SNDCHAN_init installs the hooks through which the core reaches stopping,
 * freeing and that service.
 */
#include "mix/sndchan.h"

#include <cstring>

#include "mix/sndimage.h"
#include "mix/sndplatform.h"

// One held segment at full level: duration 0x7FFFFFFF, level 127.
const uint8_t SNDCHAN_defaultenvelope[8] = {0xFF, 0xFF, 0xFF, 0x7F, 127, 0, 0, 0};

// (2^(i/256) - 1) x 256, rounded up.
const uint8_t SNDCHAN_fraction[256] = {
    0, 1, 2, 3, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 10, 11,
    12, 13, 13, 14, 15, 15, 16, 17, 18, 18, 19, 20, 21, 21, 22, 23,
    24, 24, 25, 26, 27, 27, 28, 29, 30, 31, 31, 32, 33, 34, 34, 35,
    36, 37, 38, 38, 39, 40, 41, 42, 42, 43, 44, 45, 46, 46, 47, 48,
    49, 50, 51, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59, 60, 61, 62,
    62, 63, 64, 65, 66, 67, 68, 68, 69, 70, 71, 72, 73, 74, 75, 76,
    76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 87, 88, 89, 90,
    91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106,
    107, 108, 109, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 122,
    123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138,
    139, 140, 141, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 155, 156,
    157, 158, 159, 160, 161, 162, 164, 165, 166, 167, 168, 169, 170, 172, 173, 174,
    175, 176, 177, 179, 180, 181, 182, 183, 184, 186, 187, 188, 189, 190, 192, 193,
    194, 195, 197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210, 211, 213,
    214, 215, 217, 218, 219, 220, 222, 223, 224, 226, 227, 228, 230, 231, 232, 233,
    235, 236, 237, 239, 240, 241, 243, 244, 246, 247, 248, 250, 251, 252, 254, 255,
};

namespace {

// Kept a multiple of 32, so adding a channel number 0..31 fills the low five bits and leaves the
// generation readable above them.
int32_t generation;

// Takes 64 bits so that callers can pass sums and products too large for an int; the narrowing
// happens only to values already within lo..hi.
int clamp(int64_t v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : int(v);
}

SNDCHANNEL& chan(int c)
{
    return SNDCHAN_table()[c];
}

// The handle stays in the entry, and the FREE state alone makes SNDCHAN_find reject it. The tick
// lets allocate find the channel that has been free longest.
void release(int c)
{
    SNDCHANNEL& ch = chan(c);
    ch.state = SNDCHAN_FREE;
    ch.groupid = 0;
    ch.groupmaster = 0;
    ch.tick = sndsys.ticks;
}

// Secondary channels hold handle -1 and are passed over here, as their play is stopped through its
// first channel.
void stopchannel(int c)
{
    SNDCHANNEL& ch = chan(c);
    if (ch.state != SNDCHAN_FREE && ch.handle >= 0)
        SNDstop(ch.handle);
}

// The play a busy channel belongs to.
int32_t ownerhandle(const SNDCHANNEL& ch)
{
    if (ch.handle != -1)
        return ch.handle;
    // A secondary channel reaches its play's handle through primary. An index outside the table
    // gives -1, which SNDCHAN_find rejects.
    if (ch.primary < 0 || ch.primary >= SNDCHAN_count())
        return -1;
    return chan(ch.primary).handle;
}

// Chooses channels in two passes, free ones first and then ones to steal, stops the plays that
// hold the stolen ones, and only then claims the entries. The new play's priority is stored for
// later steals and is not compared with that of the plays it displaces.
int allocate(uint32_t mask, int count, int priority, int32_t* handle)
{
    // Advances even when the allocation fails later. The wrap to 0 comes before generation + 31
    // could pass INT32_MAX, so handles stay non-negative. After SNDCHAN_init the first generation
    // is 32, and channel 5 then gets handle 37.
    generation = generation > INT32_MAX - 32 ? 0 : generation + 32;
    int voices = SNDCHAN_count();
    // A sample has at most 4 channels: the first lists 3 more.
    if (count < 1 || count > 4 || count > voices)
        return SND_ERR_NOFREE;
    int chosen[SNDCHAN_MAX];
    bool taken[SNDCHAN_MAX] = {};
    int n = 0;
    // Bit c of the mask permits channel c; taken keeps one channel from being chosen twice.
    auto allowed = [&](int c) { return !taken[c] && (mask >> c & 1); };
    // The channels free longest first.
    while (n < count) {
        int best = -1;
        for (int c = 0; c < voices; ++c) {
            // The strict comparison gives equal ticks to the lowest channel number.
            if (allowed(c) && chan(c).state == SNDCHAN_FREE && (best < 0 || chan(c).tick < chan(best).tick))
                best = c;
        }
        if (best < 0)
            break;
        chosen[n++] = best;
        taken[best] = true;
    }
    // Then the lowest priority, the oldest of equals.
    while (n < count) {
        int best = -1;
        for (int c = 0; c < voices; ++c) {
            // No permitted channel is free by now, so the candidates all belong to plays. Those at
            // SNDCHAN_NEVERSTOLEN or above are left alone even if the request then fails.
            if (!allowed(c) || chan(c).priority >= SNDCHAN_NEVERSTOLEN)
                continue;
            if (best < 0 || chan(c).priority < chan(best).priority ||
                (chan(c).priority == chan(best).priority && chan(c).tick < chan(best).tick))
                best = c;
        }
        if (best < 0)
            break;
        chosen[n++] = best;
        taken[best] = true;
    }
    // Tested before anything is stopped, so a request that cannot be filled costs no running play.
    if (n < count)
        return SND_ERR_NOFREE;
    int32_t h = chosen[0] + generation;
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = chan(chosen[i]);
        // Stopping one play can free several of the chosen channels, when they were parts of the
        // same play or group, so the state is read again on each turn.
        if (ch.state == SNDCHAN_FREE)
            continue;
        int32_t owner = ownerhandle(ch);
        SNDstop(owner);
        // If the owner's handle still names a channel after the stop, the request fails before any
        // entry is claimed. Plays stopped on earlier turns stay stopped.
        if (SNDCHAN_find(owner) >= 0)
            return SND_ERR_NOFREE;
    }
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = chan(chosen[i]);
        ch.state = SNDCHAN_BUSY;
        ch.tick = sndsys.ticks;
        ch.priority = uint8_t(priority);
        ch.groupid = 0;
        ch.groupmaster = 0;
        // Filling with 0xFF bytes makes each int8_t entry -1. The first channel is handled on turn
        // 0, so its list is cleared before later turns write into it. With channels 5 and 9
        // chosen, channel 5 gets the handle and secondaries[0] = 9, while channel 9 gets handle -1
        // and primary 5.
        memset(ch.secondaries, -1, sizeof ch.secondaries);
        ch.primary = -1;
        if (i == 0) {
            ch.handle = h;
        } else {
            ch.handle = -1;
            ch.primary = int8_t(chosen[0]);
            chan(chosen[0]).secondaries[i - 1] = int8_t(chosen[i]);
        }
    }
    *handle = h;
    return chosen[0];
}

} // namespace

void SNDCHAN_init()
{
    generation = 0;
    sndsys.hooks.stopchannel = stopchannel;
    sndsys.hooks.freechannel = iSNDfreechan;
    sndsys.hooks.service = SNDCHAN_service;
}

int SNDCHAN_find(int32_t handle)
{
    if (handle < 0 || !sndsys.channels)
        return -1;
    // The low bits only locate the entry; comparing the whole handle below catches one from an
    // earlier generation. An ENDED channel still counts as found, which keeps a group master's
    // handle usable.
    int c = handle & 31;
    if (c >= SNDCHAN_count())
        return -1;
    const SNDCHANNEL& ch = chan(c);
    return ch.state != SNDCHAN_FREE && ch.handle == handle ? c : -1;
}

// The caller's array must have room for SNDCHAN_MAX entries. Secondary channels are left out of a
// group's list, so a multi-channel play appears once, by its first channel.
int SNDCHAN_group(int32_t handle, int* channels)
{
    int c = SNDCHAN_find(handle);
    if (c < 0)
        return 0;
    uint8_t g = chan(c).groupid;
    if (g == 0) {
        channels[0] = c;
        return 1;
    }
    int n = 0;
    for (int i = 0; i < SNDCHAN_count(); ++i) {
        const SNDCHANNEL& ch = chan(i);
        if (ch.state != SNDCHAN_FREE && ch.handle != -1 && ch.groupid == g)
            channels[n++] = i;
    }
    return n;
}

// Writes the handle only on success and returns the first channel, or SND_ERR_NOFREE. The lock is
// held across choosing, stopping and claiming, so SNDstop enters it a second time from inside and
// the lock has to nest.
int iSNDallocchan(uint32_t mask, int count, int priority, int32_t* handle)
{
    SNDSYS_enter("iSNDallocchan");
    int r = allocate(mask, count, priority, handle);
    SNDSYS_leave();
    return r;
}

// Frees a channel while keeping a group's master handle valid as long as another member sounds.
// With master 4 and members 6 and 7, freeing 4 only marks it ENDED; freeing 6 releases 6; freeing
// 7 then finds two members left, itself and the ended master, and releases both.
void iSNDfreechan(int c)
{
    SNDCHANNEL& ch = chan(c);
    if (ch.state == SNDCHAN_FREE)
        SNDFATAL("iSNDfreechan - CHANNEL %i ALREADY FREE.\n", c);
    if (ch.groupid == 0) {
        release(c);
        return;
    }
    int members = 0, master = -1;
    for (int i = 0; i < SNDCHAN_count(); ++i) {
        const SNDCHANNEL& m = chan(i);
        if (m.state == SNDCHAN_FREE || m.handle == -1 || m.groupid != ch.groupid)
            continue;
        ++members;
        if (m.groupmaster)
            master = i;
    }
    if (master == c && ch.state == SNDCHAN_BUSY && members > 1) {
        // The play's handle lives on while the rest of its group sounds.
        ch.state = SNDCHAN_ENDED;
        return;
    }
    // The count of 2 is the channel being freed plus the ended master, so no other member needs
    // the master's handle any more.
    if (master >= 0 && master != c && chan(master).state == SNDCHAN_ENDED && members == 2) {
        release(c);
        release(master);
        return;
    }
    release(c);
}

int SNDstop(int32_t handle)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDstop");
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    for (int i = 0; i < n; ++i) {
        // The list was taken before the first stop, and a stop may have freed a later entry, so
        // the state is checked again.
        if (chan(list[i]).state != SNDCHAN_FREE)
            SNDPLATFORM_stop(list[i]);
    }
    SNDSYS_leave();
    // Success returns the channel number from the handle's low bits, so 0 is a valid result here.
    return n ? handle & 31 : SND_ERR_INVALID;
}

int SNDdone(int32_t handle)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDdone");
    // A handle that never named a play also counts as done, while a group whose master is ENDED
    // does not until its last member is freed.
    int done = SNDCHAN_find(handle) < 0;
    SNDSYS_leave();
    return done;
}

int SNDvol(int32_t handle, int vol)
{
    if (vol < 0 || vol > 127)
        SNDFATAL("SNDvol - vol OF %i IS OUT OR RANGE.\n", vol);
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDvol");
    int r = iSNDvol(handle, vol);
    SNDSYS_leave();
    return r;
}

int iSNDvol(int32_t handle, int vol)
{
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    int r = n ? handle & 31 : SND_ERR_INVALID;
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = chan(list[i]);
        if (ch.volcurrent == vol << 16) {
            r = 0;
            break;
        }
        // Setting the target and clearing the step along with the level cancels a ramp that
        // SNDautovol started.
        ch.volcurrent = vol << 16;
        ch.voltarget = vol << 16;
        ch.volstep = 0;
        SNDCHAN_mixvolume(&ch);
        SNDPLATFORM_volume(list[i]);
    }
    return r;
}

// Only sets up the ramp; SNDCHAN_service moves it. A target of -1 fades below zero, where the
// service stops the play, while a target of 0 leaves it running silently.
int SNDautovol(int32_t handle, int ticks, int target)
{
    if (target < -1 || target > 127)
        SNDFATAL("SNDautovol - targetvol OF %i OUT OF RANGE.\n", target);
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDautovol");
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = chan(list[i]);
        ch.voltarget = target * 65536;
        // Ticks of 0 or 1 give a single step. The division truncates, so from 127 to 0 in 100
        // ticks the step is -83230, 72 units remain after 100 ticks, and the next one lands on the
        // target.
        ch.volstep = (ch.voltarget - ch.volcurrent) / (ticks > 1 ? ticks : 1);
    }
    SNDSYS_leave();
    return n ? handle & 31 : SND_ERR_INVALID;
}

int SNDCHAN_effectivepan(const SNDCHANNEL* ch)
{
    int p = ch->pan;
    // Spread scales the distance from the centre, 64. Pan 96 with spread 2 gives 128, and a patch
    // pan of 40 moves that to 104. The clamp after it also keeps the index into panmap within
    // 0..127.
    if (ch->panspread != 1)
        p = (p - 64) * ch->panspread + 64;
    p = clamp(int64_t(p) + ch->patchpan - 64, 0, 127);
    if (ch->panmap)
        p = clamp(ch->panmap[p], 0, 127);
    return p;
}

int SNDpan(int32_t handle, int pan)
{
    if (pan < 0 || pan > 127)
        SNDFATAL("SNDpan - pan OF %i OUT OF RANGE.\n", pan);
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDpan");
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = chan(list[i]);
        if (ch.pan == pan)
            break;
        ch.pan = uint8_t(pan);
        int eff = SNDCHAN_effectivepan(&ch);
        // Turns the pan into a signed offset from the centre, kept in 16 bits: 64 gives 0, 127
        // gives 16128 and 0 gives -16384, passed as 49152.
        SNDPLATFORM_pan(list[i], uint16_t((eff - 64) << 8), 0);
    }
    SNDSYS_leave();
    return n ? handle & 31 : SND_ERR_INVALID;
}

int SNDpitchbend(int32_t handle, int bend)
{
    if (bend < 0 || bend > 127)
        SNDFATAL("SNDpitchbend - BEND OF %i OUT OR RANGE. VALID RANGE IS 0..127.\n", bend);
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDpitchbend");
    int r = iSNDpitchbend(handle, bend);
    SNDSYS_leave();
    return r;
}

int iSNDpitchbend(int32_t handle, int bend)
{
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    int r = n ? handle & 31 : SND_ERR_INVALID;
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = chan(list[i]);
        if (ch.bend == bend || ch.bendrange == 0) {
            r = 0;
            break;
        }
        ch.bend = uint8_t(bend);
        // Zero marks the cached ratio as stale; without it SNDCHAN_pitch would reuse the ratio of
        // the old bend.
        ch.pitchratio = 0;
        SNDCHAN_pitch(&ch);
        SNDPLATFORM_pitch(list[i]);
    }
    return r;
}

// Passes the position straight to the platform layer and leaves the channel's pan field as it was.
// Direction wraps at 16 bits, while elevation is clamped.
int SNDpos3d(int32_t handle, int direction, int elevation)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    elevation = clamp(elevation, -16384, 16383);
    SNDSYS_enter("SNDpos3d");
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    for (int i = 0; i < n; ++i)
        SNDPLATFORM_pan(list[i], uint16_t(direction), elevation);
    SNDSYS_leave();
    return n ? handle & 31 : SND_ERR_INVALID;
}

// Lets a play go into its release part: one without a release segment is stopped at once, one
// still ahead of it jumps there, and one already in it carries on undisturbed.
int iSNDreleasechan(int32_t handle)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("iSNDreleasechan");
    int list[SNDCHAN_MAX];
    int n = SNDCHAN_group(handle, list);
    for (int i = 0; i < n; ++i) {
        SNDCHANNEL& ch = chan(list[i]);
        if (ch.state != SNDCHAN_BUSY)
            continue;
        if (ch.relsegment < 0) {
            SNDPLATFORM_stop(list[i]);
        } else if (ch.segment < ch.relsegment) {
            // The release ramp starts from the current envelope level. On 0 the play has been
            // stopped, so its volume is not touched again.
            if (SNDCHAN_beginsegment(list[i], ch.relsegment)) {
                SNDCHAN_mixvolume(&ch);
                SNDPLATFORM_volume(list[i]);
            }
        }
    }
    SNDSYS_leave();
    return n ? handle & 31 : SND_ERR_INVALID;
}

int SNDCHAN_beginsegment(int c, int segment, bool atstart)
{
    SNDCHANNEL& ch = chan(c);
    ch.segment = int8_t(segment);
    if (!atstart && segment >= ch.segcount) {
        SNDstop(ch.handle);
        return 0;
    }
    // Each segment is 8 bytes, a little-endian duration and then a level. At a play's start the
    // segment count is not consulted, so the envelope must hold at least the segment asked for.
    const uint8_t* seg = ch.envelope + segment * 8;
    int32_t duration = int32_t(SNDIMG_le32(seg));
    int32_t level = clamp(int32_t(SNDIMG_le32(seg + 4)), 0, 127) << 16;
    if (duration <= 0) {
        // A zero duration jumps to its level; a negative one holds it.
        ch.envcurrent = level;
        ch.envstep = 0;
        // A countdown of 0 makes the next service tick open the following segment; a negative one
        // matches neither branch there and so holds for good.
        ch.envcountdown = duration;
        return 1;
    }
    // The service counts this tick down already; a play's first segment
    // starts with its whole duration.
    ch.envcountdown = atstart ? duration : duration - 1;
    // Rising from 0 to 127 in 10 ticks gives a step of 832307. The countdown starts at 9, and ten
    // steps have been applied when the service opens the next segment.
    ch.envstep = int32_t((int64_t(level) - ch.envcurrent) / duration);
    return 1;
}

int SNDCHAN_mixvolume(SNDCHANNEL* ch)
{
    // The divisor is 127 cubed, which brings four factors of 0..127 back to 0..127: all at 127
    // give 127, and one of them at 64 gives 64.
    int64_t v = int64_t(ch->envcurrent >> 16) * (ch->volcurrent >> 16) * ch->patchvol * sndsys.mastervolume / 2048383;
    if (ch->volmod)
        v = v * ch->volmod[ch->modstep[SNDMOD_VOL]] / 127;
    int m = clamp(v, 0, 127);
    if (ch->volmap)
        m = clamp(ch->volmap[m], 0, 127);
    ch->mixvol = int8_t(m);
    return m;
}

int32_t SNDCHAN_centstoratio(int32_t cents)
{
    // Division truncates towards zero, so rest has the sign of cents and lies within -1199..1199.
    int32_t octaves = cents / 1200;
    int32_t rest = cents - octaves * 1200;
    int64_t ratio = 4096;
    if (octaves > 0)
        ratio = octaves > 20 ? int64_t(1) << 32 : ratio << octaves;
    else
        ratio = -octaves > 20 ? 0 : ratio >> -octaves;
    // 13981 / 65536 is close to 256 / 1200, turning cents into table steps. For 1900 cents, one
    // octave gives 8192, rest 700 gives index 149, and its fraction 128 yields 12288, three times
    // 4096.
    int32_t index = (rest * 13981) >> 16;
    if (index >= 0)
        ratio = ratio * (256 + SNDCHAN_fraction[index]) >> 8;
    else
        ratio = (ratio * (256 + SNDCHAN_fraction[256 + index]) >> 8) >> 1;
    // The lower bound is 1 because a stored ratio of 0 means "to be recomputed".
    return clamp(ratio, 1, 65535);
}

void SNDCHAN_pitch(SNDCHANNEL* ch)
{
    if (ch->pitchratio == 0) {
        int32_t cents = ch->basepitch;
        if (ch->bendrange) {
            int b = ch->bendmap ? ch->bendmap[ch->bend & 127] : ch->bend;
            // 64 is no bend, and the shift divides by 64: with a range of 200 cents, bend 96 adds
            // 100 and bend 0 takes away 200.
            cents += ((b - 64) * int32_t(ch->bendrange)) >> 6;
        }
        if (ch->pitchmod)
            cents += ((ch->pitchmod[ch->modstep[SNDMOD_PITCH]] - 64) * int32_t(ch->pitchdepth)) >> 6;
        ch->pitchratio = uint16_t(SNDCHAN_centstoratio(cents));
    }
    // Computed on each call, so a changed pitchmul takes effect without resetting pitchratio.
    ch->rateratio = uint16_t(clamp((int64_t(ch->pitchratio) * ch->pitchmul) >> 12, 0, 65535));
}

// Takes no lock itself. Secondary and ENDED channels are skipped; volume changes are gathered in
// one flag so that the platform gets at most one volume call per channel here.
void SNDCHAN_service()
{
    for (int c = 0; c < SNDCHAN_count(); ++c) {
        SNDCHANNEL& ch = chan(c);
        if (ch.state != SNDCHAN_BUSY || ch.handle == -1)
            continue;
        bool changed = false;
        // The length test also guards the modulo below against zero.
        if (ch.pitchmod && ch.modlen[SNDMOD_PITCH]) {
            ch.modstep[SNDMOD_PITCH] = uint8_t((ch.modstep[SNDMOD_PITCH] + 1) % ch.modlen[SNDMOD_PITCH]);
            ch.pitchratio = 0;
            SNDCHAN_pitch(&ch);
            SNDPLATFORM_pitch(c);
        }
        if (ch.volmod && ch.modlen[SNDMOD_VOL]) {
            ch.modstep[SNDMOD_VOL] = uint8_t((ch.modstep[SNDMOD_VOL] + 1) % ch.modlen[SNDMOD_VOL]);
            changed = true;
        }
        if (ch.volstep) {
            ch.volcurrent += ch.volstep;
            // The direction of the step decides which side of the target counts as reached, so an
            // uneven last step lands exactly on it.
            if ((ch.volstep > 0 && ch.volcurrent >= ch.voltarget) || (ch.volstep < 0 && ch.volcurrent <= ch.voltarget)) {
                ch.volcurrent = ch.voltarget;
                ch.volstep = 0;
            }
            // Reached by fades to -1, possibly before the target itself. The channel may be free
            // after the stop, so the rest of its work is skipped.
            if (ch.volcurrent < 0) {
                SNDstop(ch.handle);
                continue;
            }
            changed = true;
        }
        // Runs before the countdown test, so a segment's last step is applied before the next
        // segment takes its starting level.
        if (ch.envstep) {
            ch.envcurrent = clamp(int64_t(ch.envcurrent) + ch.envstep, 0, 127 << 16);
            changed = true;
        }
        if (ch.envcountdown == 0) {
            if (!SNDCHAN_beginsegment(c, ch.segment + 1))
                continue;
            changed = true;
        } else if (ch.envcountdown > 0) {
            --ch.envcountdown;
        }
        if (changed) {
            SNDCHAN_mixvolume(&ch);
            SNDPLATFORM_volume(c);
        }
    }
}
