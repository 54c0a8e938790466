// The player profile.
#include "Frontend/screens/fesc43.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fefocus.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/laststats.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"

// Shows one player's profile: entry loads his view, statistics and gains, turns ten attributes
// into levels of 0..15 and draws each as a row of marks. The mode declared here is an input from
// outside: when it is 2 and the previous screen was SC12, a season's gains are seeded first.
// Seeding has to come before the gains are read, because it stores the very record that loadplayer
// then fetches. L holds the finished levels, which SC43_values lends out.
uint8_t SC43_transferMode;

namespace {

constexpr int STR_SAVES = 184, STR_CLEANSHEETS = 97, STR_GROUP = 347;

struct Locals {
    // Stays as loaded; scaling for a season is done on a copy.
    PlayerView view;
    PlayerStatsView stats;
    uint16_t squadCount;
    char team[32];
    // Final levels in the order of SC43_SHOWN, not of the PlayerView: index 0 holds attribute 4.
    uint8_t attributes[SC43_ATTRIBUTES];
    char name[32];
};
Locals* L;

const FeIconEntry ICONS[] = {{FEOBJ_id("BT02"), FEOBJ_id("BT27"), 219, nullptr}, {}};
const FeIconTable TABLE = {{FEOBJ_id("BT01"), FEOBJ_id("BT02"), FEOBJ_id("BT02"), FEOBJ_id("BT02")}, ICONS};

// Two gains share a byte, the even k in the low half and the odd k in the high half. With gains[2]
// at 0x3A, k = 4 gives 10 and k = 5 gives 3.
int gainof(const PlayerGains& g, int k)
{
    return (g.gains[k / 2] >> (k % 2 ? 4 : 0)) & 15;
}

// Fills L's view, statistics and levels; whatever enter draws from them must come after this call.
void loadplayer(ScreenState* screen, int player)
{
    TeamView own{};
    L->squadCount = FCDB_getTeam(&own, SEASON_stepUserTeam(0)) ? own.squadCount : 0;
    FCDB_getPlayer(&L->view, player);
    FCDB_getPlayerStats(&L->stats, player);
    const int season = FE_getGameMode() == GAMEMODE_SEASON;
    if (season && strcmp(screen->previousName, "SC12") == 0 && SC43_transferMode == 2)
        SC43_seedGains(player);
    PlayerGains gains{};
    TOURN_getPlayerGains(&gains, player);
    // Scaling works on this copy, so the shirt number, position and bytes that enter shows later
    // come from the unscaled view.
    PlayerView shown = L->view;
    if (season)
        FCDB_scaleAttributes(&shown);
    for (int k = 0; k < SC43_ATTRIBUTES; k++) {
        int v = shown.attributes[SC43_SHOWN[k]] & 15;
        if (season)
            v += gainof(gains, k);
        // The gain can carry a level past the top of the scale: 12 with a gain of 5 makes 17 and
        // is held at 15, the most the marks can show.
        L->attributes[k] = (uint8_t)(v > 15 ? 15 : v);
    }
}

// Turns an object over to a text id by clearing the number flag and the literal text; a name not
// on the screen is passed over.
void setlabel(const char* name, int text)
{
    if (FeObject* o = FEOBJ_findObject(FE_makeId(name))) {
        o->flags &= ~FEOBJ_NUMBER;
        o->literalText = nullptr;
        o->f.textId = (uint16_t)text;
        FEOBJ_setRedraw(o);
    }
}

void showstats()
{
    const PlayerStatsView& s = L->stats;
    // Position 0 is the goalkeeper. Only he gets new labels; for the others ta03 and ta04 keep the
    // texts they already have.
    if (PV_position(&L->view) == 0) {
        setlabel("ta03", STR_SAVES);
        setlabel("ta04", STR_CLEANSHEETS);
        LASTSTATS_numberOf("pr01", s.saves);
        LASTSTATS_numberOf("dp01", s.cleanSheets);
        // Points of a keeper: 2 clean sheets and 10 saves make 2 * 3 + 10 = 16.
        LASTSTATS_numberOf("pr02", s.cleanSheets * 3 + s.saves);
    } else {
        LASTSTATS_numberOf("pr01", s.count);
        LASTSTATS_numberOf("dp01", s.assists);
        // Points of the others: 4 goals and 3 assists make 3 * 2 + 4 * 5 = 26.
        LASTSTATS_numberOf("pr02", s.assists * 2 + s.count * 5);
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setHighlight(screen, FEOBJ_id("BT01"));
    FE_screenInit(screen, message, parameter, &TABLE);
    FE_setTeamBadges(-1, -1);
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_listMode);
    const int player = FE_playerFocus.player;
    SEASON_getTeamName(L->team, FE_teamFocus.team);
    SC28_setText(FEOBJ_findObject(FEOBJ_id("bk08")), L->team);
    FE_setBadgeShape(FE_teamFocus.team, FEOBJ_findObject(FEOBJ_id("BADG")), "MB");
    loadplayer(screen, player);
    SC28_playerName(L->name, sizeof L->name, L->view);
    SC28_setText(FEOBJ_findObject(FEOBJ_id("bk00")), L->name);
    LASTSTATS_numberOf("ST03", FE_ratePlayer(player));
    LASTSTATS_numberOf("ATT0", L->view.shirtNumber);
    const int group = SC28_group(PV_position(&L->view));
    for (const char* icon : {"ATT0", "ATT1"})
        SC28_setShape(FEOBJ_findObject(FE_makeId(icon)), SC28_groupIcon(group));
    setlabel("ATT1", STR_GROUP + group);
    showstats();
    SC43_showLevelMarks(L->attributes);
    char line[96];
    int at = snprintf(line, sizeof line, "profile player %d levels", player);
    for (int a = 0; a < 10; a++)
        at += snprintf(line + at, sizeof line - (size_t)at, " %d", L->attributes[a]);
    FE_traceFigures(line);
    // Bytes 8, 6 and 9 of the view go to numbers 1, 2 and 3 in this order.
    const int bytes[3] = {8, 6, 9};
    for (int i = 0; i < 3; i++)
        LASTSTATS_number(SC28_numbered("bk", i + 1), PV_byte(&L->view, bytes[i]));
}

} // namespace

