// Formation shapes: how many players stand in each line, the position slots
// and shape offsets a shape gives, the computer's choice of shape by the
// players left, the score and the time, and the support links.
#include <cstring>

#include "database/matchside.h"
#include "match/form.h"
#include "match/match.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

// Line counts 0..4 of the built-in formations.
const uint8_t Builtin[FORM_BUILTIN][5] = {
    {1, 1, 4, 4, 1}, {1, 1, 4, 3, 2}, {1, 1, 3, 5, 1}, {1, 1, 3, 4, 2}, {1, 1, 3, 3, 3},
    {1, 0, 4, 4, 2}, {1, 0, 4, 3, 3}, {1, 0, 3, 5, 2}, {1, 0, 3, 4, 3}, {1, 0, 4, 5, 1},
    {1, 1, 2, 5, 2}, {1, 0, 2, 3, 5}, {1, 0, 3, 2, 5}, {1, 0, 4, 2, 4}, {1, 0, 1, 1, 2}};
// Shapes for fewer than 8 players on the pitch.
const uint8_t Small[8][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 2, 0, 0},
                             {1, 0, 2, 1, 0}, {1, 0, 1, 2, 1}, {1, 0, 2, 2, 1}, {1, 0, 2, 2, 2}};
// Lines to take a player from with 8..10 on the pitch: [formation][behind].
const uint8_t Reduce[FORM_BUILTIN][2][3] = {
    {{3, 4, 2}, {2, 1, 3}}, {{4, 2, 4}, {2, 1, 3}}, {{3, 3, 4}, {1, 3, 3}}, {{4, 3, 4}, {3, 1, 3}},
    {{4, 4, 4}, {1, 3, 4}}, {{4, 4, 3}, {3, 2, 3}}, {{4, 4, 4}, {2, 3, 4}}, {{4, 3, 4}, {3, 2, 3}},
    {{4, 3, 4}, {1, 3, 3}}, {{3, 3, 2}, {1, 3, 3}}, {{4, 3, 3}, {3, 2, 3}}, {{4, 4, 4}, {4, 3, 4}},
    {{4, 4, 4}, {4, 2, 4}}, {{4, 2, 4}, {2, 4, 2}}, {{4, 4, 3}, {3, 4, 2}}};
// Which of a line's five places n players take.
const uint8_t Occupy[6][5] = {{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, 0, 1, 0},
                              {0, 1, 1, 1, 0}, {1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}};
const uint8_t FirstSlot[5] = {0, 1, 2, 7, 12};

// The order of `orderedPlayers`.
const uint8_t SlotOrder[FORM_SLOTS] = {14, 13, 15, 12, 16, 9, 8, 10, 7, 11, 6, 2, 5, 3, 4, 1, 0};
// Marks "no slot" and "no player index". Its bytes are all ones, so memset can fill whole tables
// with it.
constexpr uint8_t NO = 255;
// Preferred partner slot by [style group][slot][link]: group 0 style 0,
// group 1 styles 1 and 2, group 2 styles 3 and 4.
const uint8_t Partner[3][FORM_SLOTS][4] = {
    {{NO, 6, 2, NO}, {9, 5, 3, 4}, {8, 3, 7, NO}, {8, 4, 2, NO}, {9, 5, 3, NO}, {10, 6, 4, NO}, {10, 11, 5, NO},
     {8, 3, 2, 4}, {9, 4, 2, 3}, {14, 5, 3, 4}, {9, 6, 4, 5}, {10, 6, 5, 4}, {NO, 8, 7, 9}, {NO, 9, 7, 8},
     {NO, 10, 8, 9}, {NO, 11, 9, 10}, {NO, 11, 10, 9}},
    {{NO, 6, 2, NO}, {9, 5, 3, 4}, {8, 3, 7, NO}, {8, 4, 2, NO}, {9, 5, 3, NO}, {10, 6, 4, NO}, {10, 11, 5, NO},
     {13, 8, 12, 3}, {13, 9, 7, 3}, {14, 10, 8, 4}, {15, 11, 9, 5}, {15, 16, 10, 5}, {13, 8, 7, 9}, {14, 9, 7, 8},
     {NO, 10, 8, 9}, {14, 11, 9, 10}, {15, 11, 10, 9}},
    {{NO, 6, 2, NO}, {9, 5, 3, 4}, {8, 3, 7, NO}, {8, 4, 2, NO}, {9, 5, 3, NO}, {10, 6, 4, NO}, {10, 11, 5, NO},
     {13, 8, 12, 3}, {13, 9, 7, 3}, {14, 10, 8, 4}, {15, 11, 9, 5}, {15, 16, 10, 5}, {NO, 13, 7, 8},
     {NO, 14, 12, 8}, {NO, 15, 13, 9}, {NO, 16, 14, 10}, {NO, 11, 15, 10}}};
