// The custom teams and export screen.
#include "Frontend/screens/fesc37.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fecustom.h"
#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/fefont.h"
#include "Frontend/fehooks.h"
#include "Frontend/fekeyb.h"
#include "Frontend/femain.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fepoly.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tmng.h"
#include "system/arena.h"

namespace {

// Runs the lists of saved seasons, their human teams and the custom teams, with L->section and
// L->row saying where the player stands. Choosing a season and one of its teams points at a free
// custom slot, a second press opens the name keyboard, and finishing makes the custom team. Other
// rows delete a custom team or copy the save file to a floppy. Pad moves are worked out here and
// sent on as highlight messages, which come back through mousehighlight(), so pad and mouse share
// one position. The exit writes changed edits and exports the save file.
CustomScreenLocals* L;

enum : int {
    STR_SURE = 228, STR_ONECUP = 432, STR_BOTHCUPS = 433, STR_NOFLOPPY = 434, STR_NONAME = 442, STR_COPIED = 451,
};
constexpr int ASKFLAGS = 3, TELLFLAGS = 4;
enum : uint32_t { UP = 0x1, DOWN = 0x2, RIGHT = 0x4, LEFT = 0x8, SELECT = 0x10, BACK = 0x20 };
constexpr int SOUNDSHOW = 7;
constexpr int KEYBOARDX = 320, KEYBOARDY = 138;

// Row numbers used throughout: 0 and 1 are the seasons, 4 to 7 the season's teams, 8 to 11 the
// custom teams, 12 the delete row and 13 the copy row.
uint32_t rowid(int n)
{
    char name[16];
    snprintf(name, sizeof name, "NM%02d", n);
    return FE_makeId(name);
}

FeObject* object(const char* name)
{
    return FEOBJ_findObject(FE_makeId(name));
}

void look(uint32_t id, const char* shape, const char* colour)
{
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->f.shape = FE_makeId(shape);
        o->f.textColour = FE_makeId(colour);
        FEOBJ_setRedraw(o);
    }
}

void settext(uint32_t id, const char* text)
{
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->literalText = text;
        FEOBJ_setRedraw(o);
    }
}

bool seasonused(int slot)
{
    return L->image && slot >= 0 && slot < 2 && L->image->seasons[slot].inUse;
}

bool anyseason()
{
    return seasonused(0) || seasonused(1);
}

bool customused(int k)
{
    // The range is checked first, so a target of -1 or row 4 simply counts as unused.
    return k >= 0 && k < FE_CUSTOMTEAMS && LOADSAVE_isCustomTeamUsed(k);
}

// With false it finds the first free slot and with true the first team; -1 means there is none.
int firstcustom(bool used)
{
    for (int k = 0; k < FE_CUSTOMTEAMS; k++)
        if (customused(k) == used)
            return k;
    return -1;
}

// The row object of the section's row.
uint32_t current()
{
    switch (L->section) {
    case SC37_SEASONS: return rowid(L->row);
    case SC37_TEAMS: return rowid(4 + L->row);
    case SC37_CUSTOM:
    // Row 4 of the custom section is not a team but the delete row, "NM12".
    case SC37_DELETING: return rowid(L->row < 4 ? 8 + L->row : 12);
    case SC37_COPY: return rowid(13);
    default: return FEOBJ_id("BT04");
    }
}

// The season slots' names and their human teams, from the saved states.
void readseasons()
{
    for (int s = 0; s < 2; s++) {
        L->seasonNames[s][0] = 0;
        L->humans[s] = 0;
        if (!seasonused(s))
            continue;
        const CompetitionStateBlock& state = L->image->seasons[s].state;
        snprintf(L->seasonNames[s], sizeof L->seasonNames[s], "%.10s", (const char*)state.name);
        // Capped at four, the number of team rows on the screen and the reach of the loops that
        // read humanIds.
        const int n = state.userCount < 4 ? state.userCount : 4;
        for (int i = 0; i < n; i++)
            L->humanIds[s][i] = state.userIds[i];
        L->humans[s] = (uint16_t)n;
    }
}

