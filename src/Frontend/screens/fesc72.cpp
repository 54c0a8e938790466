// The match awards.
#include "Frontend/screens/fesc72.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fehooks.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/feshape.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/laststats.h"
#include "cmn/ticks.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/matchres.h"
#include "database/matchside.h"
#include "system/arena.h"

namespace {

// Reserved zeroed from the arena on FEMSG_PRE_ENTER and given back on FEMSG_PURGE. Entry fills the
// mode, teams, values and player name once; after that only the stage, level and timer fields of s
// change, in step(), and each redraw reads them through SC72_shown().
struct Locals {
    Sc72State s;
    char names[2][32];
    char player[32];
};
// Null while the screen is away or when the reservation failed, so the message handler and both
// public readers test it before use.
Locals* L;

constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02"), BT03 = FEOBJ_id("BT03"),
                   BT04 = FEOBJ_id("BT04");
const FeIconEntry ICONS[] = {{BT02, FEOBJ_id("BT95"), 0xFB, nullptr}, {}};
const FeIconTable TABLE = {{BT01, BT01, BT02, BT02}, ICONS};

// The value objects of a stage, by team ("sh01" home, "sh02" away), and
// the bars under them.
const char* const VALUES[SC72_STAGES] = {"sh", "ot", "ps", "fl", "cd", "gl"};
const char* const HIDDENLINE[] = {"PY00", "linv", "linw", "linx"};

FeObject* numbered(const char* prefix, int n)
{
    char name[8];
    snprintf(name, sizeof name, "%.2s%02d", prefix, n);
    return FEOBJ_findObject(FE_makeId(name));
}

// The value as a printed number, -1 as a blank; its bar follows.
void drawvalue(int team, int stage, int value)
{
    if (FeObject* o = numbered(VALUES[stage], team + 1)) {
        LASTSTATS_number(o, value);
        // A stage not reached yet prints a space instead of -1, and the number flag must go with
        // it so the object is no longer treated as a number.
        if (value < 0) {
            o->literalText = " ";
            o->flags &= ~FEOBJ_NUMBER;
        }
    }
    // Bars are numbered with the stage in the tens and the team in the ones: the away bar of stage
    // 2 is "vb22".
    if (FeObject* bar = numbered("vb", stage * 10 + team + 1)) {
        // A value of 25 in a stage of at most 50 gives 25 * 176 / 50 = 88. A value above the
        // stage's maximum stops at the full 176, and zero or a blank gives no bar.
        const int width = value <= 0 ? 0 : std::min(SC72_BARWIDTH, value * SC72_BARWIDTH / SC72_STAGEMAX[stage]);
        bar->f.width = (uint16_t)width;
        // The home bar grows to the left from a fixed right end, so its x moves with its width: 88
        // wide puts it at 244 - 88 = 156. The away bar only changes width.
        if (team == 0)
            bar->f.x = (uint16_t)(SC72_HOMERIGHT - width);
        FEOBJ_show(bar, width > 0);
    }
}

void drawall()
{
    for (int t = 0; t < 2; t++)
        for (int i = 0; i < SC72_STAGES; i++)
            drawvalue(t, i, SC72_shown(t, i));
}

void showplayer(int shown)
{
    LASTSTATS_text("PY01", shown ? L->player : " ");
}

// The player of the match as the player lists write him ("J.Smith", the
// surname alone without an initial).  The away side's award record names
// him when he is theirs; a home player is named in the home record only,
// and a line left empty then would lose him.
void nameplayer()
{
    L->player[0] = 0;
    // When this hook is bound and answers non-zero, the name stays empty.
    if (fehooks.presentationLineFlag && fehooks.presentationLineFlag())
        return;
    int side = 0, id = 0;
    PlayerView v{};
    if (MRES_playerOfMatch(&side, &id) && FCDB_getPlayer(&v, id))
        SC28_playerName(L->player, sizeof L->player, v);
}

void teams()
{
    for (int t = 0; t < 2; t++) {
        // A side without a team view gets id 0, an empty name and rating 0, and FE_rateTeam is not
        // called for it.
        const TeamView* v = matchteamsetup[t].view;
        L->s.team[t] = v ? v->id : 0;
        snprintf(L->names[t], sizeof L->names[t], "%.31s", v ? v->name : "");
        char name[8];
        snprintf(name, sizeof name, "bk%02d", t + 1);
        LASTSTATS_text(name, L->names[t]);
        // The badge objects count from 0, while the name and rating objects count from 1.
        snprintf(name, sizeof name, "BA%02d", t);
        LASTSTATS_badge(name, L->s.team[t]);
        snprintf(name, sizeof name, "str%d", t + 1);
        LASTSTATS_numberOf(name, v ? FE_rateTeam(L->s.team[t]) : 0);
    }
}

// The match ratings of both squads, as the competitions take them.
void traceratings()
{
    char line[512];
    int at = snprintf(line, sizeof line, "ratings");
    for (int t = 0; t < 2; t++) {
        at += snprintf(line + at, sizeof line - (size_t)at, t ? " away" : " home");
        MatchPlayerResult r;
        // Ends at the first slot MRES_player refuses, or once fewer than about 8 characters of the
        // line are left, which cuts a long list short.
        for (int slot = 0; at < (int)sizeof line - 8 && MRES_player(t, slot, &r); slot++)
            at += snprintf(line + at, sizeof line - (size_t)at, " %d", r.rating);
    }
    FE_traceFigures(line);
}

void values()
{
    for (int t = 0; t < 2; t++) {
        int award[5];
        MRES_awards(t, award);
        // Entry 5 is the total, summed here from the five awards: 50, 20, 0, 30 and 10 give 110.
        // It runs as the last stage like any other.
        L->s.values[t][5] = 0;
        for (int i = 0; i < 5; i++) {
            L->s.values[t][i] = award[i];
            L->s.values[t][5] += award[i];
        }
    }
    char line[160];
    const int32_t(&v)[2][SC72_STAGES] = L->s.values;
    snprintf(line, sizeof line, "awards home %d %d %d %d %d %d away %d %d %d %d %d %d", v[0][0], v[0][1], v[0][2],
             v[0][3], v[0][4], v[0][5], v[1][0], v[1][1], v[1][2], v[1][3], v[1][4], v[1][5]);
    FE_traceFigures(line);
    traceratings();
}

// Both teams share one rising level, so a stage lasts until the larger value is reached;
// SC72_shown() holds the smaller one at its own value.
int stagetop(int stage)
{
    return std::max(L->s.values[0][stage], L->s.values[1][stage]);
}

void step()
{
    Sc72State& s = L->s;
    const uint32_t now = getticks();
    // The first tick only starts the clock: elapsed is then 0, so the blank screen stays for 16
    // ticks before stage 0 is drawn.
    if (s.stage < 0) {
        s.stage = 0;
        s.shown = 0;
        s.top = (int16_t)stagetop(0);
        s.wait = 16;
        s.lastStep = now;
    }
    const uint32_t elapsed = now - s.lastStep;
    if (elapsed < s.wait)
        return;
    s.lastStep = now;
    drawall();
    // The name appears with the first drawing of stage 3, so it is held back while stages 0 to 2
    // are still filling.
    showplayer(s.stage >= 3);
    // The level was drawn above before this test, so a stage's final value is on screen before the
    // next stage begins.
    if (s.shown >= s.top) {
        s.stage++;
        if (s.stage < SC72_STAGES) {
            s.shown = 0;
            s.top = (int16_t)stagetop(s.stage);
            s.wait = 6;
            FE_playSound(4, 0);
        } else {
            // The last stage: every value in full.
            drawall();
        }
    } else {
        // The level rises by half the ticks passed, so a slow frame catches up instead of
        // stretching the stage. As wait is 2 here, or 6 or 16 after a change of stage, elapsed / 2
        // is at least 1 and the level cannot stall.
        s.shown = (int16_t)std::min<int64_t>(s.shown + elapsed / 2, s.top);
        s.wait = 2;
        FE_playSound(6, 0);
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L->s.mode = FE_getGameMode();
    // Only the way in from SC08 animates; the flag also gates step() in the tick.
    L->s.animate = strcmp(screen->previousName, "SC08") == 0;
    screen->highlight = BT02;
    FE_screenInit(screen, message, parameter, &TABLE);
    teams();
    values();
    // The arena's zeroes would mean stage 0 at level 0 and draw noughts; -1 makes SC72_shown()
    // answer blank for every stage.
    L->s.stage = -1;
    nameplayer();
    if (!L->s.animate) {
        // Past the last stage, SC72_shown() gives every value in full and the tick no longer
        // steps.
        L->s.stage = SC72_STAGES;
        drawall();
        showplayer(1);
    } else {
        drawall();
        showplayer(0);
    }
    for (const char* name : HIDDENLINE)
        FEOBJ_show(FEOBJ_findObject(FE_makeId(name)), 0);
}

// Save and Continue, and Continue: on to the competition's hub (a
// friendly's is the main menu).  A friendly keeps nothing but the save
// image (the users' records the match changed), so its save writes that.
void goon(uint32_t button)
{
    const uint16_t mode = L->s.mode;
    const bool competition = mode == GAMEMODE_SEASON || mode == GAMEMODE_CUSTOMCUP;
    // BT04 skips the saving and only moves on.
    if (button == BT03) {
        if (competition)
            LOADSAVE_autoSave();
        else if (SaveImage* image = LOADSAVE_getImage())
            LOADSAVE_commit(image);
    }
    FE_changeScreen(SC72_nextScreen(mode));
}

} // namespace

const char* SC72_nextScreen(int mode)
{
    if (mode == GAMEMODE_SEASON)
        return "SC58";
    return mode == GAMEMODE_CUSTOMCUP ? "SC07" : "SC01";
}

const Sc72State* SC72_state()
{
    return L ? &L->s : nullptr;
}

int SC72_shown(int team, int stage)
{
    if (!L || team < 0 || team > 1 || stage < 0 || stage >= SC72_STAGES)
        return -1;
    const Sc72State& s = L->s;
    // Finished stages show in full, the running one up to the common level, later ones blank. With
    // 30 against 50 at level 40, the teams show 30 and 40.
    if (s.stage >= SC72_STAGES || stage < s.stage)
        return s.values[team][stage];
    if (stage == s.stage)
        return std::min<int32_t>(s.shown, s.values[team][stage]);
    return -1;
}

int FESC72(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        L = (Locals*)ARENA_reservememadrz("FESC72 Locals", (int32_t)sizeof(Locals), 0);
        // Without memory the screen still opens with its icons, and the later messages find L null
        // and go to the default handling.
        if (!L) {
            FE_screenInit(screen, message, parameter, &TABLE);
            return 0;
        }
        enter(screen, message, parameter);
        return 0;
    case FEMSG_POST_ENTER:
        if (L)
            FE_setTeamBadges(L->s.team[0], L->s.team[1]);
        break;
    case FEMSG_PURGE:
        if (L)
            ARENA_purgememadr(L);
        L = nullptr;
        return 0;
    case FEMSG_TICK_SCREEN:
        // Stepping ends by itself once the stage count reaches SC72_STAGES.
        if (L && L->s.animate && L->s.stage < SC72_STAGES)
            step();
        break;
    case FEMSG_START_PUSHED:
        return FEMSG_RETURN_DONT_CHANGE_SCREEN;
    case FEMSG_BUTTON_SELECTED:
        if (L && (parameter == BT03 || parameter == BT04)) {
            goon(parameter);
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
