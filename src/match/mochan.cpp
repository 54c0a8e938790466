// Motion channels: starts with cross-fade, advance with marks, pulses,
// loops and the end, root motion and the cached queries.
#include "match/mochan.h"

#include <cstdlib>

#include "cmn/fixmath.h"
#include "match/moframe.h"

namespace {

// Stands in for the frames of a channel whose motion is missing.
const uint8_t zeroframe[2 * (MO_MAXVALUES + 1)] = {};

// Negates through unsigned arithmetic, so INT32_MIN wraps to itself instead of overflowing a
// signed value.
int32_t neg(int32_t v)
{
    return int32_t(0u - uint32_t(v));
}

int32_t wadd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t wsub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

// Pops the head of the free list, which is linked through chan.older. Only the flags, links, desc
// and time are reset; MO_restart fills in the rest, and it needs desc null here so that it does
// not release the motion of the state's previous user.
MotionState* takefree()
{
    MotionLibrary& L = molib;
    MotionState* s = L.freeList;
    if (!s)
        return nullptr;
    L.freeList = s->chan.older ? MO_stateof(s->chan.older) : nullptr;
    L.freeCount -= 1;
    s->chan.flags = MOF_INUSE;
    s->chan.newer = s->chan.older = nullptr;
    s->chan.desc = nullptr;
    s->chan.time = 0;
    return s;
}

// Ends a cross-fade: full weight, and every superseded channel goes.
void dropolder(MotionChannel* ch, uint32_t clear)
{
    ch->weight = MO_ONE;
    ch->flags &= ~clear;
    // MO_unlink rewrites ch->older to the next older channel, which is what moves this loop on.
    // Each channel on the chain must therefore still be marked in use, since MO_unlink leaves
    // others linked.
    while (ch->older)
        MO_unlink(ch->older);
}

// MOF_FADEIN is left out on purpose: the calls in MO_advance add it when a fade finishes or is cut
// short.
constexpr uint32_t FADEBITS = MOF_BLENDING | MOF_HASOLDER;

// Marks in motion time; negative when the motion has none.
void marks(const MotionChannel* ch, int32_t* a, int32_t* b)
{
    *a = *b = -1;
    const uint8_t* h = MO_lockheader(ch->desc);
    if (!h)
        return;
    // Marks are signed and count 256 time units each. Mark B is stored two too high: a raw 10
    // gives (10 - 2) * 256 = 2048, while a raw 0 or 1 turns negative and means no mark.
    int32_t ma = int16_t(mo_rd16(h, MOH_MARKA)), mb = int16_t(mo_rd16(h, MOH_MARKB)) - 2;
    if (ma >= 0)
        *a = ma * 256;
    if (mb >= 0)
        *b = mb * 256;
}

// Clears every cached value, not only the frames, because the caller has just changed the time;
// the older channel is included so that an event sees both sides of a fade.
void refetch(MotionChannel* ch)
{
    ch->valid = 0;
    MO_fetchframes(ch);
    if ((ch->flags & MOF_HASOLDER) && ch->older) {
        ch->older->valid = 0;
        MO_fetchframes(ch->older);
    }
}

// Runs the event callback with the time the event sees, then puts the
// channel's own time back (a restart in the callback has set savedTime).
void callback(MotionChannel* ch, int32_t t, bool clamp)
{
    ch->savedTime = ch->time;
    // With a mark at 1536 and the channel already at 1600, a clamped event sees exactly 1536.
    // Moving pulseMark along makes the next pulse count from the event.
    if (clamp) {
        ch->time = t;
        ch->pulseMark = t;
    }
    refetch(ch);
    ch->onEvent(ch);
    ch->time = ch->savedTime;
    // The caches were filled for the event's time, so they must not outlive the return to the
    // channel's own time.
    ch->valid = 0;
}

// The fraction is in 65536ths and the product is taken in 64 bits: from 0 to 4096 at 0x8000 gives
// 2048.
int32_t lerp(int32_t a, int32_t b, uint32_t frac)
{
    return wadd(a, int32_t((int64_t(b) - a) * int64_t(frac) >> 16));
}

} // namespace