// Reads the same player twice, rates one copy at the fixture's date and scales the other, and
// takes the differences as gains. If either read fails, nothing is stored.
void SC43_seedGains(int player)
{
    PlayerView grown{}, base{};
    if (!FCDB_getPlayer(&grown, player) || !FCDB_getPlayer(&base, player))
        return;
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    // Without a competition or a current fixture the date is passed as 0, 0, 0.
    FCDB_ratePlayer(&grown, f ? FIX_day(*f) : 0, f ? FIX_month(*f) : 0, f ? FIX_year(*f) : 0);
    FCDB_scaleAttributes(&base);
    PlayerGains gains{};
    gains.player = (uint16_t)player;
    for (int k = 0; k < SC43_ATTRIBUTES; k++) {
        // Four bits a gain: a player who declined gains nothing (taken
        // modulo 16 he would show up to 15 levels he never had).
        const int d = std::clamp(grown.attributes[SC43_SHOWN[k]] - base.attributes[SC43_SHOWN[k]], 0, 15);
        // The counterpart of gainof: for k = 3 a gain of 6 becomes 0x60 and is merged into
        // gains[1], keeping the low half written for k = 2.
        gains.gains[k / 2] = (uint8_t)(gains.gains[k / 2] | d << (k % 2 ? 4 : 0));
    }
    TOURN_setPlayerGains(&gains);
}

// A value of 7 shows two marks in SM01, since 7 % 5 is 2 and (7 - 1) / 5 is 1. A value of 10
// leaves no remainder and shows all five marks of the same band.
void SC43_showLevelMarks(const uint8_t values[SC43_ATTRIBUTES])
{
    static const char* const BANDS[3] = {"SM02", "SM01", "SM00"};
    for (int a = 0; a < SC43_ATTRIBUTES; a++) {
        // The cap also protects the band lookup: 15 gives index 2, the last one, while 16 would
        // give 3.
        const int v = values[a] > 15 ? 15 : values[a];
        const int shown = v == 0 ? 0 : v % 5 ? v % 5 : 5;
        for (int k = 0; k < 5; k++) {
            char name[8];
            // Row 3, mark 2 is "S302"; the name stays at four characters because rows and marks
            // are single digits.
            snprintf(name, sizeof name, "S%d0%d", a, k);
            FeObject* o = FEOBJ_findObject(FE_makeId(name));
            if (!o)
                continue;
            // A value of 0 belongs to no band, so the shape is left alone and the marks are only
            // hidden.
            if (v)
                SC28_setShape(o, BANDS[(v - 1) / 5]);
            FEOBJ_show(o, k < shown);
        }
    }
}

// The pointer leads into the screen's locals, so it must not be kept after the screen has gone.
const uint8_t* SC43_values()
{
    return L ? L->attributes : nullptr;
}

int FESC43(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PURGE) {
        TMNG_freeTeamList(0);
        TMNG_close();
    }
    L = (Locals*)FE_screenBlock(L, "FESC43 Locals", (int)sizeof(Locals), message);
    switch (message) {
    case FEMSG_PRE_ENTER:
        if (L)
            enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, &TABLE);
        return 0;
    case FEMSG_BUTTONB_PUSHED:
        // The right button that led here is let go: no B.
        if (FE_rightCarried())
            return 0;
        // With no previous screen B gets the default handling.
        if (screen->previousName[0]) {
            char back[FE_NAMELEN];
            memcpy(back, screen->previousName, sizeof back);
            FE_changeScreen(back);
            return 0;
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
