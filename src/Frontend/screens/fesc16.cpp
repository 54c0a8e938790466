// The team sheet editor: the handler the five screens share, the overview
// with its line counts and sheet choice, the team switcher, the pitch
// diagram and the highlight ring, and the steps every view takes.
#include "Frontend/screens/fesc16.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fecm.h"
#include "Frontend/fectrl.h"
#include "Frontend/fefocus.h"
#include "Frontend/felineup.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fepoly.h"
#include "Frontend/fescreen.h"
#include "Frontend/feprompt.h"
#include "Frontend/ferate.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/sc16view.h"
#include "Frontend/screens/teamchoice.h"
#include "cmn/ticks.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "system/arena.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"

// Runs the team sheet editor for five screens through one handler, which keeps a single working
// block, the current team and at most one open view. Each entry point only picks the first view;
// messages then go to the view menu, the overview or the open view's own handler, and finally to
// the default screen handler. Handlers change the sheet and set a refresh flag, and the diagram is
// redrawn before the message ends. Ticks move the highlight ring and publish the highlighted
// player. The block exists from pre-enter to purge, and an open view is closed before the team
// manager is.
Sc16Locals* SC16;

namespace {

// A reference, not a copy: when preenter or the purge assigns L, the exported SC16 pointer used by
// the views changes with it.
Sc16Locals*& L = SC16;

// The view the entered screen opens first (0: none, the overview).
uint32_t firstView;
// Set when the screen was left for the player profile with a line-up row
// kept: the mode flags then, and the object highlighted.
uint32_t resumeFlag, resumeObject;
// The screen the team sheet was opened from, where "BT19" goes back to
// (kept over a visit to the player profile).
char openedFrom[8];

// One character per list row, so row 10 is written as 'A' and object names stay at four
// characters: "PLN0" to "PLN9", then "PLNA".
const char DIGITS[] = "0123456789A";
const char CELLPATTERN[4] = {'Q', 0, 0, 0};

// An entry with id 0 ends the list.
const FeIconItem VIEWITEMS[] = {{FEOBJ_id("BT24"), {}}, {FEOBJ_id("BT23"), {}}, {FEOBJ_id("BT20"), {}},
                                {FEOBJ_id("BT22"), {}}, {FEOBJ_id("BT21"), {}}, {0, {}}};
// The title's pop-up is the view menu; its first item is the view on show.
// The menu button's pop-up leaves the team sheet (outside a match).
FeIconEntry iconEntries[] = {{FEOBJ_id("BT08"), FEOBJ_id("BT24"), 177, VIEWITEMS},
                             {FEOBJ_id("bodg"), FEOBJ_id("BT19"), 259, nullptr},
                             {0, 0, 0, nullptr}};
// Holds a pointer to iconEntries, so later changes to the first entry's icon show through this
// constant table.
const FeIconTable ICONS = {{0, 0, FEOBJ_id("BT08"), FEOBJ_id("BT08")}, iconEntries};

// 16.16 fixed point, where 65536 is the whole way. 25 ticks reach 65525, so a full glide ends on
// the 26th, where runring clamps it.
constexpr int32_t GLIDESTEP = 2621;             // 0.04 of the glide a tick
// Works out at 891 a tick; the product, 58403743, still fits 32 bits before the shift.
constexpr int32_t SIZESTEP = 2621 * 22283 >> 16;    // 0.04 x 0.34 of full size a tick
// The y given to ring pieces and highlight bars while they are not in use.
constexpr int RINGPARK = 480;

uint32_t idof(const char* name)
{
    return FE_makeId(name);
}

// The sheet being edited, or null while the team manager has no state, which callers must test. An
// index outside 0 to 2 falls back to sheet 0 rather than reading past the array.
FormationSheet* currentsheet()
{
    TmngPrivate* t = TMNG_state();
    return t ? &t->sheet.sheets[t->currentSheet >= 0 && t->currentSheet < 3 ? t->currentSheet : 0] : nullptr;
}

// ---- Teams ----

// The two teams of the match the front end prepares (a friendly's pair or
// the current fixture's).
uint16_t sideteam(int side)
{
    // Modes without a fixture read the friendly pair directly. The others ask the competition, and
    // fall back to the same pair when there is no competition or no current fixture.
    const int mode = FE_getGameMode();
    if (mode == GAMEMODE_FRIENDLY || mode == GAMEMODE_PRACTICE || mode == GAMEMODE_NOMATCH ||
        mode == GAMEMODE_OPTIONS)
        return feseason.friendlyTeams[side & 1];
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    return f ? (side ? f->away : f->home) : feseason.friendlyTeams[side & 1];
}

// A friendly not set up yet plays the default pair, 9 at home against 1.
uint16_t teamofside(int side)
{
    // Team 0 counts as "not chosen" here, which is why the default pair can replace it.
    const uint16_t team = sideteam(side);
    return team ? team : side ? 1 : 9;
}

// Keeps the list free of duplicates, so two pads on one side give one entry. The list holds four;
// a fifth team is dropped silently.
void addteam(uint16_t team)
{
    for (int i = 0; i < L->teamCount; i++)
        if (L->teams[i] == team)
            return;
    if (L->teamCount < 4)
        L->teams[L->teamCount++] = team;
}

// In a season or cup the user teams; in a match the human sides (the
// pausing pad's first); otherwise the controllers' teams.
void workteams()
{
    // In a match the entries are side numbers, not database ids. Whoever reads L->team has to make
    // the same distinction, as showteamname does.
    L->teamCount = 0;
    const int mode = FE_getGameMode();
    if (SC16_inMatch()) {
        const int paused = CTRL_getteam(CTRL_getpauseslot());
        if (paused == TEAM_HOME || paused == TEAM_AWAY)
            addteam((uint16_t)paused);
        for (int slot = 0; slot < CTRL_SLOTS; slot++) {
            const int side = CTRL_getteam(slot);
            if (side == TEAM_HOME || side == TEAM_AWAY)
                addteam((uint16_t)side);
        }
        if (!L->teamCount)
            addteam(0);
    } else if (mode == GAMEMODE_CUSTOMCUP || mode == GAMEMODE_SEASON) {
        const int n = SEASON_getUserTeamCount();
        // The first call passes 0 and later ones 1, so the list begins at the season's current
        // user team. For three teams the loop passes 0, 1, 1 and the call after it 1 more: three
        // steps in all, as many as there are teams.
        for (int i = 0; i < n && i < 4; i++)
            addteam((uint16_t)SEASON_stepUserTeam(i ? 1 : 0));
        if (n > 0)
            SEASON_stepUserTeam(n > 4 ? 0 : 1);
    } else {
        for (int slot = 0; slot < CTRL_SLOTS; slot++) {
            const int side = CTRL_getteam(slot);
            if (side == TEAM_HOME || side == TEAM_AWAY)
                addteam(teamofside(side));
        }
    }
    // Guarantees at least one entry, so teams[0] below is valid and stepteam never divides by
    // zero.
    if (!L->teamCount)
        addteam(teamofside(0));
    L->teamIndex = 0;
    L->team = L->teams[0];
}

// A single team: the switcher leaves the navigation.
void takeoutswitcher()
{
    // Objects that led to the switcher are joined to what lay beyond it in the same direction. If
    // A's down link is BT01 and BT01's down link is B, A's down link becomes B.
    FeObject* b = SC16_obj("BT01");
    if (!b)
        return;
    b->f.subtype = 9;
    const uint32_t me = b->f.id;
    // Copied before the walk, because the walk visits the switcher too and may rewrite its links.
    const uint32_t own[4] = {b->f.up, b->f.down, b->f.left, b->f.right};
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        uint32_t* links[4] = {&o->f.up, &o->f.down, &o->f.left, &o->f.right};
        for (int d = 0; d < 4; d++)
            if (*links[d] == me)
                *links[d] = own[d] == o->f.id ? 0 : own[d];
    }
    for (const char* deco : {"AL01", "WL54", "WL01", "WL43", "AR01", "WL99"})
        FEOBJ_show(SC16_obj(deco), 0);
    if (FeObject* m = SC16_obj("ML01")) {
        m->f.shape = FEOBJ_id("MS00");
        FEOBJ_setRedraw(m);
    }
    b->f.type = FEOBJ_DISABLED;
}

