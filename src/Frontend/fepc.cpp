// The front end's renderer: graphics open and close, incremental and whole
// frames, backdrops, sparkles and the present of changed areas.
#include "Frontend/fepc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "7limra/inithal.h"
#include "Frontend/fekinds.h"
#include "Frontend/fefont.h"
#include "Frontend/fenav.h"
#include "Frontend/fepoly.h"
#include "Frontend/ferast.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "cmn/shape.h"
#include "cmn/ticks.h"
#include "system/arena.h"
#include "win/cpu.h"
#include "win/window.h"

// Draws the front end's objects into one 32-bit image and converts the changed areas to the 16-bit
// window. FEPC_drawFrame either draws everything or compares each object with its snapshot from
// the last frame, puts the backdrop back where something changed, redraws what lay there, presents
// those areas and takes new snapshots. The arena block B carries the snapshots, current entries
// and last areas from frame to frame; without it every frame is whole. FE_openGraphics makes the
// image and FEPC_open the block. The backdrop functions at the end supply the pixels that the
// restoring steps copy.
Image32 FE_matchPicture;

namespace {

void copyBackdropBank(uint32_t code);

constexpr uint64_t SLOWMACHINE = 200000000;   // Hz
constexpr uint32_t ONETURN = 0x10000;
constexpr uint32_t BAK1 = FEOBJ_id("BAK1");
// Every field of an object but the screens' own words.
constexpr size_t STATEBYTES = offsetof(FeObject, screenData);

FePcDraw* B;

// An id keeps its first character in the lowest byte. Only the id is folded to upper case, so a
// and b must be given as capitals.
bool beginswith(uint32_t id, char a, char b)
{
    auto up = [](uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    return up(id & 0xFF) == (uint32_t)a && up(id >> 8 & 0xFF) == (uint32_t)b;
}

FeRect clipToScreen(FeRect r)
{
    r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, FE_WIDTH), r.y1 = std::min(r.y1, FE_HEIGHT);
    // A rectangle wholly off the screen becomes all zeros, so later code sees one form of empty
    // and no negative sizes.
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return FeRect{0, 0, 0, 0};
    return r;
}

bool empty(const FeRect& r)
{
    return r.x1 <= r.x0 || r.y1 <= r.y0;
}

FeRect unite(const FeRect& a, const FeRect& b)
{
    // An empty side is left out; taking its zeros into the minimum would stretch the result to the
    // screen's corner.
    if (empty(a))
        return b;
    if (empty(b))
        return a;
    return FeRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

FeRect intersect(const FeRect& a, const FeRect& b)
{
    FeRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return empty(r) ? FeRect{0, 0, 0, 0} : r;
}

bool same(const FeRect& a, const FeRect& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

const char* literalOf(const FeObject& o)
{
    // Both null and the pointer value -1 mean that there is no literal text; -1 must not be read
    // as an address.
    return o.literalText && o.literalText != (const char*)-1 ? o.literalText : nullptr;
}

// Whether the object is on the screen this frame (it gets a draw snapshot).
bool drawable(const FeObject& o)
{
    if ((o.flags & FEOBJ_HIDDEN) || !FE_isControllerEnabled(o.f.controllerSlot))
        return false;
    if (FEOBJ_noPicture(&o) && o.f.textId == FEOBJ_NOTEXT && !literalOf(o))
        return false;
    return o.f.alpha != 0 && !beginswith(o.f.id, 'C', 'E') && !beginswith(o.f.id, 'M', 'E');
}

// Copies the bytes before screenData, so a copy can be compared and drawn, but its screen words
// are not filled in.
void copyState(FeObject& to, const FeObject& from)
{
    memcpy(static_cast<void*>(&to), &from, STATEBYTES);
}

// The backdrop's pixels inside r (the image's clip rectangle untouched).
void restore(const FeRect& r)
{
    const FeRect c = clipToScreen(r);
    if (!empty(c))
        FE_copyBackdropRect(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
}

bool incrementalNow()
{
    // Partial drawing needs both fade values at 255. During a fade pixels change outside the
    // objects' own areas, which the snapshots would not notice.
    return IMG_fade.screen == 255 && IMG_fade.blend == 255 && FE_incrementalDrawing;
}

void addPresented(const FeRect& r)
{
    const FeRect c = clipToScreen(r);
    if (!empty(c) && B->presentedCount < sizeof B->presented / sizeof B->presented[0])
        B->presented[B->presentedCount++] = c;
}

void drawAll()
{
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        FEOBJ_draw(o);
}

} // namespace

// ---- Open and close ----

void FE_openGraphics()
{
    // Nonzero flags mean already open: a second call keeps the image and caches until
    // FE_closeGraphics clears the flags.
    if (FE_graphics.flags)
        return;
    FE_graphics = FeGraphics{};
    // A new image holds no backdrop yet: the first screen's is copied even
    // when the last run ended on the same one.
    FE_badges.backdrop = 0;
    FE_graphics.flags = 3;
    FE_graphics.width = FE_WIDTH;
    FE_graphics.height = FE_HEIGHT;
    FE_graphics.image = IMG_create(FE_WIDTH, FE_HEIGHT);
    FE_bindDrawKinds();
    FE_backdropCopier = copyBackdropBank;
    FE_initShapeCache();
    FERAST_open();
    FE_buildLineRamp(255, 255, 255, 255);
    const uint64_t speed = cpuspeed.load();
    // A speed of 0 does not count as slow, so the fades and effects stay on when no speed is
    // known.
    if (speed && speed < SLOWMACHINE)
        FE_graphics.fadesOff = FE_graphics.reducedEffects = 1;
    // Inside a match the shape files are not preloaded here; they are loaded when something asks
    // for them.
    if (FE_inMatchFlags & FE_INMATCH_OPEN)
        FE_graphics.reducedEffects = 1;
    else
        FE_preloadShapeFiles();
}

void FE_closeGraphics()
{
    FE_releaseAllShapeFiles();
    FERAST_close();
    // No drawing may go on into the image once it is gone.
    if (FE_graphics.image)
        unsetwindow();
    IMG_free(FE_graphics.image);
    FE_graphics = FeGraphics{};
}

void FEPC_open()
{
    // Closing first gives back the block of an earlier open, so opening twice does not leave two
    // reserved.
    FEPC_close();
    FE_bindDrawKinds();
    FE_backdropCopier = copyBackdropBank;
    B = static_cast<FePcDraw*>(ARENA_reservememadrz("FEPCDraw", (int32_t)sizeof(FePcDraw), 0));
    // There are no snapshots to compare with yet, so the first frame has to be whole. The
    // reservation may fail, which is why the functions below test B.
    if (B)
        B->wholeNext = 1;
}

void FEPC_close()
{
    if (B)
        ARENA_purgememadr(B);
    B = nullptr;
}

FePcDraw* FEPC_block()
{
    return B;
}

void FEPC_resetSnapshots()
{
    if (!B)
        return;
    B->snapshotCount = 0;
    B->currentCount = 0;
    B->wholeNext = 1;
    // The objects point into B->snapshots, so their pointers are dropped together with the counts;
    // gatherCurrent would otherwise still take them as the last frame.
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        o->snapshot = nullptr, o->snapshotKind = 0;
}

// ---- Areas ----

uint32_t FEPC_sumString(const char* text)
{
    // The byte sum lets the comparison notice text rewritten in the same buffer, where the pointer
    // stays equal. "AB" gives 65 + 66 = 131; null and an empty text give 0.
    uint32_t sum = 0;
    for (const uint8_t* p = (const uint8_t*)text; p && *p; ++p)
        sum += *p;
    return sum;
}

// The result must hold every pixel the object can touch, since both the backdrop's return and the
// present go by it: too small an area leaves traces behind. The polygon or picture gives the first
// box, the text widens it, and the clip to the screen comes last.
FeRect FEPC_areaOf(const FeObject* object)
{
    const FeObject& o = *object;
    int32_t dx = 0, dy = 0;
    // Slots 1 to 16 can be moved as a group; objects with another slot number stay at their own
    // coordinates.
    if (o.f.controllerSlot >= 1 && o.f.controllerSlot <= 16)
        FE_getControllerOffset(o.f.controllerSlot, &dx, &dy);
    FeRect r{0, 0, 0, 0};
    if (o.f.drawKind == 5 || o.f.drawKind == 10) {
        // The corners' box, a pixel wider for the outline's smoothing.
        const int n = o.f.drawKind == 5 ? 3 : 4;
        float x0 = o.poly.corner[0].x, y0 = o.poly.corner[0].y, x1 = x0, y1 = y0;
        for (int i = 1; i < n; ++i) {
            x0 = std::min(x0, o.poly.corner[i].x), x1 = std::max(x1, o.poly.corner[i].x);
            y0 = std::min(y0, o.poly.corner[i].y), y1 = std::max(y1, o.poly.corner[i].y);
        }
        // A corner that is not finite leaves the polygon's area empty.
        if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
            // Clamped while still a float, because converting a value outside the integer's range
            // is undefined. Corners from x 10.2 to 20.5 give 10 - 1 = 9 on the left and 21 + 2 =
            // 23 on the right, the right edge being exclusive.
            auto fit = [](float v) { return (int32_t)std::clamp(v, -4096.0f, 4096.0f); };
            r = FeRect{fit(std::floor(x0)) - 1 + dx, fit(std::floor(y0)) - 1 + dy, fit(std::ceil(x1)) + 2 + dx,
                       fit(std::ceil(y1)) + 2 + dy};
        }
    } else if (!FEOBJ_noPicture(&o)) {
        // A badge backdrop covers what its shape blends, not its own size.
        int32_t w = o.f.width, h = o.f.height;
        if (o.f.drawKind == 9)
            FE_filteredShapeSize(&o, &w, &h);
        // The backdrop and kind 8 count as the full screen whatever their own size, so a change to
        // one of them reaches every object on it.
        if (o.f.shape == BAK1 || o.f.drawKind == 8)
            r = FeRect{0, 0, FE_WIDTH, FE_HEIGHT};
        else
            r = FeRect{o.f.x + dx, o.f.y + dy, o.f.x + dx + w, o.f.y + dy + h};
    }
    if (o.f.textId != FEOBJ_NOTEXT || literalOf(o)) {
        // The text's box, widened to what the text takes (a centred text
        // wider than its box reaches out on both sides), a few pixels more
        // for the glyphs' overhangs.
        int32_t lines = 1;
        const int32_t tw = FE_objectTextWidth(&o, &lines);
        const int32_t x = o.f.x + dx + (int16_t)o.f.textX, y = o.f.y + dy + (int16_t)o.f.textY;
        const int32_t w = std::max<int32_t>(o.f.width, 1);
        // Centred text of width 80 in a box of 50 at x 100 starts at 100 + (50 - 80) / 2 = 85 and
        // ends at 100 + 25 + 40 + 2 = 167; the margin below makes that 81 to 171. Other alignments
        // grow to the right only.
        const int32_t left = o.f.textAlign == 2 ? x + std::min(0, (w - tw) / 2) : x;
        const int32_t right = o.f.textAlign == 2 ? x + std::max(w, w / 2 + tw / 2 + 2) : x + std::max(w, tw);
        r = unite(r, FeRect{left - 4, y - 4, right + 4, y + std::max<int32_t>(o.f.height, FE_LINEHEIGHT * lines) + 8});
    }
    return clipToScreen(r);
}

// ---- Snapshots and changes ----

int FEPC_buildSnapshots()
{
    if (!B)
        return 0;
    uint32_t n = 0;
    B->overflow = 0;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        // Takes back the request of FEPC_slotShown, which holds for the one frame drawn before
        // this.
        o->rendererWords[0] = 0;
        o->snapshotKind = 0;
        o->snapshot = nullptr;
        const bool now = drawable(*o);
        const bool slotNow = FE_isControllerEnabled(o->f.controllerSlot) != 0;
        uint32_t kind = 0;
        if (now) {
            kind = FEPC_SNAPDRAW;
        } else if (!beginswith(o->f.id, 'M', 'E')) {
            // An object no longer drawn gets an erase snapshot only on the change itself: hidden
            // now but not before, its slot switched off, or its alpha fallen to 0.
            const bool wasShown = !(o->prevFlags & FEOBJ_HIDDEN) && (o->flags & FEOBJ_HIDDEN);
            const bool slotOff = o->prevSlotState && !slotNow;
            const bool faded = o->prevAlpha != 0 && o->f.alpha == 0;
            if (wasShown || slotOff || faded)
                kind = FEPC_SNAPERASE;
        }
        // Updated before the skip below, for objects without a snapshot too; otherwise the same
        // disappearance would be found again at every frame.
        o->prevFlags = o->flags;
        o->prevSlotState = (uint8_t)slotNow;
        o->prevAlpha = o->f.alpha;
        if (!kind)
            continue;
        if (n >= FEPC_SNAPSHOTS) {
            // No room: the frame after draws everything.
            B->overflow = 1;
            continue;
        }
        FeSnapshot& s = B->snapshots[n];
        s.object = o;
        s.kind = kind;
        copyState(s.state, *o);
        s.state.changed = 0;
        s.textSum = FEPC_sumString(literalOf(*o));
        // An erase snapshot keeps the area the object last covered.
        const int index = FEOBJ_index(o);
        if (kind == FEPC_SNAPDRAW)
            s.area = FEPC_areaOf(o);
        else
            s.area = index >= 0 && index < FEOBJ_POOLSIZE ? B->lastArea[index] : FeRect{0, 0, FE_WIDTH, FE_HEIGHT};
        if (index >= 0 && index < FEOBJ_POOLSIZE)
            B->lastArea[index] = s.area;
        // The pointer is good until the next build, which fills the same array again from the
        // start.
        o->snapshot = &s;
        o->snapshotKind = kind;
        o->rendererWords[1] = (uint32_t)index;
        n++;
    }
    B->snapshotCount = n;
    return (int)n;
}

namespace {

// Every compared field equal, the changed flag clear and the slot on.
bool unchanged(const FeSnapshot& s, const FeObject& now)
{
    const FeObject& was = s.state;
    const FeLayoutFields &a = was.f, &b = now.f;
    // The text is compared by pointer and by sum, so both a new buffer and new contents count. The
    // polygon is compared byte by byte, and a set changed flag outweighs equal fields.
    return a.x == b.x && a.y == b.y && was.literalText == now.literalText &&
           s.textSum == FEPC_sumString(literalOf(now)) && a.textId == b.textId &&
           a.width == b.width && a.height == b.height && a.shape == b.shape && a.shapeFile == b.shapeFile &&
           a.alpha == b.alpha && a.flip == b.flip && was.flags == now.flags && a.glowColour == b.glowColour &&
           a.textColour == b.textColour && a.glowValue == b.glowValue && a.subtype2 == b.subtype2 &&
           a.drawKind == b.drawKind && memcmp(&was.poly, &now.poly, sizeof was.poly) == 0 && !now.changed &&
           FE_isControllerEnabled(b.controllerSlot);
}

void addRect(FeCurrent& c, const FeRect& r)
{
    if (empty(r))
        return;
    if (c.rectCount >= FEPC_RECTS)
        return;
    // Sixteen bits are enough because the areas passed in were clipped to the screen.
    c.left[c.rectCount] = (int16_t)r.x0, c.top[c.rectCount] = (int16_t)r.y0;
    c.right[c.rectCount] = (int16_t)r.x1, c.bottom[c.rectCount] = (int16_t)r.y1;
    c.rectCount++;
}

FeRect rectOf(const FeCurrent& c, uint32_t i)
{
    return FeRect{c.left[i], c.top[i], c.right[i], c.bottom[i]};
}

// The area changed at an entry: its old area and its new one.
FeRect oldArea(const FeCurrent& c)
{
    return c.snapshot ? c.snapshot->area : FeRect{0, 0, 0, 0};
}

} // namespace

// Gives each entry its mode and puts the backdrop back over the areas of changed ones. It draws
// nothing: all the restoring has to be over before the first object is drawn, or a later copy
// would wipe out what an earlier entry had just drawn.
void FEPC_markChanges()
{
    if (!B)
        return;
    for (uint32_t i = 0; i < B->currentCount; ++i) {
        FeCurrent& c = B->current[i];
        FeObject& o = *c.object;
        c.rectCount = 0;
        if (!c.snapshot) {
            // Shown since the last frame: drawn whole on a fresh backdrop.
            o.changed = 0;
            restore(c.area);
            c.mode = FEPC_WHOLE;
            continue;
        }
        const FeSnapshot& s = *c.snapshot;
        // FEPC_slotShown asked for this one. The slot may have moved, so the old and the new place
        // both get the backdrop, without comparing fields.
        if (o.rendererWords[0]) {
            restore(s.area);
            restore(c.area);
            c.mode = FEPC_WHOLE;
            continue;
        }
        if (s.kind == FEPC_SNAPERASE) {
            // Gone from its old place; when it is back already, drawn anew
            // where it is now.
            restore(s.area);
            c.mode = FEPC_ERASED;
            // The area is empty unless gatherCurrent found the object drawable now.
            if (!empty(c.area)) {
                o.changed = 0;
                restore(c.area);
                c.mode = FEPC_WHOLE;
            }
            continue;
        }
        c.mode = FEPC_UNCHANGED;
        if (empty(s.area) && empty(c.area))
            continue;   // off the screen before and now
        if (unchanged(s, c.state))
            continue;
        // The flag is cleared on the live object; the entry's own copy was made before and still
        // carries it for this frame.
        o.changed = 0;
        restore(s.area);
        if (!same(s.area, c.area))
            restore(c.area);
        c.mode = FEPC_WHOLE;
    }
}

// The backdrop copied for a changed object also wiped its neighbours there. Each unchanged
// neighbour gets the overlaps as rectangles to redraw; one with too many is redrawn whole. That
// restores its entire area and can touch further objects, so the search starts again. It ends
// because each restart turns one more entry whole and none is turned back.
void FEPC_restoreBackground()
{
    if (!B)
        return;
    bool again = true;
    while (again) {
        again = false;
        for (uint32_t i = 0; i < B->currentCount && !again; ++i) {
            FeCurrent& changed = B->current[i];
            if (changed.mode != FEPC_WHOLE && changed.mode != FEPC_ERASED)
                continue;
            // An erased object has just its old place; the second, empty area overlaps nothing.
            const FeRect areas[2] = {oldArea(changed), changed.mode == FEPC_ERASED ? FeRect{0, 0, 0, 0} : changed.area};
            for (uint32_t j = 0; j < B->currentCount && !again; ++j) {
                FeCurrent& other = B->current[j];
                // Entries already whole or erased need no pieces, as their full areas are dealt
                // with anyway.
                if (j == i || (other.mode != FEPC_INSIDE && other.mode != FEPC_UNCHANGED))
                    continue;
                for (const FeRect& a : areas) {
                    const FeRect overlap = intersect(a, other.area);
                    if (empty(overlap))
                        continue;
                    // A rectangle already there that holds it adds nothing.
                    bool held = false;
                    for (uint32_t k = 0; k < other.rectCount && !held; ++k) {
                        const FeRect r = rectOf(other, k);
                        // The rectangle holds the overlap exactly when cutting the overlap to it
                        // changes nothing.
                        held = same(intersect(r, overlap), overlap);
                    }
                    if (held)
                        continue;
                    if (other.rectCount >= FEPC_RESTORELIMIT) {
                        // Too many pieces: the whole object on a fresh backdrop.
                        restore(other.area);
                        other.rectCount = 0;
                        other.mode = FEPC_WHOLE;
                        again = true;
                        // Leaves the loop over the two areas; the flag just set ends the two loops
                        // around it.
                        break;
                    }
                    addRect(other, overlap);
                    other.mode = FEPC_INSIDE;
                }
            }
        }
    }
}

namespace {

// a less b, as up to four rectangles.
int subtract(const FeRect& a, const FeRect& b, FeRect out[4])
{
    const FeRect i = intersect(a, b);
    if (empty(i)) {
        out[0] = a;
        return 1;
    }
    int n = 0;
    if (a.y0 < i.y0)
        out[n++] = FeRect{a.x0, a.y0, a.x1, i.y0};
    if (i.y1 < a.y1)
        out[n++] = FeRect{a.x0, i.y1, a.x1, a.y1};
    if (a.x0 < i.x0)
        out[n++] = FeRect{a.x0, i.y0, i.x0, i.y1};
    if (i.x1 < a.x1)
        out[n++] = FeRect{i.x1, i.y0, a.x1, i.y1};
    return n;
}

// The entry's rectangles cut so that none overlaps another; false when
// that would take more than the list holds.
bool split(FeCurrent& c)
{
    FeRect done[FEPC_RECTS];
    int count = 0;
    for (uint32_t r = 0; r < c.rectCount; ++r) {
        FeRect pieces[FEPC_RECTS];
        int n = 0;
        pieces[n++] = rectOf(c, r);
        for (int k = 0; k < count && n; ++k) {
            FeRect next[FEPC_RECTS];
            int m = 0;
            for (int p = 0; p < n; ++p) {
                FeRect cut[4];
                const int got = subtract(pieces[p], done[k], cut);
                // Tested before the pieces are written, so the fixed array cannot be overrun.
                if (m + got > FEPC_RECTS)
                    return false;
                for (int q = 0; q < got; ++q)
                    next[m++] = cut[q];
            }
            std::copy(next, next + m, pieces);
            n = m;
        }
        if (count + n > FEPC_RECTS)
            return false;
        for (int p = 0; p < n; ++p)
            done[count++] = pieces[p];
    }
    c.rectCount = 0;
    for (int k = 0; k < count; ++k)
        addRect(c, done[k]);
    // Marks the free places after the last rectangle; drawInside skips a place with this mark.
    for (uint32_t k = c.rectCount; k < FEPC_RECTS; ++k)
        c.left[k] = FEPC_UNUSED;
    return true;
}

} // namespace

void FEPC_splitRects()
{
    if (!B)
        return;
    for (uint32_t i = 0; i < B->currentCount; ++i) {
        FeCurrent& c = B->current[i];
        if (c.mode == FEPC_INSIDE && !split(c)) {
            // Too many pieces to hold: this frame is drawn whole.
            B->overflow = 1;
            return;
        }
    }
}

// ---- Sparkles ----

namespace {

constexpr char SPARKLES[12][5] = {"st80", "st81", "st82", "st83", "st84", "st85",
                                  "st86", "st87", "st88", "st89", "st90", "st91"};

// The first letter goes into the lowest byte, the same order in which beginswith reads an id.
uint32_t sparkleId(int i)
{
    const char* s = SPARKLES[i];
    return (uint32_t)(uint8_t)s[0] | (uint32_t)(uint8_t)s[1] << 8 | (uint32_t)(uint8_t)s[2] << 16 |
           (uint32_t)(uint8_t)s[3] << 24;
}

// The sparkle's square, turning with the time base, in perspective around
// the screen's centre.
void placeSparkle(FeObject& o, int i, uint32_t time)
{
    constexpr double TURN = 6.283185307179586;
    // Neighbouring sparkles are a third of a turn apart in their spin: 65536 / 3 = 21845 units.
    // The mask wraps the sum to one turn before it becomes an angle.
    const double spin = TURN * (double)((time + (uint32_t)i * (ONETURN / 3)) & (ONETURN - 1)) / ONETURN;
    // Each sparkle sits 85 * 64 = 5440 units further along the ring, about 30 degrees, so twelve
    // nearly close it. The time is divided by 4, which makes the ring turn slower than the
    // squares.
    const double along = TURN * (double)(((uint32_t)i * 85u * 64u + time / 4) & (ONETURN - 1)) / ONETURN;
    // A ring of sparkles round the centre, nearer and further in turn.
    const double wx = std::cos(along) * 0.55, wy = std::sin(along) * 0.38;
    // The depth stays between 1.1 and 2.1, so the divisions below cannot meet zero.
    const double z = 1.6 + 0.5 * std::sin(along * 2 + spin);
    const double half = 0.06;
    int32_t corners[8];
    for (int k = 0; k < 4; ++k) {
        const double a = spin + k * TURN / 4;
        const double px = wx + half * std::cos(a), py = wy + half * std::sin(a);
        // Sparkle 0 at time 0 has wx 0.55 and z 1.6; its first corner is at px 0.61, which gives
        // 328 + 0.61 * 640 / 1.6 = 572, with y at 240.
        corners[2 * k] = (int32_t)std::lround(328 + px * 640 / z);
        corners[2 * k + 1] = (int32_t)std::lround(240 + py * 480 / z);
    }
    bool offx = true, offy = true;
    for (int k = 0; k < 4; ++k) {
        offx = offx && (corners[2 * k] < 0 || corners[2 * k] >= FE_WIDTH);
        offy = offy && (corners[2 * k + 1] < 0 || corners[2 * k + 1] >= FE_HEIGHT);
    }
    // Hidden when all four corners are off the screen in x, or all four in y; a square partly in
    // view is kept.
    if (offx || offy) {
        FEOBJ_hide(&o);
        return;
    }
    void* bank = FE_loadShapeFile(o.f.shapeFile);
    SHAPEHDR* star = bank ? FE_locateshape(bank, "star") : nullptr;
    if (!star) {
        FEOBJ_hide(&o);
        return;
    }
    FEOBJ_makeTexturedQuad(&o);
    // The pixels begin right behind the shape's header, hence star + 1. The texture is a pointer
    // into the loaded bank, not a copy made here.
    FEOBJ_setTexture(&o, reinterpret_cast<const uint32_t*>(star + 1), star->width, star->height);
    FEOBJ_setQuad(&o, corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], corners[6], corners[7]);
    o.f.alpha = 64;
}

} // namespace