// Interpolates the facing the short way round a circle of 1024 units. From 1000 to 10 the forward
// gap is 34 and the backward gap 990, so halfway gives 1000 + 17 = 1017. The result is not reduced
// to one turn and can pass 1023.
int32_t MO_facingoffset(MotionChannel* ch)
{
    if (!(ch->valid & MOV_FACING)) {
        MO_fetchframes(ch);
        int32_t a = mo_word(ch->frameA, 2), b = mo_word(ch->frameB, 2);
        int32_t ab = (b - a) & 1023, ba = (a - b) & 1023;
        int32_t f = ab < ba ? a + int32_t((int64_t(ab) * ch->frac) >> 16)
                            : b + int32_t((int64_t(ba) * (0x10000 - ch->frac)) >> 16);
        ch->facingOffset = ch->flags & MOF_MIRROR ? -f : f;
        ch->valid |= MOV_FACING;
    }
    return ch->facingOffset;
}

namespace {

// Root motion is folded into pos lazily, once for each change of time. Skipped updates lose
// nothing, because the step is measured from the last offset recorded.
void ensureroot(MotionChannel* ch)
{
    if (!(ch->valid & MOV_ROOT))
        MO_rootmotion(ch, 0);
}

} // namespace

MotionState* MO_stateof(MotionChannel* channel)
{
    // The cast is valid only while chan is the first member of MotionState.
    return reinterpret_cast<MotionState*>(channel);
}

void MO_fetchframes(MotionChannel* ch)
{
    if (ch->valid & MOV_FRAMES)
        return;
    const uint8_t* h = MO_lockheader(ch->desc);
    if (!h) {
        // A missing motion still gets readable frames, all zero, so the queries need no null test
        // on the frame pointers.
        ch->frameA = ch->frameB = zeroframe;
        ch->frame = 0;
        ch->frac = 0;
    } else {
        FrameCache* c = &MO_stateof(ch)->cache;
        MO_bindcache(c, ch->desc);
        int32_t last = int32_t(mo_rd16(h, MOH_FRAMECOUNT)) - 1;
        int32_t n = MO_frameindex(h, ch->time);
        // At the very end of a motion the index is the last frame. MO_decodeframe clamps n + 1 in
        // the same way, so both pointers then name the last frame and the fraction has no effect.
        n = n < 0 ? 0 : n > last ? last : n;
        ch->frac = MO_framefrac(h, ch->time);
        ch->frame = n;
        ch->frameA = MO_decodeframe(c, n);
        // Asking for n + 1 second cannot overwrite frame n: if it has to decode, the four-frame
        // window ends up holding n to n + 3.
        ch->frameB = MO_decodeframe(c, n + 1);
    }
    ch->valid |= MOV_FRAMES;
}

MotionChannel* MO_unlink(MotionChannel* ch)
{
    // The flags are zeroed below, so a second unlink of the same channel stops here and cannot put
    // it on the free list twice.
    if (!ch || !(ch->flags & MOF_INUSE))
        return nullptr;
    MotionLibrary& L = molib;
    MotionChannel *o = ch->older, *n = ch->newer;
    if (n)
        n->older = o;
    if (o)
        o->newer = n;
    MO_unlockheader(ch->desc);
    ch->flags = 0;
    ch->newer = nullptr;
    ch->older = L.freeList ? &L.freeList->chan : nullptr;
    L.freeList = MO_stateof(ch);
    L.freeCount += 1;
    // The slot is not touched, so a caller that removes the head must repoint it, as MO_advance
    // does.
    return o ? o : n;
}