void showteamname()
{
    // Cleared first, so a failed fetch shows an empty name and not the previous team's.
    L->teamName[0] = 0;
    if (SC16_inMatch()) {
        // L->team is only a side number in a match, so the id to look up comes from the team
        // manager.
        const int id = TMNG_getTeamId(0);
        TeamView v;
        if (id != TMNG_NOPLAYER && TMNG_fetchTeam(&v, id))
            snprintf(L->teamName, sizeof L->teamName, "%.32s", v.name);
    } else {
        TeamView v;
        if (TMNG_fetchTeam(&v, L->team))
            snprintf(L->teamName, sizeof L->teamName, "%.32s", v.name);
    }
    SC16_setText(SC16_obj("BT01"), L->teamName);
}

// ---- Overview ----

void shownumber(const char* name, int value)
{
    // The value travels in textId, and FEOBJ_NUMBER marks it as a figure and not the id of a text.
    // The literal text is cleared so that no earlier string is left on the object.
    if (FeObject* o = SC16_obj(name)) {
        o->literalText = nullptr;
        o->f.textId = (uint16_t)value;
        o->flags |= FEOBJ_NUMBER;
        FEOBJ_setRedraw(o);
    }
}

void shownumbers()
{
    FormationSheet* f = currentsheet();
    if (!f)
        return;
    // Clamps a copy: showing the figures must not alter the sheet. pressline clamps the sheet
    // itself, because it goes on to change it.
    uint8_t c[5];
    memcpy(c, f->counts, 5);
    SC16_clampCounts(c);
    // Counts 1 and 2 are both shown as defence: with 1 and 3 the screen says 4.
    shownumber("EN03", c[1] + c[2]);
    shownumber("EN05", c[3]);
    shownumber("EN06", c[4]);
    // This field shows words, so the number flag has to be off for textId to be taken as a text
    // id.
    if (FeObject* o = SC16_obj("EN04")) {
        const uint8_t* tactic = TMNG_getSheetTactics(0);
        o->f.textId = (uint16_t)(SC16_inMatch() ? SC16_choiceText(L->choice) : SC16_tacticText(tactic ? *tactic : 0));
        o->flags &= ~FEOBJ_NUMBER;
        o->literalText = nullptr;
        FEOBJ_setRedraw(o);
    }
}

// Changes one line of the formation. The sheet's counts are clamped and loaded into a model, the
// press acts on the model, and the result is written back before the players are placed again. The
// commit comes last so that it takes in all of these changes.
void pressline(int line)
{
    FormationSheet* f = currentsheet();
    if (!f)
        return;
    SC16_clampCounts(f->counts);
    TmngFormationModel m = SC16_loadModel(*f);
    const int limit = SC16_lineLimit(*f);
    SC16_pressLine(m, line, limit);
    // A place counts only when it is in use and also holds a player id; the total goes to
    // storeModel with the new shape.
    int players = 0;
    for (const FormationPlace& p : f->places)
        players += p.used && p.playerId ? 1 : 0;
    // The team manager holds a model of its own, which would otherwise still describe the shape
    // before the press.
    if (TMNG_state())
        TMNG_state()->model = m;
    SC16_storeModel(m, players, *f);
    SC16_replacePlayers(*f);
    shownumbers();
    char text[48];
    snprintf(text, sizeof text, "lines %d %d %d", f->counts[1] + f->counts[2], f->counts[3], f->counts[4]);
    FE_traceFigures(text);
    FE_playSound(10, 0);
    L->refresh = 1;
    TMNG_commitTeamSheet();
}

// Outside a match the sheet's tactic value steps and is committed; in a
// match the choice byte steps and picks the match sheet that answers it.
void nextchoice()
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return;
    if (!SC16_inMatch()) {
        uint8_t* tactic = TMNG_getSheetTactics(0);
        if (!tactic)
            return;
        *tactic = (uint8_t)SC16_nextTactic(*tactic);
        // The mode has to follow the new tactic before the commit; drawDiagram also derives its
        // layout from the sheet mode.
        TMNG_setSheetMode(*tactic);
        TMNG_commitTeamSheet();
    } else {
        // Runs 0, 1, 2 and back to 0.
        L->choice = (uint8_t)((L->choice + 1) % 3);
        // The first of the three sheets whose style fits is taken; when none fits, the current
        // sheet stays.
        for (int k = 0; k < 3; k++)
            if (SC16_tacticFitsChoice(t->sheet.sheets[k].style, L->choice)) {
                // The index is held in two places: the sheet block's own copy goes with the
                // commit, while currentsheet() reads the other. Both must change together.
                t->sheet.currentSheet = (uint8_t)k;
                t->currentSheet = k;
                TMNG_commitTeamSheet();
                break;
            }
    }
    shownumbers();
    L->refresh = 1;
}

void stepteam(int delta)
{
    if (L->teamCount < 2)
        return;
    // The season keeps its own current user team, which has to move by the same step as the index
    // here.
    if (FE_getGameMode() == GAMEMODE_CUSTOMCUP || FE_getGameMode() == GAMEMODE_SEASON)
        SEASON_stepUserTeam(delta);
    // Adding the count keeps the sum from going negative: from index 0 with two teams, a step of
    // -1 gives (0 + 2 - 1) % 2 = 1.
    L->teamIndex = (uint16_t)((L->teamIndex + L->teamCount + delta) % L->teamCount);
    L->team = L->teams[L->teamIndex];
    TMNG_selectTeam(L->team, 0);
    if (SC16_inMatch()) {
        const FormationSheet* f = currentsheet();
        // The choice belongs to the team just left, so it is worked out again from the new team's
        // sheet. This must come after TMNG_selectTeam, which changes what currentsheet() returns.
        L->choice = (uint8_t)SC16_choiceOfTactic(f ? f->style : 0);
    }
    showteamname();
    for (const char* arrow : {"AR00", "AR01"})
        if (FeObject* a = SC16_obj(arrow))
            FECM_startAnim(a, 0, 5, 13653, 8);
    shownumbers();
    L->refresh = 1;
    // Makes the next redraw treat no row as highlighted, as hiRow still refers to the old team's
    // list.
    L->refreshIsTeamChange = 1;
}