// Moves the sparkle objects but draws none of them: both frame paths call it after their drawing,
// so the new places are painted by a later frame. Sparkles that the screen does not have are
// passed over.
void FEPC_drawEffects()
{
    const uint32_t now = getticks();
    uint32_t steps = B ? now - B->sparkleTick : 0;
    if (B) {
        // At most ten ticks count, so after a long pause the ring moves on by 320 units at most
        // instead of jumping. At 32 units a tick a full turn takes 2048 ticks. The unsigned
        // difference stays right when the tick counter wraps.
        steps = std::min<uint32_t>(steps, 10);
        B->sparkleTick = now;
        B->sparkleTime = (B->sparkleTime + 32 * steps) & (ONETURN - 1);
    }
    const uint32_t time = B ? B->sparkleTime : 0;
    for (int i = 0; i < 12; ++i) {
        FeObject* o = FEOBJ_findObject(sparkleId(i));
        if (!o)
            continue;
        if (FE_graphics.reducedEffects)
            FEOBJ_hide(o);
        else
            placeSparkle(*o, i, time);
    }
}

void FEPC_hideSparkles()
{
    for (int i = 0; i < 12; ++i)
        if (FeObject* o = FEOBJ_findObject(sparkleId(i)))
            FEOBJ_hide(o);
}