void showcustomteams()
{
    // Scanned anew at each call, because making or deleting a team changes which slots are used.
    LOADSAVE_scanCustomTeams();
    for (int k = 0; k < FE_CUSTOMTEAMS; k++) {
        TeamView t;
        L->names[k][0] = 0;
        if (customused(k) && FCDB_getTeam(&t, FE_CUSTOMFIRST + k))
            snprintf(L->names[k], sizeof L->names[k], "%.31s", t.name);
        settext(rowid(8 + k), L->names[k]);
    }
}

void showseasonteams()
{
    for (int i = 0; i < 4; i++) {
        L->teamNames[i][0] = 0;
        // Rows beyond the season's human teams get an empty text, which also clears names left
        // from the other season.
        if (i < L->humans[L->slot])
            SEASON_getTeamName(L->teamNames[i], L->humanIds[L->slot][i]);
        settext(rowid(4 + i), L->teamNames[i]);
    }
}

// The pointer from the season team's row to the target slot's row.
void showpointer()
{
    // Either end may be null: with no team being pointed from, or no target, FEOBJ_pointRows gets
    // a null row.
    FeObject* a = L->pointing ? FEOBJ_findObject(rowid(4 + L->row)) : nullptr;
    FeObject* b = L->target >= 0 ? FEOBJ_findObject(rowid(8 + L->target)) : nullptr;
    FEOBJ_pointRows(object("EB01"), a, a ? a->f.x + 220 : 0, b);
}

// The section's hint and badge, the rows' looks.
void looks()
{
    const uint16_t s = L->section;
    const char* hint = s == SC37_SEASONS ? "YL01" : s == SC37_TEAMS ? (L->pointing ? "YL03" : "YL02")
                       : s == SC37_CUSTOM || s == SC37_COPY ? "YL03" : nullptr;
    for (const char* h : {"YL01", "YL02", "YL03"})
        FEOBJ_show(object(h), hint && strcmp(h, hint) == 0);
    // While this stays -1 the plain "BA01" is shown instead of "BA00".
    int badge = -1;
    if (s == SC37_TEAMS && L->row < L->humans[L->slot])
        badge = L->humanIds[L->slot][L->row];
    else if ((s == SC37_CUSTOM || s == SC37_DELETING) && L->row < 4 && customused(L->row))
        badge = FE_CUSTOMFIRST + L->row;
    if (FeObject* a = object("BA00")) {
        // A custom team shows its chosen badge if it has one, otherwise that of its base team.
        // Both come from the save image, so without an image this branch is passed over.
        if (badge >= FE_CUSTOMFIRST && L->image) {
            const CustomTeamRecord& r = L->image->customTeams[badge - FE_CUSTOMFIRST];
            FE_setBadgeShape(r.badgeOwner < FE_CUSTOMBADGES ? FE_CUSTOMFIRST + r.badgeOwner : r.badgeTeam, a, "MB");
        } else if (badge > 0) {
            FE_setBadgeShape(badge, a, "MB");
        }
        FEOBJ_show(a, badge > 0);
    }
    FEOBJ_show(object("BA01"), badge <= 0);
    const uint32_t here = current();
    for (int n : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11}) {
        // A row turns red only if it is a custom team, deletion is on and it is the current row.
        // Otherwise the current row and the pointed target are yellow: pointing at slot 2 colours
        // "NM10".
        const bool deletable = L->deleting && n >= 8 && rowid(n) == here;
        look(rowid(n), deletable ? "rd01" : rowid(n) == here || (n >= 8 && n - 8 == L->target && L->pointing)
                                                  ? "yw01"
                                                  : "wh01",
             "BLAK");
    }
    for (int n : {12, 13})
        if (FeObject* o = FEOBJ_findObject(rowid(n))) {
            o->f.textColour = FE_makeId(rowid(n) == here ? "WITE" : "BLAK");
            FEOBJ_setRedraw(o);
        }
    showpointer();
}