// Turns the change in the frames' root offset since the last call into a step of the actor. With
// initial set it only records the offset as the new baseline, leaving pos where it is.
void MO_rootmotion(MotionChannel* ch, int initial)
{
    MO_fetchframes(ch);
    Fixed off[3];
    for (int i = 0; i < 3; ++i)
        off[i] = lerp(mo_word(ch->frameA, 4 + i) * 4096, mo_word(ch->frameB, 4 + i) * 4096, ch->frac);
    if (ch->flags & MOF_MIRROR)
        off[0] = neg(off[0]);
    Fixed d[3] = {wsub(off[0], ch->prevOffset[0]), wsub(off[1], ch->prevOffset[1]),
                  wsub(off[2], ch->prevOffset[2])};
    // A locked axis drops its step, but the offset is still recorded below, so the suppressed
    // distance does not appear later as a jump.
    if (ch->flags & MOF_NOROOTX)
        d[0] = 0;
    if (ch->flags & MOF_NOROOTZ)
        d[2] = 0;
    for (int i = 0; i < 3; ++i)
        ch->prevOffset[i] = ch->offset[i] = off[i];
    ch->valid |= MOV_ROOT;
    if ((d[0] | d[1] | d[2]) && !initial) {
        // The step is in the motion's own axes and is turned by the heading before it is added.
        // Height is not accumulated: it is copied from the frame offset.
        ch->pos[0] = wadd(ch->pos[0], fixmul(d[0], ch->headingCos) - fixmul(d[2], ch->headingSin));
        ch->pos[2] = wadd(ch->pos[2], fixmul(d[0], ch->headingSin) + fixmul(d[2], ch->headingCos));
        ch->pos[1] = off[1];
        ch->valid &= ~MOV_CONTACT;
    }
}

// Only raises flags; the caller runs the callback. A start time past both marks raises both events
// for one callback, and MOF_PASSEDB alone then keeps mark A from firing again.
void MO_checkmarks(MotionChannel* ch)
{
    int32_t a, b;
    marks(ch, &a, &b);
    if (a >= 0 && ch->time >= a && !(ch->flags & (MOF_PASSEDA | MOF_PASSEDB)))
        ch->flags |= MOF_PASSEDA | MOF_EVENTA;
    if (b >= 0 && ch->time >= b && !(ch->flags & MOF_PASSEDB)) {
        ch->flags |= MOF_PASSEDB | MOF_EVENTB;
        ch->flags &= ~MOF_PASSEDA;
    }
}

// Reuses a channel in place for a new motion. It keeps its chain links and its in-use and
// has-older flags; every other flag comes from the start record, so pending events and the ended
// state are dropped.
void MO_restart(MotionChannel* ch, const MotionStart* st)
{
    MO_unlockheader(ch->desc);
    MO_lockheader(st->desc);
    ch->desc = st->desc;
    ch->weight = ch->blendRate = 0;
    ch->speed = MO_ONE;
    ch->savedTime = ch->time = st->time;
    ch->flags = st->flags | (ch->flags & (MOF_INUSE | MOF_HASOLDER));
    ch->duration = MO_duration(st->desc);
    // A one-frame motion has no length. It gets 512 units because MO_advance divides by the
    // duration when it loops.
    if (ch->duration == 0)
        ch->duration = 512;
    ch->userWord = st->userWord;
    ch->userId = st->seqId;
    ch->owner = st->owner;
    ch->onEvent = st->onEvent;
    ch->heading = st->heading;
    fixsincos(neg(st->heading), &ch->headingSin, &ch->headingCos);
    for (int i = 0; i < 3; ++i)
        ch->pos[i] = st->root[i];
    ch->twistA = ch->twistB = 0;
    ch->valid = 0;
    ch->frame = -1;
    FrameCache* c = &MO_stateof(ch)->cache;
    c->desc = st->desc;
    c->tag = st->desc ? st->desc->index : -1;
    c->generation = molib.generation;
    // An empty window makes the next decode begin at the first frame. The tag and generation
    // already match the new motion, so MO_bindcache will leave this state alone.
    c->first = c->end = 0;
    c->ringFirst = c->ringNext = 0;
    ch->pulseMark = st->time;
    const MotionChannel* o = ch->older;
    // The older channel may be inside its pulse callback, with time set back to the pulse. The
    // delay carries over: a pulse at 4096 noticed at 4196 gives a start at 0 a pulseMark of -100,
    // so the next pulse falls due at 924.
    if (o && (o->flags & MOF_PULSE) && o->savedTime > o->time)
        ch->pulseMark = wsub(ch->pulseMark, wsub(o->savedTime, o->time));
    MO_rootmotion(ch, 1);
}