// ---- Present ----

int FEPC_present()
{
    if (!B)
        return 0;
    B->presentedCount = 0;
    if (!incrementalNow())
        return 0;
    for (uint32_t i = 0; i < B->currentCount; ++i) {
        const FeCurrent& c = B->current[i];
        if (c.mode == FEPC_ERASED) {
            addPresented(oldArea(c));
        } else if (c.mode == FEPC_INSIDE) {
            for (uint32_t k = 0; k < c.rectCount; ++k)
                addPresented(rectOf(c, k));
        } else if (c.mode == FEPC_WHOLE) {
            // Both places are shown: the old one now holds backdrop or neighbours, the new one the
            // object.
            addPresented(oldArea(c));
            addPresented(c.area);
        }
    }
    Image32 image = FE_graphics.image;
    // Without a 32-bit image or a converter nothing is copied, but the list and its count still
    // stand for the caller.
    if (!B->presentedCount || !image || image->bpp != 32 || !IMG_converterkind())
        return (int)B->presentedCount;
    GLIMRA_TABLE.window(1);
    GLIMRA_LOCK* lock = GLIMRA_TABLE.lockwindow();
    if (!lock)
        return 0;
    if (lock->pixels && IMG_greenbits())
        for (uint32_t k = 0; k < B->presentedCount; ++k) {
            FeRect r = B->presented[k];
            // The window can be smaller than the image, so the far edges are cut to the locked
            // size; a rectangle wholly beyond them is then empty and skipped.
            r.x1 = std::min<int32_t>(r.x1, (int32_t)lock->width);
            r.y1 = std::min<int32_t>(r.y1, (int32_t)lock->height);
            if (empty(r))
                continue;
            // The two offsets differ because an image pixel takes 4 bytes and a window pixel 2. At
            // x 100 that is 400 bytes into the source row and 200 into the target row.
            IMG_convertrect(image->base + image->rowtable[r.y0] + (size_t)r.x0 * 4,
                            static_cast<uint8_t*>(lock->pixels) + (size_t)r.y0 * lock->pitch + (size_t)r.x0 * 2,
                            r.x1 - r.x0, r.y1 - r.y0, (int32_t)image->rowbytes, (int32_t)lock->pitch);
        }
    GLIMRA_TABLE.unlockwindow(lock);
    return (int)B->presentedCount;
}