// Section and row must be set before the message is sent, since current() reads them. The message
// comes back to mousehighlight(), which works out the same position from the row's id.
void go(uint16_t section, int row)
{
    L->section = section;
    L->row = (uint16_t)row;
    // Through the screen, so the base handler's highlight follows.
    FE_sendMessage(FE_getScreen(), FEMSG_CHANGE_HILITE, current());
    looks();
}

// The chosen season's slot and its human teams.
void chooseseason(int slot)
{
    // Slot, section and row move together here, and showseasonteams() reads the slot, so it must
    // come last.
    L->slot = (uint16_t)slot;
    L->section = SC37_SEASONS;
    L->row = (uint16_t)slot;
    showseasonteams();
}

void copytofloppy()
{
    // The edits go into the save file first, so the copy carries the latest changes.
    LOADSAVE_storeEditsAndWrite(L->image);
    LOADSAVE_exportToFloppy(L->image);
    const int status = LOADSAVE_getStatus();
    // Any status other than these two passes without a message.
    if (status == SAVE_OK)
        FE_showStringDialog(STR_COPIED, TELLFLAGS);
    else if (status == SAVE_NOWRITE)
        FE_showStringDialog(STR_NOFLOPPY, TELLFLAGS);
}

// Custom team 81 + k deleted once the question is answered yes; the
// saved custom cups that play with it go too.
void deleteteam(int k)
{
    const int cups = FE_customTeamCups(L->image, FE_CUSTOMFIRST + k);
    // The result tells which cups are affected: 0 is none, 3 both, and any other value one, so the
    // question names what will be lost.
    const int question = cups == 0 ? STR_SURE : cups == 3 ? STR_BOTHCUPS : STR_ONECUP;
    if (FE_showStringDialog(question, ASKFLAGS) == 1) {
        FE_deleteCustomTeam(L->image, k);
        LOADSAVE_storeEdits(L->image);
        // The edits are only in the save image so far; this mark makes the exit write them.
        L->changed = 1;
    }
    // Deletion ends whether the answer was yes or no, and the highlight returns to the delete row.
    L->deleting = 0;
    showcustomteams();
    go(SC37_CUSTOM, 4);
}

// ---- The name keyboard ----

void placetextcursor()
{
    FeObject* o = FEOBJ_findObject(rowid(8 + L->target));
    FeObject* c = object("SX02");
    if (!o || !c)
        return;
    char before[SC37_FIELD + 1] = {};
    // Measures only the characters before the cursor. The zeroed buffer has one spare place for
    // the terminator, so the cursor must not exceed SC37_FIELD.
    memcpy(before, L->field, L->cursor);
    const int32_t x = o->f.x + (int16_t)o->f.textX + (FE_fontOpen() ? FE_measureTextStyle(before, o->f.textStyle) : 0);
    c->f.x = (uint16_t)(x < 639 ? x : 639);
    c->f.y = (uint16_t)(o->f.y + 1);
    FEOBJ_setRedraw(c);
}

void openkeyboard()
{
    L->keyboard = 1;
    if (FeObject* o = FEOBJ_findObject(rowid(8 + L->target))) {
        o->f.shape = FE_makeId("bk00");
        o->f.textColour = FE_makeId("BLAK");
        o->literalText = L->field;
        FEOBJ_setRedraw(o);
    }
    memset(L->field, ' ', SC37_FIELD);
    L->field[SC37_FIELD] = 0;
    L->cursor = 0;
    L->column = L->keyRow = 0;
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 1);
    FE_playSound(SOUNDSHOW, 0);
    // The offset is the distance from the keyboard's own base to the wanted place: a base x of 100
    // needs 220 to reach 320.
    FE_setControllerOffset(FE_KEYBOARDSLOT, KEYBOARDX - L->baseX, KEYBOARDY - L->baseY);
    // Drops the press that opened the keyboard, so it does not type the first key.
    FE_takePadEdges();
    // keyboardframe() takes no typed keys until FE_settleTypedKeys has finished with this flag.
    L->settling = 1;
    FE_disableInput();
    FEOBJ_show(object("SX02"), 1);
    FE_placeKeyCursor(L->baseX, L->baseY, 0, 0, 0);
    placetextcursor();
}

