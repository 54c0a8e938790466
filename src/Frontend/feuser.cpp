// The user panel and the initials entry.
#include "Frontend/feuser.h"

#include <cstring>

#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/fehooks.h"
#include "Frontend/fekeyb.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feprofile.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"

// Runs the user panel as a small state machine over one shared UserPanel, which the helpers read
// and change through P. FE_openUserPanelFor starts it, and FE_userPanelTick then refreshes the
// slot texts and hands the frame to choosing() or initials(). A new user leads from choose()
// through PROFILE_beginNameEdit into the keyboard state, and finish() or a cancel leads back
// through hidekeyboard(). Deleting a user takes several steps, tracked in subMode, with the answer
// acted on in a later choosing() call. The owning screen hears of results through popup messages
// and PROFILE_nameEditResult.
UserPanel FE_userPanel;
uint8_t PROFILE_nameEditResult;

namespace {

UserPanel& P = FE_userPanel;

// Passes on only the last decimal digit, so slot 3 is traced as "3" but 12 as "2".
void trace(const char* step, int value)
{
    const char digits[2] = {(char)('0' + value % 10), 0};
    FE_tracePanel(step, digits);
}

enum : uint32_t { UP = 0x1, DOWN = 0x2, RIGHT = 0x4, LEFT = 0x8, SELECT = 0x10, BACK = 0x20 };
enum : uint32_t { DELETE = 0, NEWUSER = 1, FIRSTSLOT = 4 };
constexpr int TABLE = 0, SLOTS = 4;
constexpr int MOUSECLICKED = 4;
constexpr int SOUNDSHOW = 7;
constexpr int STR_DELETE = 228, STR_NOINITIALS = 442, STR_TAKEN = 443;
constexpr int DELETEFLAGS = 35, INITIALSFLAGS = 4;
constexpr int32_t KEYBOARDSHIFT = 30;
constexpr uint8_t CANCELLED = 1, ACCEPTED = 2;

// Both the last texts shown, which refreshtexts() compares against, and the storage the slot
// objects' literalText points to. Each holds three characters and a zero.
char slotTexts[SLOTS][4];

// The name has room for one digit, enough for buttons 0 to 7; button 6 is "WB06".
FeObject* button(uint32_t n)
{
    const char name[5] = {'W', 'B', '0', (char)('0' + n), 0};
    return FEOBJ_findObject(FE_makeId(name));
}

// Buttons 4 to 7 stand for profiles 0 to 3. The lower bound is tested first because the unsigned
// subtraction would wrap for an action button.
bool slotused(uint32_t b)
{
    return b >= FIRSTSLOT && b < FE_PANELBUTTONS && FE_isProfileUsed(TABLE, (int)(b - FIRSTSLOT));
}

bool dialogopen()
{
    return FE_dialogShowing() != 0;
}

void refreshenables()
{
    const int used = FE_usedProfiles(TABLE);
    const int screen = FE_screenNumberOfRecord(FE_getScreen());
    for (uint32_t b = 0; b < FE_PANELBUTTONS; b++)
        P.enabled[b] = b < FIRSTSLOT ? 1 : slotused(b);
    // Overrides what the loop set: a new user needs a free slot out of four, and deleting needs at
    // least one used slot.
    P.enabled[NEWUSER] = used < SLOTS;
    P.enabled[DELETE] = used > 0;
    if (screen == 50 || screen == 24)
        P.enabled[2] = 0;
    if (screen == 69 || screen == 24)
        P.enabled[3] = 0;
}

// Marks the object for redraw only when a value differs, so refreshlooks() can run on each tick
// without redrawing unchanged buttons.
void look(FeObject* o, const char* shape, const char* bank, const char* colour)
{
    const uint32_t s = FE_makeId(shape), b = FE_makeId(bank), c = FE_makeId(colour);
    if (o->f.shape != s || o->f.shapeFile != b || o->f.glowColour != c || o->f.textColour != c) {
        o->f.shape = s;
        o->f.shapeFile = b;
        o->f.glowColour = c;
        o->f.textColour = c;
        FEOBJ_setRedraw(o);
    }
}

void refreshlooks()
{
    refreshenables();
    for (uint32_t b = 0; b < FE_PANELBUTTONS; b++) {
        FeObject* o = button(b);
        if (!o)
            continue;
        // The highlight has one look while choosing and another during initials entry or the
        // delete dialog. Both tests come before the enabled ones, so a highlighted button keeps
        // its highlight even when disabled.
        if (b == P.highlighted && P.state != FE_PANELINITIALS && P.state != FE_PANELDIALOG)
            look(o, "yw01", "cl01", "BLAK");
        else if (b == P.highlighted)
            look(o, "BZ00", "BUTT", "WITE");
        else if (b < FIRSTSLOT && P.enabled[b])
            look(o, "BZ01", "BUTT", "WITE");
        else if (b >= FIRSTSLOT && P.enabled[b])
            look(o, "wh01", "cl01", "BLAK");
        else
            look(o, "ta02", "cl01", "BLAK");
    }
}

void refreshtexts()
{
    for (int i = 0; i < SLOTS; i++) {
        char text[4] = {};
        // The slot being named shows the initials typed so far instead of its stored profile name.
        if (P.state == FE_PANELINITIALS && (int)P.namingSlot == i)
            memcpy(text, P.initials, sizeof text);
        else if (FE_isProfileUsed(TABLE, i))
            FE_getProfileName(TABLE, i, text);
        text[3] = 0;
        if (memcmp(text, slotTexts[i], sizeof text) != 0) {
            memcpy(slotTexts[i], text, sizeof text);
            if (FeObject* o = button(FIRSTSLOT + (uint32_t)i))
                FEOBJ_setRedraw(o);
        }
        if (FeObject* o = button(FIRSTSLOT + (uint32_t)i))
            o->literalText = slotTexts[i];
    }
}

void highlightnew()
{
    // Starts on the new user button when a slot is free, otherwise on delete, since all four slots
    // are then taken.
    P.highlighted = FE_firstFreeProfile(TABLE) >= 0 ? NEWUSER : DELETE;
}

// The next used slot from b in the direction (+1 down, -1 up), wrapping.
uint32_t nextused(uint32_t b, int step)
{
    // Adding SLOTS keeps the remainder from going negative: from button 4 upwards, (0 - 1 + 4) % 4
    // is 3, so button 7 is tried first. The fourth try is the starting slot itself, and with no
    // used slot b comes back unchanged.
    int s = (int)b - (int)FIRSTSLOT;
    for (int i = 0; i < SLOTS; i++) {
        s = (s + step + SLOTS) % SLOTS;
        if (FE_isProfileUsed(TABLE, s))
            return FIRSTSLOT + (uint32_t)s;
    }
    return b;
}

// The next enabled action button from b in the direction, wrapping.
uint32_t nextaction(uint32_t b, int step)
{
    int a = (int)b;
    for (int i = 0; i < (int)FIRSTSLOT; i++) {
        a = (a + step + (int)FIRSTSLOT) % (int)FIRSTSLOT;
        if (P.enabled[a])
            return (uint32_t)a;
    }
    return b;
}

void move(uint32_t e)
{
    if (P.highlighted >= FIRSTSLOT || P.subMode == 1) {
        if (e & UP)
            P.highlighted = nextused(P.highlighted, -1);
        if (e & DOWN)
            P.highlighted = nextused(P.highlighted, 1);
        // Goes to the action button in the same row, or to the nearest enabled one above it,
        // wrapping. From button 6 it tries 2, then 1, 0 and 3. Leaving the slot column is barred
        // while a slot to delete is being chosen.
        if ((e & LEFT) && P.subMode != 1 && P.highlighted >= FIRSTSLOT) {
            uint32_t a = P.highlighted - FIRSTSLOT;
            for (int i = 0; i < (int)FIRSTSLOT && !P.enabled[a]; i++)
                a = (a + FIRSTSLOT - 1) % FIRSTSLOT;
            if (P.enabled[a])
                P.highlighted = a;
        }
    } else if (P.subMode == 0) {
        if (e & UP)
            P.highlighted = nextaction(P.highlighted, -1);
        if (e & DOWN)
            P.highlighted = nextaction(P.highlighted, 1);
        // The search begins one place before the same row so that row is tested first: from button
        // 1 it passes 4, and the step down tries button 5.
        if ((e & RIGHT) && FE_firstUsedProfile(TABLE) >= 0)
            P.highlighted = nextused(P.highlighted + FIRSTSLOT - 1, 1);
    }
}

// The first panel button under the mouse the sub-mode lets count.
int pointedbutton()
{
    // The mouse hook may be unset, so it is checked before the loop calls it.
    if (!FE_mouseFlag || !fehooks.mouseOverObject)
        return -1;
    for (uint32_t b = 0; b < FE_PANELBUTTONS; b++) {
        const bool counts = P.subMode == 1 ? slotused(b) : P.enabled[b] != 0;
        FeObject* o = button(b);
        if (counts && o && fehooks.mouseOverObject(o))
            return (int)b;
    }
    return -1;
}

void resetkeyboard()
{
    // The base position is taken only while baseX is -1 and reused for later entries, as
    // FE_placeKeyCursor works out the cursor's place from it together with the column and row.
    if (P.baseX == -1)
        FE_takeKeyCursorBase(&P.baseX, &P.baseY);
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 1);
    P.initialsLength = 0;
    memset(P.initials, 0, sizeof P.initials);
}