// Fallback chains by [preferred slot][link], up to 8 slots (NO ends).
#define C(...) {__VA_ARGS__, NO, NO, NO, NO, NO, NO, NO, NO}
// Sixteen bytes hold the longest list, eight slots, plus the eight NO that the macro appends. The
// terminator matters because bytes left out of an initialiser become 0, and 0 is a real slot.
struct Chain {
    uint8_t s[16];
};
// Where team_buildlinks looks next when the preferred partner slot is empty or already used. The
// row is the preferred slot, not the slot of the player being linked.
const Chain Chains[FORM_SLOTS][4] = {
    {C(NO), C(NO), C(NO), C(NO)},
    {C(4, 5, 3, 9), C(4, 5, 9, 10), C(4, 3, 9, 8), C(4, 5, 3)},
    {C(3, 7, 8), C(3, 4, 7, 8, 9), C(3, 7, 8), C(3, 4, 7, 8)},
    {C(4, 2, 8, 9, 7), C(4, 5, 8, 9, 10), C(2, 8, 7), C(4, 2, 8, 9, 7)},
    {C(5, 3, 9, 10, 8), C(5, 6, 9, 10, 11), C(3, 2, 9, 8, 7), C(5, 3, 9, 10, 8)},
    {C(4, 6, 10, 9, 11), C(6, 10, 11), C(4, 3, 10, 9, 8), C(4, 6, 10, 9, 11)},
    {C(5, 11, 10), C(5, 11, 10), C(5, 4, 11, 10, 9), C(5, 4, 11, 10)},
    {C(8, 12, 13), C(8, 9, 12, 13, 14, 2, 3, 4), C(8, 12, 13, 2, 3), C(2, 3, 8)},
    {C(9, 7, 13, 14, 12), C(9, 10, 13, 14, 15, 3, 4, 5), C(7, 13, 12, 3, 2), C(3, 4, 2, 9, 7)},
    {C(10, 8, 14, 15, 13), C(10, 11, 14, 15, 16, 4, 5, 6), C(8, 7, 14, 13, 12, 4, 3, 2), C(4, 5, 3, 10, 8)},
    {C(9, 11, 15, 14, 16), C(11, 15, 16, 5, 6), C(9, 8, 15, 14, 13, 5, 4, 3), C(5, 4, 6, 9, 11)},
    {C(10, 16, 15), C(10, 16, 15, 6, 5), C(10, 9, 16, 15, 14, 6, 5, 4), C(6, 5, 10)},
    {C(13, 7, 8, 14), C(13, 14, 7, 8, 9), C(13, 7, 8), C(7, 8, 13)},
    {C(14, 12, 9), C(14, 15, 8, 9, 10), C(12, 8, 7), C(8, 9, 7, 14, 12)},
    {C(15, 13, 10, 8), C(15, 16, 9, 10, 11), C(13, 12, 9, 8, 7), C(9, 10, 8, 15, 13)},
    {C(14, 12, 9), C(16, 10, 11), C(14, 13, 10, 9, 8), C(10, 9, 11, 14, 16)},
    {C(15, 11, 10), C(15, 9, 10), C(15, 14, 11, 10, 9), C(11, 10, 15)}};
#undef C

uint8_t clampcount(int line, int v)
{
    int hi = line <= 1 ? 1 : 5;
    return (uint8_t)(v < 0 ? 0 : v > hi ? hi : v);
}

// The offset is stored per team and slot. form_setshape clears the whole table first, so slots not
// named in its switches stay at zero.
void setoffset(int t, int slot, int32_t dx, int32_t dz)
{
    formtables.shape[t][slot][0] = dx;
    formtables.shape[t][slot][1] = dz;
}

// Both score helpers find the other team as 1 - t, so t must be 0 or 1. With level scores both are
// false.
bool behind(int t) { return matchlog.score[t] < matchlog.score[1 - t]; }
bool leads(int t) { return matchlog.score[t] > matchlog.score[1 - t]; }

// The late-game move of one player between lines, once per state.
void lategame(int t, uint8_t* shape)
{
    const MatchClock& c = matchclock;
    if (matchsettings.matchtype == MATCHTYPE_DECIDED || c.periodKind != PERIOD_SECOND)
        return;
    // The cast makes a clock that has run past the period length wrap to a huge number. The next
    // test then returns, as it does while 18000 or more remain.
    uint32_t left = (uint32_t)(c.periodLength - c.periodSeconds);
    if (left >= 18000)
        return;
    int32_t& state = formtables.lineAdjust[t];
    if (leads(t) && state != 2) {
        form_adjustlines(shape, 4, 3, 2, 3);
        state = 2;
    } else if (behind(t) && left <= 3600 && state != 1) {
        form_adjustlines(shape, 1, 2, 4, 3);
        state = 1;
    }
}