// Handles messages only while no view is open. Handlers set L->refresh and leave the drawing to
// common, which redraws once they return.
int overview(ScreenState*, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_START_PUSHED:
        // A non-zero result overrides the default handler's in common, so Start does not change
        // the screen from here.
        return FEMSG_RETURN_DONT_CHANGE_SCREEN;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (parameter == idof("BT01"))
            stepteam(message == FEMSG_SELECTION_LEFT ? -1 : 1);
        return 0;
    case FEMSG_BUTTON_SELECTED:
        if (parameter == idof("BT02"))
            SC16_openView(SC16_LINEUP);
        else if (parameter == idof("BT05"))
            SC16_openView(SC16_SETPIECES);
        else if (parameter == idof("BT06"))
            SC16_openView(SC16_POSITIONS);
        else if (parameter == idof("BT07"))
            SC16_openView(SC16_LEVELS);
        else if (parameter == idof("BT04"))
            nextchoice();
        else if (parameter == idof("BT03"))
            pressline(SC16_DEFENCE);
        else if (parameter == idof("QT05"))
            pressline(SC16_MIDFIELD);
        else if (parameter == idof("QT06"))
            pressline(SC16_ATTACK);
        return 0;
    case FEMSG_BUTTON_UNSELECTED:
        if (parameter == idof("BT03"))
            TMNG_commitTeamSheet();
        return 0;
    case FEMSG_MENU_CHANGE_LEFT:
        if (parameter == idof("BT08"))
            if (FeObject* a = SC16_obj("AL04"))
                FECM_startAnim(a, 0, 5, 13653, 8);
        return 0;
    case FEMSG_BUTTON_CANCEL:
        if (parameter == idof("BT03") || parameter == idof("BT04"))
            L->refresh = 1;
        return 0;
    default:
        return 0;
    }
}

// The view menu, shared by every view.
int viewmenu(uint32_t item)
{
    // Returns 1 for any item that names a view, even the one already on show, so common does not
    // pass the selection on to the view's handler.
    static const struct {
        const char* item;
        uint32_t view;
    } MENU[] = {{"BT23", SC16_LINEUP}, {"BT20", SC16_SETPIECES}, {"BT22", SC16_POSITIONS}, {"BT21", SC16_LEVELS},
                {"BT24", SC16_OVERVIEW}};
    for (const auto& m : MENU)
        if (item == idof(m.item)) {
            if (m.view == SC16_OVERVIEW)
                SC16_closeView();
            else if (m.view != L->view)
                SC16_openView(m.view);
            return 1;
        }
    return 0;
}

// The menu button's Done: back to the screen the team sheet was opened
// from, the changes kept (leaving closes an open view accepting them).
// Inside a match Start returns instead.
int leave()
{
    // Does nothing when no opening screen was recorded.
    if (openedFrom[0] && !SC16_inMatch())
        FE_changeScreen(openedFrom);
    return 0;
}

// The left shoulder while a view is open and nothing is being edited:
// the view closes, keeping its changes, and the next tick replays B and
// the highlight for the base handler.
bool leftshoulder(ScreenState* s)
{
    // Refused while a player is being moved or a level is being set, so that the shoulder cannot
    // end an edit halfway.
    if (L->view == SC16_OVERVIEW || (L->mode & (SC16_MOVING | SC16_LEVELLING)))
        return false;
    // Set before closing; the next tick clears it and sends the B message, by which time the
    // overview is the active view.
    L->returnFlag = 1;
    SC16_closeView();
    // Closing moves the highlight to a button of the overview, so the handler is told about the
    // new one.
    FE_callHandler(s, FEMSG_CHANGE_HILITE, s->highlight);
    FE_playerFocus = PlayerFocus{};
    return true;
}

// ---- The ring ----

void placering(FeObject* o, int32_t cx, int32_t cy, int32_t w, int32_t h)
{
    // The centre is 16.16, the size whole pixels. A centre of 100 pixels with a width of 40 puts
    // the left edge at 80, so a ring that changes size stays centred.
    if (!o)
        return;
    o->f.width = (uint16_t)w;
    o->f.height = (uint16_t)h;
    o->f.x = (uint16_t)((cx >> 16) - w / 2);
    o->f.y = (uint16_t)((cy >> 16) - h / 2);
    FEOBJ_show(o, 1);
    FEOBJ_setRedraw(o);
}

void parkring()
{
    for (const char* name : {"Pos0", "Pos1"})
        if (FeObject* o = SC16_obj(name)) {
            o->f.y = RINGPARK;
            FEOBJ_show(o, 0);
        }
}

// The centre the ring goes to for a row (16.16); false when the row has no
// marker.
bool ringcentre(uint16_t row, int32_t* x, int32_t* y)
{
    // markerX and markerY hold the jersey's corner, 14 pixels before its centre, hence the 14
    // added here. With a view open the place's own half offset is added too, matching where
    // drawDiagram puts the jersey.
    for (int i = 0; i < L->markerCount; i++)
        if (L->markerRow[i] == row && row != SC16_NOROW) {
            // The test against SC16_NOROW is needed because markers without a player carry that
            // same value and would match.
            const bool reduced = L->sizeTarget == SC16_REDUCED;
            *x = (L->markerX[i] + 14 + (reduced ? L->halfX[i] : 0)) * 65536;
            *y = (L->markerY[i] + 14 + (reduced ? L->halfY[i] : 0)) * 65536;
            return true;
        }
    return false;
}

void runring()
{
    // Size and glide both advance by elapsed ticks and are clamped at their targets, so the speed
    // does not depend on how often the screen ticks.
    const int32_t e = L->elapsed;
    if (L->size < L->sizeTarget)
        L->size = L->size + SIZESTEP * e > L->sizeTarget ? L->sizeTarget : L->size + SIZESTEP * e;
    else if (L->size > L->sizeTarget)
        L->size = L->size - SIZESTEP * e < L->sizeTarget ? L->sizeTarget : L->size - SIZESTEP * e;
    L->glide = L->glide + GLIDESTEP * e > 65536 ? 65536 : L->glide + GLIDESTEP * e;
    int32_t tx, ty;
    if (!ringcentre(L->ringRow, &tx, &ty)) {
        // A row without a marker, or no row at all, takes the ring off the pitch instead of
        // leaving it on an old spot.
        parkring();
        return;
    }
    L->tx = tx;
    L->ty = ty;
    // A straight line from start to target: a glide of 32768 is halfway. The 64-bit product is
    // needed, since 100 pixels is 6553600 in 16.16 and times 65536 far exceeds 32 bits.
    L->cx = L->sx + (int32_t)(((int64_t)L->glide * (L->tx - L->sx)) >> 16);
    L->cy = L->sy + (int32_t)(((int64_t)L->glide * (L->ty - L->sy)) >> 16);
    const int32_t w = (int32_t)(((int64_t)L->baseW * L->size) >> 16), h = (int32_t)(((int64_t)L->baseH * L->size) >> 16);
    placering(SC16_obj("Pos0"), L->cx, L->cy, w, h);
    FeObject* p1 = SC16_obj("Pos1");
    placering(p1, L->cx, L->cy, w, h);
    // The shape follows the target size, so it switches at once while the size is still changing.
    if (p1)
        p1->f.shape = L->sizeTarget == SC16_REDUCED ? FEOBJ_id("PLHI") : FEOBJ_id("CR01");
}