// The common way out of initials entry: back to choosing, with the result left for the owning
// screen and the key navigation that PROFILE_beginNameEdit turned off restored.
void hidekeyboard(uint8_t result)
{
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_setControllerOffset(FE_KEYBOARDSLOT, 0, 0);
    P.state = FE_PANELCHOOSING;
    P.row = P.column = 0;
    PROFILE_nameEditResult = result;
    FE_setKeyNavigation(1);
}

void choose(uint32_t b)
{
    if (P.subMode == 1) {
        if (!slotused(b))
            return;
        P.deleteTarget = b - FIRSTSLOT;
        P.state = FE_PANELDIALOG;
        // Leaves the rest to choosing(), which acts on sub-mode 2 once FE_userPanelTick no longer
        // finds a dialog showing.
        P.subMode = 2;
        refreshlooks();
        // Despite its name, a nonzero deleteKeep means that the profile is cleared.
        P.deleteKeep = FE_showStringDialog(STR_DELETE, DELETEFLAGS) == 1;
        P.state = FE_PANELCHOOSING;
        return;
    }
    if (!P.enabled[b])
        return;
    if (b == NEWUSER) {
        const int slot = FE_firstFreeProfile(TABLE);
        if (slot < 0)
            return;
        // The slot is claimed before its name exists; cancelling the entry in initials() releases
        // it again.
        FE_setProfileInUse(TABLE, slot, 1);
        trace("new", slot);
        P.highlighted = FIRSTSLOT + (uint32_t)slot;
        PROFILE_beginNameEdit(slot);
    } else if (b == DELETE) {
        if (FE_firstUsedProfile(TABLE) >= 0) {
            P.subMode = 1;
            P.highlighted = FIRSTSLOT + (uint32_t)FE_firstUsedProfile(TABLE);
        }
    } else {
        trace("choose", (int)b);
        // The choice is sent before FE_closeUserPanel sends its own closing message. The value is
        // the button number, so profile 0 is sent as 4.
        FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION2, b);
        FE_closeUserPanel();
    }
}

