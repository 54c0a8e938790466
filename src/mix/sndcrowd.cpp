/*
 * Keeps a bank's looping patches playing and steers their volume and pitch from one moving level.
 * The calls made by the game change targets, steps and the state held in sndcrowd;
 * SNDCROWD_service turns them into sound on its next tick. The state runs from off to set up to
 * running, with pausing and paused beside running, and it decides whether a call is carried out,
 * returns an error or stops the program. Loops get a handle on start or resume and lose it on stop
 * or at the end of a pause.
 */
#include "mix/sndcrowd.h"

#include <cstring>

#include "mix/playopts.h"
#include "mix/sndchan.h"
#include "mix/sndcheck.h"
#include "mix/sndpatch.h"
#include "mix/sndsys.h"
#include "win/abort.h"

SNDCROWD sndcrowd;

namespace {

constexpr int32_t MAXLEVEL = (SNDCROWD_LEVELS - 1) << 16;

// Header fields.
int8_t startevent() { return int8_t(sndcrowd.file.base[6]); }
int16_t s16(int at) { return int16_t(SNDIMG_le16(sndcrowd.file.base + at)); }
uint32_t u32(int at) { return SNDIMG_le32(sndcrowd.file.base + at); }
int8_t looppatch(int l) { return int8_t(sndcrowd.file.base[32 + l]); }
// The 16 records fill offsets 40 to 295, right up to the volume curve offsets at 296.
const uint8_t* eventrec(int e) { return sndcrowd.file.base + 40 + 16 * e; }

// Takes 64 bits so that callers can add two 32-bit values and limit the sum before it could wrap.
int32_t clamp(int64_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : int32_t(v);
}

// A level from a base and a random range, as 16.16.
int32_t drawlevel(int baseat, int rangeat)
{
    return clamp(int64_t(s16(baseat)) + SNDrandrange(s16(rangeat)), 0, SNDCROWD_LEVELS - 1) << 16;
}

int32_t drawticks(int baseat, int rangeat)
{
    // At least one tick, because the callers divide by the result.
    int64_t t = int64_t(u32(baseat)) + SNDrandrange(int32_t(u32(rangeat)));
    return t < 1 ? 1 : t > INT32_MAX ? INT32_MAX : int32_t(t);
}

int32_t play(int patch, int vol)
{
    PLAYOPTS o;
    SNDplaysetdef(&o);
    o.bank = int8_t(sndcrowd.bank);
    o.patch = patch;
    o.vol = uint8_t(vol);
    return SNDplay(&o);
}

void startloops()
{
    // Loops start silent and the next tick sets their real volume. 255 lies outside 0..127, so
    // that tick's comparison fails and both values are sent.
    for (int l = 0; l < SNDCROWD_LOOPS; ++l) {
        sndcrowd.handles[l] = looppatch(l) >= 0 ? play(looppatch(l), 0) : -1;
        // The last used slot plus one, not a count: patches in slots 0 and 3 give 4, and the
        // service skips the empty handles between.
        if (looppatch(l) >= 0)
            sndcrowd.loopsstarted = l + 1;
        sndcrowd.lastvol[l] = 255;
        sndcrowd.lastbend[l] = 255;
    }
}

void stoploops()
{
    for (int32_t& h : sndcrowd.handles) {
        if (h >= 0)
            SNDstop(h);
        h = -1;
    }
}

// Whether a level moving by 'delta' has reached its target.
bool reached(int32_t level, int32_t target, int64_t delta)
{
    // A delta of 0 counts as rising.
    return delta >= 0 ? level >= target : level <= target;
}

void movelevel(int64_t delta)
{
    sndcrowd.level = clamp(int64_t(sndcrowd.level) + delta, 0, MAXLEVEL);
}

// One tick of the level: move by the step, and on arrival snap to the target, draw the next one
// and change phase. An event's rise leads to its decay, then drift up and drift down alternate
// until the next event.
void levelmachine()
{
    SNDCROWD& c = sndcrowd;
    switch (c.phase) {
    case SNDCROWD_EVENTRISE: {
        movelevel(c.step);
        if (!reached(c.level, c.target, c.step))
            break;
        c.level = c.target;
        int32_t low = drawlevel(8, 10);
        // If the drawn low is not below the level, one whole level stands in for the distance to
        // keep the step positive; the next tick then finds the target reached and snaps to it.
        int32_t distance = low < c.level ? c.level - low : 0x10000;
        // A field of 200000 gives 100 ticks, so a fall from level 300 to 100 moves 2 levels a
        // tick.
        int64_t decay = int64_t(SNDIMG_le32(eventrec(c.event) + 12)) * 33 >> 16;
        if (decay < 1)
            decay = 1;
        int64_t step = distance / decay;
        c.step = int32_t(step < 1 ? 1 : step);
        c.target = low;
        c.phase = SNDCROWD_EVENTDECAY;
        break;
    }
    case SNDCROWD_EVENTDECAY:
    case SNDCROWD_DRIFTDOWN: {
        // Both falling phases store the step as a positive amount and subtract it here.
        movelevel(-int64_t(c.step));
        if (!reached(c.level, c.target, -int64_t(c.step)))
            break;
        c.level = c.target;
        int32_t high = drawlevel(20, 22);
        // Level 100 to 300 in 400 ticks is half a level a tick (32768). A high drawn below the
        // level makes the step negative, and reached() then tests the other way round.
        c.step = int32_t((int64_t(high) - c.level) / drawticks(24, 28));
        c.target = high;
        c.phase = SNDCROWD_DRIFTUP;
        break;
    }
    default: {
        movelevel(c.step);
        if (!reached(c.level, c.target, c.step))
            break;
        c.level = c.target;
        int32_t low = drawlevel(8, 10);
        c.step = int32_t((int64_t(c.level) - low) / drawticks(12, 16));
        c.target = low;
        c.phase = SNDCROWD_DRIFTDOWN;
        break;
    }
    }
}

void shutdown()
{
    SNDcrowdrestore();
}

} // namespace

