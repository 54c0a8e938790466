// Object animations.
#include "Frontend/fecm.h"

#include <algorithm>

#include "Frontend/feobj.h"

namespace {

// Moves the shape frame and the opacity of objects over ticks, using a fixed set of records
// threaded on one list from 'head'. A start takes a free record or reuses the object's own; each
// update steps the value, draws it on the object and frees the record once it has finished. Values
// are 16.16 fixed point, so a slow step can add up over several ticks before the shown frame
// changes.
FECM_ANIM records[FECM_RECORDS];
bool used[FECM_RECORDS];
FECM_ANIM* head;

constexpr int32_t ONE = 65536;

int64_t clamp32(int64_t v)
{
    return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// What the record shows on its object.
void show(const FECM_ANIM& a)
{
    FeObject* o = a.object;
    // The object may have left the pool, or its place may now hold another id; the record then
    // runs on but draws nothing.
    if (FEOBJ_index(o) < 0 || o->f.id != a.id)
        return;
    FE_setShapeFrame(o, a.value / ONE);
    if (a.flags & FECM_ALPHA) {
        const int alpha = std::clamp(a.alpha / ONE, 0, 256);
        if (o->f.alpha != alpha) {
            o->f.alpha = (uint16_t)alpha;
            FEOBJ_setRedraw(o);
        }
    }
}

// One step of the frame value; false once the record is finished.
bool stepvalue(FECM_ANIM& a, int64_t moved)
{
    const int64_t lo = std::min(a.start, a.end), hi = std::max(a.start, a.end), len = hi - lo;
    // The value travels towards 'end', or towards 'start' when backwards.
    const bool towardsend = !(a.flags & FECM_BACKWARDS);
    // Start 0 and end 5 run upwards, start 5 and end 0 downwards, and FECM_BACKWARDS reverses
    // either.
    bool up = (a.end >= a.start) == towardsend;
    int64_t v = a.value + (up ? moved : -moved);
    // Reaching an end exactly counts as reaching it.
    if (up ? v < hi : v > lo) {
        a.value = (int32_t)v;
        return true;
    }
    const int64_t target = up ? hi : lo;
    int64_t over = up ? v - hi : lo - v;
    // A zero length has to end here, because the remainders below divide by it.
    if (len == 0 || !(a.flags & (FECM_LOOP | FECM_PINGPONG))) {
        a.value = (int32_t)target;
        return false;
    }
    if (!(a.flags & FECM_PINGPONG)) {
        // With frames 0 to 5, a value of 4.75 moved by 0.5 passes the end by 0.25 and goes on from
        // 0.25.
        over %= len;
        a.value = (int32_t)(up ? lo + over : hi - over);
        return true;
    }
    // Ping-pong: each end reached turns the value round; back where it
    // began, it stops unless it loops.
    for (;;) {
        over %= 2 * len;
        const bool returning = (a.flags & FECM_RETURNING) != 0;
        if (returning && !(a.flags & FECM_LOOP)) {
            a.value = (int32_t)(up ? hi : lo);
            a.flags &= ~FECM_RETURNING;
            return false;
        }
        // The same 0.25 of overshoot is now walked back from the end, giving 4.75 again. When
        // looping, an overshoot of 7 on a length of 5 turns twice: 5 is used up on the way back
        // and the remaining 2 leads to frame 2.
        a.flags ^= FECM_BACKWARDS | FECM_RETURNING;
        up = !up;
        if (over <= len) {
            a.value = (int32_t)(up ? lo + over : hi - over);
            return true;
        }
        over -= len;
    }
}

} // namespace

FECM_ANIM* FECM_newAnim()
{
    for (int i = 0; i < FECM_RECORDS; i++)
        if (!used[i]) {
            used[i] = true;
            records[i] = FECM_ANIM{};
            records[i].next = head;
            head = &records[i];
            return head;
        }
    return nullptr;
}

void FECM_freeAnim(FECM_ANIM* anim)
{
    for (FECM_ANIM** p = &head; *p; p = &(*p)->next)
        if (*p == anim) {
            *p = anim->next;
            used[anim - records] = false;
            return;
        }
}

FECM_ANIM* FECM_findAnim(const FeObject* object)
{
    for (FECM_ANIM* a = head; a; a = a->next)
        if (a->object == object)
            return a;
    return nullptr;
}

FECM_ANIM* FECM_startAnim(FeObject* object, int startFrame, int endFrame, int32_t step, uint32_t flags)
{
    if (!object)
        return nullptr;
    FECM_ANIM* a = FECM_findAnim(object);
    if (a && !(flags & FECM_RESTART))
        return nullptr;
    if (!a && !(a = FECM_newAnim()))
        return nullptr;
    // A restarted record is already on the list, so its link has to survive the clearing or the
    // records behind it would be lost. Everything else starts blank, opacity included, so
    // FECM_setAlpha has to be called after the start.
    FECM_ANIM* next = a->next;
    *a = FECM_ANIM{};
    a->next = next;
    a->object = object;
    a->id = object->f.id;
    a->start = (int32_t)clamp32((int64_t)startFrame * ONE);
    a->end = (int32_t)clamp32((int64_t)endFrame * ONE);
    a->step = step < 0 ? -step : step;
    a->flags = flags & ~FECM_RETURNING;
    a->value = (flags & FECM_BACKWARDS) ? a->end : a->start;
    show(*a);
    return a;
}

void FECM_setAlpha(FECM_ANIM* anim, int start, int end, int32_t step)
{
    if (!anim)
        return;
    anim->alphaStart = anim->alpha = (int32_t)clamp32((int64_t)start * ONE);
    anim->alphaEnd = (int32_t)clamp32((int64_t)end * ONE);
    anim->alphaStep = step < 0 ? -step : step;
    anim->flags |= FECM_ALPHA;
    show(*anim);
}

void FECM_stopAnim(FeObject* object)
{
    FECM_ANIM* a = object ? FECM_findAnim(object) : nullptr;
    if (!a)
        return;
    // Wherever the value had got to, the object is left on its end frame and end opacity, drawn
    // before the record goes.
    a->value = a->end;
    if (a->flags & FECM_ALPHA)
        a->alpha = a->alphaEnd;
    show(*a);
    FECM_freeAnim(a);
}

void FECM_stopAll()
{
    while (head)
        FECM_stopAnim(head->object);
}

void FECM_updateAnims(uint32_t elapsed)
{
    for (FECM_ANIM* a = head; a;) {
        FECM_ANIM* next = a->next;
        const int64_t moved = (int64_t)a->step * elapsed;
        const bool running = stepvalue(*a, moved);
        if (a->flags & FECM_ALPHA) {
            const int64_t m = (int64_t)a->alphaStep * elapsed;
            // Opacity stops at its end and holds there, neither looping nor turning; the frame
            // value alone decides when the record is finished.
            const int64_t v = a->alphaEnd >= a->alphaStart ? std::min<int64_t>(a->alpha + m, a->alphaEnd)
                                                           : std::max<int64_t>(a->alpha - m, a->alphaEnd);
            a->alpha = (int32_t)v;
        }
        show(*a);
        if (!running)
            FECM_freeAnim(a);
        a = next;
    }
}

int FECM_count()
{
    int n = 0;
    for (FECM_ANIM* a = head; a; a = a->next)
        n++;
    return n;
}

void FE_setShapeFrame(FeObject* object, int frame)
{
    // An object without a picture keeps its "NULL".
    if (!object || FEOBJ_noPicture(object))
        return;
    const int f = std::clamp(frame, 0, 99);
    // The code's first character is its lowest byte, so the two digits go into the top two bytes:
    // frame 7 writes '0' and then '7'.
    const uint32_t shape = (object->f.shape & 0xFFFFu) | (uint32_t)('0' + f / 10) << 16 | (uint32_t)('0' + f % 10) << 24;
    if (shape != object->f.shape) {
        object->f.shape = shape;
        FEOBJ_setRedraw(object);
    }
}