// Lines raised to their minimum counts, the raise then taken from lines
// with players to spare.
void mincounts(int t, uint8_t* shape)
{
    // Each pair is a line and its minimum count. The order of the pairs also sets the order in
    // which the walk below visits the lines, so reordering them changes who gives up players.
    static const int Behind[4][2] = {{2, 3}, {3, 3}, {4, 1}, {1, 0}};
    static const int Ahead[4][2] = {{3, 2}, {4, 2}, {2, 3}, {1, 0}};
    // A level score takes the Ahead table, since behind() is false then.
    const int(*pairs)[2] = behind(t) ? Behind : Ahead;
    // Minus the number of players added by raising lines and not yet taken back. The walk ends
    // when it is 0 and the total is what it was before.
    int d = 0;
    for (int i = 0; i < 4; i++)
        if (shape[pairs[i][0]] < pairs[i][1]) {
            d -= pairs[i][1] - shape[pairs[i][0]];
            shape[pairs[i][0]] = (uint8_t)pairs[i][1];
        }
    // Previous pair 2, current 3; then current 1, 0, 3, 2, 1, ... (pair 2
    // is not current until the second round).  The walk stops once no line
    // has anything to spare, keeping the raised shape.
    int prev = 2, cur = 3;
    bool first = true;
    while (d < 0) {
        bool spare = false;
        for (int i = 0; i < 4; i++)
            spare |= shape[pairs[i][0]] > pairs[i][1];
        // Without this exit the loop would not end when nothing is left to take. While some line
        // has players to spare, the one with the largest surplus passes the p >= c test on its
        // turn as previous and gives at least one, so the debt shrinks.
        if (!spare)
            break;
        int p = shape[pairs[prev][0]] - pairs[prev][1];
        int c = shape[pairs[cur][0]] - pairs[cur][1];
        if (p >= c) {
            // Brings the previous line to one below the current line's surplus, or down to its
            // minimum when the current has none. With surpluses 4 and 2, k is 3 and leaves 1. The
            // caps below keep it within the debt and the line's own surplus.
            int k = p - c + (c > 0 ? 1 : 0);
            if (k > -d)
                k = -d;
            if (k > p)
                k = p;
            shape[pairs[prev][0]] = (uint8_t)(shape[pairs[prev][0]] - k);
            d += k;
        }
        prev = cur;
        cur = first ? 1 : cur == 0 ? 3 : cur - 1;
        first = false;
    }
}

}  // namespace

// Clears the whole shape before copying the five counts, so bytes 5 and 6, which ask form_setshape
// for offsets, are 0. A number out of range gives formation 0.
void form_builtinshape(int formation, uint8_t* shape)
{
    memset(shape, 0, FORM_SHAPEBYTES);
    if (formation < 0 || formation >= FORM_BUILTIN)
        formation = 0;
    memcpy(shape, Builtin[formation], 5);
}

// Takes 0..7 players, clamping others into that range. The counts of each row add up to its index,
// so 7 gives 1 + 2 + 2 + 2.
void form_smallshape(int players, uint8_t* shape)
{
    memset(shape, 0, FORM_SHAPEBYTES);
    if (players < 0)
        players = 0;
    if (players > 7)
        players = 7;
    memcpy(shape, Small[players], 5);
}

