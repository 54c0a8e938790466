// The base handler's drawing: the highlight animations, the bar pieces
// and the selection panel.
#include "Frontend/fehilite.h"

#include <algorithm>
#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fecm.h"
#include "Frontend/fegfx.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"

namespace {

// Animates button highlights, the bar pieces around the highlighted button, the opacity pulse of a
// selected object and the selection panel. Highlight and panel values are 16.16 fixed point and
// move by a rate times the elapsed ticks, so their speed does not depend on how often the run
// calls come. The lasting state sits in FeBase, while objects are looked up by id on each call and
// a missing one is skipped.
constexpr int32_t ONE = 65536;
constexpr int HILITEFRAMES = 9;
// The selection effect's beat in ticks, and how far the opacity falls
// (in eighths) at its depth.
constexpr uint32_t EFFECTBEAT = 40;
constexpr int EFFECTDEPTH = 3;
// Panel rates, 16.16 a tick.
constexpr int32_t SLIDEMAX = 576 * ONE, SLIDERATE = (40 * ONE) / 3, ALPHARATE = 10 * ONE, ALPHAMAX = 256 * ONE;
constexpr int32_t RATE192 = (40 * ONE) / 9, RATE240 = (10 * ONE) / 3, RATE512 = (10 * ONE) / 3;

uint32_t id(const char* name)
{
    return FE_makeId(name);
}

// Attaching and running both use the current mode's list, so highlights in the other list stand
// still until its mode returns.
FeHiliteSlot* listof(FeBase& b)
{
    return (b.flags & FEBASE_ICONMODE) ? b.listB : b.listA;
}

bool animated(const FeObject* o)
{
    return o && o->f.subtype2 >= 128 && o->f.subtype2 <= 137;
}

// A width of -1 keeps the object's own. Redraw and show are asked for only on a difference, so
// repeated calls for a resting bar cause no redraw.
void place(const char* name, int x, int y, int width, bool shown)
{
    FeObject* o = FEOBJ_findObject(id(name));
    if (!o)
        return;
    const uint16_t nx = (uint16_t)std::clamp(x, 0, 639), ny = (uint16_t)std::clamp(y, 0, 479);
    if (o->f.x != nx || o->f.y != ny || (width >= 0 && o->f.width != width)) {
        o->f.x = nx, o->f.y = ny;
        if (width >= 0)
            o->f.width = (uint16_t)width;
        FEOBJ_setRedraw(o);
    }
    if (((o->flags & FEOBJ_HIDDEN) == 0) != shown)
        FEOBJ_show(o, shown);
}

int widthof(const char* name)
{
    const FeObject* o = FEOBJ_findObject(id(name));
    return o ? o->f.width : 0;
}

int heightof(const char* name)
{
    const FeObject* o = FEOBJ_findObject(id(name));
    return o ? o->f.height : 0;
}

void setalpha(FeObject* o, int alpha)
{
    if (o && o->f.alpha != alpha) {
        o->f.alpha = (uint16_t)alpha;
        FEOBJ_setRedraw(o);
    }
}

int32_t wrap(int64_t v, int32_t max)
{
    // The added max turns a negative remainder positive: with max 192, -1 gives 191.
    return (int32_t)(((v % max) + max) % max);
}

int32_t down(int32_t v, int64_t by)
{
    return (int32_t)std::max<int64_t>(0, v - by);
}

} // namespace

void FE_setTextColour(FeObject* o, const char* colour)
{
    if (!o)
        return;
    const uint32_t c = id(colour);
    if (o->f.textColour != c) {
        o->f.textColour = c;
        FEOBJ_setRedraw(o);
    }
}

void FE_attachHilite(FeBase& b, uint32_t object)
{
    FeObject* o = FEOBJ_findObject(object);
    if (!animated(o))
        return;
    FeHiliteSlot* list = listof(b);
    FeHiliteSlot* slot = nullptr;
    // A slot already holding the object is reused first, so one object does not run twice in a
    // list; then the first empty one; with none free, slot 0 is given up.
    for (int i = 0; i < FEBASE_SLOTS && !slot; i++)
        if (list[i].object == object)
            slot = &list[i];
    for (int i = 0; i < FEBASE_SLOTS && !slot; i++)
        if (!list[i].object)
            slot = &list[i];
    if (!slot)
        slot = &list[0];
    *slot = FeHiliteSlot{};
    slot->object = object;
    slot->style = o->f.subtype2;
    slot->start = slot->value = HILITEFRAMES * ONE;
    // 65536 / 3 rounds down to 21845, so 27 ticks leave 9 of the 589824 and the highlight ends on
    // the 28th.
    slot->step = ONE / 3;
}