// ---- The frame ----

namespace {

// Every object, the sparkles, the snapshots: the whole image is new.
int drawWhole()
{
    // What the backdrop does not cover starts black.
    if (Image32 im = FE_graphics.image)
        for (int32_t y = 0; y < im->height; y++)
            memset(im->base + im->rowtable[y], 0, (size_t)im->width * 4);
    drawAll();
    // Everything is drawn as it is now.
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        o->changed = 0;
    FEPC_drawEffects();
    // The changes of an earlier partial frame no longer describe this image, so their lists are
    // emptied.
    if (B)
        B->presentedCount = 0, B->currentCount = 0;
    return FEPC_buildSnapshots();
}

// Redraws one entry inside its rectangles (the image's clip set to each).
void drawInside(FeCurrent& c)
{
    Image32 im = FE_graphics.image;
    // The clip is saved because the loop narrows it for each piece. Left narrowed, it would cut
    // off everything drawn afterwards.
    const int32_t x0 = im->minx, y0 = im->miny, x1 = im->maxx, y1 = im->maxy;
    for (uint32_t k = 0; k < c.rectCount; ++k) {
        if (c.left[k] == FEPC_UNUSED)
            continue;
        const FeRect r = clipToScreen(rectOf(c, k));
        if (empty(r))
            continue;
        im->minx = r.x0, im->miny = r.y0, im->maxx = r.x1, im->maxy = r.y1;
        // The object is drawn in full each time; the clip alone keeps the pixels inside the piece,
        // where the backdrop was put back.
        FEOBJ_draw(&c.state);
    }
    im->minx = x0, im->miny = y0, im->maxx = x1, im->maxy = y1;
}

// The current array: every snapshot's object and every object shown since,
// in pool order.  False when they do not fit.
bool gatherCurrent()
{
    uint32_t n = 0;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        // An object with neither a snapshot nor a place on the screen is left out; one that has
        // just gone still enters through its erase snapshot.
        FeSnapshot* s = o->snapshotKind ? o->snapshot : nullptr;
        const bool now = drawable(*o);
        if (!s && !now)
            continue;
        if (n >= FEPC_SNAPSHOTS)
            return false;
        FeCurrent& c = B->current[n++];
        c.object = o;
        c.snapshot = s;
        // Comparison and drawing both use this copy, so they see the same state even though
        // markChanges clears flags on the live object.
        copyState(c.state, *o);
        c.area = now ? FEPC_areaOf(o) : FeRect{0, 0, 0, 0};
        c.mode = FEPC_UNCHANGED;
        c.rectCount = 0;
    }
    B->currentCount = n;
    return true;
}

} // namespace