void choosing()
{
    if (P.subMode == 2) {
        P.subMode = 0;
        if (P.deleteKeep) {
            FE_clearProfile(TABLE, (int)P.deleteTarget);
            trace("delete", (int)P.deleteTarget);
            FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION1, P.deleteTarget);
        }
        P.highlighted = FE_firstUsedProfile(TABLE) < 0 ? NEWUSER : DELETE;
        // The deletion changed which buttons are usable, and pointedbutton() and move() below read
        // the enabled flags in this same call.
        refreshenables();
    }
    const uint32_t e = FE_takePadEdges();
    const int pointed = pointedbutton();
    if (pointed >= 0)
        P.highlighted = (uint32_t)pointed;
    move(e);
    const bool back = (e & BACK) || FE_getMouseCode(1) == MOUSECLICKED;
    // Back wins over select when both arrive together. A click counts only over a usable button,
    // while a pad select acts on whatever is highlighted.
    if (!back && ((e & SELECT) || (pointed >= 0 && FE_getMouseCode(0) == MOUSECLICKED))) {
        // Clears the click before acting on it, so it is not read again as a key press if the
        // choice opens the keyboard.
        FE_setMouseCode(0, 0);
        choose(P.highlighted);
    } else if (back) {
        // While a slot to delete is being chosen, back only leaves that mode; otherwise it closes
        // the panel.
        if (P.subMode == 1) {
            P.subMode = 0;
            P.highlighted = DELETE;
        } else {
            FE_closeUserPanel();
        }
    }
    if (P.state != FE_PANELCLOSED)
        refreshlooks();
}