MotionChannel* MO_start(MotionChannel** slot, const MotionStart* st, int32_t blend)
{
    MotionLibrary& L = molib;
    MotionChannel* cur = *slot;
    // A cross-fade needs a playing channel, at least 512 units and a free state. Otherwise control
    // falls through to a hard cut that reuses the current channel.
    if (cur && blend >= 512 && L.freeCount > 0) {
        dropolder(cur, FADEBITS);
        if (!(cur->flags & MOF_LOOP)) {
            // The old motion must last as long as the fade. With duration 4096, time 3840 and a
            // blend of 1024, only 256 units are left, so the start becomes a cut.
            int32_t left = cur->duration - cur->time;
            if (blend > left)
                blend = left;
        }
        if (blend >= 512) {
            // The result is not tested, so freeCount must agree with the free list. The dropolder
            // call above can only raise the count.
            MotionChannel* ch = &takefree()->chan;
            ch->older = cur;
            ch->newer = cur->newer;
            if (cur->newer)
                cur->newer->older = ch;
            cur->newer = ch;
            *slot = ch;
            // From here on the old channel returns early from MO_advance; the new head moves its
            // time instead.
            cur->flags |= MOF_FROZEN;
            MO_restart(ch, st);
            ch->flags |= MOF_BLENDING | MOF_HASOLDER | MOF_FADEIN;
            // The rate is the weight gained per 256 units of motion time: a blend of 1024 gives
            // 16384. The floor of 256 keeps a very long fade moving, and the weight starts one
            // such step in.
            Fixed rate = Fixed((int64_t(1) << 24) / blend);
            ch->blendRate = rate < 256 ? 256 : rate;
            ch->weight = ch->blendRate;
            ch->lastClock = L.clock;
            cur->weight = MO_ONE - ch->blendRate;
            if (ch->onEvent) {
                MO_checkmarks(ch);
                ch->onEvent(ch);
            }
            return ch;
        }
    }
    MotionChannel* ch = cur;
    if (!ch) {
        MotionState* s = takefree();
        if (!s) {
            L.refusedStarts += 1;
            return nullptr;
        }
        ch = &s->chan;
        *slot = ch;
    }
    dropolder(ch, FADEBITS);
    MO_restart(ch, st);
    ch->lastClock = L.clock;
    // MO_restart leaves the weight at 0, so a motion that starts without a fade must be given full
    // weight here.
    ch->weight = MO_ONE;
    ch->flags &= ~MOF_HASOLDER;
    if (ch->onEvent) {
        MO_checkmarks(ch);
        ch->onEvent(ch);
    }
    return ch;
}