void FE_runHilites(FeBase& b, uint32_t elapsed)
{
    FeHiliteSlot* list = listof(b);
    for (int i = 0; i < FEBASE_SLOTS; i++) {
        FeHiliteSlot& s = list[i];
        if (!s.object)
            continue;
        FeObject* o = FEOBJ_findObject(s.object);
        s.value = (int32_t)std::max<int64_t>(0, (int64_t)s.value - (int64_t)s.step * elapsed);
        if (o) {
            const bool backwards = s.style == 129 || s.style == 134;
            // The value counts down from 9 frames: at 6 the object shows frame 6, or frame 3 for
            // the backwards styles. Below 4.5 some styles also change the text colour.
            FE_setShapeFrame(o, (backwards ? s.start - s.value : s.value) / ONE);
            if (s.value < s.start / 2) {
                if (s.style == 130 || s.style == 135)
                    FE_setTextColour(o, "wite");
                else if (backwards)
                    FE_setTextColour(o, "blak");
            }
        }
        if (s.value == 0 || !o)
            s = FeHiliteSlot{};
    }
}

// The bar pieces follow the highlighted button.
void FE_updateBar(ScreenState* record)
{
    const FeObject* h = FE_getHighlightObject(record);
    if (!h) {
        // With nothing highlighted only the two carried pieces are hidden; the six bar pieces stay
        // as they were.
        for (const char* n : {"SLCX", "SRCX"})
            place(n, 0, 0, -1, false);
        return;
    }
    // A hidden button (the controller screen's start arrow until a pad
    // joins) has no bar: it would lie around nothing at the button's place.
    // Parked below the screen too, as a slot's redraw countdown shows the
    // pieces again (the user panel opened over that screen).
    if (h->flags & FEOBJ_HIDDEN) {
        for (const char* n : {"SLXX", "SCXX", "SRXX", "SLYY", "SCYY", "SRYY", "SLCX", "SRCX"})
            if (FeObject* o = FEOBJ_findObject(id(n))) {
                if (o->f.y != FE_HEIGHT) {
                    // Set directly, as place would clamp 480 to 479 and leave a row on the screen.
                    o->f.y = FE_HEIGHT;
                    FEOBJ_setRedraw(o);
                }
                FEOBJ_show(o, false);
            }
        return;
    }
    // Where the button is drawn: a pop-up's items move with their slot.
    int32_t dx = 0, dy = 0;
    FE_getControllerOffset(h->f.controllerSlot, &dx, &dy);
    const int x = h->f.x + dx, y = h->f.y + dy, w = h->f.width;
    // With x 100 and width 80 the left piece ends at 100, the centre spans 100 to 180 and the
    // right piece starts at 180; the YY pieces stand on the button's top edge.
    place("SLXX", x - widthof("SLXX"), y, -1, true);
    place("SCXX", x, y, w, true);
    place("SRXX", x + w, y, -1, true);
    place("SLYY", x - widthof("SLYY"), y - heightof("SLYY"), -1, true);
    place("SCYY", x, y - heightof("SCYY"), w, true);
    place("SRYY", x + w, y - heightof("SRYY"), -1, true);
    const bool carried = h->f.subtype2 == 133 || h->f.subtype2 == 134;
    place("SLCX", x, y, -1, carried);
    place("SRCX", x + w - widthof("SRCX"), y, -1, carried);
}

// ---- The selection effect ----

void FE_startSelectEffect(FeBase& b, uint32_t object)
{
    if (b.effectObject == object)
        return;
    // The previous object gets its opacity back before effectAlpha is overwritten. The same object
    // has already returned above, so its beat is not restarted.
    FE_endSelectEffect(b);
    FeObject* o = FEOBJ_findObject(object);
    // A picture only: a text alone would not show it.
    if (!o || FEOBJ_noPicture(o))
        return;
    b.effectObject = object;
    b.effectAlpha = o->f.alpha;
    b.effectTicks = 0;
}

void FE_endSelectEffect(FeBase& b)
{
    if (!b.effectObject)
        return;
    setalpha(FEOBJ_findObject(b.effectObject), b.effectAlpha);
    b.effectObject = 0;
}