// Writes a shape into the team's current sheet: counts, used places and total, then the slot
// offsets. It does not move player ids, so the places keep whatever playerId they had.
void form_setshape(int t, const uint8_t* shape)
{
    if ((t != 0 && t != 1) || !shape)
        return;
    TeamRecord& team = matchteams[t];
    FormationSheet& fs = team.sheet.sheets[team.sheet.currentSheet <= 2 ? team.sheet.currentSheet : 0];
    // Clamping works on a copy. The caller's array is const, and it may even be the sheet's own
    // counts, which memcpy could not copy onto themselves.
    uint8_t bytes[FORM_SHAPEBYTES];
    memcpy(bytes, shape, FORM_SHAPEBYTES);
    for (int line = 0; line < 5; line++)
        bytes[line] = clampcount(line, bytes[line]);
    memcpy(fs.counts, bytes, FORM_SHAPEBYTES);
    fs.places[0].used = bytes[0] != 0;
    fs.places[1].used = bytes[1] > 0;
    for (int line = 2; line < 5; line++)
        for (int i = 0; i < 5; i++)
            fs.places[FirstSlot[line] + i].used = Occupy[bytes[line]][i];
    fs.spare = (uint8_t)(bytes[0] + bytes[1] + bytes[2] + bytes[3] + bytes[4]);
    // Offsets of the former shape must go before the flags are read, because a shape without flags
    // sets none.
    memset(formtables.shape[t], 0, sizeof formtables.shape[t]);
    formtables.lineAdjust[t] = 0;
    if (bytes[5]) {
        switch (bytes[3]) {
        case 2:
        case 4:
            setoffset(t, 8, -10, -10);
            setoffset(t, 10, 10, 10);
            break;
        case 3:
            setoffset(t, 9, 0, -10);
            break;
        case 5:
            setoffset(t, 8, 0, -10);
            setoffset(t, 9, 0, 10);
            setoffset(t, 10, 0, -10);
            break;
        default:
            break;
        }
    }
    if (bytes[6]) {
        switch (bytes[4]) {
        case 2:
        case 4:
            setoffset(t, 13, -10, -10);
            setoffset(t, 15, 10, 10);
            break;
        case 3:
            setoffset(t, 14, 0, 10);
            break;
        case 5:
            setoffset(t, 13, 0, 10);
            setoffset(t, 14, 0, -10);
            setoffset(t, 15, 0, 10);
            break;
        default:
            break;
        }
    }
}

// Moves one player from a, or else b, to c, or else e. It returns 0 with the shape untouched if
// either side has no candidate. When both choices fall on the same line, the counts stay as they
// were and the result is still 1.
int form_adjustlines(uint8_t* shape, int a, int b, int c, int e)
{
    // A line gives only from three players up, so at least two remain in it.
    auto source = [&](int line) { return line >= 0 && line <= 4 && shape[line] >= 3; };
    auto target = [&](int line) {
        if (line < 0 || line > 4)
            return false;
        if (line == 1)
            return shape[1] == 0;
        int n = shape[line] + (line == 2 ? shape[1] : 0);
        return n < 5;
    };
    int from = source(a) ? a : source(b) ? b : -1;
    int to = target(c) ? c : target(e) ? e : -1;
    if (from < 0 || to < 0)
        return 0;
    shape[from]--;
    shape[to]++;
    return 1;
}

// Takes one slot out of its line and spreads the remaining players over the places that their new
// count occupies, keeping their order. The ids move with them, unlike in form_setshape.
void form_removeslot(int slot, uint8_t* counts, void* placesArg)
{
    if (slot < 0 || slot >= FORM_SLOTS || !counts || !placesArg)
        return;
    FormationPlace* places = static_cast<FormationPlace*>(placesArg);
    uint32_t line = team_slotline((uint32_t)slot);
    int first = FirstSlot[line], width = line <= 1 ? 1 : 5;
    uint16_t members[5];
    int n = 0;
    // The ids are collected and the places cleared in one pass, before anything is written back,
    // since the new places overlap the old ones.
    for (int i = 0; i < width; i++) {
        FormationPlace& p = places[first + i];
        if (p.used && first + i != slot)
            members[n++] = p.playerId;
        p.used = 0;
    }
    counts[line] = (uint8_t)n;
    // A one-place line has nobody to spread, and Occupy would put a single player in the third of
    // five places.
    if (line <= 1) {
        places[first].used = n > 0;
        return;
    }
    int k = 0;
    // Removing slot 3 from players in slots 2, 3, 5 and 6 leaves three, who move to slots 3, 4 and
    // 5. Occupy[n] has exactly n ones, so k stays within the collected ids.
    for (int i = 0; i < 5; i++) {
        if (!Occupy[n][i])
            continue;
        places[first + i].used = 1;
        places[first + i].playerId = members[k++];
    }
}

// The argument is unsigned, so a negative number passed in is also too large and gives 0.
int32_t form_formationid(uint32_t code) { return code < FORM_BUILTIN ? (int32_t)code : 0; }