void MO_advance(MotionChannel* ch, MotionChannel** slot)
{
    const MotionLibrary& L = molib;
    if (ch->flags & MOF_FROZEN)
        return;
    const uint32_t clock = L.clock;
    if (ch->lastClock >= clock)
        return;
    uint32_t dt = clock - ch->lastClock;
    // After a long gap the motion moves on by at most 3072 clock units.
    if (dt > 3072)
        dt = 3072;
    const int32_t d = fixmul(int32_t(dt), ch->speed);
    // lastClock is not updated on this path, so a step that rounds to nothing is still counted on
    // a later call, within the cap above.
    if (d == 0)
        return;

    // A pause stops the time of both channels, but the mark checks and the fade weight below still
    // run.
    if (!(ch->flags & MOF_PAUSED)) {
        ch->time = wadd(ch->time, d);
        ch->valid = 0;
        MotionChannel* o = (ch->flags & MOF_HASOLDER) ? ch->older : nullptr;
        if (o) {
            o->time = wadd(o->time, d);
            o->valid = 0;
            // If the superseded motion runs out and can neither loop nor hold its end, the fade is
            // cut short and the head takes full weight.
            if (o->time >= o->duration) {
                if (o->flags & MOF_LOOP)
                    o->time %= o->duration;
                else if (o->flags & MOF_HOLDEND)
                    o->time = o->duration;
                else
                    dropolder(ch, FADEBITS | MOF_FADEIN);
            }
        }
    }

    int32_t a, b;
    marks(ch, &a, &b);
    const bool clamp = !(ch->flags & MOF_REALTIME);
    if (ch->time >= ch->duration) {
        if (!(ch->flags & MOF_LOOP)) {
            // If the callback restarts this channel, the flags are replaced and MOF_ENDED goes
            // with them, so the test further down lets it play on instead of unlinking it.
            ch->flags |= MOF_ENDED;
            if (ch->onEvent)
                callback(ch, ch->duration, clamp);
        } else {
            ch->flags |= MOF_LOOPED;
            // With duration 4096, a time of 4200 is one lap and wraps to 104. A pulseMark of 3584
            // becomes -512, which keeps the pulse spacing across the loop.
            int32_t laps = ch->time / ch->duration;
            int32_t wrapped = ch->time - laps * ch->duration;
            int32_t mark = wsub(ch->pulseMark, int32_t(uint32_t(laps) * uint32_t(ch->duration)));
            // The root runs on to the end before the time wraps, so it
            // stays continuous across the loop.
            ch->time = ch->duration;
            ch->valid = 0;
            MO_rootmotion(ch, 0);
            // Parking the wrapped time in savedTime lets a restart inside the callback replace it
            // before it is copied back.
            ch->savedTime = wrapped;
            ch->pulseMark = clamp ? ch->duration : mark;
            if (ch->onEvent) {
                refetch(ch);
                ch->onEvent(ch);
            }
            ch->time = ch->savedTime;
            ch->valid = 0;
            // Only takes a new baseline at the wrapped time; otherwise the jump back to the
            // motion's start would drag the actor backwards.
            MO_rootmotion(ch, 1);
            ch->pulseMark = clamp ? -1 : mark;
        }
    } else {
        if (a >= 0 && ch->time >= a && !(ch->flags & (MOF_PASSEDA | MOF_PASSEDB))) {
            ch->flags |= MOF_PASSEDA | MOF_EVENTA;
            if (ch->onEvent)
                callback(ch, a, clamp);
        }
        // The callback for mark A may have restarted the channel with another motion, so the marks
        // are read again.
        marks(ch, &a, &b);
        if (b >= 0 && ch->time >= b && !(ch->flags & MOF_PASSEDB)) {
            ch->flags |= MOF_PASSEDB | MOF_EVENTB;
            ch->flags &= ~MOF_PASSEDA;
            if (ch->onEvent)
                callback(ch, b, clamp);
        }
    }

    // At most one pulse fires per call. The mark moves by exactly 1024 rather than to the current
    // time, so lateness does not build up.
    if (ch->onEvent && int64_t(ch->time) - ch->pulseMark >= 1024) {
        ch->pulseMark = wadd(ch->pulseMark, 1024);
        ch->flags |= MOF_PULSE;
        callback(ch, ch->pulseMark, true);
    }

    if (!(ch->flags & MOF_ENDED)) {
        if (ch->flags & MOF_BLENDING) {
            int64_t w = ch->weight + ((int64_t(ch->blendRate) * d) >> 8);
            ch->weight = w >= MO_ONE ? MO_ONE : Fixed(w);
            if (w >= MO_ONE)
                dropolder(ch, FADEBITS | MOF_FADEIN);
        }
        ch->lastClock = clock;
        return;
    }
    dropolder(ch, FADEBITS | MOF_FADEIN);
    // Read before MO_unlink clears it. A start made in the callback may already have put a newer
    // channel in the slot, and then the slot is left alone.
    MotionChannel* newer = ch->newer;
    const bool slotted = slot && *slot == ch;
    MO_unlink(ch);
    if (slotted)
        *slot = newer;
}

