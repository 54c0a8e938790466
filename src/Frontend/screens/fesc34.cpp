// The custom team editor.
#include "Frontend/screens/fesc34.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fecustom.h"
#include "Frontend/fectrl.h"
#include "Frontend/fefont.h"
#include "Frontend/fehooks.h"
#include "Frontend/fekeyb.h"
#include "Frontend/festate.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feprompt.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/fetrace.h"
#include "database/loadsave.h"
#include "system/arena.h"

namespace {

// Lets the player rename a custom team and its players, choose its badge or give back the base
// team's names. L->mode decides who gets the input: while browsing, FESC34 handles highlight and
// button messages, and in the other modes each tick passes the pad's edges to SC34_frame for the
// keyboard or the badge grid. Names go through the database views and are then reloaded into the
// locals and shown, whereas the badge is written straight into the save image. Both set
// L->changed, which makes the exit write the save file.
EditorLocals* L;

enum : int { STR_SURE = 228, STR_KEEPER = 456, STR_DEFENDER = 457, STR_MIDFIELDER = 458, STR_FORWARD = 459 };
enum : uint32_t { UP = 0x1, DOWN = 0x2, RIGHT = 0x4, LEFT = 0x8, SELECT = 0x10, BACK = 0x20 };
constexpr int GRIDSLOT = 2;
constexpr int SOUNDSHOW = 7, SOUNDMOVE = 10;

// Builds an object id from two letters and a two-digit number: "BK" and 3 give "BK03".
uint32_t numbered(const char* prefix, int n)
{
    char name[8];
    snprintf(name, sizeof name, "%.2s%02d", prefix, n);
    return FE_makeId(name);
}

FeObject* object(const char* name)
{
    return FEOBJ_findObject(FE_makeId(name));
}

int customid()
{
    return FE_CUSTOMFIRST + L->current;
}

CustomTeamRecord* record()
{
    // Null when there is no save image, so callers must test it before they touch the badge or the
    // squad.
    return L->image ? &L->image->customTeams[L->current] : nullptr;
}

void settext(FeObject* o, const char* text)
{
    if (o) {
        o->literalText = text;
        FEOBJ_setRedraw(o);
    }
}

// The role's text and shape by its code.
void showrole(FeObject* o, int role)
{
    if (!o)
        return;
    // Role codes are cut into bands: 0 keeper, 1 to 6 defender, 7 to 11 midfielder, and anything
    // higher a forward.
    const int text = role == 0 ? STR_KEEPER : role <= 6 ? STR_DEFENDER : role <= 11 ? STR_MIDFIELDER : STR_FORWARD;
    const char* shape = role == 0 ? "UB00" : role <= 6 ? "DEF0" : role <= 11 ? "mid1" : "ATT0";
    o->f.textId = (uint16_t)text;
    o->f.shape = FE_makeId(shape);
    FEOBJ_show(o, 1);
}

// The text's width in the object's font, up to n characters.
int32_t width(const FeObject* o, const char* text, int n)
{
    // The zeroed buffer is one character longer than the field, so the copy stays terminated even
    // when all 18 characters are taken.
    char part[SC34_FIELD + 1] = {};
    memcpy(part, text, (size_t)(n < SC34_FIELD ? n : SC34_FIELD));
    return FE_fontOpen() ? FE_measureTextStyle(part, o->f.textStyle) : 0;
}

int limit()
{
    return L->mode == SC34_PLAYERNAME ? SC34_PLAYERCHARS : SC34_TEAMCHARS;
}

// The field's text up to its last non-space within the limit.
int textlength()
{
    return FE_fieldLength(L->field, limit());
}

void placetextcursor()
{
    FeObject* o = FEOBJ_findObject(L->editing);
    FeObject* c = object("SX02");
    if (!o || !c)
        return;
    // The cursor stands after the text's inset and the width of the characters before it, and is
    // held at x 639 at most.
    const int32_t x = o->f.x + (int16_t)o->f.textX + width(o, L->field, L->cursor);
    c->f.x = (uint16_t)(x < 639 ? x : 639);
    c->f.y = (uint16_t)(o->f.y + 4);
    FEOBJ_setRedraw(c);
}

void placebar(const FeObject* at);
void barfor(uint32_t id);

void openkeyboard(uint16_t mode, uint32_t editing)
{
    L->mode = mode;
    L->editing = editing;
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 1);
    FE_playSound(SOUNDSHOW, 0);
    FE_setControllerOffset(FE_KEYBOARDSLOT, 210, 14);
    L->column = L->keyRow = 0;
    L->edited = 0;
    // Browsing leaves the pad's edges untaken, so the press that opened the keyboard may still be
    // waiting; taken and dropped here, it cannot type a key.
    FE_takePadEdges();
    FE_takePadEdges();
    placebar(nullptr);
    FEOBJ_show(object("SX02"), 1);
    // Typing starts from a blank field and not from the old name. The padding with spaces is what
    // textlength() relies on to find the end of the name.
    memset(L->field, ' ', SC34_FIELD);
    L->field[SC34_FIELD] = 0;
    L->cursor = 0;
    FE_disableInput();
    if (FeObject* o = FEOBJ_findObject(editing)) {
        o->f.textColour = FE_makeId("crdy");
        FEOBJ_setRedraw(o);
    }
    FE_placeKeyCursor(L->baseX, L->baseY, 0, 0, 0);
    placetextcursor();
}