const int8_t* SNDCROWD_curve(const SNDIMAGE* file, int loop, int which)
{
    // Offsets count from their own field: loop 2's pitch field is at 336, so a stored 1000 puts
    // the curve at 1336 to 1847. The 64-bit sum cannot wrap before the bounds check.
    int64_t field = (which ? 328 : 296) + 4 * loop;
    const uint8_t* f = SNDIMG_at(file, field, 4);
    if (!f)
        return nullptr;
    int64_t at = field + int32_t(SNDIMG_le32(f));
    return reinterpret_cast<const int8_t*>(SNDIMG_at(file, at, SNDCROWD_LEVELS));
}

int SNDcrowdinit(int bank, void* file, int32_t bytes)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (sndcrowd.state != SNDCROWD_OFF)
        SNDFATAL("SNDcrowdinit - CROWD ALREADY SET UP.\n");
    auto* f = static_cast<uint8_t*>(file);
    if (!f || bytes < 4 || memcmp(f, "CRDl", 4) != 0)
        SNDFATAL("SNDcrowdinit - CROWD FILE ID INCORRECT.\n");
    if (bytes < 5 || f[4] != 2)
        SNDFATAL("SNDcrowdinit - CROWD FILE VERSION INCORRECT.\n");
    SNDCHECK c;
    // Any result but OK is refused here, including the check's fatal one for a bad starting event.
    if (SNDCHECK_crowd(f, bytes, &c) != SNDCHECK_OK) {
        logprintf(nullptr, 0, "SNDcrowdinit - REFUSED: %s.\n", c.why);
        return SND_ERR_INVALID;
    }
    SNDSYS_enter("SNDcrowdinit");
    SNDCROWD& s = sndcrowd;
    s.bank = bank;
    // Just the pointer is kept, so the caller's buffer must stay in place and writable until
    // SNDcrowdrestore.
    s.file = SNDIMAGE{f, bytes};
    int share = clamp(int8_t(f[7]), 0, 100);
    // Percent to parts of 512: 25 gives a share of 128 and a complement of 384.
    s.share = share * 512 / 100;
    s.complement = 512 - s.share;
    // The curves stay offsets, resolved through SNDCROWD_curve; the flag
    // still says they are ready.
    f[5] = 1;
    for (int32_t& h : s.handles)
        h = -1;
    s.loopsstarted = 0;
    s.requested = 0;
    s.state = SNDCROWD_SETUP;
    SNDSYS_add100hzclient(SNDCROWD_service);
    sndsys.hooks.crowd = shutdown;
    SNDSYS_leave();
    return 0;
}

