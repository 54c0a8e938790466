// The main menu and its saved-competition chooser.
#include "Frontend/screens/fesc01.h"

#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/fehilite.h"
#include "Frontend/fehooks.h"
#include "Frontend/fekeyb.h"
#include "Frontend/femain.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/fesettings.h"
#include "Frontend/fetrace.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/screens/fesc03.h"
#include "cmn/ticks.h"
#include "database/loadsave.h"
#include "database/matchside.h"
#include "database/tourn.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/rand.h"

namespace {

// Runs the main menu and, over it, a chooser for two saved seasons or two saved cups. FESC01 takes
// the messages: selecting BT02 or BT03 opens the chooser for that kind, and each screen tick then
// runs one step of it: picking a row, typing a name or answering the delete question. A step hands
// over by writing L->step; the next frame sees the change against S.laststep and lets the new step
// set itself up. L is fetched again for each message and can be null, while S is static and keeps
// its values.
enum : int {
    STR_QUIT = 270, STR_SAVE = 444, STR_NEWSEASON = 275, STR_NEWCUP = 294, STR_NONAME = 442, STR_SAMENAME = 443,
};
constexpr int QUITFLAGS = 35, SAVEFLAGS = 3, REFUSEFLAGS = 4;
constexpr int NAMEMAX = 10;
constexpr int CHOOSERSLOT = 3, QUESTIONSLOT = 5;
constexpr int SOUNDOPEN = 7, SOUNDKEY = 10;
constexpr int ROWS = 4;
constexpr int KIND_SEASON = 1, KIND_CUP = 2;
enum : uint32_t { UP = 0x1, DOWN = 0x2, RIGHT = 0x4, LEFT = 0x8, SELECT = 0x10, BACK = 0x20 };
// The mouse codes: a button let go this frame.
constexpr int MOUSERELEASED = 4;
// DELETEANSWERED is set when the question opens, not when it is answered, so the first rowstep
// afterwards knows that an answer is waiting.
enum : int { CHOOSE = 0, CHOOSEDELETE = 1, DELETEANSWERED = 2 };
enum : int { CLOSED = 0, ROWSTEP = 1, NAMESTEP = 2, QUESTIONSTEP = 3 };

// "SC01 Overlay Locals".
struct ChooserLocals {
    int32_t column, row;
    int32_t selected;
    int32_t step;
    uint32_t input[4], newly[4], previous[4];
    int32_t length, naming, controller;
    int32_t answer, deleting;
    char name[NAMEMAX + 1];
    int32_t answered, kind;
    uint16_t used;
};
ChooserLocals* L;

// The screen's own words beyond the block.
struct {
    int submode;
    bool cursorSeen;            // the keyboard cursor's base taken
    int32_t baseX, baseY;
    int laststep;               // the step run by the frame before
    bool questionOpen;
    char slotText[2][16];
    char empty[1];
    uint16_t lastMode;          // the game mode when the menu was last left
    bool toEditor;
    uint32_t settling;          // typed keys wait for the select that opened the keyboard
} S;

const uint32_t ROWIDS[ROWS] = {FEOBJ_id("BT21"), FEOBJ_id("BT22"), FEOBJ_id("BT23"), FEOBJ_id("BT24")};

FeObject* find(uint32_t id)
{
    return FEOBJ_findObject(id);
}

void setgoto(uint32_t button, const char* screen)
{
    if (FeObject* b = find(button))
        b->f.gotoId = screen ? FE_makeId(screen) : 0;
}

bool mouseon()
{
    return FE_mouseFlag && fehooks.mouseOverObject && !FEMOUSE_isCursorHidden();
}

bool over(uint32_t id)
{
    const FeObject* o = find(id);
    return o && mouseon() && fehooks.mouseOverObject(o);
}

// ---- The save image's slots ----

const CompetitionStateBlock* slotstate(int kind, int slot)
{
    const SaveImage* image = LOADSAVE_getImage();
    if (!image || slot < 0 || slot > 1)
        return nullptr;
    if (kind == KIND_SEASON)
        return image->seasons[slot].inUse ? &image->seasons[slot].state : nullptr;
    return image->cups[slot].inUse ? &image->cups[slot].state : nullptr;
}

int countused()
{
    return (slotstate(L->kind, 0) ? 1 : 0) + (slotstate(L->kind, 1) ? 1 : 0);
}

// A used slot's name: never more than its 10 bytes.
void slottexts()
{
    for (int slot = 0; slot < 2; slot++) {
        char* text = S.slotText[slot];
        text[0] = 0;
        // The slot being named shows the letters typed so far instead of its saved name. Ten
        // characters, the line feed and the terminator take 12 of the 16 bytes.
        if (L->step == NAMESTEP && L->naming == slot)
            snprintf(text, sizeof S.slotText[slot], "%.10s\n", L->name);
        else if (const CompetitionStateBlock* st = slotstate(L->kind, slot))
            snprintf(text, sizeof S.slotText[slot], "%.10s\n", (const char*)st->name);
        if (FeObject* o = find(ROWIDS[slot + 1])) {
            o->literalText = text[0] ? text : S.empty;
            FEOBJ_setRedraw(o);
        }
    }
}

// Row 0 starts a new competition and needs a free slot, rows 1 and 2 need a saved one, and row 3
// starts deleting and needs something to delete. While a slot to delete is being picked, only the
// used slots remain.
bool available(int row)
{
    switch (row) {
    case 0:
        return L->used < 2 && S.submode != CHOOSEDELETE;
    case 1:
    case 2:
        return slotstate(L->kind, row - 1) != nullptr;
    case 3:
        return L->used >= 1 && S.submode != CHOOSEDELETE;
    default:
        return false;
    }
}

// ---- Input ----

void takeinput()
{
    L->previous[0] = ~L->input[0];
    L->input[0] = FE_takePadEdges();
    L->newly[0] = L->input[0] & L->previous[0];
}

bool leftclick()
{
    return mouseon() && FE_getMouseCode(0) == MOUSERELEASED;
}

bool rightclick()
{
    return mouseon() && FE_getMouseCode(1) == MOUSERELEASED;
}

// ---- Looks ----

void look(uint32_t id, const char* bank, const char* shape, const char* colour)
{
    FeObject* o = find(id);
    if (!o)
        return;
    const uint32_t b = FE_packCode(bank), s = FE_packCode(shape);
    if (o->f.shape != s || o->f.shapeFile != b) {
        o->f.shape = s;
        o->f.shapeFile = b;
        FEOBJ_setRedraw(o);
    }
    FE_setTextColour(o, colour);
}

// The order of the tests decides the look: the slot being named first, then the selected row, then
// rows that cannot be chosen, then the normal looks.
void drawrows()
{
    // The submode is already DELETEANSWERED while the question is up, so the step is tested as
    // well to keep the delete highlight.
    const bool active = S.submode == CHOOSEDELETE || L->step == QUESTIONSTEP;
    for (int row = 0; row < ROWS; row++) {
        const uint32_t id = ROWIDS[row];
        const bool slotrow = row == 1 || row == 2;
        if (L->step == NAMESTEP && slotrow && L->naming == row - 1)
            look(id, "CL01", "yw01", "blak");
        else if (row == L->selected && L->step != NAMESTEP)
            active ? look(id, "BUTT", "BZ00", "wite") : look(id, "CL01", "yw01", "blak");
        else if (!available(row) && !(row == 3 && S.submode == CHOOSEDELETE))
            look(id, "CL01", "ta02", "blak");
        else if (slotrow)
            look(id, "CL01", "wh01", "blak");
        else
            look(id, "BUTT", "BZ01", "wite");
    }
}

// ---- Step 1: choosing a row ----

uint32_t chooserbutton()
{
    return L->kind == KIND_SEASON ? FEOBJ_id("BT02") : FEOBJ_id("BT03");
}

// A failed restore leaves the chooser as it was; the entry markers and match sides are touched
// only once the competition has been restored.
void continuesaved(int slot)
{
    const int restored = L->kind == KIND_SEASON ? LOADSAVE_restoreSeason(slot, 1) : LOADSAVE_restoreCustomCup(slot);
    if (!restored)
        return;
    FE_gameSetup.entryMarkers[0] = 2;
    FE_gameSetup.entryMarkers[1] = 1;
    MATCHSIDE_clear();
    FE_changeScreen("SC10");
}

// Takes slot 0 if it is free, else slot 1: with slot 0 used, naming becomes 1 and selected 2. Row
// 0 must be available, or slot 1 would be taken although it is used. The key board itself is set
// up by namestep on the next frame.
void startnaming()
{
    const int slot = slotstate(L->kind, 0) ? 1 : 0;
    L->step = NAMESTEP;
    L->column = L->row = 0;
    L->length = 0;
    L->naming = slot;
    L->selected = slot + 1;
}

// In delete mode a slot row only opens the question; the slot number waits in L->deleting until
// rowstep reads the answer.
void choosesel(int row)
{
    if (S.submode == CHOOSEDELETE) {
        if (row == 1 || row == 2) {
            L->deleting = row - 1;
            L->step = QUESTIONSTEP;
            S.submode = DELETEANSWERED;
        }
        return;
    }
    if (row == 0) {
        startnaming();
    } else if (row == 3) {
        S.submode = CHOOSEDELETE;
        // Starts on the first used slot; row 3 is available only with at least one used, so if
        // slot 0 is empty slot 1 is not.
        L->selected = slotstate(L->kind, 0) ? 1 : 2;
    } else {
        continuesaved(row - 1);
    }
}

void rowstep(ScreenState* screen, bool first)
{
    // With the second sample below, a button still held from the step before is in both and does
    // not act on a row.
    if (first)
        takeinput();
    // Back from the question: answer 0 is yes and deletes the slot. The count and texts are
    // refreshed at once, because the row tests below depend on them. Either answer also ends
    // delete mode.
    if (S.submode == DELETEANSWERED) {
        S.submode = CHOOSE;
        if (L->answered && L->answer == 0) {
            L->selected = 0;
            if (SaveImage* image = LOADSAVE_getImage())
                L->kind == KIND_SEASON ? LOADSAVE_deleteSeasonSlot(image, L->deleting)
                                       : LOADSAVE_deleteCupSlot(image, L->deleting);
            L->used = (uint16_t)countused();
            slottexts();
        }
        L->answered = 0;
    }
    // Pointing at an available row selects it, and a click counts only while pointing at one, so a
    // click elsewhere does nothing.
    bool pointed = false;
    for (int row = 0; row < ROWS; row++)
        if (available(row) && over(ROWIDS[row])) {
            L->selected = row;
            pointed = true;
        }
    takeinput();
    const uint32_t newly = L->newly[0];
    if (newly & UP) {
        // Unavailable rows are stepped over and the ends do not wrap. With only slot 1 used, Up
        // from row 2 passes the empty row 1 and lands on row 0.
        const int top = S.submode == CHOOSEDELETE || L->used >= 2 ? 1 : 0;
        for (int row = L->selected - 1; row >= top; row--)
            if (available(row)) {
                L->selected = row;
                break;
            }
    }
    if (newly & DOWN) {
        for (int row = L->selected + 1; row < ROWS; row++) {
            if (row == 3 && (S.submode == CHOOSEDELETE || L->used == 0))
                break;
            if (available(row)) {
                L->selected = row;
                break;
            }
        }
    }
    if ((newly & BACK) || rightclick()) {
        // The first Back only leaves delete mode; the next one closes the chooser.
        if (S.submode == CHOOSEDELETE) {
            S.submode = CHOOSE;
        } else {
            const uint32_t button = chooserbutton();
            // Closing goes through the button's own message, which FESC01 answers with
            // closechooser, so nothing here may go on using the step.
            FE_sendMessage(screen, FEMSG_BUTTON_UNSELECTED, button);
            FEOBJ_unselect(button);
            return;
        }
    } else if (((newly & SELECT) || (pointed && leftclick())) && available(L->selected)) {
        choosesel(L->selected);
    }
}

// ---- Step 2: the name ----

bool blankname()
{
    for (int i = 0; i < L->length; i++)
        if (L->name[i] != ' ')
            return false;
    return true;
}

// Only the other slot of the same kind is compared, so a season and a cup may share a name. Upper
// and lower case differ.
bool nametaken()
{
    const CompetitionStateBlock* other = slotstate(L->kind, 1 - L->naming);
    return other && strncmp((const char*)other->name, L->name, NAMEMAX) == 0;
}

// Undoes the controller and key navigation changes made by namestep's first frame, so each way out
// of naming has to call it.
void endnaming()
{
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_setKeyNavigation(1);
}

// Both refusals return with the step still NAMESTEP, so the player goes on with the letters
// already typed.
void finishname()
{
    if (blankname()) {
        FE_showStringDialog(STR_NONAME, REFUSEFLAGS);
        return;
    }
    if (nametaken()) {
        FE_showStringDialog(STR_SAMENAME, REFUSEFLAGS);
        return;
    }
    // Clearing first removes the tail of a longer earlier name, as the copy brings only L->length
    // bytes and no terminator.
    memset(tournstate.name, 0, sizeof tournstate.name);
    memcpy(tournstate.name, L->name, (size_t)L->length);
    tournstate.saveSlot = (uint8_t)L->naming;
    FE_seedNewCompetition();
    MATCHSIDE_clear();
    const bool season = L->kind == KIND_SEASON;
    endnaming();
    FE_changeScreen(season ? "SC50" : "SC55");
}

// One key of the board; true when the screen was left.
bool typekey(char key)
{
    if (key == FE_KEYDELETE) {
        if (L->length > 0)
            L->name[--L->length] = 0;
    } else if (key == FE_KEYFINISH) {
        finishname();
        // Left for the new competition's first screen: the block is gone.
        return !L || L->step != NAMESTEP;
    } else if (key && L->length < NAMEMAX && !(key == ' ' && L->length == 0)) {
        L->name[L->length++] = key;
        L->name[L->length] = 0;
    }
    return false;
}

void namestep(bool first)
{
    // The base is taken once per visit, before the cursor is first placed here, so that later
    // placements all count from the same point.
    if (!S.cursorSeen) {
        FE_takeKeyCursorBase(&S.baseX, &S.baseY);
        S.cursorSeen = true;
    }
    if (first) {
        FE_setControllerEnabled(FE_KEYBOARDSLOT, 1);
        FE_playSound(SOUNDOPEN, 0);
        memset(L->name, 0, sizeof L->name);
        L->length = 0;
        FE_setKeyNavigation(0);
        S.settling = 1;
        // The select that opened the board may have typed its own key.
        while (FE_keyReady())
            FE_takeKey();
        takeinput();
    }
    // Kept to tell at the end whether mouse, typing or pad moved the cursor, which is when the key
    // sound plays.
    const int32_t column = L->column, row = L->row;
    bool chosen = false;
    if (mouseon()) {
        const int k = FE_keyUnderMouse(0);
        if (k >= 0) {
            // Keys are numbered row by row, so the remainder is the column and the quotient the
            // row. The key FE_KEYCOLUMNS itself is column 0 of row 1.
            L->column = k % FE_KEYCOLUMNS, L->row = k / FE_KEYCOLUMNS;
            chosen = leftclick();
        }
    }
    uint32_t moves = 0;
    // One typed key is taken per frame. A key found on the board moves the cursor there and counts
    // as chosen; the pad bits it stands for join the real pad's below.
    if (!FE_settleTypedKeys(&S.settling) && FE_keyReady()) {
        const uint32_t code = FE_takeKey();
        FEMOUSE_showCursor();
        const int k = FE_typedKey(code, 0);
        if (k >= 0) {
            L->column = k % FE_KEYCOLUMNS, L->row = k / FE_KEYCOLUMNS;
            chosen = true;
        }
        moves = FE_typedPad(code);
    }
    takeinput();
    const uint32_t newly = L->newly[0] | moves;
    // The move comes before the select test, so a direction and a select in the same frame type
    // the key moved to.
    FE_moveKeyCursor(newly & (UP | DOWN | LEFT | RIGHT), &L->column, &L->row);
    // Back drops the typed name: nothing has been written to tournstate yet, and the slot row
    // shows its saved text again once the step changes.
    if ((newly & BACK) || rightclick()) {
        L->step = ROWSTEP;
        endnaming();
        FE_playSound(SOUNDOPEN, 0);
        L->selected = 0;
        return;
    }
    // True means the screen may be gone and L null, so the function must end without touching it.
    if (((newly & SELECT) || chosen) && typekey(FE_keyAt(L->column, L->row)))
        return;
    FE_placeKeyCursor(S.baseX, S.baseY, L->column, L->row, 0);
    if (L->column != column || L->row != row)
        FE_playSound(SOUNDKEY, 0);
}

// ---- Step 3: the delete question ----

void questionlook()
{
    const uint32_t yes = FEOBJ_id("YE01"), no = FEOBJ_id("NO01");
    const uint32_t chosen = L->answer == 0 ? yes : no;
    look(yes, "BUTT", L->answer == 0 ? "BZ00" : "BZ01", "wite");
    look(no, "BUTT", L->answer == 0 ? "BZ01" : "BZ00", "wite");
    FeObject* cursor = find(FEOBJ_id("SB03"));
    const FeObject* button = find(chosen);
    if (cursor && button) {
        // The cursor sits 3 left of and 4 above the chosen button, held at 0: x 40 gives 37, but x
        // 2 gives 0, where the unsigned 16-bit value would otherwise wrap to 65535.
        const uint16_t x = (uint16_t)(button->f.x >= 3 ? button->f.x - 3 : 0);
        const uint16_t y = (uint16_t)(button->f.y >= 4 ? button->f.y - 4 : 0);
        if (cursor->f.x != x || cursor->f.y != y) {
            cursor->f.x = x;
            cursor->f.y = y;
            FEOBJ_setRedraw(cursor);
        }
    }
}

// Starts on No, so a quick select deletes nothing. The pad is read after the mouse and wins within
// a frame, but a pointer resting on a button sets the answer again in the next.
void questionstep(bool first)
{
    if (first) {
        FE_setControllerEnabled(QUESTIONSLOT, 1);
        L->answer = 1;
        S.questionOpen = true;
        takeinput();
    }
    bool pointed = false;
    if (over(FEOBJ_id("YE01")))
        L->answer = 0, pointed = true;
    else if (over(FEOBJ_id("NO01")))
        L->answer = 1, pointed = true;
    takeinput();
    const uint32_t newly = L->newly[0];
    if (newly & LEFT)
        L->answer = 0;
    if (newly & RIGHT)
        L->answer = 1;
    if ((newly & SELECT) || (pointed && leftclick())) {
        FE_setControllerEnabled(QUESTIONSLOT, 0);
        S.questionOpen = false;
        L->step = ROWSTEP;
        // Nothing is deleted here; rowstep does it on the next frame when it finds answered set.
        L->answered = 1;
        FE_traceDialog("delete", L->answer);
        return;
    }
    questionlook();
}

// ---- The chooser ----

void openchooser(ScreenState* screen, int kind)
{
    if (!L)
        return;
    FE_playSound(SOUNDOPEN, 0);
    // Two samples in a row keep the select that opened the chooser from also picking a row in the
    // rowstep call below.
    takeinput();
    takeinput();
    // Must be matched by FE_enableInput, which closechooser and leave both call.
    FE_disableInput();
    FE_setControllerEnabled(CHOOSERSLOT, 1);
    L->step = ROWSTEP;
    L->controller = 0;
    L->kind = kind;
    FEOBJ_textId(ROWIDS[0], (uint16_t)(kind == KIND_SEASON ? STR_NEWSEASON : STR_NEWCUP));
    L->used = (uint16_t)countused();
    // With both slots used a new competition is not possible, so the first saved one is selected
    // instead.
    L->selected = L->used == 2 ? 1 : 0;
    S.submode = CHOOSE;
    // Matches L->step, so the next frame does not treat the row step as newly entered; its first
    // run is made right here.
    S.laststep = ROWSTEP;
    slottexts();
    rowstep(screen, false);
    if (L && L->step != CLOSED)
        drawrows();
}

// A second call finds the step CLOSED and does nothing. The step is cleared last because the
// naming test and the guard read it.
void closechooser(ScreenState* screen)
{
    if (!L || L->step == CLOSED)
        return;
    FE_playSound(SOUNDOPEN, 0);
    if (L->step == NAMESTEP)
        endnaming();
    FE_setControllerEnabled(QUESTIONSLOT, 0);
    FE_setHighlight(screen, chooserbutton());
    FE_setControllerEnabled(CHOOSERSLOT, 0);
    FE_enableInput();
    L->step = CLOSED;
}

void chooserframe(ScreenState* screen)
{
    if (!L || L->step == CLOSED)
        return;
    // Repeated every frame, so no menu button stays highlighted behind the chooser.
    FE_setHighlight(screen, 0);
    slottexts();
    // The step waits while a dialog is up, and S.laststep is left alone so a pending first frame
    // is not lost.
    if (FE_dialogShowing())
        return;
    L->used = (uint16_t)countused();
    // A step set during one frame first runs in the next: rowstep writes NAMESTEP, laststep still
    // holds ROWSTEP, and namestep gets first as true once.
    const bool first = S.laststep != L->step;
    S.laststep = L->step;
    switch (L->step) {
    case ROWSTEP:
        rowstep(screen, first);
        break;
    case NAMESTEP:
        namestep(first);
        break;
    case QUESTIONSTEP:
        questionstep(first);
        break;
    default:
        break;
    }
    // The step may have closed the chooser or left the screen, so L is tested again. The texts are
    // renewed to show a letter typed in this frame.
    if (L && L->step != CLOSED) {
        slottexts();
        drawrows();
    }
}

// ---- Entry, leaving, quitting ----

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setSettingsField(FE_modeSettings(MODESET_SEASON), MSF_KEEP, 0);
    FE_setSettingsField(FE_modeSettings(MODESET_CUSTOMCUP), MSF_KEEP, 0);
    FE_setHighlight(screen, FEOBJ_id("BT01"));
    FE_screenInit(screen, message, parameter, nullptr);
    // BT02 opens the chooser, so it must not lead to a screen of its own.
    setgoto(FEOBJ_id("BT02"), nullptr);
    // These defaults are set only until the marker is stored; later visits keep what the player
    // has chosen.
    if (FE_firstRunMarker != FE_FIRSTRUNMARKER) {
        FE_gameOptions(1)->option48 = 2;
        FE_gameOptions(1)->option50 = 0;
        matchsettings.dayornight = 1;
        FE_firstRunMarker = FE_FIRSTRUNMARKER;
    }
    FE_setFlagOff();
    matchsettings.stadiumindex = 1;
    FE_gameOptions(2)->stadium = 1;
    FE_initMatchSettings();
    FE_applyMatchSettings();
    FE_storeMatchSettings();
    if (L) {
        L->step = CLOSED;
        FE_initKeyboardKeys();
    }
    S.submode = CHOOSE;
    S.laststep = CLOSED;
    S.questionOpen = false;
    S.cursorSeen = false;
    FE_setBackdropFile(FE_packCode("BKMN"));
    S.toEditor = false;
    if (svc_isnetgame()) {
        static const char* const NETWORK[4] = {nullptr, "SC73", "SC74", "SC75"};
        // Link kind 2, for example, sends BT68 to SC74; a kind outside 1 to 3 leaves its goto
        // unchanged.
        const int kind = FE_getLinkKind();
        if (kind >= 1 && kind <= 3)
            setgoto(FEOBJ_id("BT68"), NETWORK[kind]);
    }
}