// ---- Ticks ----

// The row object highlighted: its list row, or none.
uint16_t highlightedrow(ScreenState* s)
{
    // The object's number is a position in the visible list; shownRow and benchRow turn it into
    // the team's player row. Bench rows count only while a line-up row is kept.
    const int r = SC16_rowOf("PLN", s->highlight);
    if (r >= 0 && r < L->shownCount)
        return L->shownRow[r];
    const int b = SC16_rowOf("SUN", s->highlight);
    if (b >= 0 && b < L->benchCount && (L->mode & SC16_KEPT))
        return L->benchRow[b];
    return SC16_NOROW;
}

void publishfocus(ScreenState* s)
{
    if (L->hiRow == SC16_NOROW)
        return;
    // Outside the line-up view an edit withdraws the focus, so no player is published while it
    // runs.
    if ((L->mode & SC16_BUSY) && L->view != SC16_LINEUP) {
        FE_playerFocus = PlayerFocus{};
        return;
    }
    FE_playerFocus.player = (uint16_t)TMNG_getPlayerId(0, L->hiRow);
    FE_playerFocus.valid = 1;
    FE_playerFocus.focusObject = s->highlight;
    FE_playerFocus.row = L->hiRow;
    FE_playerFocus.team = L->team;
    // Kept outside the locals, because L is given back at the purge and postenter of the next
    // visit needs these values.
    if (L->mode & SC16_KEPT) {
        resumeFlag = L->mode;
        resumeObject = s->highlight;
    }
}

void rename(ScreenState* s)
{
    // Indexed by the view number, so the order must match the view constants. Five bytes copy the
    // four letters and the terminator.
    static const char* const NAMES[5] = {"SC16", "SC15", "SC20", "SC18", "SC19"};
    if (L->hiRow != SC16_NOROW && L->view < 5)
        memcpy(s->name, NAMES[L->view], 5);
}

// Returns 1 only when it has replayed the postponed messages of the left shoulder; common then
// ends the tick at once, without the default handler.
int tick(ScreenState* s)
{
    if (L->returnFlag) {
        // Cleared before the calls below, so that the replay happens once.
        L->returnFlag = 0;
        FE_callHandler(s, FEMSG_BUTTONB_PUSHED, s->highlight);
        FE_callHandler(s, FEMSG_CHANGE_HILITE, s->highlight);
        return 1;
    }
    uint16_t stamp[2] = {0, 0};
    FE_stampListTicks(stamp);
    // The 16-bit subtraction survives a wrap of the counter: from 65530 to 5 gives 11.
    L->elapsed = (uint16_t)(stamp[0] - L->stamp);
    // After a long stall the step is held to 60 ticks, still more than a full glide needs and
    // small enough for the 32-bit products in runring.
    if (L->elapsed > 60)
        L->elapsed = 60;
    L->stamp = stamp[0];
    // While something is being edited the row in hand stays the highlighted one, wherever the
    // cursor goes.
    if (!(L->mode & SC16_BUSY)) {
        const uint16_t row = highlightedrow(s);
        if (row != L->hiRow) {
            L->hiRow = row;
            SC16_ringTo(row);
        }
    }
    publishfocus(s);
    rename(s);
    if (L->hiRow == SC16_NOROW && !(L->mode & SC16_BUSY))
        L->ringRow = SC16_NOROW;
    runring();
    return 0;
}

// The diagram needs the number of sheet rows, known only with the line-up list open. If no view
// has opened the list, it is opened for the drawing and closed again; a list that a view holds is
// left open.
void refreshnow()
{
    TMNG_selectTeam(L->team, 0);
    const bool built = !L->listOpen;
    if (built) {
        FE_openLineupList();
        L->sheetRows = FE_lineupSheetRows();
    }
    SC16_drawDiagram(L->refreshIsTeamChange ? SC16_NOROW : L->hiRow);
    if (built)
        FE_closeLineupList(0);
    // Clearing this ends the loop in common that calls refreshnow.
    L->refresh = 0;
    L->refreshIsTeamChange = 0;
}

bool isteamsheet(const char* name)
{
    for (const char* own : {"SC16", "SC15", "SC20", "SC18", "SC19"})
        if (strcmp(name, own) == 0)
            return true;
    return false;
}

void preenter(ScreenState* s, int message, uint32_t parameter)
{
    // Builds the working block in a set order: the team manager is opened before a team is
    // selected, and the team is selected before its name, numbers and choice are read.
    L = (Sc16Locals*)ARENA_reservememadrz("SC16", (int32_t)sizeof(Sc16Locals), 0);
    if (!L) {
        // Without memory the screen is still initialised; common then ignores other messages
        // because L is null.
        FE_screenInit(s, message, parameter, &ICONS);
        return;
    }
    memset(L, 0, sizeof *L);
    // Coming back from the player profile, or from one of the team sheet's own screens, must not
    // replace the screen recorded at first entry, or leaving would lead back into the team sheet.
    if (!isteamsheet(s->previousName) && strcmp(s->previousName, "SC43") != 0)
        snprintf(openedFrom, sizeof openedFrom, "%.4s", s->previousName);
    for (int slot = 1; slot <= 3; slot++)
        FE_setControllerEnabled(slot, 0);
    // Over a paused match the team management works on the match's sides
    // (a match from a command file never ran the front end that says so).
    if (FE_inMatchFlags & FE_INMATCH_OPEN)
        FE_inMatch = 1;
    TMNG_open(TMNG_NOPLAYER);
    workteams();
    TMNG_selectTeam(L->team, 0);
    if (SC16_inMatch()) {
        const FormationSheet* f = currentsheet();
        L->choice = (uint8_t)SC16_choiceOfTactic(f ? f->style : 0);
    }
    L->refresh = 1;
    L->refreshIsTeamChange = 1;
    // Taken before the ring is first placed, because placering overwrites the object's size and
    // runring scales from this one.
    if (FeObject* p = SC16_obj("Pos0")) {
        L->baseW = p->f.width;
        L->baseH = p->f.height;
    }
    // The cleared block holds 0 here, which is a real player row, so "no row" has to be set
    // explicitly.
    L->hiRow = L->ringRow = SC16_NOROW;
    L->size = L->sizeTarget = SC16_FULL;
    parkring();
    showteamname();
    shownumbers();
    if (FeObject* w = SC16_obj("TRI1")) {
        FEOBJ_makeShadedPolygon(w, 73, 121, 255, 128);
        FEOBJ_setOutlineColour(w, 73, 121, 255, 255);
        FEOBJ_hide(w);
    }
    L->view = SC16_OVERVIEW;
    FE_setControllerEnabled(11, 1);
    // Slot 13 is switched on only when there are two teams or more to step through, the same rule
    // SC16_exitView follows.
    if (L->teamCount < 2)
        takeoutswitcher();
    else
        FE_setControllerEnabled(13, 1);
    // The table is static and may still carry the icon of a view from an earlier visit.
    iconEntries[0].icon = FEOBJ_id("BT24");
    uint16_t stamp[2] = {0, 0};
    FE_stampListTicks(stamp);
    // Without a first stamp the first tick would measure from 0 instead of from the entry.
    L->stamp = stamp[0];
    FE_screenInit(s, message, parameter, &ICONS);
    // A tap on the menu button leaves as its Done does.
    if (FeObject* menu = SC16_obj("bodg"); menu && openedFrom[0] && !SC16_inMatch())
        menu->f.gotoId = FE_makeId(openedFrom);
    // With a player still in focus the highlight starts on the line-up button, otherwise on the
    // title. When a view opens first, opening it places the highlight.
    if (!FE_playerFocus.valid && !firstView)
        FE_highlightId(idof("BT08"));
    else if (!firstView)
        FE_highlightId(idof("BT02"));
}

