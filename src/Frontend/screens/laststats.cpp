// The last match statistics pages' figures.
#include "Frontend/screens/laststats.h"

#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "database/matchres.h"
#include "system/matchset.h"

// Scales both tick counts to a 45-minute half: h * 60 is the half in seconds and h * 20 a third of
// it, set against 2700 and 900. With a half of 5, a = 3000 and b = 600 the terms are 27000 and
// 5400, and the result is 540. Both terms truncate before they are added.
int64_t LASTSTATS_value(int64_t a, int64_t b, int halfLength)
{
    if (halfLength <= 0)
        return 0;
    const int64_t h = halfLength;
    return (a * 2700 / (h * 60) + b * 900 / (h * 20)) / 60;
}

// Needs count and value filled in and resets the other fields itself, so it can run again on the
// same struct. With home values 1 and 1 and one away value of 1 the total is 3, the sides get 66
// and 33, and the remainder of 1 lifts the home share to 67.
void LASTSTATS_share(LastPossession* p)
{
    p->total = 0;
    p->share[0] = p->share[1] = 0;
    p->takerSide = p->takerSlot = -1;
    p->remainder = 0;
    for (int s = 0; s < 2; s++)
        for (int i = 0; i < p->count[s]; i++)
            p->total += p->value[s][i];
    if (p->total <= 0) {
        p->total = 0;
        return;
    }
    const int most = p->count[0] > p->count[1] ? p->count[0] : p->count[1];
    // The slot is the outer loop, so away slot 0 is taken before home slot 1.
    for (int i = 0; i < most && p->takerSide < 0; i++)
        for (int s = 0; s < 2 && p->takerSide < 0; s++)
            if (i < p->count[s] && p->value[s][i] != 0)
                p->takerSide = s, p->takerSlot = i;
    int sum = 0;
    for (int s = 0; s < 2; s++) {
        // Truncating per player, not per side, keeps a side's share equal to the sum of its
        // players' shares from LASTSTATS_playerShare.
        for (int i = 0; i < p->count[s]; i++)
            p->share[s] += (int)(p->value[s][i] * 100 / p->total);
        sum += p->share[s];
    }
    p->remainder = 100 - sum;
    if (p->takerSide >= 0)
        p->share[p->takerSide] += p->remainder;
}

void LASTSTATS_possession(LastPossession* p)
{
    memset(p, 0, sizeof *p);
    for (int s = 0; s < 2; s++) {
        p->count[s] = MATCHSIDE_squadsize(s);
        for (int i = 0; i < p->count[s]; i++) {
            MatchPlayerStats m;
            MRES_playerStats(s, i, &m);
            p->value[s][i] = LASTSTATS_value(m.possession[0], m.possession[1], matchsettings.halflength);
        }
    }
    LASTSTATS_share(p);
}

int LASTSTATS_playerShare(const LastPossession& p, int side, int slot)
{
    if (side < 0 || side > 1 || slot < 0 || slot >= p.count[side] || p.total <= 0 || p.value[side][slot] == 0)
        return 0;
    int share = (int)((double)p.value[side][slot] * 100.0 / (double)p.total);
    if (side == p.takerSide && slot == p.takerSlot)
        share += p.remainder;
    return share;
}

// Home 10, 20, 30 and away 5, 15, 20 give 35, 35, 30. The middle is what the two ends leave, so it
// absorbs their truncation. Negative counters count as 0.
void LASTSTATS_thirds(const int64_t home[3], const int64_t away[3], int out[3])
{
    out[0] = out[1] = out[2] = 0;
    int64_t total = 0;
    for (int z = 0; z < 3; z++)
        total += (home[z] > 0 ? home[z] : 0) + (away[z] > 0 ? away[z] : 0);
    if (total < 1)
        return;
    auto part = [&](int64_t a, int64_t b) {
        return (int)((double)((a > 0 ? a : 0) + (b > 0 ? b : 0)) * 100.0 / (double)total);
    };
    out[0] = part(home[2], away[0]);
    out[2] = part(home[0], away[2]);
    out[1] = 100 - out[0] - out[2];
}

int LASTSTATS_percent(int64_t x, int64_t of)
{
    return of > 0 ? (int)(x * 100 / of) : 0;
}

void LASTSTATS_number(FeObject* o, int value)
{
    if (!o)
        return;
    o->literalText = nullptr;
    // Without the limits the 16-bit cast would turn -1 into 65535 and 65536 into 0.
    o->f.textId = (uint16_t)(value < 0 ? 0 : value > 65534 ? 65534 : value);
    o->flags |= FEOBJ_NUMBER;
    FEOBJ_setRedraw(o);
}

void LASTSTATS_numberOf(const char* name, int value)
{
    LASTSTATS_number(FEOBJ_findObject(FE_makeId(name)), value);
}

void LASTSTATS_text(const char* name, const char* text)
{
    if (FeObject* o = FEOBJ_findObject(FE_makeId(name))) {
        o->literalText = text;
        o->flags &= ~FEOBJ_NUMBER;
        FEOBJ_setRedraw(o);
    }
}

void LASTSTATS_badge(const char* name, int team)
{
    if (FeObject* o = FEOBJ_findObject(FE_makeId(name)))
        FE_setBadgeShape(FE_mapTeamId(team), o, "SB");
}

uint16_t LASTSTATS_enter(ScreenState* screen, int message, uint32_t parameter, uint32_t highlight,
                         const FeIconTable* table, const FeIconTable* friendly)
{
    const uint16_t mode = FE_getGameMode();
    screen->highlight = highlight;
    const FeIconTable* chosen = mode == GAMEMODE_FRIENDLY ? friendly : table;
    FE_screenInit(screen, message, parameter, chosen);
    // A tap on the Menu button goes on where the game mode's pop-up leads.
    const FeObject* popup = FEOBJ_findObject(chosen->entries[0].icon);
    // The button keeps its own target when the pop-up is missing or has no gotoId.
    if (FeObject* menu = FEOBJ_findObject(chosen->entries[0].button); menu && popup && popup->f.gotoId)
        menu->f.gotoId = popup->f.gotoId;
    if (mode == GAMEMODE_SEASON)
        FE_setControllerOffset(1, 0, -80);
    return mode;
}