// Serves both finishing and cancelling. The reload at the end shows whatever the database holds:
// the new name if store() ran before, otherwise the old one.
void closekeyboard()
{
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_playSound(SOUNDSHOW, 0);
    if (FeObject* o = FEOBJ_findObject(L->editing)) {
        o->f.textColour = FE_makeId("wite");
        FEOBJ_setRedraw(o);
    }
    FE_setHighlight(FE_getScreen(), L->editing);
    barfor(L->editing);
    FEOBJ_show(object("SX02"), 0);
    L->mode = SC34_BROWSE;
    FE_enableInput();
    FE_loadCustomTeam();
    FE_showCustomTeam();
}

// The typed name stored: a player's cut within its 14 characters, the
// team's into the team view.
void store()
{
    char name[SC34_FIELD + 1] = {};
    // textlength() is at most 14 or 17 by mode, so the zeroed 19-character buffer keeps its
    // terminator.
    memcpy(name, L->field, (size_t)textlength());
    if (L->mode == SC34_PLAYERNAME) {
        PlayerView p;
        // The whole view is read, one name replaced and the view put back, so the player's other
        // fields keep their values.
        if (FCDB_getPlayer(&p, L->ids[L->row])) {
            static_assert(SC34_PLAYERCHARS < sizeof p.surname);
            snprintf(p.surname, sizeof p.surname, "%.*s", SC34_PLAYERCHARS, name);
            FCDB_putPlayer(&p, L->ids[L->row]);
        }
    } else {
        TeamView t;
        if (FCDB_getTeam(&t, customid())) {
            snprintf(t.name, sizeof t.name, "%s", name);
            FCDB_putTeam(&t, customid());
        }
    }
    // Without this mark the exit would not write the save file.
    L->changed = 1;
    char line[80];
    if (L->mode == SC34_PLAYERNAME)
        snprintf(line, sizeof line, "custom edit team %d player %d name %s", customid(), L->ids[L->row], name);
    else
        snprintf(line, sizeof line, "custom edit team %d name %s", customid(), name);
    FE_traceFigures(line);
}

void badgegrid()
{
    for (int k = 0; k < FE_CUSTOMBADGES; k++)
        if (FeObject* o = FEOBJ_findObject(numbered("WB", k + 1))) {
            // The chosen place is opaque and the others half so: row 1, column 2 is k = 5, the
            // object "WB06".
            o->f.alpha = (uint16_t)(k == L->keyRow * 3 + L->column ? 255 : 128);
            FEOBJ_setRedraw(o);
        }
}

void openbadges()
{
    L->mode = SC34_BADGE;
    FE_setControllerEnabled(GRIDSLOT, 1);
    FE_playSound(SOUNDSHOW, 0);
    FE_disableInput();
    // badgeframe() writes the badge under the cursor into the record as it moves, so the old one
    // must be kept here for cancelling.
    L->keptBadge = record() ? record()->badgeOwner : FE_NOBADGE;
    // A kept value outside the grid, such as that of a team still on its base badge, starts the
    // cursor at place 0. Badge 7 starts it at column 1, row 2.
    const int badge = L->keptBadge < FE_CUSTOMBADGES ? L->keptBadge : 0;
    L->column = badge % 3;
    L->keyRow = badge / 3;
    badgegrid();
}

