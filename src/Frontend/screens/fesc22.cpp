// The last match statistics: the teams' page.
#include "Frontend/screens/fesc22.h"

#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/laststats.h"
#include "database/matchres.h"
#include "system/arena.h"

namespace {

// Fills the teams' page once, on entry, from the last match's results. FESC22 reserves the locals
// and sets up the screen, then fill() has side() write each team's column and barrow() size the
// possession and thirds bars. The texts stay in the locals until the purge message releases them.
struct Locals {
    char names[2][32];
    char thirds[3][8];
    uint16_t team[2];
    uint16_t mode;
};
Locals* L;

constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02");
// The possession and thirds bars: their left end and whole width.
constexpr int BARLEFT = 120, BARWIDTH = 402;
const FeIconEntry ICONS[] = {{BT02, FEOBJ_id("BT25"), 0xFB, nullptr}, {}};
const FeIconEntry FRIENDLYICONS[] = {{BT02, FEOBJ_id("BT27"), 0xFB, nullptr}, {}};
const FeIconTable TABLE = {{BT01, BT01, BT02, BT02}, ICONS};
const FeIconTable FRIENDLYTABLE = {{BT01, BT01, BT02, BT02}, FRIENDLYICONS};

void side(int t, const LastPossession& p)
{
    char name[8];
    // Builds an object name from a three-letter prefix and the side, so bk0 becomes bk01 or bk02.
    // Every call reuses the same buffer, so a result must be used before the next call.
    auto field = [&](const char* prefix) {
        snprintf(name, sizeof name, "%.3s%c", prefix, t ? '2' : '1');
        return name;
    };
    const TeamView* v = matchteamsetup[t].view;
    L->team[t] = v ? v->id : 0;
    snprintf(L->names[t], sizeof L->names[t], "%.31s", v ? v->name : "");
    LASTSTATS_text(field("bk0"), L->names[t]);
    // The badges count from zero, BA00 and BA01, unlike the names made by field().
    snprintf(name, sizeof name, "BA%02d", t);
    LASTSTATS_badge(name, L->team[t]);
    LASTSTATS_numberOf(field("str"), v ? FE_rateTeam(L->team[t]) : 0);
    MatchTeamStats s;
    MRES_teamStats(t, &s);
    // Shots are the sum of both kinds: 5 on target and 4 off show as 9.
    LASTSTATS_numberOf(field("sh0"), s.onTarget + s.offTarget);
    LASTSTATS_numberOf(field("ot0"), s.onTarget);
    LASTSTATS_numberOf(field("ps0"), p.share[t]);
    LASTSTATS_numberOf(field("fl0"), s.fouls);
    LASTSTATS_numberOf(field("cd0"), s.cards);
    LASTSTATS_numberOf(field("gl0"), MRES_score(t));
}

// Bars laid end to end from x, each as wide as its share of the whole;
// an empty share hides its bar.
void barrow(const char* const names[], const int shares[], int n, int x, int width)
{
    for (int i = 0; i < n; i++) {
        FeObject* o = FEOBJ_findObject(FE_makeId(names[i]));
        // Whole-number division rounds down, so a row can end slightly short: 55 and 45 of 402
        // give 221 and 180, together 401.
        const int w = shares[i] * width / 100;
        // A missing object does not move x on, so the next bar starts where this one would have.
        if (!o)
            continue;
        o->f.x = (uint16_t)x;
        o->f.width = (uint16_t)(w > 0 ? w : 1);
        FEOBJ_show(o, w > 0);
        x += w;
    }
}

void fill()
{
    LastPossession p;
    LASTSTATS_possession(&p);
    side(0, p);
    side(1, p);
    MatchTeamStats home, away;
    MRES_teamStats(0, &home);
    MRES_teamStats(1, &away);
    int thirds[3];
    // Combines both sides' zone figures into three shares, used for the texts and the bars alike.
    LASTSTATS_thirds(home.zone, away.zone, thirds);
    for (int i = 0; i < 3; i++) {
        snprintf(L->thirds[i], sizeof L->thirds[i], "%d\xA3", thirds[i]);
        char name[8];
        snprintf(name, sizeof name, "PC%02d", i);
        LASTSTATS_text(name, L->thirds[i]);
    }
    static const char* const POSSESSION[2] = {"pb01", "pb02"};
    static const char* const THIRDS[3] = {"tb00", "tb01", "tb02"};
    barrow(POSSESSION, p.share, 2, BARLEFT, BARWIDTH);
    barrow(THIRDS, thirds, 3, BARLEFT, BARWIDTH);
    char line[96];
    snprintf(line, sizeof line, "teams possession %d %d thirds %d %d %d", p.share[0], p.share[1], thirds[0],
             thirds[1], thirds[2]);
    FE_traceFigures(line);
}

} // namespace

int FESC22(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        L = (Locals*)ARENA_reservememadrz("FESC22 Locals", (int32_t)sizeof(Locals), 0);
        const uint16_t mode = LASTSTATS_enter(screen, message, parameter, BT02, &TABLE, &FRIENDLYTABLE);
        // The block may not have been obtained; the page is then set up without figures.
        if (L) {
            L->mode = mode;
            fill();
        }
        return 0;
    }
    // Without the locals nothing reaches FE_screenDefault: a tick answers 1 and other messages 0.
    // This also covers messages that arrive after the purge.
    if (!L)
        return message == FEMSG_TICK_SCREEN ? 1 : 0;
    switch (message) {
    case FEMSG_PURGE:
        ARENA_purgememadr(L);
        L = nullptr;
        return 0;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (parameter == BT01) {
            FE_changeScreen("SC23");
            return 0;
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