void postenter(ScreenState* s)
{
    // Used once and cleared, so that a later entry does not open the same view by itself.
    if (firstView) {
        SC16_openView(firstView);
        firstView = 0;
    }
    // Restores a kept row after the profile: both the locals and the team manager's state are new,
    // so the chosen row comes from the player focus, which PRE_EXIT leaves alone when the next
    // screen is "SC43".
    if (resumeFlag && L->view == SC16_LINEUP) {
        if (TmngPrivate* t = TMNG_state())
            t->chosenRow = FE_playerFocus.row;
        L->mode |= SC16_KEPT;
        if (resumeObject)
            FE_setHighlight(s, resumeObject);
    }
    // Cleared even when unused, so an old kept row cannot come back on a later visit.
    resumeFlag = 0;
}

// Runs in three stages: life-cycle work for the message, then the handler of the view on show,
// then the redraw and the default handler. PRE_ENTER stops after the first stage because preenter
// has already called FE_screenInit.
int common(ScreenState* s, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        preenter(s, message, parameter);
        break;
    case FEMSG_POST_ENTER:
        if (L)
            postenter(s);
        break;
    case FEMSG_TICK_SCREEN:
        if (L && tick(s))
            return 0;
        break;
    case FEMSG_PRE_EXIT:
        // For PRE_EXIT the parameter is compared as the id of the screen being opened; only the
        // profile still needs the focused player.
        if (parameter != idof("SC43"))
            FE_playerFocus = PlayerFocus{};
        break;
    case FEMSG_EXIT:
        // Closed while the team manager is still open, so that the view can store its changes.
        if (L && L->view != SC16_OVERVIEW)
            SC16_closeView();
        TMNG_freeTeamList(0);
        TMNG_close();
        break;
    case FEMSG_PURGE:
        // A quit purges without an exit, and the team manager's block lies
        // in the run's memory.
        TMNG_close();
        if (L)
            ARENA_purgememadr(L);
        L = nullptr;
        firstView = 0;
        // Returns straight away: the working block is gone and nothing below may touch it.
        return 0;
    default:
        break;
    }
    if (!L || message == FEMSG_PRE_ENTER)
        return 0;
    int r = 0;
    // The view menu and the menu button's exit are tested before any view's handler, so they work
    // the same in all of them.
    if (message == FEMSG_MENU_SELECTION && viewmenu(parameter))
        r = 0;
    else if (message == FEMSG_MENU_SELECTION && parameter == idof("BT19"))
        r = leave();
    else if (message == FEMSG_L_SHOULDER_PUSHED && leftshoulder(s))
        r = FEMSG_RETURN_DONT_CHANGE_SCREEN;
    else if (L->view == SC16_OVERVIEW)
        r = overview(s, message, parameter);
    else if (L->view == SC16_LINEUP)
        r = SC15_handle(s, message, parameter);
    else
        r = SC20_handle(s, message, parameter);
    // Looks at L again because a purge sets it to null. The loop repeats for as long as the
    // refresh flag is set.
    while (L && L->refresh)
        refreshnow();
    if (L && L->view != SC16_OVERVIEW)
        SC16_followBars(s);
    // Runs for handled messages too; a non-zero answer from the view takes precedence over its
    // result.
    const int d = FE_screenDefault(s, message, parameter);
    return r ? r : d;
}

int withfirst(uint32_t view, ScreenState* s, int message, uint32_t parameter)
{
    // Set on entry alone, and with 0 for the overview, which also clears a view left over from an
    // entry that never got to POST_ENTER.
    if (message == FEMSG_PRE_ENTER)
        firstView = view;
    return common(s, message, parameter);
}

} // namespace

// ---- Shared with the views ----

FeObject* SC16_obj(const char* name)
{
    return FEOBJ_findObject(FE_makeId(name));
}

// ("PLN", 10) gives the id of "PLNA". A row outside 0 to 10 gives a name ending in '?' instead of
// reading past DIGITS.
uint32_t SC16_rowId(const char* prefix, int row)
{
    char name[8];
    snprintf(name, sizeof name, "%.3s%c", prefix, row >= 0 && row < 11 ? DIGITS[row] : '?');
    return FE_makeId(name);
}

FeObject* SC16_rowObj(const char* prefix, int row)
{
    return FEOBJ_findObject(SC16_rowId(prefix, row));
}

// The reverse of SC16_rowId, found by trying all eleven rows. Returns -1 when none matches, and
// for id 0, which stands for no object.
int SC16_rowOf(const char* prefix, uint32_t id)
{
    for (int r = 0; r < 11; r++)
        if (id && id == SC16_rowId(prefix, r))
            return r;
    return -1;
}

void SC16_setText(FeObject* o, const char* text)
{
    TEAMCHOICE_setText(o, text);
}

int SC16_inMatch()
{
    return svc_inmatch() || (FE_inMatchFlags & FE_INMATCH_OPEN) ? 1 : 0;
}

bool SC16_mouse(int32_t* x, int32_t* y)
{
    const FeMouse* m = FEMOUSE_record();
    if (!m || FEMOUSE_isCursorHidden())
        return false;
    *x = m->x + FEMOUSE_HOTX;
    *y = m->y + FEMOUSE_HOTY;
    return true;
}