// A screen not listed sets known to false and returns the current mode, so leave changes neither
// the mode nor the sides for it.
uint16_t modeof(int next, bool* known)
{
    *known = true;
    switch (next) {
    case 2: case 3: case 7:
        return GAMEMODE_FRIENDLY;
    case 50: case 9:
        return GAMEMODE_SEASON;
    case 30: case 62: case 63: case 33:
        return GAMEMODE_OPTIONS;
    case 55:
        return GAMEMODE_CUSTOMCUP;
    case 13:
        return GAMEMODE_PRACTICE;
    default:
        *known = false;
        return FE_getGameMode();
    }
}

void leave(uint32_t nextId)
{
    const int next = FE_screenNumber(nextId);
    bool known = false;
    const uint16_t mode = modeof(next, &known);
    if (known) {
        FE_setGameMode(mode);
        const bool friendly = next == 2 || next == 3 || next == 7;
        // The match sides survive only from one friendly to the next; each other listed
        // destination starts with them cleared.
        if (!(friendly && S.lastMode == GAMEMODE_FRIENDLY))
            MATCHSIDE_clear();
    }
    S.lastMode = FE_getGameMode();
    FE_applyMatchSettings();
    FE_setupMode = (uint8_t)FE_getGameMode();
    SC03_forgetGround();
    const bool options = next == 30 || next == 31 || next == 33 || next == 62 || next == 63;
    FE_setMenuVariant(options ? 1 : 0);
    // The screen can be left in the middle of naming, so the keyboard state is put back here as
    // well.
    if (L && L->step == NAMESTEP)
        endnaming();
    FE_enableInput();
}