void closekeyboard()
{
    // Needs the target, so it must come before L->target is reset to -1 below.
    look(rowid(8 + L->target), "wh01", "BLAK");
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_playSound(SOUNDSHOW, 0);
    FE_enableInput();
    FEOBJ_show(object("SX02"), 0);
    L->keyboard = 0;
    L->pointing = 0;
    L->target = -1;
    // Puts the stored names back over the typed field: a new team appears, and after a cancel the
    // slot is empty again.
    showcustomteams();
    chooseseason(L->slot);
    FE_highlightId(FEOBJ_id("BT01"));
    FE_highlightId(current());
    looks();
}

// The typed name finished: an empty one is refused and the keyboard
// stays.
void finish()
{
    char name[SC37_FIELD + 1] = {};
    memcpy(name, L->field, (size_t)FE_fieldLength(L->field, SC37_FIELD));
    if (!name[0]) {
        FE_showStringDialog(STR_NONAME, TELLFLAGS);
        return;
    }
    L->changed = 1;
    // Until here the slot was only pointed at; this turns the chosen season team into a custom
    // team under the typed name.
    const int made = FE_makeCustomTeam(L->image, L->seasonTeam, FE_CUSTOMFIRST + L->target, name);
    char line[64];
    snprintf(line, sizeof line, "custom made %d team %d name %s", made, FE_CUSTOMFIRST + L->target, name);
    FE_traceFigures(line);
    closekeyboard();
}

void typekey(char key)
{
    FeObject* o = FEOBJ_findObject(rowid(8 + L->target));
    const int32_t room = o ? o->f.width - (int16_t)o->f.textX : 640;
    // A result of 2 means the finish key, which goes to finish() without moving the text cursor.
    if (FE_typeIntoField(L->field, SC37_FIELD, &L->cursor, key, o ? o->f.textStyle : 0, room) == 2)
        return finish();
    placetextcursor();
}

void keyboardframe(uint32_t e)
{
    // While a message is up, such as the one for an empty name, the keyboard takes no input;
    // otherwise the press that closes the message could also type a key.
    if (fehooks.dialogShowing && fehooks.dialogShowing())
        return;
    const int under = FE_keyUnderMouse(0);
    // The cursor follows the mouse only onto a different key, so resting on the same one does not
    // place it again.
    if (under >= 0 && (under % FE_KEYCOLUMNS != L->column || under / FE_KEYCOLUMNS != L->keyRow)) {
        L->column = under % FE_KEYCOLUMNS;
        L->keyRow = under / FE_KEYCOLUMNS;
        FE_placeKeyCursor(L->baseX, L->baseY, L->column, L->keyRow, 1);
    }
    if (!FE_settleTypedKeys(&L->settling) && FE_keyReady()) {
        const int k = FE_typedKey(FE_takeKey(), 0);
        if (k >= 0) {
            L->column = k % FE_KEYCOLUMNS;
            L->keyRow = k / FE_KEYCOLUMNS;
            FE_placeKeyCursor(L->baseX, L->baseY, L->column, L->keyRow, 1);
            return typekey(FE_keyAt(L->column, L->keyRow));
        }
    }
    // The first mouse button counts as a press only over a key, while the second one cancels
    // anywhere.
    if ((e & SELECT) || (under >= 0 && FE_getMouseCode(0) == 4))
        return typekey(FE_keyAt(L->column, L->keyRow));
    if ((e & BACK) || FE_getMouseCode(1) == 4)
        return closekeyboard();
    if (e & (UP | DOWN | LEFT | RIGHT)) {
        FE_moveKeyCursor(e, &L->column, &L->keyRow);
        FE_placeKeyCursor(L->baseX, L->baseY, L->column, L->keyRow, 1);
    }
}

// ---- The lists ----

void mousehighlight(uint32_t id);