// Another used slot already has these initials.
bool taken()
{
    // The slot being named is already marked in use, so it must be skipped. The comparison covers
    // three characters and is case-sensitive.
    for (int i = 0; i < SLOTS; i++) {
        if (i == (int)P.namingSlot || !FE_isProfileUsed(TABLE, i))
            continue;
        char name[4];
        FE_getProfileName(TABLE, i, name);
        if (strncmp(name, P.initials, 3) == 0)
            return true;
    }
    return false;
}

// An empty or duplicate entry only raises a dialog; the state stays on initials, so typing goes on
// with the same letters afterwards.
void finish()
{
    if (P.initialsLength == 0) {
        FE_showStringDialog(STR_NOINITIALS, INITIALSFLAGS);
    } else if (taken()) {
        FE_showStringDialog(STR_TAKEN, INITIALSFLAGS);
    } else {
        FE_setProfileName(TABLE, (int)P.namingSlot, P.initials);
        FE_tracePanel("initials", P.initials);
        hidekeyboard(ACCEPTED);
    }
}

void initials()
{
    const int32_t column = P.column, row = P.row;
    bool pointed = false, typed = false;
    // A key number counts along the rows, so the remainder gives the column and the quotient the
    // row.
    if (const int k = FE_keyUnderMouse(0); k >= 0) {
        P.column = k % FE_KEYCOLUMNS, P.row = k / FE_KEYCOLUMNS;
        pointed = true;
    }
    uint32_t moves = 0;
    if (!FE_settleTypedKeys(&P.settling) && FE_keyReady()) {
        const uint32_t code = FE_takeKey();
        if (const int k = FE_typedKey(code, 0); k >= 0) {
            P.column = k % FE_KEYCOLUMNS, P.row = k / FE_KEYCOLUMNS;
            typed = true;
        }
        moves = FE_typedPad(code);
    }
    // Typed keys that act as pad presses join the pad's own. The cursor moves before select is
    // tested, so a direction and select together take the key moved to.
    const uint32_t e = FE_takePadEdges() | moves;
    FE_moveKeyCursor(e, &P.column, &P.row);
    if ((e & SELECT) || (pointed && FE_getMouseCode(0) == MOUSECLICKED) || typed) {
        const char key = FE_keyAt(P.column, P.row);
        if (key == FE_KEYFINISH) {
            finish();
        } else if (key == FE_KEYDELETE) {
            if (P.initialsLength > 0)
                P.initials[--P.initialsLength] = 0;
        } else if (P.initialsLength < 3) {
            // Three letters at most; the fourth byte keeps the terminating zero, and further
            // letters are ignored.
            P.initials[P.initialsLength++] = key;
            P.initials[P.initialsLength] = 0;
        }
    } else if (e & BACK) {
        // Released before highlightnew() runs, so that the freed slot makes new user the
        // highlighted button.
        FE_setProfileInUse(TABLE, (int)P.namingSlot, 0);
        trace("cancel", (int)P.namingSlot);
        hidekeyboard(CANCELLED);
        highlightnew();
    }
    // finish() or a cancel may have left the entry, and then the cursor is not placed.
    if (P.state == FE_PANELINITIALS) {
        const bool moved = P.column != column || P.row != row;
        FE_placeKeyCursor(P.baseX, P.baseY, P.column, P.row, moved);
        if (moved) {
            const char at[2] = {FE_keyAt(P.column, P.row), 0};
            FE_tracePanel("cursor", at);
        }
    }
    refreshtexts();
    refreshlooks();
}

} // namespace