// A partial frame runs in fixed steps: gather, mark and restore, spread to neighbours, split,
// draw, move the sparkles, present, snapshot. If a list runs full on the way, overflow is set and
// the function calls itself; that flag rules out the partial path, so the second call draws
// everything and goes no deeper. The result is the number of snapshots taken, or 0 during a screen
// fade.
int FEPC_drawFrame(int* showwhole)
{
    if (showwhole)
        *showwhole = 0;
    // A fade loop draws its own frames.
    if (IMG_fade.screen >= 1 && IMG_fade.screen <= 254)
        return 0;
    const bool incremental = incrementalNow() && B && !B->wholeNext && !B->overflow && FE_graphics.image;
    if (!incremental) {
        // The last step of a blend is finished here, so that the next frame may be a partial one.
        if (IMG_fade.blend == 254)
            IMG_fade.blend = 255;
        const int count = drawWhole();
        if (B)
            B->wholeNext = 0;
        // Tells the caller that the whole image is new; FEPC_present is not called on this path.
        if (showwhole)
            *showwhole = 1;
        return count;
    }
    if (!gatherCurrent()) {
        B->overflow = 1;
        return FEPC_drawFrame(showwhole);
    }
    FEPC_markChanges();
    FEPC_restoreBackground();
    FEPC_splitRects();
    // Some areas may already hold bare backdrop by now. That does no harm, since the whole frame
    // paints over them.
    if (B->overflow)
        return FEPC_drawFrame(showwhole);
    for (uint32_t i = 0; i < B->currentCount; ++i) {
        FeCurrent& c = B->current[i];
        // While drawing, the object's controller slot counts as on.
        if (c.mode == FEPC_WHOLE)
            FEOBJ_draw(&c.state);
        else if (c.mode == FEPC_INSIDE)
            drawInside(c);
    }
    FEPC_drawEffects();
    FEPC_present();
    // Has to come last: the entries used by FEPC_present point to the old snapshots, which this
    // overwrites.
    return FEPC_buildSnapshots();
}