void SC16_markersUnderMouse(ScreenState* s)
{
    int32_t mx, my;
    if (!L || (L->mode & SC16_BUSY) || !SC16_mouse(&mx, &my))
        return;
    // Marker 0 is "JerG" and the others count from 0, so marker 4 is "Jer3". The first marker
    // within reach wins where two overlap.
    for (int i = 0; i < L->markerCount; i++) {
        char name[8];
        snprintf(name, sizeof name, i ? "Jer%c" : "JerG", '0' + i - 1);
        const FeObject* j = SC16_obj(name);
        if (!j || (j->flags & FEOBJ_HIDDEN) || L->markerRow[i] == SC16_NOROW)
            continue;
        int32_t ox = 0, oy = 0;
        // Object positions are relative to their controller slot, so its offset is added before
        // comparing with the mouse.
        FE_getControllerOffset(j->f.controllerSlot, &ox, &oy);
        const int32_t dx = mx - (j->f.x + ox + 14), dy = my - (j->f.y + oy + 14);
        // 784 is 28 squared: the mouse must be less than 28 pixels from the jersey's centre.
        // Comparing squares avoids a root.
        if (dx * dx + dy * dy >= 784)
            continue;
        for (int r = 0; r < L->shownCount; r++)
            if (L->shownRow[r] == L->markerRow[i]) {
                const uint32_t row = SC16_rowId("PLN", r);
                if (s->highlight != row) {
                    // Sent only when the row changes, so a mouse resting on a marker does not
                    // repeat the highlight message on each call.
                    FE_setHighlight(s, row);
                    FE_callHandler(s, FEMSG_CHANGE_HILITE, row);
                }
                if (FE_getMouseCode(0) == 4) {
                    FE_callHandler(s, FEMSG_BUTTON_SELECTED, row);
                    // Replacing the code stops the same click from selecting the row again on the
                    // next call.
                    FE_setMouseCode(0, 3);
                }
            }
        return;
    }
}

void SC16_ringTo(uint16_t row)
{
    // Starts from where the ring is now, so a change of row in the middle of a glide carries on
    // without a jump.
    L->sx = L->cx;
    L->sy = L->cy;
    L->ringRow = row;
    L->glide = 0;
    int32_t x, y;
    if (ringcentre(row, &x, &y) && L->cx == 0 && L->cy == 0) {
        // The first place it shows: no glide from the corner.
        L->sx = L->cx = x;
        L->sy = L->cy = y;
    }
}

// Turns the overview's controls into those of a view. The links it overwrites go into savedLinks
// at fixed positions that SC16_exitView reads back, so the two must change together and be called
// in pairs.
void SC16_enterView(uint32_t view, int title, const char* item)
{
    FeObject* b8 = SC16_obj("BT08");
    FeObject* b1 = SC16_obj("BT01");
    FeObject* p0 = SC16_rowObj("PLN", 0);
    if (b8) {
        L->savedLinks[0] = b8->f.up;
        L->savedLinks[1] = b8->f.down;
        b8->f.down = SC16_rowId("PLN", 0);
        // Assumes a full list of eleven; SC16_fillRows moves this link to the last row actually
        // shown.
        b8->f.up = SC16_rowId("PLN", 10);
        b8->f.textId = (uint16_t)title;
        FEOBJ_setRedraw(b8);
    }
    if (b1) {
        L->savedLinks[2] = b1->f.up;
        L->savedLinks[3] = b1->f.down;
        L->savedLinks[4] = b1->f.left;
        L->savedLinks[5] = b1->f.right;
        b1->f.down = SC16_rowId("PLN", 0);
        b1->f.left = b1->f.right = idof("BT08");
    }
    if (p0) {
        L->savedLinks[6] = p0->f.up;
        p0->f.up = idof("BT08");
    }
    FE_setControllerEnabled(13, 0);
    FE_setControllerEnabled(11, 0);
    for (const char* deco : {"AL01", "AR01", "AR00"})
        FEOBJ_show(SC16_obj(deco), 0);
    const uint32_t focused = FE_playerFocus.valid ? FE_playerFocus.focusObject : 0;
    // Goes back to the focused player's row when that is a line-up row, otherwise starts at the
    // first.
    FE_highlightId(focused && SC16_rowOf("PLN", focused) >= 0 ? focused : SC16_rowId("PLN", 0));
    L->sizeTarget = SC16_REDUCED;
    L->ringRow = SC16_NOROW;
    L->view = view;
    iconEntries[0].icon = FE_makeId(item);
    // The rows' cells ("Q" and a column letter) lie under the row objects:
    // the mouse lands on the rows. Only while a view shows them, so that
    // the overview's midfield and attack buttons (QT05, QT06) stay in reach.
    FEMOUSE_setExclude(CELLPATTERN);
}

// Undoes SC16_enterView and drops whatever the view was editing by clearing the mode. The button
// named is the overview control that takes the highlight.
void SC16_exitView(const char* button)
{
    FeObject* b8 = SC16_obj("BT08");
    FeObject* b1 = SC16_obj("BT01");
    FeObject* p0 = SC16_rowObj("PLN", 0);
    if (b8) {
        b8->f.up = L->savedLinks[0];
        b8->f.down = L->savedLinks[1];
        b8->f.textId = 19;
        FEOBJ_setRedraw(b8);
    }
    if (b1) {
        b1->f.up = L->savedLinks[2];
        b1->f.down = L->savedLinks[3];
        b1->f.left = L->savedLinks[4];
        b1->f.right = L->savedLinks[5];
    }
    if (p0)
        p0->f.up = L->savedLinks[6];
    iconEntries[0].icon = FEOBJ_id("BT24");
    FEMOUSE_clearExclude();
    FE_setControllerEnabled(11, 1);
    // With a single team the switcher was taken out on entry, so its arrows must stay hidden.
    if (L->teamCount >= 2) {
        FE_setControllerEnabled(13, 1);
        for (const char* deco : {"AL01", "AR01", "AR00"})
            FEOBJ_show(SC16_obj(deco), 1);
    }
    if (FeObject* sw = SC16_obj("SWXX")) {
        FECM_stopAnim(sw);
        // Moves the object just past the left edge: a width of 100 gives x = -100, stored in the
        // unsigned field as 65436.
        sw->f.x = (uint16_t)(-(int)sw->f.width);
        FEOBJ_setRedraw(sw);
    }
    L->ringRow = SC16_NOROW;
    // Forgetting the row makes the next tick treat any highlighted row as new and send the ring to
    // it.
    L->hiRow = SC16_NOROW;
    L->sizeTarget = SC16_FULL;
    parkring();
    FE_highlightId(idof(button));
    L->view = SC16_OVERVIEW;
    L->mode = 0;
    // The bars leave with the view.
    for (char n : {'2', '3', '4'})
        for (const char* piece : {"SLX", "SCX", "SRX"}) {
            char name[8];
            snprintf(name, sizeof name, "%s%c", piece, n);
            if (FeObject* o = SC16_obj(name)) {
                o->f.y = RINGPARK;
                FEOBJ_setRedraw(o);
            }
        }
}

