// The pre-match line-up.
#include "Frontend/screens/fesc08.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/felineup.h"
#include "Frontend/femain.h"
#include "Frontend/fehooks.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "database/fcdbview.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "system/arena.h"
#include "system/matchset.h"

namespace {

// Fills both line-ups at entry and then counts ticks until the match is due. chooseteams picks the
// pair, and SC08_showSide lists one team at a time through team list 0, copying the picked
// players' texts into the locals, which the row objects point at. The tick handler stops the music
// and later sends Start to its own screen, which changes to SC00. Leaving passes on the weather
// and puts the mouse back, and the purge frees the locals and sets the exit code for play.
struct LineUpLocals {
    uint16_t team[2];           // home, away
    uint32_t ticks;
    char names[2][SC08_ROWS][21];
    // Three digits and a terminator, which is why fillrow reduces the numbers modulo 1000.
    char ratings[2][SC08_ROWS][4];
    char shirts[2][SC08_ROWS][4];
    char teamNames[2][32];
    uint8_t mouse;              // the mouse flag at entry
};
LineUpLocals* L;

const Sc08Columns HOME{"NE", "ST", "PL", "PP", "CL00"};
const Sc08Columns AWAY{"NW", "SS", "PM", "PR", "CB00"};
const char* const FRAMES[2][3] = {{"WL21", "WL22", "WL23"}, {"WL20", "WL24", "WL25"}};
const char* const SEPARATOR[2] = {"WX", "WY"};
// Row r's marker is "SR" and r plus this.
constexpr int MARKERBASE[2] = {2, 13};

// Position strings and icons: goalkeeper, defence, midfield, attack.
constexpr uint16_t POSITIONTEXT[4] = {456, 457, 458, 459};
constexpr uint32_t POSITIONICON[4] = {FEOBJ_id("UB00"), FEOBJ_id("DEF0"), FEOBJ_id("mid1"), FEOBJ_id("ATT0")};

// Up to 0 is a goalkeeper, 1 to 6 defence, 7 to 11 midfield and 12 up attack; code 7 gives group
// 2, hence text 458 and icon mid1.
int positiongroup(int code)
{
    return code <= 0 ? 0 : code <= 6 ? 1 : code <= 11 ? 2 : 3;
}

FeObject* rowobject(const char* prefix, int r)
{
    char name[8];
    snprintf(name, sizeof name, "%.2s%02d", prefix, r);
    return FEOBJ_findObject(FE_makeId(name));
}

void settext(FeObject* o, const char* text)
{
    if (!o)
        return;
    o->literalText = text;
    // The flag marks an object showing a figure, as the team rating does, so it comes off for
    // text.
    o->flags &= ~FEOBJ_NUMBER;
    FEOBJ_setRedraw(o);
}

// The teams: a friendly's or a practice's chosen pair, else the current
// fixture's.
void chooseteams()
{
    const int mode = FE_getGameMode();
    if (mode == GAMEMODE_FRIENDLY || mode == GAMEMODE_PRACTICE || mode == GAMEMODE_NOMATCH) {
        L->team[0] = feseason.friendlyTeams[0];
        L->team[1] = feseason.friendlyTeams[1];
        return;
    }
    Competition* c = FE_getCompetition();
    // With no competition or no current fixture the pair stays as it was.
    if (const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr) {
        L->team[0] = f->home;
        L->team[1] = f->away;
    }
}

// r counts the rows on the screen and row those of the player list; they drift apart as unpicked
// players are passed over.
void fillrow(int side, const Sc08Columns& c, int r, int row)
{
    const int id = TMNG_getPlayerId(0, row);
    const char* surname = TMNG_getPlayerName(0, row);
    snprintf(L->names[side][r], sizeof L->names[side][r], "%.18s", surname ? surname : "");
    // Modulo 1000 keeps the figure within the buffer, so 1042 would show as 42.
    snprintf(L->ratings[side][r], sizeof L->ratings[side][r], "%u", FE_ratePlayer(id) % 1000u);
    snprintf(L->shirts[side][r], sizeof L->shirts[side][r], "%u", (unsigned)TMNG_getShirtNumber(0, row) % 1000u);
    settext(rowobject(c.name, r), L->names[side][r]);
    settext(rowobject(c.rating, r), L->ratings[side][r]);
    settext(rowobject(c.shirt, r), L->shirts[side][r]);
    if (FeObject* p = rowobject(c.position, r)) {
        const int g = positiongroup(TMNG_getPlayerRole(0, row));
        p->f.textId = POSITIONTEXT[g];
        p->f.shape = POSITIONICON[g];
        FEOBJ_setRedraw(p);
    }
}

// Rows from 'shown' on are hidden, and the separators and markers from
// the last shown row on.
void hiderows(int side, const Sc08Columns& c, int shown)
{
    for (int r = shown; r < SC08_ROWS; r++)
        for (const char* prefix : {c.name, c.rating, c.shirt, c.position})
            FEOBJ_show(rowobject(prefix, r), 0);
    // Ten separators stand between eleven rows. With 7 rows shown, rows 7 to 10 go, and separators
    // 6 to 9 with them; the marker for 6 is SR08 at home and SR19 away.
    for (int r = shown > 0 ? shown - 1 : 0; r < SC08_ROWS - 1; r++) {
        FEOBJ_show(rowobject(SEPARATOR[side], r), 0);
        FEOBJ_show(rowobject("SR", r + MARKERBASE[side]), 0);
    }
    for (const char* name : FRAMES[side])
        if (FeObject* o = FEOBJ_findObject(FE_makeId(name))) {
            // 7 rows make 182, all 11 make 286.
            o->f.height = (uint16_t)(shown * SC08_ROWHEIGHT);
            FEOBJ_setRedraw(o);
        }
}

void leave()
{
    // Puts the flag back if it was on at entry and is still off.
    if (FE_mouseFlag == 0 && L && L->mouse)
        FE_mouseFlag = 1;
}

} // namespace