// The record already holds the chosen badge by now. Cancelling puts the kept one back, and keeping
// it marks a change only if the badge differs from before.
void closebadges(bool keep)
{
    if (record()) {
        if (!keep)
            record()->badgeOwner = L->keptBadge;
        else if (record()->badgeOwner != L->keptBadge)
            L->changed = 1;
    }
    FE_setControllerEnabled(GRIDSLOT, 0);
    FE_playSound(SOUNDSHOW, 0);
    L->mode = SC34_BROWSE;
    FE_setHighlight(FE_getScreen(), FEOBJ_id("ED02"));
    FE_enableInput();
    FE_showCustomBadge();
}

bool mouseover(const FeObject* o)
{
    // The hook is optional, so it is tested before the call; without it the mouse is over nothing.
    return o && FE_mouseFlag && fehooks.mouseOverObject && fehooks.mouseOverObject(o);
}

void badgeframe(uint32_t e)
{
    const int32_t column = L->column, row = L->keyRow;
    for (int k = 0; k < FE_CUSTOMBADGES; k++)
        if (mouseover(FEOBJ_findObject(numbered("WB", k + 1)))) {
            L->column = k % 3;
            L->keyRow = k / 3;
        }
    // Adding 2 modulo 3 steps back by one without going negative: from row 0, up gives (0 + 2) % 3
    // = 2, the bottom row.
    if (e & UP)
        L->keyRow = (L->keyRow + 2) % 3;
    if (e & DOWN)
        L->keyRow = (L->keyRow + 1) % 3;
    if (e & LEFT)
        L->column = (L->column + 2) % 3;
    if (e & RIGHT)
        L->column = (L->column + 1) % 3;
    // Compared after the mouse and the pad have both had their turn, so one frame plays at most
    // one move sound.
    if (column != L->column || row != L->keyRow)
        FE_playSound(SOUNDMOVE, 0);
    // Written before FE_showCustomBadge() so that the team's badge previews the grid's choice
    // while the grid is still open.
    if (record())
        record()->badgeOwner = (uint16_t)(L->keyRow * 3 + L->column);
    badgegrid();
    FE_showCustomBadge();
    if (e & SELECT)
        closebadges(true);
    else if (e & BACK)
        closebadges(false);
}

void keyboardframe(uint32_t e)
{
    // A typed key comes before the pad: it moves the cursor to its place, is entered through
    // SC34_key() like a pad press, and ends the frame, so the pad's edges of that frame are
    // dropped.
    if (FE_keyReady()) {
        const int k = FE_typedKey(FE_takeKey(), 0);
        if (k >= 0) {
            L->column = k % FE_KEYCOLUMNS;
            L->keyRow = k / FE_KEYCOLUMNS;
            FE_placeKeyCursor(L->baseX, L->baseY, L->column, L->keyRow, 1);
            SC34_key(FE_keyAt(L->column, L->keyRow));
            return;
        }
    }
    // Leaves without store(), so what was typed is discarded.
    if (e & BACK)
        return closekeyboard();
    if (e & SELECT) {
        SC34_key(FE_keyAt(L->column, L->keyRow));
        return;
    }
    if (e & (UP | DOWN | LEFT | RIGHT)) {
        FE_moveKeyCursor(e, &L->column, &L->keyRow);
        FE_placeKeyCursor(L->baseX, L->baseY, L->column, L->keyRow, 1);
    }
}

// Gives the custom team back its base team's names and badge.
void restorenames()
{
    CustomTeamRecord* r = record();
    TeamView base, team;
    if (!r || !FCDB_getTeam(&team, customid()))
        return;
    // The record's badgeTeam serves as the base team, for the name here and for the badge fallback
    // in FE_showCustomBadge().
    if (FCDB_getTeam(&base, r->badgeTeam)) {
        memcpy(team.name, base.name, sizeof team.name);
        FCDB_putTeam(&team, customid());
    }
    for (int i = 0; i < SC34_ROWS && i < team.squadCount; i++) {
        PlayerView from, to;
        // Place i of the record's squad names the source player for place i of the team's squad.
        // An id of 0 or a player that cannot be read leaves that name as it is.
        if (r->squad[i] && FCDB_getPlayer(&from, r->squad[i]) && FCDB_getPlayer(&to, team.squad[i])) {
            memcpy(to.surname, from.surname, sizeof to.surname);
            to.initial = from.initial;
            FCDB_putPlayer(&to, team.squad[i]);
        }
    }
    // With no custom badge set, FE_showCustomBadge() falls back to the base team's badge.
    r->badgeOwner = FE_NOBADGE;
    L->changed = 1;
}