void FE_runSelectEffect(FeBase& b, uint32_t elapsed)
{
    FeObject* o = b.effectObject ? FEOBJ_findObject(b.effectObject) : nullptr;
    if (!o || !(o->flags & FEOBJ_SELECTED)) {
        // Unselected some other way (a push button lets go at once).
        FE_endSelectEffect(b);
        return;
    }
    b.effectTicks = (b.effectTicks + elapsed) % EFFECTBEAT;
    const int half = EFFECTBEAT / 2, t = (int)b.effectTicks;
    const int depth = t < half ? t : (int)EFFECTBEAT - t;
    // The depth climbs to 20 and falls back over 40 ticks. From a saved opacity of 255 the lowest
    // point is 255 - 255 * 3 * 20 / 160 = 160. Starting from the saved value each time keeps
    // rounding from adding up.
    setalpha(o, b.effectAlpha - b.effectAlpha * EFFECTDEPTH * depth / (8 * half));
}

// ---- The selection panel ----

void FE_showPanel(const FeBase& b)
{
    const int alpha = b.alpha / ONE, shown = std::min(alpha, 255);
    if (FeObject* o = FEOBJ_findObject(id("GO01"))) {
        // GO01 fades out as the panel fades in; alpha can reach 256, so the difference is held at
        // 0.
        setalpha(o, std::max(0, 255 - alpha));
        FE_setShapeFrame(o, std::min(alpha / 16, 5));
    }
    if (FeObject* o = FEOBJ_findObject(id("GO03"))) {
        static const int FRAMES[12] = {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0};
        // Twelve steps of 16 run the frames up and then back with the flip set: count 100 gives
        // step 6, frame 5, flipped.
        const int i = std::clamp(b.count192 / ONE / 16, 0, 11);
        setalpha(o, std::max(0, shown - 64));
        FE_setShapeFrame(o, FRAMES[i]);
        const uint8_t flip = i >= 6 ? 2 : 0;
        if (o->f.flip != flip) {
            o->f.flip = flip;
            FEOBJ_setRedraw(o);
        }
    }
    if (FeObject* o = FEOBJ_findObject(id("GO02"))) {
        setalpha(o, shown);
        const bool open = (b.flags & FEBASE_PANELOPEN) != 0;
        if (((o->flags & FEOBJ_HIDDEN) == 0) != open)
            FEOBJ_show(o, open);
        char shape[8];
        snprintf(shape, sizeof shape, "GI%02d", std::clamp(b.count240 / ONE / 16, 0, 99));
        const uint32_t code = id(shape);
        if (o->f.shape != code) {
            o->f.shape = code;
            FEOBJ_setRedraw(o);
        }
    }
}

void FE_runPanel(FeBase& b, uint32_t elapsed)
{
    if (!(b.flags & FEBASE_PANEL) || !(b.flags & FEBASE_PANELOPEN))
        return;
    const int64_t el = elapsed;
    if (b.flags & FEBASE_PANELCLOSING) {
        b.slide = down(b.slide, SLIDERATE * el);
        b.alpha = down(b.alpha, ALPHARATE * el);
        b.count192 = down(b.count192, RATE192 * el);
        b.count240 = down(b.count240, RATE240 * el);
        b.count512 = down(b.count512, RATE512 * el);
        // All five values have to reach 0 before the flags drop. FE_showPanel still runs on that
        // tick and hides GO02, as later calls return at the top.
        if (!b.slide && !b.alpha && !b.count192 && !b.count240 && !b.count512)
            b.flags &= ~(FEBASE_PANELOPEN | FEBASE_PANELCLOSING);
    } else {
        int64_t s = b.slide + (int64_t)b.direction * SLIDERATE * el;
        // Reverses at each end, at most one end a tick's worth.
        for (int turns = 0; (s > SLIDEMAX || s < 0) && turns < 4; turns++) {
            if (s > SLIDEMAX) {
                s = 2LL * SLIDEMAX - s;
                b.direction = -1;
                FE_playSound(2, 0);
            } else {
                s = -s;
                b.direction = 1;
            }
        }
        b.slide = (int32_t)std::clamp<int64_t>(s, 0, SLIDEMAX);
        b.alpha = (int32_t)std::min<int64_t>(ALPHAMAX, b.alpha + ALPHARATE * el);
        b.count192 = wrap(b.count192 + RATE192 * el, 192 * ONE);
        b.count240 = wrap(b.count240 + RATE240 * el, 240 * ONE);
        b.count512 = wrap(b.count512 + RATE512 * el, 512 * ONE);
    }
    FE_showPanel(b);
}
