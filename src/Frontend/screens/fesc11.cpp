// The player development screen (SC11).
#include "Frontend/screens/fesc11.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fefocus.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprompt.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesetup.h"
#include "Frontend/fetrace.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"

// Spends a team's points on raising its players' attributes, on working copies held in the block
// L. FESC11 fetches the block for each message and passes the message to handle; enter builds up
// to four user teams. L->mode steers the rest: 0 is outside the list, 1 on a player row, 2 editing
// that player. A step writes the team's points to tournstate at once, but the players' gains are
// stored only by commitgains on the way out, so a refusal there has to put the points back. The
// SC11_ functions towards the end are helpers open to other screens.
const uint8_t SC11_ATTRIBUTEBYTES[SC11_ATTRIBUTES] = {4, 1, 7, 8, 11, 10, 12, 6, 14, 13};

namespace {

enum : int { STR_KEEP = 302, STR_SAVE = 444, STR_NOPOINTS = 487, STR_KEEPER = 456 };
// Points for one step in each band of five values. Raising an attribute from 0 to 15 costs 5 x 5 +
// 5 x 10 + 5 x 15 = 150.
constexpr int STEPCOST[3] = {5, 10, 15};
const char* const LEVELSHAPE[3] = {"SM02", "SM01", "SM00"};
const char* const POSITIONSHAPE[4] = {"UB00", "DEF0", "mid1", "ATT0"};
constexpr int USERS = 4;

// One player's working copy. The attributes start equal to entry, which then stays fixed: it is
// the floor for lowering and the base from which commitgains measures the change.
struct DevelopPlayer {
    PlayerView view;
    uint16_t changed;           // SC11_CHANGED: changed on this visit
    uint16_t rating;
    uint8_t attributes[SC11_ATTRIBUTES];
    uint8_t entry[SC11_ATTRIBUTES];
};

// One user team. Its players lie in L->players in list order, so a list position indexes them
// directly; order is needed only to find the squad entry while building.
struct DevelopTeam {
    uint16_t id;
    char name[32];
    uint16_t order[SC11_PLAYERS];   // squad index of each list position
    uint16_t count;
    int16_t points;
    uint16_t average;
};

struct DevelopLocals {
    // 0 outside the list, 1 on a player row, 2 editing an attribute.
    uint16_t mode;
    uint32_t enteredRow;
    // Object of the row last edited. It stays set after editing stops and is 0 until a first edit.
    uint32_t editedRow;
    int16_t band, attribute;
    // The number on display, which runs towards the team's points tick by tick in showpoints.
    uint16_t shownPoints;
    uint16_t teamCount;
    int16_t row;
    int16_t team, savedTeam;
    uint16_t savedUserTeam;
    // List position of the player in focus. While scrolling, top + row equals this value.
    int16_t player;
    uint16_t top;
    // Set once a step has been made on this visit; it decides whether leaving asks a question.
    uint16_t changed, savedChanged;
    char ratings[SC11_ROWS][4];
    char shirts[SC11_ROWS][4];
    char names[SC11_ROWS][22];
    char average[8];
    DevelopPlayer players[USERS][SC11_PLAYERS];
    DevelopTeam teams[USERS];
    uint8_t undoAttributes[SC11_ATTRIBUTES];
    int16_t undoPoints;
    uint16_t stamps[2];             // now, the last highlight move
    int32_t flashing;               // -1 none
    int16_t entryPoints[USERS];     // in the order of the season's user-team list
};
// Null when no block could be had. team and focused then answer null as well, which is what their
// callers test.
DevelopLocals* L;
// The player index kept on the way to the player profile (the row is kept
// in PlayerFocus).
int16_t keptIndex;

// The back button's pop-up: the hub, and the profile of the player last
// in focus.
const FeIconItem PROFILEITEM[] = {{FEOBJ_id("BT72"), {}}, {}};
const FeIconEntry ICONS[] = {{FEOBJ_id("BT02"), FEOBJ_id("BT71"), 187, PROFILEITEM}, {}};
const FeIconTable TABLE = {{FEOBJ_id("BT01"), FEOBJ_id("BT02"), FEOBJ_id("BT02"), FEOBJ_id("BT02")}, ICONS};

// ---- Objects ----

void setnumber(FeObject* o, int value)
{
    if (!o)
        return;
    // An object shows either a text or a number. The literal text is cleared and the flag set
    // here, and SC11_setText does the reverse.
    o->literalText = nullptr;
    o->f.textId = (uint16_t)value;
    o->flags |= FEOBJ_NUMBER;
    FEOBJ_setRedraw(o);
}

// Gives 1 to 10 for a row and 0 for any other object, so the answer also serves as a yes or no.
int playerrow(uint32_t id)
{
    const int n = SC11_rowNumber(id, "bk", 1, SC11_ROWS);
    return n < 0 ? 0 : n;
}

// The attribute index of "rk0n", "LP0n" or "RP0n"; -1 for other objects.
int attributeof(uint32_t id, bool rows, bool arrows)
{
    int n = -1;
    if (rows)
        n = SC11_rowNumber(id, "rk", 0, 9);
    if (n < 0 && arrows) {
        n = SC11_rowNumber(id, "LP", 0, 9);
        if (n < 0)
            n = SC11_rowNumber(id, "RP", 0, 9);
    }
    return n;
}

// ---- Records ----

DevelopTeam* team()
{
    return L && L->team >= 0 && L->team < L->teamCount ? &L->teams[L->team] : nullptr;
}

DevelopPlayer* focused()
{
    DevelopTeam* t = team();
    if (!t || L->player < 0 || L->player >= t->count)
        return nullptr;
    return &L->players[L->team][L->player];
}

void rateplayer(DevelopPlayer* p)
{
    p->rating = (uint16_t)SC11_rateAttributes(p->attributes);
}

// Averages the stored ratings and drops the fraction, so a changed player must go through
// rateplayer first.
void rateteam(int index)
{
    DevelopTeam& t = L->teams[index];
    int sum = 0;
    for (int k = 0; k < t.count; k++)
        sum += L->players[index][k].rating;
    // A team without players shows 0.
    t.average = (uint16_t)(t.count ? sum / t.count : 0);
}

// Puts the automatically picked players first, in formation order, and the rest after them in
// squad order. If a squad of five has indices 3 and 0 picked, the order is 3, 0, 1, 2, 4. Each
// index is taken once, so the list can't outgrow the array. When no team can be picked, plain
// squad order is left.
void buildorder(int teamId, const TeamView& v, uint16_t* order)
{
    int n = 0;
    bool taken[SC11_PLAYERS] = {};
    TeamSheet sheet{};
    if (TMNG_autoPickTeam(&sheet, teamId, 0)) {
        const FormationSheet& f = sheet.sheets[sheet.currentSheet % 3];
        for (const FormationPlace& p : f.places) {
            if (!p.used || !p.playerId)
                continue;
            for (int i = 0; i < v.squadCount && i < SC11_PLAYERS; i++)
                if (v.squad[i] == p.playerId && !taken[i]) {
                    taken[i] = true;
                    order[n++] = (uint16_t)i;
                    break;
                }
        }
    }
    for (int i = 0; i < v.squadCount && i < SC11_PLAYERS; i++)
        if (!taken[i])
            order[n++] = (uint16_t)i;
}

void buildteam(int index, int teamId)
{
    DevelopTeam& t = L->teams[index];
    t = DevelopTeam{};
    t.id = (uint16_t)teamId;
    TeamView v{};
    // A team that can't be read keeps its id but has no players and no points.
    if (!FCDB_getTeam(&v, teamId))
        return;
    SEASON_getTeamName(t.name, teamId);
    t.count = (uint16_t)(v.squadCount > SC11_PLAYERS ? SC11_PLAYERS : v.squadCount);
    // A team missing from the user list answers -1, which counts as no points here.
    const int points = SC11_getTeamPoints(teamId);
    t.points = (int16_t)(points < 0 ? 0 : points);
    buildorder(teamId, v, t.order);
    for (int k = 0; k < t.count; k++) {
        DevelopPlayer& p = L->players[index][k];
        p = DevelopPlayer{};
        // A player who can't be read keeps his place as a blank record, so list positions still
        // match the order array.
        if (!FCDB_getPlayer(&p.view, v.squad[t.order[k]]))
            continue;
        PlayerGains g;
        TOURN_getPlayerGains(&g, p.view.id);
        // Scaling comes before the gains are added: the sums are compared with 15, so gains count
        // in scaled units.
        FCDB_scaleAttributes(&p.view);
        for (int a = 0; a < SC11_ATTRIBUTES; a++) {
            // The table gives the byte in the player's record for each attribute on screen. The
            // sum is capped, so 13 with a gain of 4 becomes 15.
            const int value = p.view.attributes[SC11_ATTRIBUTEBYTES[a]] + SC11_gainOf(g.gains, a);
            p.attributes[a] = p.entry[a] = (uint8_t)(value > 15 ? 15 : value);
        }
        rateplayer(&p);
    }
    rateteam(index);
}

// Steps the season's current team along while building, so index 0 is the team that was current on
// entering. Later switches move L->team and the season's team by the same amount to keep the two
// in line.
int buildteams()
{
    int count = SEASON_getUserTeamCount();
    count = count > USERS ? USERS : count < 0 ? 0 : count;
    for (int i = 0; i < count; i++) {
        buildteam(i, SEASON_stepUserTeam(0));
        SEASON_stepUserTeam(1);
    }
    return count;
}

// ---- Displays ----

void fillrows()
{
    DevelopTeam* t = team();
    // The page follows from the two positions: player 12 on row 4 gives top 8. fillratings and
    // hilite read top, so this has to run after a scroll and before them.
    L->top = (uint16_t)(L->player - L->row);
    for (int r = 0; r < SC11_ROWS; r++) {
        const int k = L->top + r;
        const DevelopPlayer* p = t && k < t->count ? &L->players[L->team][k] : nullptr;
        L->names[r][0] = 0;
        if (p)
            SC11_playerName(L->names[r], sizeof L->names[r], p->view.initial, p->view.surname);
        SC11_fillSquadRow(r, p != nullptr, L->names[r], p ? p->view.shirtNumber : 0, p ? p->rating : 0,
                          p ? PV_position(&p->view) : 0, L->shirts[r], L->ratings[r]);
    }
    if (t)
        SC11_setText(SC11_object("BT41"), t->name);
}

// Rewrites only the rating column, for use after an attribute step, when names and shirts are
// unchanged. It relies on top as fillrows left it.
void fillratings()
{
    DevelopTeam* t = team();
    for (int r = 0; r < SC11_ROWS; r++) {
        const int k = L->top + r;
        L->ratings[r][0] = 0;
        if (t && k < t->count)
            snprintf(L->ratings[r], sizeof L->ratings[r], "%d", L->players[L->team][k].rating % 1000);
        SC11_setText(SC11_numbered("pr", r + 1), L->ratings[r]);
    }
}

FeObject* mark(int a, int k)
{
    // Attribute and mark are one digit each: attribute 3, mark 2 is "S302".
    const char name[5] = {'S', (char)('0' + a), '0', (char)('0' + k), 0};
    return SC11_object(name);
}

void hidelevelmarks()
{
    for (int a = 0; a < SC11_ATTRIBUTES; a++)
        for (int k = 0; k < 5; k++)
            SC11_show(mark(a, k), 0);
    setnumber(SC11_object("CO01"), 0);
    SC11_show(SC11_object("LS10"), 0);
}

void showlevelmarks()
{
    const DevelopPlayer* p = focused();
    if (!p) {
        hidelevelmarks();
        return;
    }
    for (int a = 0; a < SC11_ATTRIBUTES; a++) {
        const int v = p->attributes[a];
        // The number of marks is the position within the band and the shape tells the band. A
        // value of 12 shows two marks in the third shape, 10 shows five in the second, and 0 shows
        // none.
        const int n = v == 0 ? 0 : v % 5 == 0 ? 5 : v % 5;
        for (int k = 0; k < 5; k++) {
            FeObject* m = mark(a, k);
            if (v > 0)
                SC11_setShape(m, LEVELSHAPE[(v - 1) / 5 > 2 ? 2 : (v - 1) / 5]);
            SC11_show(m, k < n);
        }
    }
}

void showcost()
{
    const DevelopPlayer* p = focused();
    if (!p || L->attribute < 0 || L->attribute >= SC11_ATTRIBUTES)
        return;
    const int v = p->attributes[L->attribute];
    // The band here is that of the next raise, so 5 is already priced at 10. The marks use (v - 1)
    // / 5 instead, because 5 still completes the first band.
    L->band = (int16_t)(v / 5 > 2 ? 2 : v / 5);
    setnumber(SC11_object("CO01"), STEPCOST[L->band]);
    FeObject* level = SC11_object("LS10");
    SC11_setShape(level, LEVELSHAPE[L->band]);
    SC11_show(level, 1);
}

void showaverage()
{
    DevelopTeam* t = team();
    snprintf(L->average, sizeof L->average, "%d", t ? t->average : 0);
    SC11_setText(SC11_object("ST03"), L->average);
}

void showpoints()
{
    DevelopTeam* t = team();
    const int target = t ? t->points : 0;
    int shown = L->shownPoints;
    if (shown != target) {
        // Covers 40 percent of the gap in each call, so a run from 100 to 60 goes 84, 75 and on.
        // Small gaps divide to 0, and then a step of one makes sure that the target is reached.
        int step = (target - shown) * 40 / 100;
        if (step == 0)
            step = target > shown ? 1 : -1;
        shown += step;
    }
    L->shownPoints = (uint16_t)shown;
    setnumber(SC11_object("bk14"), shown);
}

void showarrows(int on)
{
    for (int a = 0; a < SC11_ATTRIBUTES; a++) {
        SC11_show(SC11_numbered("LP", a), on);
        SC11_show(SC11_numbered("RP", a), on);
    }
}

int listbottom()
{
    DevelopTeam* t = team();
    return L->row == SC11_ROWS - 1 && t && L->player == t->count - 1;
}

void showscrollarrows()
{
    SC11_show(SC11_object("DAR1"), !(L->row == 0 && L->player == 0));
    SC11_show(SC11_object("DAR2"), !listbottom());
}

void placerowbar()
{
    SC11_placeBar(0, L->row, 28, "SR00", 4);
}

void placeattributebar()
{
    SC11_placeBar(6, L->attribute < 0 ? 0 : L->attribute, 24, "wr01", 3);
}

// The end rows lead out of the list only when it is scrolled to that end. Elsewhere their outward
// links are 0, which leaves the pad press to scroll. With fewer than two teams the selector is out
// of use, so the top row leads to BT02.
void setedgelinks()
{
    FeObject* first = SC11_object("bk01");
    FeObject* last = SC11_object("bk10");
    if (first)
        first->f.up = L->mode == 1 && L->row == 0 && L->player == 0
                          ? FE_makeId(L->teamCount < 2 ? "BT02" : "BT41")
                          : 0;
    if (last)
        last->f.down = L->mode == 1 && listbottom() ? FE_makeId("BT02") : 0;
}

void stopflashing()
{
    SC11_stopMarker("SR", 0, &L->flashing);
}

void tickfocus(ScreenState* screen)
{
    // The current time is stamped first, because the marker's delay below is measured with it.
    FE_stampListTicks(L->stamps);
    const uint32_t h = screen->highlight;
    if (playerrow(h)) {
        const DevelopPlayer* p = focused();
        FE_playerFocus.player = p ? p->view.id : 0;
        FE_playerFocus.valid = p ? 1 : 0;
        if (DevelopTeam* t = team()) {
            FE_teamFocus.team = t->id;
            FE_teamFocus.valid = 1;
        }
        // The old marker goes off before a new one can start, since flashing remembers a single
        // row.
        if (L->flashing != L->row)
            stopflashing();
        SC11_startMarker("SR", 0, L->row, L->stamps, &L->flashing);
        return;
    }
    FE_playerFocus.valid = 0;
    // While an attribute or its arrows have the highlight, the edited player's marker is left on.
    if (attributeof(h, true, true) < 0)
        stopflashing();
}

// Repaints after the player or team has changed. fillrows goes first because it sets the top that
// the ratings are read from.
void refresh()
{
    fillrows();
    showlevelmarks();
    fillratings();
    showaverage();
    placerowbar();
    showscrollarrows();
}

// ---- Editing ----

void saveundo()
{
    const DevelopPlayer* p = focused();
    if (p)
        memcpy(L->undoAttributes, p->attributes, sizeof L->undoAttributes);
    if (DevelopTeam* t = team())
        L->undoPoints = t->points;
    L->savedChanged = L->changed;
}

void restoreundo()
{
    DevelopPlayer* p = focused();
    DevelopTeam* t = team();
    if (p) {
        memcpy(p->attributes, L->undoAttributes, sizeof p->attributes);
        rateplayer(p);
    }
    if (t) {
        t->points = L->undoPoints;
        // Steps have already written the points to the tournament's record, so it is put back
        // along with the copy.
        SC11_setTeamPoints(t->id, t->points);
        rateteam(L->team);
    }
    // The player's own changed mark may stay set. With his values back at entry, commitgains adds
    // a difference of 0 and his gains stay the same.
    L->changed = L->savedChanged;
    showlevelmarks();
    fillratings();
    showaverage();
}

void toteamlevel()
{
    if (L->editedRow)
        SC11_rowLook(L->editedRow, false);
    // Moving out of the list in the middle of an edit drops it. The mode is tested before it is
    // cleared, or the undo would be missed.
    if (L->mode == 2)
        restoreundo();
    L->mode = 0;
    showarrows(0);
    L->enteredRow = 0;
    hidelevelmarks();
    SC11_showBar(0, 0);
    SC11_showBar(6, 0);
}

void startediting(ScreenState* screen, uint32_t row)
{
    if (!focused())
        return;     // a row past the squad has nobody to edit
    L->mode = 2;
    L->editedRow = row;
    showarrows(1);
    L->attribute = 0;
    placeattributebar();
    SC11_showBar(6, 1);
    FE_rehighlight(screen, FE_makeId("rk00"));
    // Taken before any step can be made, so B returns to the values seen when the row was
    // selected.
    saveundo();
    showcost();
    SC11_showBar(0, 0);
    SC11_rowLook(row, true);
}

// Goes back to the row with the changes kept. The B button calls restoreundo first when they are
// to be dropped.
void stopediting(ScreenState* screen)
{
    L->mode = 1;
    showarrows(0);
    SC11_showBar(6, 0);
    FE_rehighlight(screen, L->editedRow);
    SC11_showBar(0, 1);
    SC11_rowLook(L->editedRow, false);
}

void change(uint32_t object, int delta)
{
    // Answers 0 when the step is refused, 1 when it is made and 2 when the points don't reach.
    const int r = SC11_changeAttribute(object, delta);
    if (const DevelopPlayer* p = focused(); p && team()) {
        const int a = attributeof(object, true, true);
        char line[96];
        snprintf(line, sizeof line, "develop player %d attribute %d value %d points %d answer %d", p->view.id, a,
                 a >= 0 ? p->attributes[a] : -1, team()->points, r);
        FE_traceFigures(line);
    }
    if (r == 0) {
        FE_playSound(14, 0);
    } else if (r == 1) {
        char arrow[5];
        // The step may have come from the pad on "rk03", so the arrow to play is named from the
        // attribute and the direction: "LP03" or "RP03".
        snprintf(arrow, sizeof arrow, "%s%02d", delta < 0 ? "LP" : "RP", attributeof(object, true, true));
        FE_playArrow(FE_makeId(arrow));
    } else {
        FE_playSound(14, 0);
        FE_showStringDialog(STR_NOPOINTS, 4);
    }
    showlevelmarks();
    fillratings();
    showaverage();
    showcost();
}

// Moves the cursor row and the player index together.
void scroll(int delta)
{
    SC11_scrollList(&L->row, &L->player, delta, SC11_ROWS - 1, SC11_LASTINDEX, "DAR1", "DAR2");
}

// ---- Teams ----

int currentuserteam()
{
    return SEASON_stepUserTeam(0);
}

void switchteam(int delta)
{
    // Guards the remainder below against a count of 0.
    if (L->teamCount == 0)
        return;
    SEASON_stepUserTeam(delta);
    // Adding the count keeps the sum from going negative: from team 0 of three, -1 gives 2.
    L->team = (int16_t)((L->team + delta + L->teamCount) % L->teamCount);
    // Set directly so that the new team's points appear at once instead of counting up from the
    // other team's.
    L->shownPoints = (uint16_t)team()->points;
    L->row = L->player = 0;
    FE_playArrow(FE_makeId(delta < 0 ? "AR00" : "AR01"));
    refresh();
    showpoints();
}

// Returns to the team noted at the last button selection. The season's list can only be stepped,
// so it is moved on until that team is current, four steps at most.
void restoreteam()
{
    L->team = L->savedTeam;
    for (int step = 0; step < USERS && currentuserteam() != L->savedUserTeam; step++)
        SEASON_stepUserTeam(1);
    if (team())
        L->shownPoints = (uint16_t)team()->points;
    L->row = L->player = 0;
    FE_playArrow(FE_makeId("AR01"));
    refresh();
    showpoints();
}

// Tells the mouse which objects it may reach in the present mode. Attributes are closed outside
// editing and arrows on a player row. During an edit the rows, the scroll arrows, BT02 and GO00
// are closed.
int focusfilter(const FeObject* o)
{
    if (!L || !o)
        return 1;
    const uint32_t id = o->f.id;
    const bool attribute = attributeof(id, true, false) >= 0, arrow = attributeof(id, false, true) >= 0;
    if (L->mode == 0)
        return !attribute;
    if (L->mode == 1)
        return !attribute && !arrow;
    return !playerrow(id) && id != FE_makeId("DAR1") && id != FE_makeId("DAR2") && id != FE_makeId("BT02") &&
           id != FE_makeId("GO00");
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    TMNG_open(TMNG_NOPLAYER);
    const bool focus = FE_playerFocus.player != 0;
    FE_setHighlight(screen, FE_makeId(focus ? "bk03" : "BT02"));
    FE_screenInit(screen, message, parameter, &TABLE);
    L->flashing = -1;
    L->teamCount = (uint16_t)buildteams();
    if (L->teamCount < 2) {
        static const char* const DECORATIONS[5] = {"AR00", "AR01", "wh62", "wh91", "wh90"};
        SC11_takeOutSelector("BT41", "ML41", DECORATIONS);
    }
    // The selector is gone with one team, so BT02 leads straight down to the first row.
    if (L->teamCount == 1)
        if (FeObject* back = SC11_object("BT02"))
            back->f.down = FE_makeId("bk01");
    L->shownPoints = (uint16_t)(L->teamCount ? L->teams[0].points : 0);
    // Notes the points by place in the tournament's user list, not by L->teams, because preexit
    // puts them back through the same list.
    for (int u = 0; u < USERS && u < tournstate.userCount; u++) {
        const int points = SC11_getTeamPoints(tournstate.userIds[u]);
        L->entryPoints[u] = (int16_t)(points < 0 ? 0 : points);
    }
    L->attribute = -1;
    refresh();
    SC11_showBar(0, 0);
    SC11_showBar(6, 0);
    hidelevelmarks();
    showarrows(0);
    showpoints();
    FEMOUSE_setFilter(focusfilter);
    // A player still in focus means a return to the list, so the row, the list position and the
    // row bar are set up again.
    if (focus && L->teamCount) {
        FE_rehighlight(screen, FE_playerFocus.focusObject);
        L->mode = 1;
        L->row = (int16_t)(FE_playerFocus.row % SC11_ROWS);
        const int index = keptIndex;
        // The position is never let below the row, or the top of the page would be negative: index
        // 3 with row 5 becomes 5.
        L->player = (int16_t)(index < L->row ? L->row : index > SC11_LASTINDEX ? SC11_LASTINDEX : index);
        fillrows();
        showlevelmarks();
        placerowbar();
        SC11_showBar(0, 1);
    }
}

// ---- Leaving ----

void commitgains()
{
    for (int i = 0; i < L->teamCount; i++)
        for (int k = 0; k < L->teams[i].count; k++) {
            const DevelopPlayer& p = L->players[i][k];
            if (p.changed != SC11_CHANGED)
                continue;
            PlayerGains g;
            // The stored gains are read again and only the visit's difference is added. With a
            // gain of 2, an entry value of 9 and 12 now, 5 is stored. An attribute capped at 15 on
            // entering so keeps its full gain.
            TOURN_getPlayerGains(&g, p.view.id);
            for (int a = 0; a < SC11_ATTRIBUTES; a++) {
                // A gain holds four bits: it stops at 15 rather than wrapping.
                const int gain = SC11_gainOf(g.gains, a) + p.attributes[a] - p.entry[a];
                SC11_setGain(g.gains, a, gain < 0 ? 0 : gain > 15 ? 15 : gain);
            }
            TOURN_setPlayerGains(&g);
        }
}

int preexit(ScreenState* screen, uint32_t next)
{
    (void)screen;
    if (L->changed) {
        FE_holdStartChange();
        // Answer 1 stores the gains and then offers a save. Otherwise only the points need putting
        // back, as the raised attributes exist nowhere but in the block.
        if (FE_showStringDialog(STR_KEEP, 3) == 1) {
            commitgains();
            if (FE_showStringDialog(STR_SAVE, 3) == 1)
                LOADSAVE_autoSave();
        } else {
            for (int u = 0; u < USERS && u < tournstate.userCount; u++)
                SC11_setTeamPoints(tournstate.userIds[u], L->entryPoints[u]);
        }
        // Cleared so that a further exit message doesn't ask again.
        L->changed = 0;
    }
    // On the way to the player profile the row and position are kept for the return. Any other
    // screen clears the player, so the next visit starts outside the list.
    if (FE_screenNumber(next) == 43) {
        FE_playerFocus.row = (uint16_t)L->row;
        keptIndex = L->player;
        // Left through the back button's pop-up: the row comes back.
        if (!playerrow(FE_playerFocus.focusObject)) {
            char row[16];
            snprintf(row, sizeof row, "bk%02d", L->row + 1);
            FE_playerFocus.focusObject = FE_makeId(row);
        }
    } else {
        FE_playerFocus.player = 0;
        FE_playerFocus.focusObject = 0;
    }
    return 0;
}

void hilite(uint32_t object)
{
    const int n = playerrow(object);
    if (n && L->mode != 2) {
        // Restarts the wait before the row's marker comes on.
        L->stamps[1] = L->stamps[0];
        // Rows count from 1: "bk04" with top 8 is list position 11.
        L->player = (int16_t)(L->top + n - 1);
        L->row = (int16_t)(n - 1);
        placerowbar();
        L->mode = 1;
        showarrows(0);
        L->enteredRow = object;
        showlevelmarks();
        SC11_showBar(0, 1);
        return;
    }
    const int a = attributeof(object, true, true);
    if (a >= 0 && L->mode == 2) {
        L->attribute = (int16_t)a;
        placeattributebar();
        showcost();
        return;
    }
    // The scroll arrows belong to the list, so pointing at them keeps the row bar and the player.
    if ((object == FE_makeId("DAR1") || object == FE_makeId("DAR2")) && L->mode != 2) {
        L->mode = 1;
        showarrows(0);
        SC11_showBar(0, 1);
        return;
    }
    for (const char* out : {"BT02", "BT41", "GO00", "AR00", "AR01"})
        if (object == FE_makeId(out)) {
            toteamlevel();
            return;
        }
}

void selected(ScreenState* screen, uint32_t object)
{
    // Noted at each selection, before anything can switch the team, for B on the selector to
    // return to.
    L->savedTeam = L->team;
    L->savedUserTeam = (uint16_t)currentuserteam();
    if (L->mode == 1 && (object == FE_makeId("DAR1") || object == FE_makeId("DAR2"))) {
        scroll(object == FE_makeId("DAR1") ? -1 : 1);
        refresh();
    } else if (L->mode == 1 && playerrow(object)) {
        startediting(screen, object);
    } else if (L->mode == 2 && attributeof(object, true, false) >= 0) {
        // Selecting the attribute itself ends the edit and keeps it.
        stopediting(screen);
    } else if (L->mode == 2 && attributeof(object, false, true) >= 0) {
        change(object, FE_idToName(object)[0] == 'L' ? -1 : 1);
    } else if (object == FE_makeId("AR00") || object == FE_makeId("AR01")) {
        // A click on a side arrow becomes the selector's own left or right message, so both ways
        // of switching end in switchteam.
        FE_callHandler(screen, object == FE_makeId("AR00") ? FEMSG_SELECTION_LEFT : FEMSG_SELECTION_RIGHT,
                       FE_makeId("BT41"));
    }
}

int handle(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        // Follows the highlight so that preexit can leave the last object for the return from the
        // profile.
        if (screen->highlight)
            FE_playerFocus.focusObject = screen->highlight;
        showpoints();
        tickfocus(screen);
        showscrollarrows();
        // Renewed each tick, since scrolling or a mode change can make an end row the edge or stop
        // it being one.
        setedgelinks();
        break;
    case FEMSG_CHANGE_HILITE:
        hilite(parameter);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (parameter == FE_makeId("BT41"))
            switchteam(message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_BUTTON_SELECTED:
        selected(screen, parameter);
        break;
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN:
        if (L->mode == 1) {
            L->stamps[1] = L->stamps[0];
            scroll(message == FEMSG_PAD_UP ? -1 : 1);
            refresh();
        }
        break;
    case FEMSG_PAD_LEFT:
        // Left lowers from the attribute or its left arrow and right raises from the attribute or
        // its right arrow. The opposite arrow makes no step.
        if (L->mode == 2 && (attributeof(parameter, true, false) >= 0 || SC11_rowNumber(parameter, "LP", 0, 9) >= 0))
            change(parameter, -1);
        break;
    case FEMSG_PAD_RIGHT:
        if (L->mode == 2 && (attributeof(parameter, true, false) >= 0 || SC11_rowNumber(parameter, "RP", 0, 9) >= 0))
            change(parameter, 1);
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (L->mode == 2) {
            restoreundo();
            stopediting(screen);
        } else if (parameter == FE_makeId("BT41")) {
            restoreteam();
        }
        break;
    case FEMSG_PRE_EXIT:
        return preexit(screen, parameter);
    case FEMSG_EXIT:
        TMNG_close();
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

// ---- What the squad screens share ----

FeObject* SC11_object(const char* name)
{
    return FEOBJ_findObject(FE_makeId(name));
}

// Builds a four-character name: "pr" and 7 give "pr07". The prefix is cut to two characters and
// the number to two digits.
FeObject* SC11_numbered(const char* prefix, int n)
{
    char name[8];
    snprintf(name, sizeof name, "%.2s%02d", prefix, n % 100);
    return SC11_object(name);
}

void SC11_setText(FeObject* o, const char* text)
{
    if (!o)
        return;
    // Only the pointer is stored, so the text must outlive its display. For that reason the rows'
    // strings lie in the block and not on the stack.
    o->literalText = text;
    o->flags &= ~FEOBJ_NUMBER;
    FEOBJ_setRedraw(o);
}

void SC11_setShape(FeObject* o, const char* shape)
{
    if (!o)
        return;
    o->f.shape = FE_makeId(shape);
    FEOBJ_setRedraw(o);
}

void SC11_show(FeObject* o, int on)
{
    if (o)
        FEOBJ_show(o, on);
}

int SC11_rowNumber(uint32_t id, const char* prefix, int first, int last)
{
    const char* n = FE_idToName(id);
    // The tests run left to right and stop at the first failure, so a name shorter than four
    // characters isn't read past its end.
    if (!n || strncmp(n, prefix, 2) != 0 || n[2] < '0' || n[2] > '9' || n[3] < '0' || n[3] > '9')
        return -1;
    const int v = (n[2] - '0') * 10 + (n[3] - '0');
    return v >= first && v <= last ? v : -1;
}

// Code 0 is group 0, 1 to 6 group 1, 7 to 11 group 2 and anything higher group 3. The group
// indexes both the shape and the text.
int SC11_positionGroup(int code)
{
    return code == 0 ? 0 : code <= 6 ? 1 : code <= 11 ? 2 : 3;
}

void SC11_playerName(char* out, size_t size, char initial, const char* surname)
{
    // With initial and point the result is at most 20 characters, which fits the 22 bytes of a
    // list name.
    if (initial && initial != ' ')
        snprintf(out, size, "%c.%.18s", initial, surname);
    else
        snprintf(out, size, "%.18s", surname);
}

void SC11_showPosition(FeObject* o, int code)
{
    if (!o)
        return;
    const int g = SC11_positionGroup(code);
    o->literalText = nullptr;
    // The four texts follow one another, so group 2 uses 458.
    o->f.textId = (uint16_t)(STR_KEEPER + g);
    SC11_setShape(o, POSITIONSHAPE[g]);
}

void SC11_markRow(const char* prefix, int number, int on)
{
    FE_markListSlot(number, prefix, on);
    if (FeObject* m = SC11_numbered(prefix, number)) {
        m->f.alpha = (uint16_t)(on ? 255 : 128);
        FEOBJ_setRedraw(m);
    }
}

void SC11_rowLook(uint32_t row, bool marked)
{
    if (FeObject* o = FEOBJ_findObject(row)) {
        o->f.glowColour = FE_makeId(marked ? "BLAK" : "WITE");
        o->f.shape = FE_makeId(marked ? "yw01" : "bk01");
        FEOBJ_setRedraw(o);
    }
}

// Row r counts from 0 and the objects from 1: row 0 has its rating in "pr01" and its shirt in
// "pr11". Both texts hold four bytes, and the remainders keep the numbers within them. An empty
// row is blanked and not skipped, so nothing of an earlier page stays.
void SC11_fillSquadRow(int r, bool there, const char* name, unsigned shirt, unsigned rating, int position,
                       char shirtText[4], char ratingText[4])
{
    shirtText[0] = ratingText[0] = 0;
    FeObject* icon = SC11_numbered("PI", r + 1);
    if (there) {
        snprintf(shirtText, 4, "%u", shirt % 100);
        snprintf(ratingText, 4, "%u", rating % 1000);
        SC11_showPosition(icon, position);
    }
    SC11_show(icon, there);
    SC11_setText(SC11_numbered("bk", r + 1), name);
    SC11_setText(SC11_numbered("pr", r + 11), shirtText);
    SC11_setText(SC11_numbered("pr", r + 1), ratingText);
}

// Moves row and index together, each held in its own range. Once the row is at its limit only the
// index moves, which scrolls the page: with lastRow 9, going down from row 9, index 9 gives row 9,
// index 10. If both are at their limits nothing is stored and the answer is false.
bool SC11_scrollList(int16_t* row, int16_t* index, int delta, int lastRow, int lastIndex, const char* up,
                     const char* down)
{
    const int wantRow = *row + delta, wantIndex = *index + delta;
    const int r = wantRow < 0 ? 0 : wantRow > lastRow ? lastRow : wantRow;
    const int i = wantIndex < 0 ? 0 : wantIndex > lastIndex ? lastIndex : wantIndex;
    if (r != wantRow)
        FE_playArrow(FE_makeId(delta < 0 ? up : down));
    if (r != wantRow && i != wantIndex)
        return false;
    *row = (int16_t)r;
    *index = (int16_t)i;
    return true;
}

void SC11_placeBar(int first, int row, int step, const char* anchor, int offset)
{
    FeObject* a = SC11_object(anchor);
    if (!a)
        return;
    for (int k = 0; k < 3; k++)
        if (FeObject* piece = SC11_numbered("SL", first + k)) {
            // Places three pieces relative to the anchor: row 2 with step 28 and offset 4 lies 52
            // below it.
            piece->f.y = (uint16_t)(row * step + a->f.y - offset);
            FEOBJ_setRedraw(piece);
        }
}

void SC11_showBar(int first, int on)
{
    for (int k = 0; k < 3; k++)
        SC11_show(SC11_numbered("SL", first + k), on);
}

// flashing holds the bare row, so first is added only to form the object's number. A value of -1
// means that no marker is on.
void SC11_stopMarker(const char* prefix, int first, int32_t* flashing)
{
    if (*flashing >= 0)
        SC11_markRow(prefix, *flashing + first, 0);
    *flashing = -1;
}

void SC11_startMarker(const char* prefix, int first, int row, const uint16_t stamps[2], int32_t* flashing)
{
    // Does nothing while a marker is on, so the caller stops the old one before a new row can be
    // marked.
    if (*flashing < 0 && FE_ticksElapsed(stamps)) {
        SC11_markRow(prefix, row + first, 1);
        *flashing = row;
    }
}

void SC11_takeOutSelector(const char* selector, const char* plate, const char* const hidden[5])
{
    FeObject* sw = SC11_object(selector);
    if (!sw)
        return;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        uint32_t* links[4] = {&o->f.up, &o->f.down, &o->f.left, &o->f.right};
        // Links to the selector are turned to BT02, so the pad can't land on it. BT02's own link
        // goes to "bk01", as it would otherwise point at itself.
        for (uint32_t* l : links)
            if (*l == sw->f.id)
                *l = o->f.id == FE_makeId("BT02") ? FE_makeId("bk01") : FE_makeId("BT02");
    }
    for (int k = 0; k < 5; k++)
        SC11_show(SC11_object(hidden[k]), 0);
    sw->f.type = FEOBJ_DISABLED;
    // The plate of one team.
    if (FeObject* p = SC11_object(plate)) {
        p->f.shapeFile = FE_makeId("SN01");
        SC11_setShape(p, "MS00");
    }
}

// A raise is priced at the present value and a lowering at the value it returns to, so the two
// cancel out: 4 to 5 costs 5 and 5 to 4 gives back 5. The price is positive either way; the caller
// supplies the sign.
int SC11_stepCost(int value, int delta)
{
    int v = delta > 0 ? value : value - 1;
    v = v < 0 ? 0 : v;
    return STEPCOST[v / 5 > 2 ? 2 : v / 5];
}

int SC11_rateAttributes(const uint8_t attributes[SC11_ATTRIBUTES])
{
    uint16_t sum = 0;
    for (int a = 0; a < SC11_ATTRIBUTES; a++)
        sum = (uint16_t)(sum + attributes[a]);
    // Ten attributes of at most 15 make 150, which rates 100; a sum of 90 rates 60.
    return (uint16_t)(sum * 100) / 150;
}

int SC11_gainOf(const uint8_t gains[5], int k)
{
    // Two gains share a byte, the even index in the low half: gain 3 is the high half of byte 1.
    return k < 0 || k >= SC11_ATTRIBUTES ? 0 : (gains[k / 2] >> (k % 2 * 4)) & 15;
}

void SC11_setGain(uint8_t gains[5], int k, int value)
{
    if (k < 0 || k >= SC11_ATTRIBUTES)
        return;
    const int shift = k % 2 * 4;
    // Clears the one half before filling it and leaves its neighbour alone. A value above 15 would
    // lose its upper bits, so commitgains limits it first.
    gains[k / 2] = (uint8_t)((gains[k / 2] & ~(15 << shift)) | (value & 15) << shift);
}

// Gives the place in the tournament's user list, looking at no more than four entries, or 65535
// when the team isn't there.
int SC11_findUserTeam(int team)
{
    const int n = tournstate.userCount > USERS ? USERS : tournstate.userCount;
    for (int i = 0; i < n; i++)
        if (tournstate.userIds[i] == team)
            return i;
    return 65535;
}

int SC11_getTeamPoints(int team)
{
    const int i = SC11_findUserTeam(team);
    if (i == 65535)
        return -1;
    const int points = tournstate.userTallies[i];
    return points > SC11_POINTSMAX ? SC11_POINTSMAX : points;
}

int SC11_setTeamPoints(int team, int points)
{
    const int i = SC11_findUserTeam(team);
    if (i == 65535)
        return -1;
    // Limited on writing too, so a negative count can't wrap in the unsigned field.
    tournstate.userTallies[i] = (uint16_t)(points < 0 ? 0 : points > SC11_POINTSMAX ? SC11_POINTSMAX : points);
    return 0;
}

int SC11_changeAttribute(uint32_t object, int delta)
{
    if (!L || L->mode != 2 || (delta != 1 && delta != -1))
        return 0;
    DevelopPlayer* p = focused();
    DevelopTeam* t = team();
    const int a = attributeof(object, true, true);
    if (!p || !t || a < 0)
        return 0;
    const int value = p->attributes[a];
    // The sign of delta makes a raise take points and a lowering return them.
    const int points = t->points - SC11_stepCost(value, delta) * delta;
    if (points < 0)
        return 2;
    const int next = value + delta;
    // An attribute can't go below its value on entering, so only this visit's raises can be turned
    // back into points. A refund that would pass the maximum is refused, not cut short.
    if (next < 0 || next > 15 || next < p->entry[a] || points > SC11_POINTSMAX)
        return 0;
    p->attributes[a] = (uint8_t)next;
    p->changed = SC11_CHANGED;
    t->points = (int16_t)points;
    // The tournament's record and the copy change together; preexit and restoreundo undo both
    // sides of this.
    SC11_setTeamPoints(t->id, points);
    L->changed = 1;
    rateplayer(p);
    rateteam(L->team);
    FE_playSound(p->rating == 100 ? 11 : 13, 0);
    return 1;
}

// Hands out a copy of the visit's state. Without a block it answers 0 and leaves the caller's
// structure as it was; without a focused player the player's fields stay zero.
int SC11_view(Sc11View* out)
{
    if (!L)
        return 0;
    *out = Sc11View{};
    out->mode = L->mode;
    out->team = L->team;
    out->player = L->player;
    out->row = L->row;
    out->flashing = L->flashing;
    out->shownPoints = L->shownPoints;
    if (const DevelopTeam* t = team())
        out->points = t->points;
    if (const DevelopPlayer* p = focused()) {
        out->playerId = p->view.id;
        memcpy(out->attributes, p->attributes, sizeof out->attributes);
        memcpy(out->entry, p->entry, sizeof out->entry);
    }
    return 1;
}

int FESC11(ScreenState* screen, int message, uint32_t parameter)
{
    // A quit purges without an exit, and the team manager's block lies in
    // the run's memory.
    if (message == FEMSG_PURGE) {
        FEMOUSE_clearFilter();
        TMNG_close();
    }
    L = (DevelopLocals*)FE_screenBlock(L, "FESC11 Locals", (int)sizeof(DevelopLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        // Without a block the screen still starts with its icon table, only without teams or
        // editing.
        if (L)
            enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, &TABLE);
        return 0;
    }
    if (L) {
        const int r = handle(screen, message, parameter);
        // A nonzero answer ends the message here; 0 lets the default handling follow.
        if (r)
            return r;
    }
    return FE_screenDefault(screen, message, parameter);
}