int selected(uint32_t id)
{
    if (id == FEOBJ_id("BT44")) {
        // Only notes the wish: the next tick passes this flag to FE_goToEditor. With no custom
        // team it is 0.
        L->editor = (uint16_t)FE_customTeamsExist();
        return 0;
    }
    if (id == FEOBJ_id("BT04"))
        return 0;
    // A row clicked, or chosen by a move: it is the section's row.
    if (id != current())
        mousehighlight(id);
    switch (L->section) {
    case SC37_SEASONS:
        if (seasonused(L->row)) {
            chooseseason(L->row);
            go(SC37_TEAMS, 0);
        }
        break;
    case SC37_TEAMS:
        if (L->row >= L->humans[L->slot])
            break;
        // The first press picks the first free slot and starts pointing; the second opens the
        // keyboard for the slot then pointed at. With all slots taken the press does nothing.
        if (!L->pointing) {
            L->target = (int16_t)firstcustom(false);
            if (L->target < 0)
                break;
            L->seasonTeam = L->humanIds[L->slot][L->row];
            L->pointing = 1;
            looks();
            char line[64];
            snprintf(line, sizeof line, "custom team %d target %d", L->seasonTeam, FE_CUSTOMFIRST + L->target);
            FE_traceFigures(line);
        } else {
            // The season is restored before the name is typed, as the team that finish() copies
            // belongs to it.
            LOADSAVE_restoreSeason(L->slot, 0);
            openkeyboard();
            FE_traceFigures("custom keyboard");
        }
        break;
    case SC37_CUSTOM:
        // Deleting takes two presses: the one on row 4 turns deletion on and goes to the first
        // team, and the one on a team asks the question.
        if (L->deleting && L->row < 4) {
            L->section = SC37_DELETING;
            deleteteam(L->row);
        } else if (L->row == 4) {
            const int k = firstcustom(true);
            if (k >= 0) {
                L->deleting = 1;
                go(SC37_CUSTOM, k);
            }
        }
        break;
    case SC37_COPY:
        copytofloppy();
        break;
    default:
        break;
    }
    // The rows are handled in full here, so the default handler is kept from selecting them as
    // buttons.
    return FEMSG_RETURN_DONT_SELECT_BUTTON;
}

// The next used season slot from 'slot' in the direction; -1 past the end.
int nextseason(int slot, int by)
{
    for (int s = slot + by; s >= 0 && s < 2; s += by)
        if (seasonused(s))
            return s;
    return -1;
}

// Unlike nextseason(), it returns the starting slot when there is nothing further, so the
// highlight or pointer stays put at the ends.
int nextcustom(int k, int by, bool used)
{
    for (int n = k + by; n >= 0 && n < FE_CUSTOMTEAMS; n += by)
        if (customused(n) == used)
            return n;
    return k;
}

void tooutside()
{
    L->deleting = 0;
    go(SC37_OUTSIDE, 0);
    FE_sendMessage(FE_getScreen(), FEMSG_CHANGE_HILITE, FEOBJ_id("BT04"));
}

void toseasons(int slot)
{
    // A slot of -1, meaning no season in that direction, leaves the lists.
    if (slot < 0)
        return tooutside();
    LOADSAVE_restoreSeason(slot, 0);
    chooseseason(slot);
    go(SC37_SEASONS, slot);
}

// Down runs through the seasons, the copy row, the delete row and then out to BT04; up runs the
// other way. Pointing and deleting keep the move within the custom slots.
void move(int by)
{
    L->lastDown = by > 0;
    switch (L->section) {
    case SC37_SEASONS: {
        const int s = nextseason(L->row, by);
        if (s >= 0)
            toseasons(s);
        else if (by < 0 || firstcustom(true) < 0)
            tooutside();
        else
            go(SC37_COPY, 0);
        break;
    }
    case SC37_TEAMS:
        if (L->pointing) {
            // The pointer visits only free slots, as a used one must not be overwritten.
            L->target = (int16_t)nextcustom(L->target, by, false);
            looks();
        } else {
            const int n = L->row + by, last = L->humans[L->slot] ? L->humans[L->slot] - 1 : 0;
            // Held within the season's teams: with three of them, down from row 2 stays at row 2.
            go(SC37_TEAMS, n < 0 ? 0 : n > last ? last : n);
        }
        break;
    case SC37_CUSTOM:
        if (L->deleting)
            go(SC37_CUSTOM, nextcustom(L->row, by, true));
        else if (by < 0)
            go(SC37_COPY, 0);
        else
            tooutside();
        break;
    case SC37_COPY:
        if (by < 0)
            toseasons(seasonused(1) ? 1 : seasonused(0) ? 0 : -1);
        else
            go(SC37_CUSTOM, 4);
        break;
    default:
        break;
    }
}