void SC16_openView(uint32_t view)
{
    // Only the four real views are accepted; the overview is reached by closing.
    if (!L || view < SC16_LINEUP || view > SC16_LEVELS)
        return;
    // There is one set of saved links, so the open view has to restore its own before another view
    // saves.
    if (L->view != SC16_OVERVIEW)
        SC16_closeView();
    if (view == SC16_LINEUP)
        SC15_open();
    else
        SC20_open(view);
}

// Does nothing on the overview, so callers need not check whether a view is open.
void SC16_closeView()
{
    if (!L)
        return;
    if (L->view == SC16_LINEUP)
        SC15_close();
    else if (L->view != SC16_OVERVIEW)
        SC20_close();
}

// Three bars share one routine: 2 follows a line-up row, 3 a bench row while one is kept, and 4 a
// "KT" marker while picking. A bar whose object is not highlighted is hidden and parked.
void SC16_followBars(ScreenState* s)
{
    struct Bar {
        char n;
        const char* prefix;
    };
    auto place = [](char n, const FeObject* at) {
        static const char* const PIECES[3] = {"SLX", "SCX", "SRX"};
        static const int DX[3] = {-3, 5, 148};
        for (int i = 0; i < 3; i++) {
            char name[8];
            snprintf(name, sizeof name, "%s%c", PIECES[i], n);
            if (FeObject* o = SC16_obj(name)) {
                // The three pieces sit side by side: for an object at x = 100 they land at 94, 102
                // and 245.
                o->f.x = at ? (uint16_t)(at->f.x + DX[i] - 3) : 0;
                o->f.y = at ? (uint16_t)(at->f.y - 2) : (uint16_t)RINGPARK;
                FEOBJ_show(o, at ? 1 : 0);
                FEOBJ_setRedraw(o);
            }
        }
    };
    const FeObject* h = FE_getHighlightObject(s);
    const uint32_t id = h ? h->f.id : 0;
    place('2', SC16_rowOf("PLN", id) >= 0 ? h : nullptr);
    place('3', SC16_rowOf("SUN", id) >= 0 && (L->mode & SC16_KEPT) ? h : nullptr);
    bool marker = false;
    // Covers "KT00" to "KT08"; an id of 0, no highlight, is not expected to match any of them.
    for (int d = 0; d < 9; d++) {
        char name[8];
        snprintf(name, sizeof name, "KT%02d", d);
        marker |= id == idof(name);
    }
    place('4', marker && (L->mode & SC16_PICKING) ? h : nullptr);
}

// ---- The diagram and the rows ----

void SC16_nameText(int row, char* out, int size)
{
    // Initial 'A' and surname "Berg" give "A.Berg"; without an initial only the surname is
    // written. The surname is cut at 17 characters and a missing one counts as empty.
    const char* surname = TMNG_getPlayerName(0, row);
    const int initial = TMNG_getPlayerInitial(0, row);
    if (initial && initial != ' ')
        snprintf(out, (size_t)size, "%c.%.17s", initial, surname ? surname : "");
    else
        snprintf(out, (size_t)size, "%.17s", surname ? surname : "");
}

void SC16_drawDiagram(uint16_t hiRow)
{
    TmngPrivate* t = TMNG_state();
    const FormationSheet* f = currentsheet();
    if (!L || !t || !f)
        return;
    // In a match the layout follows the player's choice, otherwise the sheet mode counted
    // backwards: mode 0 gives 2 and mode 2 gives 0.
    const int k = SC16_inMatch() ? L->choice : 2 - TMNG_getSheetMode();
    Sc16Marker m[SC16_MARKERS];
    const int n = SC16_diagram(*f, k, m);
    const FeObject* pitch = SC16_obj("PTCH");
    // Fixed figures stand in when the pitch object is not found, so the markers can still be
    // placed.
    const int px = pitch ? pitch->f.x : 392, pw = pitch ? pitch->f.width : 232;
    const int py = pitch ? pitch->f.y : 56, ph = pitch ? pitch->f.height : 392;
    // In a match the sideways positions are mirrored.
    const int mirror = SC16_inMatch() ? -1 : 1;
    // The smaller of the two limits, so no row is read beyond the sheet or beyond the team's
    // players.
    const int rows = L->sheetRows < TMNG_getPlayerCount(0) ? L->sheetRows : TMNG_getPlayerCount(0);
    const uint8_t* tactics = TMNG_getSheetTactics(0);
    L->markerCount = 0;
    for (int i = 0; i < SC16_MARKERS; i++) {
        char jname[8], lname[8];
        snprintf(jname, sizeof jname, i ? "Jer%c" : "JerG", '0' + i - 1);
        snprintf(lname, sizeof lname, i ? "Att%c" : "AttG", '0' + i - 1);
        FeObject* j = SC16_obj(jname);
        FeObject* lv = SC16_obj(lname);
        L->markerRow[i] = SC16_NOROW;
        if (i >= n) {
            FEOBJ_show(j, 0);
            FEOBJ_show(lv, 0);
            continue;
        }
        uint16_t row = SC16_NOROW;
        for (int r = 0; r < rows && r < TMNG_ROWS; r++)
            if (t->rows[0][r].place == m[i].place)
                row = (uint16_t)r;
        const FormationPlace& place = f->places[m[i].place >= 0 && m[i].place < TMNG_PLACES ? m[i].place : 0];
        // Lateral and depth are 16.16 fractions. With the fallback pitch the middle is 508, and a
        // lateral of 65536 gives 608.
        const int sx = px + pw / 2 + mirror * (int)(((int64_t)m[i].lateral * (pw / 2 - 16)) >> 16);
        // Depth counts up from the bottom edge: with the fallback pitch, 0 gives y = 418 and 65536
        // gives 74.
        const int sy = py + ph - 30 - (int)(((int64_t)m[i].depth * (ph - 48)) >> 16);
        L->markerX[i] = (int16_t)(sx - 14);
        L->markerY[i] = (int16_t)(sy - 14);
        L->halfX[i] = (int8_t)(place.x / 2);
        L->halfY[i] = (int8_t)(place.y / 2);
        L->markerRow[i] = row;
        L->markerCount = i + 1;
        // Place 0 is the goalkeeper's group, 1 to 6 defence, 7 to 11 midfield and the rest attack;
        // SC16_fillRows splits roles at the same limits.
        const int group = m[i].place <= 0 ? 0 : m[i].place <= 6 ? 1 : m[i].place <= 11 ? 2 : 3;
        static const uint32_t SHAPES[4] = {FEOBJ_id("GL01"), FEOBJ_id("DEF0"), FEOBJ_id("MID0"), FEOBJ_id("ATT0")};
        if (row != SC16_NOROW && TMNG_getPlayerId(0, row) != TMNG_NOPLAYER)
            snprintf(L->markerText[i], sizeof L->markerText[i], "%u", (unsigned)TMNG_getShirtNumber(0, row) % 100u);
        else
            L->markerText[i][0] = 0;
        if (j) {
            j->f.shape = SHAPES[group];
            j->f.x = (uint16_t)(L->markerX[i] + L->halfX[i]);
            j->f.y = (uint16_t)(L->markerY[i] + L->halfY[i]);
            FEOBJ_show(j, 1);
            SC16_setText(j, L->markerText[i]);
        }
        if (lv) {
            // The levels follow the first eight tactic bytes, one for each of the first eleven
            // rows; other rows show level 0.
            const int level = row != SC16_NOROW && row < 11 && tactics ? tactics[8 + row] : 0;
            char shape[5] = "LEV0";
            shape[3] = (char)('0' + SC16_levelDigit(level));
            lv->f.shape = FE_makeId(shape);
            lv->f.x = (uint16_t)(L->markerX[i] + L->halfX[i]);
            lv->f.y = (uint16_t)(L->markerY[i] + L->halfY[i] + (j ? j->f.height / 2 + 1 : 15) + 14);
            // In the levels view the other markers' levels are drawn at half strength, so the
            // highlighted player's stands out.
            lv->f.alpha = (uint16_t)(L->view == SC16_LEVELS && row != hiRow ? 128 : 255);
            FEOBJ_show(lv, 1);
            FEOBJ_setRedraw(lv);
        }
    }
}

