// The season review screen.
#include "Frontend/screens/fesc65.h"

#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/seasonlist.h"
#include "cmn/ticks.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/season.h"
#include "database/tourn.h"

// Turns through the season's user teams, showing one record at a time. This is the state kept
// between messages: enter resets it and fills the screen, then each tick compares the clock with
// lastSwitch and, when the time is up, moves shown on and fills again. fill reads every figure
// afresh and writes it into the same screen objects, so whatever one team leaves on them must be
// overwritten or switched off for the next.
Sc65View sc65view;

namespace {

enum : int { STR_NONE = 213, STR_CHAMPIONS = 414, STR_RUNNERSUP = 415, STR_RD = 166, STR_TH = 167 };
// Controller slot 1 is the season-only figure; the honours lines take the five slots 2 to 6.
constexpr int FOULSLOT = 1, FIRSTHONOURSLOT = 2, HONOURLINES = 5;
constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02");

const FeIconEntry ICONS[] = {{BT01, FEOBJ_id("BT70"), 0xDB, nullptr}, {}};
const FeIconTable TABLE = {{BT01, BT02, BT02, BT02}, ICONS};
// Lines are used from the top in the order honours are found, so an object's place says nothing
// about which honour it shows.
const uint32_t HONOURS[HONOURLINES] = {FEOBJ_id("pg01"), FEOBJ_id("eu01"), FEOBJ_id("wc01"), FEOBJ_id("wl01"),
                                       FEOBJ_id("df01")};

Sc65View& V = sc65view;

void number(const char* id, int value)
{
    SEASONLIST_setText(FE_makeId(id), SEASONLIST_text("%d", value));
}

// "J.Smith", or the surname alone when the initial is blank; 213 for none.
const char* playername(int player)
{
    PlayerView p;
    // leaders passes -1 when nobody qualified; that and a failed lookup both show string 213.
    if (player < 0 || !FCDB_getPlayer(&p, player))
        return FE_languageString(STR_NONE);
    if (p.initial == ' ' || p.initial == 0)
        return SEASONLIST_text("%s", p.surname);
    return SEASONLIST_text("%c.%s", p.initial, p.surname);
}

// The squad's top scorer and the best at goals and assists together: a
// later player takes over only with a strictly larger count.
void leaders(int team)
{
    // Starting from 0 with a strict comparison means a player with nothing never leads and the
    // index stays -1. Counts of 3, 5, 5 pick the second player; 4 goals with 3 assists (7) beat 6
    // goals with none.
    int scorer = -1, both = -1, goals = 0, sum = 0;
    TeamView t;
    if (FCDB_getTeam(&t, team))
        for (int i = 0; i < t.squadCount && i < FCDB_SQUADMAX; i++) {
            PlayerStatsView s;
            FCDB_getPlayerStats(&s, t.squad[i]);
            if (s.count > goals) {
                goals = s.count;
                scorer = t.squad[i];
            }
            if (s.count + s.assists > sum) {
                sum = s.count + s.assists;
                both = t.squad[i];
            }
        }
    SEASONLIST_setText(FEOBJ_id("tm05"), playername(both));
    SEASONLIST_setText(FEOBJ_id("tm03"), playername(scorer));
}

void position(int place)
{
    const uint32_t tm00 = FEOBJ_id("tm00");
    if (place == 1 || place == 2) {
        FEOBJ_textId(tm00, place == 1 ? STR_CHAMPIONS : STR_RUNNERSUP);
        // The object is shared by all the teams in turn, so literal text such as an earlier team's
        // place is cleared to let the string id show.
        SEASONLIST_setText(tm00, nullptr);
    } else if (place >= 3) {
        SEASONLIST_setText(tm00, SEASONLIST_text("%d%s", place, FE_languageString(place == 3 ? STR_RD : STR_TH)));
    }
}

// The honours lines from the first; 213 alone when there are none.
int honours(int team, int place)
{
    int lines = 0;
    // Switches on the next free slot and sets its string; lines is captured by reference, so each
    // call moves down one. One league title and four cup tests make at most five calls, which is
    // exactly HONOURLINES, and the "none" line comes only when no other was added.
    auto line = [&lines](int string) {
        FE_setControllerEnabled(FIRSTHONOURSLOT + lines, 1);
        FEOBJ_textId(HONOURS[lines], (uint16_t)string);
        lines++;
    };
    if (place == 1)
        line(FE_getGameMode() == GAMEMODE_SEASON ? 102 : 9);
    if (TOURN_wonKnockout32(team))
        line(103);
    if (TOURN_wonKind17(team))
        line(104);
    if (TOURN_wonKnockout8(team))
        line(105);
    if (TOURN_wonSingleFinal(team))
        line(106);
    if (lines == 0)
        line(STR_NONE);
    // Switches off what an earlier team may have left on: with two honours, slots 4, 5 and 6 go
    // dark.
    for (int i = lines; i < HONOURLINES; i++)
        FE_setControllerEnabled(FIRSTHONOURSLOT + i, 0);
    return lines;
}

void fill(int team)
{
    // Starts the text store over for each team. enter must have reserved it before the first fill,
    // and the purge message frees it.
    SEASON_textReset();
    char name[32];
    SEASON_getTeamName(name, team);
    SEASONLIST_setText(FEOBJ_id("tm04"), SEASONLIST_text("%s", name));
    if (FE_getGameMode() == GAMEMODE_SEASON) {
        FE_setControllerEnabled(FOULSLOT, 1);
        number("SAWD", TOURN_getTeamTally16(team));
    }
    const int played = TOURN_getPlayed(team), won = TOURN_getWon(team);
    number("PR00", played);
    number("PR01", won);
    number("PR02", TOURN_getDrawn(team));
    number("PR03", TOURN_getLost(team));
    number("PR04", SC65_winPercent(won, played));
    number("PR05", TOURN_getGoalsFor(team));
    number("PR06", TOURN_getGoalsAgainst(team));
    number("PR07", TOURN_getTeamTally2(team));
    number("yw02", TOURN_getTeamTally14(team));
    number("pi02", TOURN_getTeamTally15(team));
    leaders(team);
    const int place = TOURN_getFinalPosition(team);
    position(place);
    const int lines = honours(team, place);
    char line[96];
    snprintf(line, sizeof line, "review team %d played %d won %d place %d honours %d", team, played, won, place, lines);
    FE_traceFigures(line);
}

int teamat(int index)
{
    const int n = SEASON_getUserTeamCount();
    // Bounded by both the team count and the array's size; anything outside gives team 0.
    return index >= 0 && index < n && index < TOURN_SEASONUSERS ? seasonusers.ids[index] : 0;
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    SEASON_textReserve();
    if (FEOBJ_findObject(BT01)) {
        FE_setHighlight(screen, BT01);
        FE_screenInit(screen, message, parameter, &TABLE);
    }
    FE_setFlagOn();
    V.shown = 0;
    fill(teamat(0));
    V.lastSwitch = getticks();
}

void tick()
{
    // The turn comes only when more than SC65_TURNTICKS have passed: 1000 still waits, 1001 turns.
    if (ticksince(V.lastSwitch) <= SC65_TURNTICKS)
        return;
    V.lastSwitch = getticks();
    // With three teams the index runs 0, 1, 2, 0. A single team is simply filled again at each
    // turn, which refreshes its figures.
    if (++V.shown >= SEASON_getUserTeamCount())
        V.shown = 0;
    fill(teamat(V.shown));
}

} // namespace

// The result is cut, not rounded: 2 won of 3 gives 66.67 and shows 66.
int SC65_winPercent(int won, int played)
{
    // Nothing played shows 0 rather than dividing by it.
    return played > 0 ? (int)((float)won * (100.0f / (float)played)) : 0;
}

int FESC65(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        tick();
        break;
    case FEMSG_PRE_ENTER:
        enter(screen, message, parameter);
        break;
    case FEMSG_POST_ENTER:
        FE_setTeamBadges(0, -1);
        break;
    case FEMSG_PURGE:
        SEASON_textFree();
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