// The highlight arrives on the lists' entry point: the lists take over.
void enterlists()
{
    // Coming from below enters at the bottom, on the delete row. If there are no custom teams, it
    // steps up past that row and the copy row to the last season, or out if there is none.
    if (!L->lastDown) {
        go(SC37_CUSTOM, 4);
        if (firstcustom(true) < 0) {
            move(-1);
            if (L->section == SC37_COPY)
                move(-1);
        }
    } else if (anyseason()) {
        toseasons(seasonused(0) ? 0 : 1);
    } else {
        go(SC37_COPY, 0);
        if (firstcustom(true) < 0)
            tooutside();
    }
}

// Takes back one step per press: pointing first, then the season's teams, or deletion. A 0 means
// there was nothing to undo and the default handler gets the button.
int back()
{
    if (L->section == SC37_TEAMS) {
        if (L->pointing) {
            L->pointing = 0;
            L->target = -1;
            looks();
        } else {
            go(SC37_SEASONS, L->slot);
        }
        return 1;
    }
    if (L->section == SC37_CUSTOM && L->deleting) {
        L->deleting = 0;
        go(SC37_CUSTOM, 4);
        return 1;
    }
    return 0;
}

// Which objects the mouse may highlight.
int mousefilter(const FeObject* o)
{
    if (!L)
        return 1;
    const uint32_t id = o->f.id;
    if (id == FEOBJ_id("BT01") || L->keyboard)
        return 0;
    for (int n = 0; n < 2; n++)
        if (id == rowid(n))
            return L->section != SC37_TEAMS && !L->deleting && seasonused(n);
    for (int n = 0; n < 4; n++) {
        if (id == rowid(4 + n))
            return L->section == SC37_TEAMS && !L->pointing && n < L->humans[L->slot];
        // A custom row answers to the mouse only when it fits the action: "NM09" while pointing if
        // slot 1 is free, or while deleting if it is used.
        if (id == rowid(8 + n))
            return (L->section == SC37_TEAMS && L->pointing && !customused(n)) ||
                   (L->section == SC37_CUSTOM && L->deleting && customused(n));
    }
    if (id == rowid(12) || id == rowid(13))
        return firstcustom(true) >= 0;
    return 1;
}