// Result 1 is the yes of both questions. Any other answer to the first stays in the menu, while
// the second decides only whether the image is saved before quitting.
int quit(ScreenState* screen)
{
    if (FE_showStringDialog(STR_QUIT, QUITFLAGS) != 1)
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    if (FE_showStringDialog(STR_SAVE, SAVEFLAGS) == 1)
        if (SaveImage* image = LOADSAVE_getImage())
            LOADSAVE_commit(image);
    FE_sendMessage(screen, FEMSG_PURGE, 0);
    FE_setExitCode(FE_EXIT_QUIT);
    return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
}

// The menu's own entries: quitting and the custom-team editor.
int menuentry(ScreenState* screen, uint32_t id)
{
    if (id == FEOBJ_id("BT40"))
        return quit(screen);
    if (id == FEOBJ_id("BT45")) {
        // Only a flag is raised; the next screen tick makes the change to SC34, and without custom
        // teams nothing happens.
        S.toEditor = FE_customTeamsExist() != 0;
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    }
    return 0;
}

bool chooseropen()
{
    return L && L->step != CLOSED;
}

} // namespace

void FE_seedNewCompetition()
{
    const uint32_t ticks = getticks() % 65535u;
    // Both factors are at most 65534, so the product is at most 4294705156 and fits 32 bits. It is
    // 0 when either factor is 0.
    FE_gameSetup.competitionSeed = ticks * (RAND_next() % 65535u);
    FE_gameSetup.seasonProgress[0] = FE_gameSetup.seasonProgress[1] = 0;
}