void MO_advanceall(MotionChannel** slot)
{
    MotionChannel* ch = *slot;
    if (!ch)
        return;
    MO_advance(ch, slot);
    // Superseded channels are frozen: they move only with their head.
    for (MotionChannel* o = *slot ? (*slot)->older : nullptr; o;) {
        // Fetched first because MO_advance may unlink the channel and relink its older pointer
        // into the free list.
        MotionChannel* next = o->older;
        if ((o->flags & MOF_INUSE) && !(o->flags & MOF_FROZEN))
            MO_advance(o, slot);
        o = next;
    }
}

void MO_settwistA(MotionChannel* ch, int32_t angle)
{
    ch->twistA = angle;
}

void MO_settwistB(MotionChannel* ch, int32_t angle)
{
    ch->twistB = angle;
}

void MO_setspeed(MotionChannel* ch, Fixed scale)
{
    // Negative speeds become 0, so a channel cannot be made to run backwards.
    ch->speed = scale > 0 ? scale : 0;
}

void MO_setheading(MotionChannel* ch, int32_t angle)
{
    if (angle == ch->heading)
        return;
    ch->heading = angle;
    fixsincos(neg(angle), &ch->headingSin, &ch->headingCos);
    ch->valid &= ~MOV_CONTACT;
}

void MO_setposition(MotionChannel* ch, const Fixed point[3])
{
    // Settles any pending root step first; otherwise the next query would add it on top of the
    // point given. The height in point[1] is ignored.
    ensureroot(ch);
    ch->pos[0] = point[0];
    ch->pos[2] = point[2];
    ch->valid &= ~MOV_CONTACT;
}

void MO_position(MotionChannel* ch, Fixed out[3])
{
    if (!ch) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    ensureroot(ch);
    out[0] = ch->pos[0];
    out[1] = 0;
    out[2] = ch->pos[2];
}

Fixed MO_rootheight(MotionChannel* ch)
{
    if (!ch)
        return 0;
    ensureroot(ch);
    return ch->pos[1];
}

int32_t MO_facingangle(MotionChannel* ch)
{
    if (!ch)
        return 0;
    int32_t f = MO_facingoffset(ch);
    return ch->flags & MOF_FIXEDFACING ? ch->heading : wadd(ch->heading, f);
}

void MO_rootposition(MotionChannel* ch, Fixed out[3], Fixed heightScale)
{
    if (!ch) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    ensureroot(ch);
    // The height scale is part of the cache key, so a call with another scale computes the point
    // again.
    if (!(ch->valid & MOV_CONTACT) || ch->contactScale != heightScale) {
        MO_fetchframes(ch);
        Fixed p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = lerp(mo_word(ch->frameA, 7 + i) * 4096, mo_word(ch->frameB, 7 + i) * 4096, ch->frac);
        Fixed r[3];
        // offset[0] was already negated for a mirrored channel, hence the sum: with a contact x of
        // 5 and a root x of 3, offset is -3 and the result is -(5 - 3) = -2.
        r[0] = ch->flags & MOF_MIRROR ? neg(wadd(p[0], ch->offset[0])) : wsub(p[0], ch->offset[0]);
        // The height shifts by 48 for each whole unit of scale away from MO_ONE, and is then
        // clamped to the range 0 to INT32_MAX.
        int64_t y = int64_t(p[1]) + 48 * (int64_t(heightScale) - MO_ONE);
        r[1] = y < 0 ? 0 : y > INT32_MAX ? INT32_MAX : Fixed(y);
        r[2] = wsub(p[2], ch->offset[2]);
        ch->contact[0] = wadd(ch->pos[0], fixmul(r[0], ch->headingCos) - fixmul(r[2], ch->headingSin));
        ch->contact[1] = r[1];
        ch->contact[2] = wadd(ch->pos[2], fixmul(r[0], ch->headingSin) + fixmul(r[2], ch->headingCos));
        ch->contactScale = heightScale;
        ch->valid |= MOV_CONTACT;
    }
    out[0] = ch->contact[0];
    out[1] = ch->contact[1];
    out[2] = ch->contact[2];
}