// Sets the request that FEPC_markChanges reads at the next partial frame. Without it an object
// whose own fields are unchanged would keep its old pixels although the slot's offset had moved
// it.
void FEPC_slotShown(int slot)
{
    if (!B)
        return;
    // Drawn whole at the next frame wherever the slot now places them,
    // whatever their snapshot says.
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        if (o->f.controllerSlot == slot && !(o->flags & FEOBJ_HIDDEN) && !beginswith(o->f.id, 'C', 'E') &&
            !beginswith(o->f.id, 'M', 'E'))
            o->rendererWords[0] = 1;
}

void FEPC_slotHidden(int slot)
{
    if (!B)
        return;
    // Their areas get the backdrop back at the next frame, even when the
    // slot is shown again before it (elsewhere, by its offset).
    for (uint32_t i = 0; i < B->snapshotCount; ++i) {
        FeSnapshot& s = B->snapshots[i];
        if (s.object && s.object->f.controllerSlot == slot && s.kind == FEPC_SNAPDRAW) {
            // With the kind changed, FEPC_markChanges restores the area kept in the snapshot, and
            // draws the object again only if it is drawable by then. The object holds its own copy
            // of the kind, so both are changed.
            s.kind = FEPC_SNAPERASE;
            s.object->snapshotKind = FEPC_SNAPERASE;
        }
    }
}

