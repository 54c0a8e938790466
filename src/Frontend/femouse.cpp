// The front end's mouse.
#include "Frontend/femouse.h"

#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fectrl.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "system/arena.h"

namespace {

// Keeps the mouse's position, buttons and hit-test limits in one record and turns the object under
// the cursor into highlight and selection messages for the screen. The record M exists only
// between FEMOUSE_open and FEMOUSE_close and while the mouse flag is on; without it the setters do
// nothing. FEMOUSE_update stores the frame's position and buttons, FEMOUSE_updateCursor moves the
// cursor object there, and FEMOUSE_findObject tests the objects against the stored position.
constexpr uint32_t LEFT = 0x0000FFFF, RIGHT = 0xFFFF0000;
constexpr uint32_t CURSOR = FEOBJ_id("Mou2");
enum : int { PRESSED = 2, RELEASED = 4 };

FeMouse* M;

bool blank(const char p[4])
{
    return !p[0] && !p[1] && !p[2] && !p[3];
}

int send(int message, uint32_t parameter)
{
    return FE_sendMessage(FE_getScreen(), message, parameter);
}

// Reads M without a test, so the caller must have checked it. An object must be visible,
// selectable and in an enabled slot, pass both patterns and any open popup, lie under the hot
// spot, and last satisfy the screen's own filter.
bool hittable(const FeObject* o)
{
    if ((o->flags & FEOBJ_HIDDEN) || o->f.type != FEOBJ_SELECTABLE || !FE_isControllerEnabled(o->f.controllerSlot))
        return false;
    if (!blank(M->include) && !FEMOUSE_matches(o->f.id, M->include))
        return false;
    if (!blank(M->exclude) && FEMOUSE_matches(o->f.id, M->exclude))
        return false;
    if (!FE_inOpenPopup(o))
        return false;
    return FEMOUSE_isOverObject(o) && (!M->filter || M->filter(o));
}

// The highlighted object is left: a selected one is unselected first.
void unselectOther(const FeObject* o)
{
    FeObject* h = FE_getHighlightObject(FE_getScreen());
    if (h && h != o && (h->flags & FEOBJ_SELECTED))
        send(FEMSG_BUTTON_UNSELECTED, h->f.id);
}

} // namespace

FeMouse* FEMOUSE_open()
{
    // A second open returns the record already there, with its position and patterns kept.
    if (M || !FE_mouseFlag)
        return M;
    // The z variant hands back zeroed memory, which leaves the patterns blank, the filter null and
    // the cursor shown.
    M = static_cast<FeMouse*>(ARENA_reservememadrz("Mouse data", sizeof(FeMouse), 0));
    if (M) {
        M->x = 320;
        M->y = 240;
    }
    return M;
}

void FEMOUSE_close()
{
    if (M)
        ARENA_purgememadr(M);
    M = nullptr;
}

FeMouse* FEMOUSE_record()
{
    return M;
}

void FEMOUSE_update(int32_t x, int32_t y, int buttons)
{
    if (!M)
        return;
    M->previousButtons = M->buttons;
    // Each button fills its own half of the word, so both together (3) give 0xFFFFFFFF.
    M->buttons = ((buttons & 1) ? LEFT : 0) | ((buttons & 2) ? RIGHT : 0);
    int32_t w = 0, h = 0;
    if (const FeObject* c = FEOBJ_findObject(CURSOR))
        w = c->f.width, h = c->f.height;
    // Half the cursor may pass the right and bottom edges: one 32 wide stops at x 624. Without a
    // cursor object the limits are 640 and 480.
    M->x = x > 640 - w / 2 ? 640 - w / 2 : x;
    M->y = y > 480 - h / 2 ? 480 - h / 2 : y;
}

void FEMOUSE_updateCursor()
{
    FeObject* c = M ? FEOBJ_findObject(CURSOR) : nullptr;
    if (!c)
        return;
    const bool hidden = M->cursorHidden != 0;
    // A cursor that neither moved nor changed visibility is left untouched.
    if (c->f.x != M->x || c->f.y != M->y || ((c->flags & FEOBJ_HIDDEN) != 0) != hidden) {
        c->f.x = (uint16_t)M->x;
        c->f.y = (uint16_t)M->y;
        FEOBJ_show(c, !hidden);
    }
}

void FEMOUSE_getPosition(int32_t* x, int32_t* y, uint32_t* buttons)
{
    if (x)
        *x = M ? M->x : 0;
    if (y)
        *y = M ? M->y : 0;
    if (buttons)
        *buttons = M ? M->buttons : 0;
}

void FEMOUSE_showCursor()
{
    if (M)
        M->cursorHidden = 0;
}

void FEMOUSE_hideCursor()
{
    if (M)
        M->cursorHidden = 1;
}

int FEMOUSE_isCursorHidden()
{
    return !M || M->cursorHidden;
}