// A row the mouse highlighted becomes the section's row.
void mousehighlight(uint32_t id)
{
    // Rows 8 to 11 have two meanings: while pointing they move the target and leave L->row on the
    // season's team, otherwise they set the row.
    for (int n = 0; n < 14; n++)
        if (id == rowid(n)) {
            if (n < 2)
                chooseseason(n);
            else if (n >= 4 && n < 8)
                L->row = (uint16_t)(n - 4);
            else if (n >= 8 && n < 12 && L->pointing)
                L->target = (int16_t)(n - 8);
            else if (n >= 8 && n < 12)
                L->row = (uint16_t)(n - 8);
            else if (n == 12)
                L->section = SC37_CUSTOM, L->row = 4;
            else if (n == 13)
                L->section = SC37_COPY;
            looks();
            return;
        }
    if (id == FEOBJ_id("BT04") || id == FEOBJ_id("BT44")) {
        // Reaching an outside button by any route ends pointing and deleting.
        L->section = SC37_OUTSIDE;
        L->deleting = 0;
        L->pointing = 0;
        looks();
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L = (CustomScreenLocals*)ARENA_reservememadrz("FESC37 Locals", sizeof(CustomScreenLocals), 0);
    // Paired with the TMNG_close() calls at exit and purge.
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_listMode);
    FE_setHighlight(screen, FEOBJ_id("BT04"));
    FE_screenInit(screen, message, parameter, nullptr);
    if (!L)
        return;
    L->image = LOADSAVE_readSaveFile();
    // The locals start zeroed, and 0 is a real slot, so "no target" has to be set by hand.
    L->target = -1;
    L->section = SC37_OUTSIDE;
    readseasons();
    for (int s = 0; s < 2; s++)
        settext(rowid(s), L->seasonNames[s]);
    showcustomteams();
    // With no season and no custom team the lists are empty, so BT04 loses its neighbours and the
    // highlight cannot enter them.
    if (!anyseason() && firstcustom(true) < 0)
        if (FeObject* b = object("BT04"))
            b->f.up = b->f.down = b->f.left = b->f.right = 0;
    FE_initKeyboardKeys();
    L->baseX = -1;
    FE_takeKeyCursorBase(&L->baseX, &L->baseY);
    for (const char* hidden : {"SX02", "EB01"})
        FEOBJ_show(object(hidden), 0);
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_setTeamBadges(-1, -1);
    looks();
    // Set last, once the image and the lists it consults are ready.
    FEMOUSE_setFilter(mousefilter);
}

int lists(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_CHANGE_HILITE:
        // BT01 is only a doorway: the highlight never rests on it but goes on to a row or back
        // out.
        if (parameter == FEOBJ_id("BT01")) {
            enterlists();
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        mousehighlight(parameter);
        break;
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN:
        // Remembered outside the lists too, since enterlists() uses it to choose the end at which
        // to come in.
        L->lastDown = message == FEMSG_PAD_DOWN;
        if (L->section != SC37_OUTSIDE) {
            move(message == FEMSG_PAD_UP ? -1 : 1);
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        break;
    case FEMSG_PAD_LEFT:
    case FEMSG_PAD_RIGHT:
        // The lists have no sideways moves, so these are swallowed before the default handler can
        // move the highlight away.
        if (L->section != SC37_OUTSIDE)
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        break;
    case FEMSG_BUTTON_SELECTED:
        if (const int r = selected(parameter))
            return r;
        break;
    case FEMSG_BUTTONB_PUSHED:
        // Once back() has undone a step the message ends here, so the same press does not also
        // leave the screen.
        if (back())
            return 0;
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}

} // namespace

const CustomScreenLocals* SC37_locals()
{
    return L;
}

int SC37_mayHighlight(const FeObject* object)
{
    return object && mousefilter(object);
}

void SC37_key(char key)
{
    if (L && L->keyboard)
        typekey(key);
}

int FESC37(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        enter(screen, message, parameter);
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (FE_goToEditor(&L->editor))
            return 0;
        if (L->keyboard) {
            // The edges are taken only while the keyboard is open; the lists move by messages
            // instead.
            keyboardframe(FE_takePadEdges());
            if (++L->blink % 6 == 0)
                if (FeObject* c = object("SX02"))
                    FEOBJ_show(c, (c->flags & FEOBJ_HIDDEN) != 0);
        }
        break;
    case FEMSG_MENU_SELECTION:
        if (parameter == FEOBJ_id("BT44"))
            L->editor = (uint16_t)FE_customTeamsExist();
        return 0;
    case FEMSG_EXIT:
        // The edits are stored before the export, so the exported file includes them.
        if (L->changed)
            LOADSAVE_storeEditsAndWrite(L->image);
        LOADSAVE_exportSaveFile(L->image);
        TMNG_freeTeamList(0);
        TMNG_close();
        break;
    case FEMSG_PURGE:
        // A quit purges without an exit (the edits are not kept then).
        TMNG_close();
        ARENA_purgememadr(L);
        L = nullptr;
        return 0;
    default:
        // An open keyboard cuts the lists off from messages, so a pad move or press meant for a
        // key cannot change the row underneath.
        if (!L->keyboard)
            return lists(screen, message, parameter);
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