Sc01Chooser SC01_chooser()
{
    Sc01Chooser c{};
    if (!L)
        return c;
    c.step = L->step;
    c.selected = L->selected;
    c.kind = L->kind;
    c.submode = S.submode;
    c.column = L->column;
    c.row = L->row;
    c.name = L->name;
    c.slotText[0] = S.slotText[0];
    c.slotText[1] = S.slotText[1];
    return c;
}

// Gives 0 when there is no block, so it can be called while another screen is up.
int SC01_rowAvailable(int row)
{
    return L && available(row) ? 1 : 0;
}

int FESC01(ScreenState* screen, int message, uint32_t parameter)
{
    // Must come before the switch, because the functions below it all work through L.
    L = (ChooserLocals*)FE_screenBlock(L, "SC01 Overlay Locals", (int)sizeof(ChooserLocals), message);
    switch (message) {
    case FEMSG_PRE_ENTER:
        enter(screen, message, parameter);
        return 0;
    case FEMSG_POST_ENTER:
        FE_setTeamBadges(0, -1);
        break;
    case FEMSG_TICK_SCREEN:
        // Has to precede chooserframe, which counts the slots in the image; while there is no
        // image, each tick tries again.
        if (!LOADSAVE_getImage())
            LOADSAVE_readSaveFile();
        chooserframe(screen);
        if (S.toEditor) {
            S.toEditor = false;
            FE_changeScreen("SC34");
            return 0;
        }
        break;
    case FEMSG_EXIT:
        leave(parameter);
        break;
    case FEMSG_PURGE:
        return 0;
    case FEMSG_BUTTON_SELECTED:
    case FEMSG_MOUSE_CLICK:
        if (parameter == FEOBJ_id("BT02") || parameter == FEOBJ_id("BT03")) {
            if (!chooseropen())
                openchooser(screen, parameter == FEOBJ_id("BT02") ? KIND_SEASON : KIND_CUP);
            // Cancelled even when the chooser is already open, so the default handling never sees
            // these two buttons selected.
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        // Quit asks at once; Custom Teams leads to its own menu by its
        // goto (the editor is that menu's to offer, or a pop-up item's).
        if (message == FEMSG_BUTTON_SELECTED && !chooseropen() && parameter == FEOBJ_id("BT40"))
            return quit(screen);
        break;
    case FEMSG_BUTTON_UNSELECTED:
        if (parameter == FEOBJ_id("BT02") || parameter == FEOBJ_id("BT03"))
            closechooser(screen);
        break;
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN:
    case FEMSG_PAD_LEFT:
    case FEMSG_PAD_RIGHT:
        // While the chooser is open the pad moves its rows, keys and answers, so the menu behind
        // must not move as well.
        if (chooseropen())
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        break;
    case FEMSG_MENU_SELECTION:
        if (const int r = menuentry(screen, parameter))
            return r;
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