// ---- Backdrops ----

namespace {

const SHAPEHDR* backdropShape()
{
    // The bank is asked for at each call and the result can be null, so callers check the shape
    // before using it.
    void* bank = FE_loadShapeFile(FEOBJ_id("BACK"));
    return bank ? findshape(bank, "BAK1") : nullptr;
}

// Copies the part of a 32-bit picture inside r into the image at the same
// place (the picture's pixel (x, y) lands on (x, y)).
void copyArea(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height, FeRect r)
{
    Image32 im = FE_graphics.image;
    if (!im || im->bpp != 32)
        return;
    // Cut to the picture and the image alike, so neither is read or written past its edge when
    // their sizes differ.
    r = intersect(r, FeRect{0, 0, std::min<int32_t>(width, im->width), std::min<int32_t>(height, im->height)});
    if (empty(r))
        return;
    for (int32_t y = r.y0; y < r.y1; ++y)
        memcpy(im->base + im->rowtable[y] + (size_t)r.x0 * 4, pixels + (size_t)y * stride + (size_t)r.x0 * 4,
               (size_t)(r.x1 - r.x0) * 4);
}

// Accepts a shape only if it can be copied as plain rows: 32 bits, at least as large as the
// screen, and with all its pixel rows inside the data that is left. The product is taken in 64
// bits so that a large height cannot wrap round and pass the test.
bool pictureOf32(const SHAPEHDR* s)
{
    return s && shapetypebpp(s->type) == 32 && !(s->type & 0x80) && s->width >= FE_WIDTH && s->height >= FE_HEIGHT &&
           shapeimagerest(s) >= sizeof(SHAPEHDR) + (uint64_t)shaperowbytes(s) * s->height;
}

} // namespace