// Fills the list with picked players only. The list position r and the team row differ as soon as
// someone is skipped, so shownRow records the link that highlighting and the mouse rely on.
void SC16_fillRows()
{
    TmngPrivate* t = TMNG_state();
    if (!L || !t)
        return;
    const int mode = FE_getGameMode();
    int n = 0;
    const int count = TMNG_getPlayerCount(0);
    for (int row = 0; row < count && n < SC16_ROWS; row++) {
        if (!(TMNG_getPlayerFlags(0, row) & SC16_PICKED))
            continue;
        const int r = n++;
        L->shownRow[r] = (uint16_t)row;
        SC16_nameText(row, L->names[r], sizeof L->names[r]);
        const int role = TMNG_getPlayerRole(0, row);
        // Roles from 17 up have no group, so the row shows an error text and its position and
        // fitness fields are not refilled.
        if (role >= 17)
            snprintf(L->names[r], sizeof L->names[r], "Database ERR");
        FeObject* name = SC16_rowObj("PLN", r);
        if (name) {
            name->f.shape = FEOBJ_id("BT00");
            FEOBJ_show(name, 1);
        }
        SC16_setText(name, L->names[r]);
        snprintf(L->ratings[r], sizeof L->ratings[r], "%u", FE_ratePlayer(TMNG_getPlayerId(0, row)) % 1000u);
        SC16_setText(SC16_rowObj("PST", r), L->ratings[r]);
        snprintf(L->shirts[r], sizeof L->shirts[r], "%u", (unsigned)TMNG_getShirtNumber(0, row) % 1000u);
        SC16_setText(SC16_rowObj("PNU", r), L->shirts[r]);
        if (role < 17) {
            if (FeObject* p = SC16_rowObj("PLP", r)) {
                static const uint16_t TEXT[4] = {456, 457, 458, 459};
                static const uint32_t SHAPE[4] = {FEOBJ_id("UB00"), FEOBJ_id("DEF0"), FEOBJ_id("mid1"),
                                                  FEOBJ_id("ATT0")};
                const int g = role <= 0 ? 0 : role <= 6 ? 1 : role <= 11 ? 2 : 3;
                p->f.textId = TEXT[g];
                p->f.shape = SHAPE[g];
                FEOBJ_show(p, 1);
                FEOBJ_setRedraw(p);
            }
            // -1 stands for "no figure" and stays in modes that track neither stamina nor a season
            // rating.
            int fit = -1;
            if (SC16_inMatch())
                fit = SC15_stamina(row);
            else if (mode == GAMEMODE_CUSTOMCUP || mode == GAMEMODE_SEASON)
                fit = TMNG_getPlayerStats(0, row) ? TMNG_getPlayerStats(0, row)->rating : -1;
            SC16_fitnessText(fit, L->fitness[r]);
            SC16_setText(SC16_rowObj("PLH", r), L->fitness[r]);
        }
        if (FeObject* c = SC16_rowObj("CRD", r)) {
            const int flags = TMNG_getPlayerFlags(0, row);
            const PlayerStatsView* st = TMNG_getPlayerStats(0, row);
            bool shown = false;
            // A yellow card comes before an injury, as the row has one symbol for both.
            if (SC16_inMatch() && st && st->yellow) {
                c->f.shape = FEOBJ_id("YCD1");
                shown = true;
            } else if (SC16_inMatch() && (flags & SC16_INJURED)) {
                c->f.shape = FEOBJ_id("MED1");
                shown = true;
            }
            FEOBJ_show(c, shown);
            FEOBJ_setRedraw(c);
        }
        for (const char* cell : {"PST", "PNU", "PLH"})
            FEOBJ_show(SC16_rowObj(cell, r), 1);
    }
    L->shownCount = n;
    for (int r = n; r < SC16_ROWS; r++)
        for (const char* cell : {"PLN", "PST", "PNU", "PLP", "PLH", "CRD"})
            FEOBJ_show(SC16_rowObj(cell, r), 0);
    for (int r = 0; r < SC16_ROWS; r++) {
        char z[8];
        snprintf(z, sizeof z, "ZR%02d", r);
        FEOBJ_show(SC16_obj(z), r < n);
        SC16_showCells('A', r, r < n);
    }
    if (n > 0) {
        // Closes the ring of links around a list shorter than eleven: down from the last shown row
        // goes to the title, and up from the title to that row.
        if (FeObject* last = SC16_rowObj("PLN", n - 1))
            last->f.down = idof("BT08");
        if (FeObject* b8 = SC16_obj("BT08"))
            b8->f.up = SC16_rowId("PLN", n - 1);
    }
}

// Five cells make up a row, their letters counting up from the first: 'A' and row 3 give "QA03" to
// "QE03".
void SC16_showCells(char first, int row, bool shown)
{
    for (int c = 0; c < 5; c++) {
        char name[8];
        snprintf(name, sizeof name, "Q%c%02d", first + c, row % 100);
        FEOBJ_show(SC16_obj(name), shown ? 1 : 0);
    }
}

uint32_t SC16_view()
{
    return L ? L->view : 0;
}

int SC16_teamCount()
{
    return L ? L->teamCount : 0;
}

// Entry point for the overview; the four below differ only in the view they ask to open first.
int FESC16(ScreenState* screen, int message, uint32_t parameter)
{
    return withfirst(0, screen, message, parameter);
}

int FESC15(ScreenState* screen, int message, uint32_t parameter)
{
    return withfirst(SC16_LINEUP, screen, message, parameter);
}

int FESC20(ScreenState* screen, int message, uint32_t parameter)
{
    return withfirst(SC16_SETPIECES, screen, message, parameter);
}

int FESC18(ScreenState* screen, int message, uint32_t parameter)
{
    return withfirst(SC16_POSITIONS, screen, message, parameter);
}

int FESC19(ScreenState* screen, int message, uint32_t parameter)
{
    return withfirst(SC16_LEVELS, screen, message, parameter);
}