// Picks the shape for the players on the pitch and applies it through form_setshape. There are
// three ways: a computer shape, the sheet as it stands, or the sheet adjusted for a setup marked
// allComputer.
void form_choose(int t)
{
    if (t != 0 && t != 1)
        return;
    TeamRecord& team = matchteams[t];
    int n = (int)(team.playerCount < TEAM_PLAYERS ? team.playerCount : TEAM_PLAYERS);
    FormationSheet& fs = team.sheet.sheets[team.sheet.currentSheet <= 2 ? team.sheet.currentSheet : 0];
    uint8_t shape[FORM_SHAPEBYTES];
    if (team.humanCount == 0 || fs.counts[0] == 0) {
        int f = team.cpuFormation >= 0 && team.cpuFormation < FORM_BUILTIN ? team.cpuFormation : 0;
        // Formation 14 has only five players, so the reduction from eleven does not apply to it,
        // nor does the late-game move.
        if (f == 14) {
            if (n < 5)
                form_smallshape(n, shape);
            else
                form_builtinshape(14, shape);
            form_setshape(t, shape);
            return;
        }
        if (n < 8) {
            form_smallshape(n, shape);
        } else {
            form_builtinshape(f, shape);
            const uint8_t* list = Reduce[f][behind(t) ? 1 : 0];
            for (int k = 0; k < 11 - n && k < 3; k++) {
                // A line already empty gives nobody: the next entry with a
                // player does, so the shape holds exactly n players.
                int line = list[k];
                if (shape[line] == 0) {
                    for (int j = 0; j < 3; j++)
                        if (shape[list[j]] > 0) {
                            line = list[j];
                            break;
                        }
                    if (shape[line] == 0)
                        for (int l = 4; l >= 1; l--)
                            if (shape[l] > 0) {
                                line = l;
                                break;
                            }
                }
                if (shape[line] > 0)
                    shape[line]--;
            }
        }
        lategame(t, shape);
        form_setshape(t, shape);
        return;
    }
    memcpy(shape, fs.counts, FORM_SHAPEBYTES);
    // Without allComputer the sheet's own counts are applied again, whatever the score or the
    // number of players. This still refreshes the used places and offsets.
    if (!matchteamsetup[t].allComputer) {
        form_setshape(t, shape);
        return;
    }
    if (n < 8) {
        uint8_t small[FORM_SHAPEBYTES];
        form_smallshape(n, small);
        // Copies just the five counts, so the offset flags of the sheet in bytes 5 and 6 survive.
        memcpy(shape, small, 5);
    } else {
        mincounts(t, shape);
    }
    lategame(t, shape);
    form_setshape(t, shape);
}

// Rebuilds orderedPlayers and the four links of each occupied slot from the players' current
// slots. It must run again after slots, players or style change. Links hold indices into
// team->players, not slot numbers.
void team_buildlinks(TeamRecord* team)
{
    uint8_t slotToIndex[FORM_SLOTS];
    memset(slotToIndex, NO, sizeof slotToIndex);
    uint32_t n = team->playerCount < TEAM_PLAYERS ? team->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        // A player whose slot is out of range gets no entry here and no links below. If two
        // players share a slot, the later one stands for it.
        uint32_t s = team->players[i]->slot;
        if (s < FORM_SLOTS)
            slotToIndex[s] = (uint8_t)i;
    }
    // Cleared first because the list is packed: after the last player found, the remaining entries
    // stay null.
    memset(team->orderedPlayers, 0, sizeof team->orderedPlayers);
    int k = 0;
    for (uint8_t s : SlotOrder)
        if (slotToIndex[s] != NO)
            team->orderedPlayers[k++] = team->players[slotToIndex[s]];
    memset(team->links, NO, sizeof team->links);
    int group = team->style == 0 ? 0 : team->style <= 2 ? 1 : 2;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t s = team->players[i]->slot;
        if (s >= FORM_SLOTS)
            continue;
        // Starts with the player himself, then gains each partner taken, so an earlier link has
        // first claim on a partner.
        bool used[TEAM_PLAYERS] = {};
        used[i] = true;
        for (int link = 0; link < 4; link++) {
            uint8_t t = Partner[group][s][link];
            if (t == NO)
                continue;
            // The chain is fixed by the preferred slot before the loop overwrites t. For slot 5,
            // link 0 in group 0 the tries are 10, then 9, 11, 15, 14 and 16, and then NO ends
            // them.
            const uint8_t* chain = Chains[t][link].s;
            // After eight failed tries the last index looked at stays.
            uint8_t index = NO;
            bool taken = false;
            for (int step = 0; step < 8; step++) {
                index = t < FORM_SLOTS ? slotToIndex[t] : NO;
                if (index != NO && !used[index] && t != s) {
                    taken = true;
                    break;
                }
                // The first try is the preferred slot itself, so chain[step] is the candidate for
                // the next step.
                t = chain[step];
                if (t == NO) {
                    // Without this the index of the last rejected player would be stored as the
                    // link.
                    index = NO;
                    break;
                }
            }
            if (taken)
                used[index] = true;
            team->links[s][link] = index;
        }
    }
}