uint32_t SC08_ticks()
{
    return L ? L->ticks : 0;
}

int SC08_showSide(int side, const Sc08Columns& c)
{
    if (!L || (side != 0 && side != 1))
        return 0;
    const uint16_t team = L->team[side];
    // List 0 is built for just this team, so index 0 below is the side's; it is freed before
    // returning, ready for the other side.
    TMNG_buildTeamList(0, 1, &team, 0);
    TMNG_selectTeam(team, 0);
    FE_openLineupList();
    if (const TeamView* v = TMNG_getTeamAt(0, 0))
        snprintf(L->teamNames[side], sizeof L->teamNames[side], "%.32s", v->name);
    settext(FEOBJ_findObject(FE_makeId(c.teamName)), L->teamNames[side]);
    int n = 0;
    // The trace names the side's picked players by id.
    char line[160];
    int at = snprintf(line, sizeof line, "lineup %s %u", side ? "away" : "home", (unsigned)team);
    for (int row = 0; row < TMNG_getPlayerCount(0) && n < SC08_ROWS; row++)
        if (TMNG_getPlayerFlags(0, row) & 1) {
            fillrow(side, c, n++, row);
            // Ids are added while at least nine bytes remain, so a long list stops short of the
            // buffer's end.
            if (at < (int)sizeof line - 8)
                at += snprintf(line + at, sizeof line - (size_t)at, " %d", TMNG_getPlayerId(0, row));
        }
    FE_traceFigures(line);
    // Practice keeps all eleven rows in view, those past the picked players blank.
    const int shown = FE_getGameMode() == GAMEMODE_PRACTICE ? SC08_ROWS : n;
    for (int r = n; r < shown; r++) {
        L->names[side][r][0] = L->ratings[side][r][0] = L->shirts[side][r][0] = 0;
        for (const char* prefix : {c.name, c.rating, c.shirt})
            settext(rowobject(prefix, r), L->names[side][r]);
    }
    hiderows(side, c, shown);
    if (FeObject* o = FEOBJ_findObject(FE_makeId(side == 0 ? "SA01" : "SA02"))) {
        // textId carries the rating itself here, with the number flag set and no literal text.
        o->f.textId = FE_rateTeam(team);
        o->flags |= FEOBJ_NUMBER;
        o->literalText = nullptr;
        FEOBJ_setRedraw(o);
    }
    TMNG_freeTeamList(0);
    FE_closeLineupList(0);
    return shown;
}

int FESC08(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        L = (LineUpLocals*)ARENA_reservememadrz("FESC08 Locals", (int32_t)sizeof(LineUpLocals), 0);
        if (!L)
            return 0;
        // Changed before chooseteams, so the friendly's pair is used.
        if (FE_getGameMode() == GAMEMODE_OPTIONS)
            FE_setGameMode(GAMEMODE_FRIENDLY);
        chooseteams();
        TMNG_open(TMNG_NOPLAYER);
        SC08_showSide(0, HOME);
        SC08_showSide(1, AWAY);
        TMNG_close();
        L->ticks = 0;
        FE_resetEscape();
        L->mouse = FE_mouseFlag;
        if (FE_mouseFlag) {
            // No cursor on this screen.
            if (fehooks.mouseUpdateCursor)
                fehooks.mouseUpdateCursor();
            FE_mouseFlag = 0;
        }
        return 0;
    case FEMSG_TICK_SCREEN: {
        if (!L)
            return 0;
        if (L->ticks == SC08_FADETICK)
            FE_stopMusic();
        const uint32_t before = L->ticks++;
        // before is the count ahead of this tick: 40 still waits and 41 sends Start, on the 42nd
        // tick.
        if (before > SC08_LASTTICK)
            FE_callHandler(screen, FEMSG_START_PUSHED, 0);
        return 0;
    }
    case FEMSG_START_PUSHED:
        FE_changeScreen("SC00");
        return 0;
    case FEMSG_EXIT:
        matchsettings.weather = (uint8_t)FE_settingsField(FE_currentModeSettings(), MSF_WEATHER);
        leave();
        return 0;
    case FEMSG_PURGE:
        if (L)
            ARENA_purgememadr(L);
        // A null L makes SC08_ticks and the user team query answer 0.
        L = nullptr;
        FE_setLeaving(1);
        FE_setExitCode(FE_EXIT_PLAY);
        FE_armEscape();
        return 0;
    case FEMSG_GET_TM_NUM_USER_TEAMS:
        return 2;
    case FEMSG_GET_TM_USER_TEAM:
        return parameter <= 1 && L ? L->team[parameter] : 0;
    default:
        return 0;
    }
}