// The bar's three parts at an object: the left edge 4 pixels left of it
// and 1 above, the underline from 6 pixels in to its end, the right edge
// at its end; null hides them.
void placebar(const FeObject* at)
{
    FeObject* part[3] = {object("SL00"), object("SL01"), object("SL02")};
    for (FeObject* p : part)
        if (p) {
            FEOBJ_show(p, at != nullptr);
            FEOBJ_setRedraw(p);
        }
    // With a part missing none is moved, so the bar is not drawn half at the new place and half at
    // the old.
    if (!at || !part[0] || !part[1] || !part[2])
        return;
    // For an object at x 100 with width 200, the left edge goes to 96, the underline runs from 106
    // for 194 pixels, and the right edge stands at 300.
    part[0]->f.x = (uint16_t)(at->f.x - 4), part[0]->f.y = (uint16_t)(at->f.y - 1);
    part[0]->f.height = (uint16_t)(at->f.height + 2);
    part[1]->f.x = (uint16_t)(at->f.x + 6), part[1]->f.y = (uint16_t)(at->f.y + at->f.height);
    // The fallback of 1 keeps the subtraction from wrapping round in the unsigned field when the
    // object is 6 pixels wide or less.
    part[1]->f.width = (uint16_t)(at->f.width > 6 ? at->f.width - 6 : 1);
    part[2]->f.x = (uint16_t)(at->f.x + at->f.width), part[2]->f.y = part[0]->f.y;
    part[2]->f.height = part[0]->f.height;
}

// The bar follows the highlight: a player row, or the name (ED01) and
// badge (ED02) actions onto the name and back buttons.
void barfor(uint32_t id)
{
    for (int n = 1; n <= SC34_ROWS; n++)
        if (id == numbered("BK", n))
            return placebar(FEOBJ_findObject(id));
    if (id == FEOBJ_id("ED01"))
        return placebar(object("BT01"));
    if (id == FEOBJ_id("ED02"))
        return placebar(object("BT02"));
    // Any other highlight hides the bar.
    placebar(nullptr);
}

// The restore button's marker glows while the button is highlighted: its
// opacity swings between 80 and 255, and stays full otherwise.
void glow(uint32_t highlight)
{
    FeObject* marker = object("RT00");
    if (!marker)
        return;
    const bool on = highlight == FEOBJ_id("RP00");
    L->glow = on ? (uint16_t)(L->glow + 1) : 0;
    // One swing takes 14 ticks: tick 1 gives 25 and opacity 230, tick 7 gives 175 and the low of
    // 80, and tick 14 comes back to 0 and 255.
    const int swing = (L->glow * 25) % 350;
    const int alpha = on ? 80 + (swing < 175 ? 175 - swing : swing - 175) : 255;
    // Redraws only on a change, so a marker at rest at 255 costs nothing per tick.
    if (marker->f.alpha != alpha) {
        marker->f.alpha = (uint16_t)alpha;
        FEOBJ_setRedraw(marker);
    }
}