int FEMOUSE_isOverObject(const FeObject* o)
{
    if (!M || !o)
        return 0;
    int32_t dx = 0, dy = 0;
    FE_getControllerOffset(o->f.controllerSlot, &dx, &dy);
    // The hot spot is what hits, not the cursor's corner: with the cursor at 320, 240 it is the
    // point 329, 243.
    const int32_t hx = M->x + FEMOUSE_HOTX, hy = M->y + FEMOUSE_HOTY;
    const int32_t x = o->f.x + dx, y = o->f.y + dy;
    // The edges do not count: an object at x 100 with width 50 is hit from 101 to 149.
    return x < hx && hx < x + o->f.width && y < hy && hy < y + o->f.height;
}

int FEMOUSE_isOverId(uint32_t id)
{
    return FEMOUSE_isOverObject(FEOBJ_findObject(id));
}

int FEMOUSE_isOverHighlight()
{
    return FEMOUSE_isOverObject(FE_getHighlightObject(FE_getScreen()));
}

int FEMOUSE_clickedHighlight()
{
    return FEMOUSE_isOverHighlight() && FE_getMouseCode(0) == PRESSED;
}

void FEMOUSE_setInclude(const char pattern[4])
{
    // Patterns are four raw bytes with no terminator, so the caller must supply all four.
    if (M)
        memcpy(M->include, pattern, 4);
}

void FEMOUSE_clearInclude()
{
    if (M)
        memset(M->include, 0, 4);
}

void FEMOUSE_setExclude(const char pattern[4])
{
    if (M)
        memcpy(M->exclude, pattern, 4);
}

void FEMOUSE_clearExclude()
{
    if (M)
        memset(M->exclude, 0, 4);
}

void FEMOUSE_suspend()
{
    if (M)
        M->suspended = 1;
}

void FEMOUSE_resume()
{
    if (M)
        M->suspended = 0;
}

void FEMOUSE_setFilter(int (*filter)(const FeObject* object))
{
    if (M)
        M->filter = filter;
}

void FEMOUSE_clearFilter()
{
    if (M)
        M->filter = nullptr;
}

int FEMOUSE_matches(uint32_t id, const char pattern[4])
{
    for (int i = 0; i < 4; i++) {
        // The id's lowest byte is its first character. A pattern of 'A', 'L' and two NULs matches
        // every id whose two low bytes are 'A' and 'L'.
        const char c = (char)(id >> (8 * i));
        if (pattern[i] && pattern[i] != c)
            return 0;
    }
    return 1;
}

FeObject* FEMOUSE_findObject()
{
    if (!M || M->suspended || M->cursorHidden)
        return nullptr;
    ScreenState* s = FE_getScreen();
    // A screen without a highlight takes no mouse hits.
    if (!s->highlight)
        return nullptr;
    // The first hit in the object list wins where objects overlap.
    FeObject* o = FEOBJ_first();
    while (o && !hittable(o))
        o = FEOBJ_next(o);
    if (!o)
        return nullptr;
    if (!o->radioBase) {
        unselectOther(o);
        // Resting on the highlighted object sends nothing, so sound and message come once, on
        // arrival.
        if (s->highlight == o->f.id)
            return o;
        FE_playObjectSound(o, 0, 0);
        send(FEMSG_CHANGE_HILITE, o->f.id);
        return o;
    }
    // An arrow of a selector: its radio base takes the message.
    const uint32_t r = o->radioBase;
    const char* name = FE_idToName(o->f.id);
    int message;
    // Names starting AL or AR are sideways arrows, where flip 2 means right; other arrows are
    // vertical, where flip 4 means up.
    if (name[0] == 'A' && (name[1] == 'L' || name[1] == 'R'))
        message = o->f.flip == 2 ? FEMSG_SELECTION_RIGHT : FEMSG_SELECTION_LEFT;
    else
        message = o->f.flip == 4 ? FEMSG_SELECTION_UP : FEMSG_SELECTION_DOWN;
    const int left = FE_getMouseCode(0);
    if (left != PRESSED && left != RELEASED) {
        unselectOther(o);
        // Hovering over an arrow highlights the selector it belongs to, never the arrow itself.
        if (s->highlight != r) {
            send(FEMSG_CHANGE_HILITE, r);
            FE_playObjectSound(o, 0, 0);
        }
        return nullptr;
    }
    send(message, r);
    FE_playObjectSound(FEOBJ_findObject(r), 5, 0);
    // Null tells the caller that the arrow has been dealt with, so no click is reported for it.
    return nullptr;
}

// The position, the buttons and the cursor's hidden state carry over to the next screen.
void FEMOUSE_resetScreen()
{
    if (!M)
        return;
    M->suspended = 0;
    M->filter = nullptr;
    memset(M->include, 0, 4);
    memset(M->exclude, 0, 4);
}