int SNDcrowdstart(int vol)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (sndcrowd.state != SNDCROWD_SETUP)
        SNDFATAL("SNDcrowdstart - CALLED OUT OF ORDER.\n");
    SNDSYS_enter("SNDcrowdstart");
    SNDCROWD& s = sndcrowd;
    s.phase = SNDCROWD_EVENTDECAY;
    s.smoothed = 0;
    // With level and target equal, the decay phase ends on the first tick and the drift begins,
    // unless the starting event raises the level first.
    s.level = s.target = s.step = 0;
    s.volstep = 0;
    SNDcrowdvol(vol);
    startloops();
    // Must come before the starting event, which SNDcrowdevent turns away in any other state.
    s.state = SNDCROWD_RUNNING;
    SNDcrowdevent(startevent());
    SNDSYS_leave();
    return 0;
}

int SNDcrowdevent(int e)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (e < 0 || e >= SNDCROWD_EVENTS)
        SNDFATAL("SNDcrowdevent - CROWD EVENT %i OUT OF RANGE.\n", e);
    if (sndcrowd.state != SNDCROWD_RUNNING)
        return SND_ERR_CROWDSTATE;
    const uint8_t* ev = eventrec(e);
    if (int8_t(ev[0]) == 0)
        return SND_ERR_INVALID;
    SNDSYS_enter("SNDcrowdevent");
    SNDCROWD& s = sndcrowd;
    int32_t peak = clamp(int16_t(SNDIMG_le16(ev + 6)), 0, SNDCROWD_LEVELS - 1) << 16;
    // An event whose peak is not above the present level leaves the level machine alone, but its
    // patch below still plays.
    if (s.level < peak) {
        int64_t jump = int64_t(int16_t(SNDIMG_le16(ev + 4))) << 16;
        // From level 100 with a peak of 400, a jump of 150 aims at 250 and a jump of 350 stops at
        // 400.
        s.target = clamp(int64_t(s.level) + jump < peak ? int64_t(s.level) + jump : peak, 0, MAXLEVEL);
        s.step = int32_t(SNDIMG_le32(ev + 8) > uint32_t(INT32_MAX) ? INT32_MAX : SNDIMG_le32(ev + 8));
        s.phase = SNDCROWD_EVENTRISE;
        s.event = e;
    }
    if (int8_t(ev[1]) >= 0)
        play(int8_t(ev[1]), s.volcurrent >> 16);
    SNDSYS_leave();
    return 0;
}

int SNDcrowdcontrol(int level)
{
    if (level < 0 || level >= SNDCROWD_LEVELS)
        SNDFATAL("SNDcrowdcontrol - controllerlevel OF %i OUT OF RANGE.\n", level);
    sndcrowd.requested = level;
    return 0;
}

int SNDcrowdvol(int vol)
{
    if (vol < 0 || vol > 127)
        SNDFATAL("SNDcrowdvol - VOL OF %i OUT OF RANGE.\n", vol);
    // While paused the current volume stays where the fade left it, so that the resume fades in
    // from there; the new volume is kept in resumevol.
    if (sndcrowd.state != SNDCROWD_PAUSED)
        sndcrowd.volcurrent = vol << 16;
    sndcrowd.resumevol = vol;
    sndcrowd.volstep = 0;
    return 0;
}

int SNDcrowdpause(int ticks)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (sndcrowd.state != SNDCROWD_RUNNING)
        SNDFATAL("SNDcrowdpause - CALLED OUT OF ORDER.\n");
    SNDSYS_enter("SNDcrowdpause");
    SNDCROWD& s = sndcrowd;
    // During a fade the volume to come back to is the fade's target, not the value it happens to
    // be passing.
    s.resumevol = (s.volstep != 0 ? s.voltarget.load() : s.volcurrent.load()) >> 16;
    s.voltarget = 0;
    s.volstep = -(s.volcurrent / (ticks > 1 ? ticks : 1));
    s.state = SNDCROWD_PAUSING;
    SNDSYS_leave();
    return 0;
}