// Does not set the remembered control slot, the skipped frame or the input lock;
// FE_openUserPanelFor adds those.
void FE_openUserPanel(int padIndex)
{
    FE_setControllerEnabled(FE_PANELSLOT, 1);
    FE_playSound(SOUNDSHOW, 0);
    P.state = FE_PANELCHOOSING;
    P.subMode = 0;
    trace("open", padIndex);
    highlightnew();
    refreshtexts();
    refreshlooks();
}

void FE_openUserPanelFor(int controllerSlot)
{
    // Must be read before the next line replaces it; FE_closeUserPanel puts it back.
    P.rememberedSlot = FE_getControlSlot();
    FE_setControlSlot(controllerSlot);
    P.skip = 1;
    FE_openUserPanel(controllerSlot);
    FE_disableInput();
}

void FE_openUserPanelHere()
{
    FE_openUserPanelFor(FE_getControlSlot());
}

void FE_closeUserPanel()
{
    FE_setControlSlot(P.rememberedSlot);
    FE_setControllerEnabled(FE_PANELSLOT, 0);
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_setControllerOffset(FE_KEYBOARDSLOT, 0, 0);
    FE_playSound(SOUNDSHOW, 0);
    P.state = FE_PANELCLOSED;
    FE_tracePanel("close", "-");
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION3, 0);
    FE_enableInput();
}

uint32_t FE_getUserPanelState()
{
    return P.state;
}

void FE_userPanelTick()
{
    if (P.state == FE_PANELCLOSED)
        return;
    if (P.skip) {
        P.skip = 0;
        return;
    }
    // Done before the dialog test, so the slot texts stay current even while a dialog holds up
    // input.
    refreshtexts();
    if (dialogopen())
        return;
    if (P.state == FE_PANELCHOOSING)
        choosing();
    else if (P.state == FE_PANELINITIALS)
        initials();
}

void PROFILE_beginNameEdit(int slot)
{
    FE_disableInput();
    FE_dropKey();
    P.state = FE_PANELINITIALS;
    P.row = P.column = 0;
    P.namingSlot = (uint32_t)slot;
    P.settling = 1;
    FE_initKeyboardKeys();
    // Clears the old initials and makes sure the base position is known before the cursor is
    // placed with it below.
    resetkeyboard();
    FE_setControllerOffset(FE_KEYBOARDSLOT, KEYBOARDSHIFT, 0);
    FE_setKeyNavigation(0);
    FE_placeKeyCursor(P.baseX, P.baseY, 0, 0, 0);
    refreshtexts();
    refreshlooks();
}

// Despite its name, this runs one step of the entry, which ends only if that step accepts or
// cancels.
void PROFILE_endNameEdit()
{
    if (P.state == FE_PANELINITIALS && !dialogopen())
        initials();
}

const char* PROFILE_getNameEditBuffer()
{
    // This is the live buffer: it changes with each key and is cleared when the next entry begins.
    return P.initials;
}

const char* FE_userSlotText(int slot)
{
    return slot >= 0 && slot < SLOTS ? slotTexts[slot] : "";
}

void FE_resetUserPanel()
{
    P = UserPanel{};
    P.baseX = P.baseY = -1;
    P.rememberedSlot = 0;
    PROFILE_nameEditResult = 0;
    memset(slotTexts, 0, sizeof slotTexts);
}