// A nonzero result goes back to the caller of FESC34 in place of the default handling; 0 lets the
// default handler take the press.
int selected(uint32_t id)
{
    if (!L->teams)
        return 0;
    if (id == FEOBJ_id("RP00")) {
        // The names are not touched here. The answer comes back to FESC34 as FEMSG_USER_MESSAGE_2,
        // where a parameter of 0 restores them.
        FE_askYesNo(FEMSG_USER_MESSAGE_3, STR_SURE);
        FE_askYesNo(FEMSG_USER_MESSAGE_1, 1);
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    if (id == FEOBJ_id("ED01")) {
        openkeyboard(SC34_TEAMNAME, FEOBJ_id("BT01"));
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    if (id == FEOBJ_id("ED02")) {
        openbadges();
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    // Only filled rows count, so L->row is a valid index into L->ids when store() uses it later.
    for (int n = 1; n <= L->rows; n++)
        if (id == numbered("BK", n)) {
            L->row = (uint16_t)(n - 1);
            FCDB_getPlayer(&L->player, L->ids[L->row]);
            openkeyboard(SC34_PLAYERNAME, id);
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        }
    return 0;
}

void step(int by)
{
    if (L->teams < 2)
        return;
    FE_stepCustomTeam(by);
    FE_loadCustomTeam();
    FE_showCustomTeam();
    FE_showCustomBadge();
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L = (EditorLocals*)ARENA_reservememadrz("FESC34 Locals", sizeof(EditorLocals), 0);
    LOADSAVE_scanCustomTeams();
    FE_setHighlight(screen, FEOBJ_id("BT02"));
    FE_screenInit(screen, message, parameter, nullptr);
    // The screen is initialised before this test, so it still opens when the locals could not be
    // reserved; FESC34 then leaves its messages to the default handler.
    if (!L)
        return;
    L->image = LOADSAVE_readSaveFile();
    L->teams = (uint16_t)LOADSAVE_getCustomTeamCount();
    if (L->teams < 2)
        for (const char* hidden : {"AR01", "AR02", "LI34", "LI35", "LI36", "LI37"})
            FEOBJ_show(object(hidden), 0);
    // With no custom team there is nothing to highlight, so the back button loses its neighbours
    // and keeps the highlight.
    if (L->teams == 0)
        if (FeObject* go = object("BT02"))
            go->f.up = go->f.down = go->f.left = go->f.right = 0;
    FE_setTeamBadges(-1, -1);
    FE_initKeyboardKeys();
    L->baseX = -1;
    FE_takeKeyCursorBase(&L->baseX, &L->baseY);
    FEOBJ_show(object("SX02"), 0);
    placebar(nullptr);
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_setControllerEnabled(GRIDSLOT, 0);
    // Grid places count from 1 but badges from 0: "WB01" shows the badge of the first custom team
    // id.
    for (int k = 0; k < FE_CUSTOMBADGES; k++)
        FE_setBadgeShape(FE_CUSTOMFIRST + k, FEOBJ_findObject(numbered("WB", k + 1)), "MB");
    L->current = 0;
    // A step of 0 settles on the first used slot from 0 on. That slot is also the one the B button
    // returns to.
    FE_stepCustomTeam(0);
    L->kept = L->current;
    FE_loadCustomTeam();
    FE_showCustomTeam();
    FE_showCustomBadge();
}

} // namespace

const EditorLocals* SC34_locals()
{
    return L;
}

void FE_stepCustomTeam(int by)
{
    if (!L)
        return;
    int at = L->current;
    for (int i = 0; i < FE_CUSTOMTEAMS; i++) {
        // The remainder is made positive so that stepping back wraps: from slot 0 with -1, -1 % 4
        // is -1, and adding 4 gives 3. With a step of 0 the current slot is tried first and then
        // the following ones. If no slot is used, the current one stays.
        at = ((by ? at + by : at + (i ? 1 : 0)) % FE_CUSTOMTEAMS + FE_CUSTOMTEAMS) % FE_CUSTOMTEAMS;
        if (LOADSAVE_isCustomTeamUsed(at)) {
            L->current = (uint16_t)at;
            return;
        }
    }
}

// Needs live locals, as L is not tested here. The row count is cleared first, so a team that
// cannot be read shows as an empty list.
void FE_loadCustomTeam()
{
    L->rows = 0;
    L->teamName[0] = 0;
    if (!L->teams || !FCDB_getTeam(&L->team, customid()))
        return;
    snprintf(L->teamName, sizeof L->teamName, "%.31s", L->team.name);
    for (int i = 0; i < L->team.squadCount && i < SC34_ROWS; i++) {
        PlayerView p;
        // A player that cannot be read takes no row, so later players move up. Row numbers can
        // therefore differ from squad places, and L->ids is what leads from a row to its player.
        if (!FCDB_getPlayer(&p, L->team.squad[i]))
            continue;
        // Ends the surname before it is printed, in case it fills its whole array.
        p.surname[sizeof p.surname - 1] = 0;
        snprintf(L->names[L->rows], sizeof L->names[0], "%s", p.surname);
        L->ids[L->rows] = L->team.squad[i];
        // Only the low five bits of the role are kept as the code that showrole() sorts into
        // bands.
        L->roles[L->rows] = (uint16_t)(FCDB_getPlayerRole(&p, &L->team) & 31);
        L->rows++;
    }
}

void FE_showCustomTeam()
{
    settext(object("BT01"), L->teamName);
    for (int n = 1; n <= SC34_ROWS; n++) {
        FeObject* row = FEOBJ_findObject(numbered("BK", n));
        FeObject* role = FEOBJ_findObject(numbered("TZ", n));
        const bool shown = n <= L->rows;
        settext(row, shown ? L->names[n - 1] : "");
        if (shown)
            showrole(role, L->roles[n - 1]);
        else
            FEOBJ_show(role, 0);
    }
}

void FE_showCustomBadge()
{
    FeObject* o = object("BA00");
    const CustomTeamRecord* r = record();
    if (!o || !r || !L->teams)
        return;
    // Values below FE_NOBADGE pick one of the custom badges; otherwise the base team's badge is
    // shown.
    if (r->badgeOwner < FE_NOBADGE)
        FE_setBadgeShape(FE_CUSTOMFIRST + r->badgeOwner, o, "MB");
    else
        FE_setBadgeShape(r->badgeTeam, o, "MB");
    FEOBJ_setRedraw(o);
}

int SC34_key(char key)
{
    if (!L || (L->mode != SC34_PLAYERNAME && L->mode != SC34_TEAMNAME))
        return 0;
    FeObject* o = FEOBJ_findObject(L->editing);
    if (key == FE_KEYFINISH) {
        // An empty name cannot be finished: the keyboard stays open and 0 is returned.
        if (textlength() == 0)
            return 0;
        // Finishing without an edit closes the keyboard but stores nothing, so L->changed stays as
        // it was.
        if (L->edited)
            store();
        closekeyboard();
        return 1;
    }
    // The text must fit between its inset and the object's right end. A missing object gives 640,
    // so the character limit decides alone.
    const int32_t room = o ? o->f.width - (int16_t)o->f.textX : 640;
    if (FE_typeIntoField(L->field, limit(), &L->cursor, key, o ? o->f.textStyle : 0, room) == 1)
        L->edited = 1;
    placetextcursor();
    return 0;
}

void SC34_frame(uint32_t edges)
{
    if (!L)
        return;
    if (L->mode == SC34_BADGE)
        badgeframe(edges);
    else if (L->mode != SC34_BROWSE && !FE_promptOpen())
        keyboardframe(edges);
}

int FESC34(ScreenState* screen, int message, uint32_t parameter)
{
    // The prompt sees each message before the screen does, whatever the mode.
    FE_askYesNo(message, parameter);
    if (message == FEMSG_PRE_ENTER) {
        enter(screen, message, parameter);
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        // Only an open keyboard or grid takes the pad's presses: browsing,
        // they are the highlight's moves.
        if (L->mode != SC34_BROWSE)
            SC34_frame(FE_takePadEdges());
        glow(screen->highlight);
        if (L->mode == SC34_PLAYERNAME || L->mode == SC34_TEAMNAME) {
            // Toggles the text cursor's visibility on every sixth tick.
            if (++L->blink % 6 == 0)
                if (FeObject* c = object("SX02"))
                    FEOBJ_show(c, (c->flags & FEOBJ_HIDDEN) != 0);
        }
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_PAD_LEFT:
    case FEMSG_SELECTION_RIGHT:
    case FEMSG_PAD_RIGHT:
        // Left and right on the name switch teams only while browsing. The message stops here, so
        // the default handler does not act on it too.
        if (parameter == FEOBJ_id("BT01") && L->mode == SC34_BROWSE) {
            step(message == FEMSG_SELECTION_LEFT || message == FEMSG_PAD_LEFT ? -1 : 1);
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        break;
    case FEMSG_CHANGE_HILITE:
        barfor(parameter);
        break;
    case FEMSG_BUTTON_SELECTED:
        if (L->mode == SC34_BROWSE)
            if (const int r = selected(parameter))
                return r;
        break;
    case FEMSG_BUTTONB_PUSHED:
        // Goes back to the team shown on entry. The message then still reaches the default
        // handler.
        if (parameter == FEOBJ_id("BT01") && L->mode == SC34_BROWSE && L->current != L->kept) {
            L->current = L->kept;
            FE_loadCustomTeam();
            FE_showCustomTeam();
            FE_showCustomBadge();
        }
        break;
    case FEMSG_USER_MESSAGE_2:
        // A parameter of 0 means yes; with another answer only the button is released.
        if (parameter == 0) {
            restorenames();
            FE_loadCustomTeam();
            FE_showCustomTeam();
            FE_showCustomBadge();
        }
        FEOBJ_unselect(FEOBJ_id("RP00"));
        return 0;
    case FEMSG_EXIT:
        if (L->changed)
            LOADSAVE_storeEditsAndWrite(L->image);
        break;
    case FEMSG_PURGE:
        ARENA_purgememadr(L);
        // Clearing the pointer makes later messages take the path without locals instead of
        // reading released memory.
        L = nullptr;
        return 0;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