uint32_t MO_prepareframes(MotionChannel* ch)
{
    if (!ch)
        return 0;
    MO_fetchframes(ch);
    // The event word comes from frame A alone, without interpolation; mirroring swaps its paired
    // bits.
    uint32_t ev = mo_rd16(ch->frameA, 2);
    return ch->flags & MOF_MIRROR ? MO_mirrorevents(ev) : ev;
}

void MO_phase(MotionChannel* ch, int32_t* a, int32_t* b)
{
    if (!ch) {
        *a = *b = 0;
        return;
    }
    MO_fetchframes(ch);
    *a = mo_word(ch->frameA, 3);
    *b = mo_word(ch->frameB, 3);
    if (ch->flags & MOF_MIRROR) {
        *a = -*a;
        *b = -*b;
    }
}

const uint8_t* MO_frame(MotionChannel* ch, int32_t n)
{
    if (!ch)
        return nullptr;
    FrameCache* c = &MO_stateof(ch)->cache;
    MO_bindcache(c, ch->desc);
    // The frame number is clamped to the motion. The pointer lasts only until later decoding
    // reuses its buffer.
    return MO_decodeframe(c, n);
}

// Finds the frame whose phase and phase step best match a and b, and returns its time. Coded
// frames can be read raw here because words 1 to 9 are stored plain in every coding.
int32_t MO_matchphase(const MotionDescriptor* desc, int mirrored, int looping, int32_t a, int32_t b,
                      int32_t limit)
{
    const uint8_t* h = MO_lockheader(desc);
    if (!h)
        return 0;
    const int32_t count = int32_t(mo_rd16(h, MOH_FRAMECOUNT));
    // A loop leaves out its last frame; other motions look only at the first limit frames. With
    // nothing to search the answer is time 0.
    const int32_t n = looping ? count - 1 : count < limit ? count : limit;
    const uint8_t* f = MO_header(desc);
    int32_t best = 0;
    int64_t bestscore = INT64_MAX;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* g = i + 1 < count ? MO_skipframes(f, 1) : f;
        int32_t p = mo_word(f, 3), q = mo_word(g, 3);
        if (mirrored) {
            p = -p;
            q = -q;
        }
        // For a = 10 and b = 14, a frame pair 9 and 13 has the same step of 4 and ends 1 away, so
        // it scores 1. Ties keep the earliest frame.
        int64_t score = std::llabs(int64_t(q - p) - (int64_t(b) - a)) + std::llabs(int64_t(q) - b);
        if (score < bestscore) {
            bestscore = score;
            best = i;
        }
        f = g;
    }
    return (512 << (h[MOH_RATE] & MO_HALFRATE)) * best;
}

int32_t MO_phasestart(const MotionStart* start, MotionChannel* ch)
{
    const uint8_t* h = ch ? MO_lockheader(ch->desc) : nullptr;
    if (!h)
        return 0;
    int32_t a, b;
    MO_phase(ch, &a, &b);
    int32_t t = MO_matchphase(start->desc, start->flags & MOF_MIRROR, start->flags & MOF_LOOP, a, b, 6);
    int32_t frame = 512 << (h[MOH_RATE] & MO_HALFRATE);
    // Carries over the part of a frame already played: a fraction of 0x8000 at 512 units a frame
    // adds 256. MO_phase has just brought ch->frac up to date.
    return t + int32_t((int64_t(ch->frac) * frame) >> 16);
}