// Chooses where the backdrop comes from: the match picture while the in-match front end is open,
// else the "BACK" bank's shape, else black. Every restoring step ends here, so changing the source
// alters only areas restored later; the rest of the image needs a redraw.
void FE_copyBackdropRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const FeRect r{x, y, x + width, y + height};
    if (FE_matchPicture && (FE_inMatchFlags & FE_INMATCH_OPEN)) {
        // Rows are reached from the first one by the row size, so the picture must be stored top
        // down without gaps other than that stride.
        copyArea(FE_matchPicture->base + FE_matchPicture->rowtable[0], (int32_t)FE_matchPicture->rowbytes,
                 FE_matchPicture->width, FE_matchPicture->height, r);
        return;
    }
    const SHAPEHDR* s = backdropShape();
    if (pictureOf32(s)) {
        FE_copyPictureRect(s, x, y, width, height);
        return;
    }
    // No backdrop: black.
    if (Image32 im = FE_graphics.image) {
        const FeRect c = intersect(r, FeRect{0, 0, im->width, im->height});
        for (int32_t yy = c.y0; yy < c.y1; ++yy)
            memset(im->base + im->rowtable[yy] + (size_t)c.x0 * 4, 0, (size_t)(c.x1 - c.x0) * 4);
    }
}

void FE_copyPictureRect(const SHAPEHDR* s, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (pictureOf32(s))
        copyArea(reinterpret_cast<const uint8_t*>(s + 1), shaperowbytes(s), s->width, s->height,
                 FeRect{x, y, x + width, y + height});
}

void FE_copyBackdrop(FeObject* object)
{
    FE_setBackdropFile(object ? object->f.shapeFile : 0);
}

namespace {

// A screen's backdrop bank becomes the picture of "BACK".
void copyBackdropBank(uint32_t code)
{
    FeObject* back = FEOBJ_findObject(BAK1);
    if (!back || !code)
        return;
    void* from = FE_loadShapeFile(code);
    SHAPEHDR* src = from ? findshape(from, "BAK1") : nullptr;
    SHAPEHDR* dst = const_cast<SHAPEHDR*>(backdropShape());
    // Both shapes must have the same size, as the rows are copied in one block. When the code is
    // "BACK" itself, source and target are the same and the copy is skipped.
    if (src != dst && pictureOf32(src) && pictureOf32(dst) && src->width == dst->width && src->height == dst->height)
        memcpy(dst + 1, src + 1, (size_t)shaperowbytes(src) * src->height);
    FE_graphics.backdropCopied = 1;
    // The pixels have been copied, so the source bank can go. "BACK" stays loaded because the
    // restoring steps read from it.
    if (code != FEOBJ_id("BACK"))
        FE_releaseShapeFile(code);
    // BAK1 counts as the full screen, so marking it changed makes the next frame restore
    // everything and redraw the objects on it.
    back->changed = 1;
}

} // namespace

void FE_dimBackground(FeObject*)
{
    // Copies only inside the image's current clip, so it also works while drawInside redraws a
    // single piece. The object passed in is not used.
    if (FE_matchPicture && FE_graphics.image && FE_graphics.image->bpp == 32)
        copyArea(FE_matchPicture->base + FE_matchPicture->rowtable[0], (int32_t)FE_matchPicture->rowbytes,
                 FE_matchPicture->width, FE_matchPicture->height,
                 FeRect{FE_graphics.image->minx, FE_graphics.image->miny, FE_graphics.image->maxx,
                        FE_graphics.image->maxy});
}

void FE_showMatchBackdrop()
{
    if (FeObject* b = FEOBJ_findObject(BAK1)) {
        // Kind 8 makes FEPC_areaOf give the full screen, and the changed flag makes the next frame
        // draw it.
        b->f.drawKind = 8;
        b->changed = 1;
    }
}