int SNDcrowdresume(int ticks)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (sndcrowd.state != SNDCROWD_PAUSED && sndcrowd.state != SNDCROWD_PAUSING)
        SNDFATAL("SNDcrowdresume - CALLED OUT OF ORDER.\n");
    SNDSYS_enter("SNDcrowdresume");
    SNDCROWD& s = sndcrowd;
    s.voltarget = s.resumevol << 16;
    // The step is worked out from the full target, not the distance left: resuming at 60 towards
    // 100 over 50 ticks moves 2 a tick and arrives after 20.
    s.volstep = s.voltarget / (ticks > 1 ? ticks : 1);
    // A fade-out cut short still has its loops playing; starting them again would lose their
    // handles.
    if (s.state == SNDCROWD_PAUSED)
        startloops();
    s.state = SNDCROWD_RUNNING;
    SNDSYS_leave();
    return 0;
}

int SNDcrowdstop()
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    // Relies on the enum's order: off and set up lie below running, paused and pausing above it.
    if (sndcrowd.state < SNDCROWD_RUNNING)
        return SND_ERR_CROWDSTATE;
    SNDSYS_enter("SNDcrowdstop");
    stoploops();
    sndcrowd.state = SNDCROWD_SETUP;
    SNDSYS_leave();
    return 0;
}

int SNDcrowdrestore()
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (sndcrowd.state == SNDCROWD_OFF)
        return 0;
    SNDSYS_enter("SNDcrowdrestore");
    // In the set-up state this returns an error, which is ignored because no loop is playing then.
    SNDcrowdstop();
    SNDSYS_remove100hzclient(SNDCROWD_service);
    sndcrowd.state = SNDCROWD_OFF;
    sndsys.hooks.crowd = nullptr;
    SNDSYS_leave();
    return 0;
}

void SNDCROWD_service()
{
    SNDCROWD& s = sndcrowd;
    if (s.state != SNDCROWD_RUNNING && s.state != SNDCROWD_PAUSING)
        return;
    int32_t step = s.volstep;
    if (step) {
        int32_t target = s.voltarget;
        int32_t v = s.volcurrent + step;
        if (step > 0 && v >= target) {
            v = target;
            s.volstep = 0;
        } else if (step < 0 && v <= target) {
            // The end of a pause: the loops are stopped and the tick ends here, before anything is
            // sent to their handles.
            s.volcurrent = target;
            s.volstep = 0;
            stoploops();
            s.state = SNDCROWD_PAUSED;
            return;
        }
        s.volcurrent = v;
    }
    int32_t want = s.requested;
    // The last stretch under 4 is taken in one go, so 0 to 511 needs 128 ticks.
    s.smoothed = s.smoothed < want ? (want - s.smoothed < 4 ? want : s.smoothed + 4)
                                   : (s.smoothed - want < 4 ? want : s.smoothed - 4);
    levelmachine();
    // Level 300 and controller 100 with a share of 128 give (300 * 384 + 128 * 100) / 512 = 250.
    s.mixed = clamp((int64_t(s.level >> 16) * s.complement + int64_t(s.share) * s.smoothed) >> 9, 0,
                    SNDCROWD_LEVELS - 1);
    for (int l = 0; l < s.loopsstarted; ++l) {
        if (s.handles[l] < 0)
            continue;
        const int8_t* volume = SNDCROWD_curve(&s.file, l, 0);
        const int8_t* pitch = SNDCROWD_curve(&s.file, l, 1);
        if (!volume || !pitch)
            continue;
        int bend = clamp(pitch[s.mixed], 0, 127);
        // The shift drops the 16 fraction bits and divides by 128: curve value 100 at volume 64
        // gives 50.
        int vol = clamp(int64_t(clamp(volume[s.mixed], 0, 127)) * s.volcurrent >> 23, 0, 127);
        // The service holds the sound lock already.
        if (bend != s.lastbend[l]) {
            iSNDpitchbend(s.handles[l], bend);
            s.lastbend[l] = uint8_t(bend);
        }
        if (vol != s.lastvol[l]) {
            iSNDvol(s.handles[l], vol);
            s.lastvol[l] = uint8_t(vol);
        }
    }
}
