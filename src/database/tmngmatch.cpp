// Team management inside a match: the substitution check, line-up swaps,
// carrying the changes into the match, placing a player with his movement
// words, and choosing the roles and the set-piece pair again.
//
// The three line-ups of a side are the match squad record's: L1 the players
// as they stand on the pitch, L2 after the agreed substitutions, L3 as being
// edited.  The match data of a squad player is his ratings record: status
// bit 0 injured, 0x2 booked, 0x8 sent off, 0x10 replaced, 0x20 barred.
#include <cstring>
#include <initializer_list>

#include "cmn/fixmath.h"
#include "database/matchside.h"
#include "database/tmng.h"
#include "match/match.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"

// Takes a change of line-up from a request to the players on the pitch. A swap is checked against
// all three line-ups, written into L3 alone and counted in requests. Applying it makes exchanges
// between players already on the pitch at once, while a bench player goes into L2 and is counted
// in pending. Placing a player points his match record at his own data and then derives his
// movement values from it. Whoever lands on slot 0 gives up his roles, which are chosen again
// together with the set-piece pair.
const int32_t TMNG_moveTableA[20] = {11468, 11468, 11468, 11468, 11468, 11468, 11468, 13107, 13107, 14745,
                                     16384, 18022, 19660, 21299, 22937, 24576, 26214, 27852, 29491, 31129};
// All three tables are 16.16 fixed point indexed by a rating from 0 to 19: 294912 is 4.5 and
// 524288 is 8.0.
const int32_t TMNG_moveTableB[20] = {294912, 327680, 360448, 376832, 393216, 409600, 418775, 427950, 437125, 446300,
                                     454819, 463994, 473169, 482344, 491520, 524288, 524288, 524288, 524288, 524288};
const int32_t TMNG_moveTableC[20] = {112721, 116654, 120586, 124518, 128450, 138936, 142868, 146800, 150732, 154664,
                                     158597, 162529, 166461, 170393, 174325, 178257, 182190, 186122, 190054, 193986};

namespace {

// In a match a player is known by his squad index, where 0 is a real player, so 255 marks an
// absent one.
constexpr uint8_t NONE = 255;
constexpr int SETPIECE_PHASE = 10;
constexpr Fixed LIMPING_SPEED = 3 << 16;

// Place orders of roles 0 and 1.
const int ROLEORDER[2][17] = {{11, 10, 9, 8, 7, 6, 5, 4, 1, 3, 2, 16, 15, 14, 13, 12, 0},
                              {7, 8, 9, 10, 11, 2, 3, 4, 1, 5, 6, 12, 13, 14, 15, 16, 0}};

// The set-piece partner's places by the player's place (-1 ends a row).
const int8_t PARTNER6[17][7] = {
    {-1},
    {14, 15, 13, 9, 10, 8, -1},
    {16, 11, 15, 10, -1},
    {15, 14, 16, 10, 11, 9, -1},
    {14, 15, 13, 9, 8, 10, -1},
    {13, 14, 12, 8, 7, 9, -1},
    {12, 7, 13, 8, -1},
    {11, 6, 10, 16, 15, 5, -1},
    {10, 9, 11, 15, 6, 5, -1},
    {9, 10, 8, 14, 15, 13, -1},
    {8, 9, 7, 13, 2, 3, -1},
    {7, 2, 8, 12, 13, 3, -1},
    {6, 5, 11, 10, -1},
    {5, 4, 6, 1, -1},
    {4, 1, 3, 5, -1},
    {3, 4, 2, 1, -1},
    {2, 3, 7, 8, -1},
};
const int8_t PARTNER11[17][12] = {
    {-1},
    {9, 8, 10, 14, 15, 13, 11, 7, 16, 12, -1},
    {11, 10, 9, 16, 15, 14, 8, 7, 13, 12, -1},
    {10, 11, 9, 15, 16, 14, 8, 7, 13, 12, -1},
    {9, 8, 10, 14, 15, 13, 11, 7, 16, 12, -1},
    {8, 7, 9, 13, 12, 14, 10, 11, 15, 16, -1},
    {7, 8, 9, 12, 13, 14, 10, 11, 15, 16, -1},
    {11, 10, 9, 16, 15, 14, 8, 7, 13, 12, -1},
    {10, 11, 9, 15, 16, 14, 8, 7, 13, 12, -1},
    {9, 8, 10, 14, 15, 13, 11, 7, 16, 12, -1},
    {8, 7, 9, 13, 12, 14, 10, 11, 15, 16, -1},
    {7, 8, 9, 12, 13, 14, 10, 11, 15, 16, -1},
    {6, 5, 4, 11, 10, 9, 3, 2, 8, 7, -1},
    {5, 4, 6, 10, 9, 11, 3, 8, 2, 7, -1},
    {4, 1, 3, 5, 9, 10, 8, 2, 6, 7, 11},
    {3, 4, 2, 8, 9, 7, 5, 10, 6, 11, -1},
    {2, 3, 4, 7, 8, 9, 5, 6, 10, 11, -1},
};

bool validside(int side)
{
    return side == 0 || side == 1;
}

int oncount(int side)
{
    uint32_t n = matchteams[side].playerCount;
    return n > TEAM_PLAYERS ? TEAM_PLAYERS : (int)n;
}

// The line-up position of a squad index, NONE when absent.
int posin(const uint8_t* lineup, int count, int k)
{
    for (int i = 0; i < count; i++)
        if (lineup[i] == k)
            return i;
    return NONE;
}

FormationSheet& currentsheet(TeamSheet& s)
{
    return s.sheets[s.currentSheet < 3 ? s.currentSheet : 0];
}

int rating20(int v)
{
    return v < 0 ? 0 : v > 19 ? 19 : v;
}

// The side's recorded set-piece taker as a squad index, -1 for none.
int settaker(int side)
{
    PlayerRecord* p = matchstate.setPieceTakerA;
    if (!p || team_indexof(p) != side || team_playernumber(p) < 0)
        return -1;
    int place = (int)p->index;
    return place >= 0 && place < TEAM_PLAYERS ? squads[side].current[place] : -1;
}

// A player's state for a swap, or a refusal 1-5 in *refusal.
int rowstate(int side, int k, bool l1, bool l2, bool l3, bool flag, int* refusal)
{
    *refusal = 0;
    // While the phase is 10 the set-piece taker can neither go off nor change places.
    auto setpiece = [&]() { return matchstate.phase == SETPIECE_PHASE && settaker(side) == k; };
    if (l1 && l2) {
        if (setpiece()) {
            *refusal = 5;
            return 0;
        }
        // flag tells whether he would be in L3 after the swap. For a player in both L1 and L2, 1
        // means he only changes place, 3 that he goes off, 6 that an earlier request to take him
        // off is withdrawn, and 2 that he stays out.
        return l3 ? (flag ? 1 : 3) : (flag ? 6 : 2);
    }
    // A player in just one of L1 and L2 belongs to a substitution agreed but not yet carried out,
    // so he cannot be moved again.
    if (l1 || l2) {
        *refusal = (l1 && l3) || (l2 && !l3) ? 1 : 2;
        return 0;
    }
    if (l3)
        return flag ? 1 : 5;
    if (!flag)
        return 2;
    const PlayerRatings* r = stat_ratings(side, k);
    if (r && (r->status & (RATE_REPLACED | RATE_BARRED))) {
        *refusal = 3;
        return 0;
    }
    if (TMNG_subsLeft(side) > 0)
        return 4;
    *refusal = 4;
    return 0;
}

// Two values of a player's match data whose sum and product give the role
// scores: his shooting range and the rating after it.
void matchvalues(const PlayerRatings* r, int* v1, int* v2)
{
    *v1 = r ? r->shootingRange : 0;
    *v2 = r ? r->afterRange[0] : 0;
}

} // namespace

// Agreed and merely requested substitutions both count against the allowance: with 3 allowed, 1
// pending and 1 requested, 1 is left.
int TMNG_subsLeft(int side)
{
    if (!validside(side))
        return 0;
    const SquadRecord& s = squads[side];
    int left = (int)s.subsLeft - (int)s.pending - (int)s.requests;
    return left < 0 ? 0 : left;
}

// Returns 0 when a and b may be exchanged, otherwise the refusal, with the first player's going
// before the second's. kind stays 0 on a refusal; else 2 is a new request, 3 a request withdrawn,
// 1 a change that leaves the number of requests alone, 4 an exchange within L3 and 5 nothing to
// do.
int TMNG_checkSubstitution(int side, int a, int b, int* kind)
{
    if (kind)
        *kind = 0;
    // A wrong side gets a squad size of 0, so the indexes are refused before squads is read.
    int squad = validside(side) ? MATCHSIDE_squadsize(side) : 0;
    if (a == b || a < 0 || b < 0 || a >= squad || b >= squad)
        return 1;
    const SquadRecord& s = squads[side];
    int n = oncount(side);
    const int who[2] = {a, b};
    bool l1[2], l2[2], l3[2];
    for (int i = 0; i < 2; i++) {
        l1[i] = posin(s.current, n, who[i]) != NONE;
        l2[i] = posin(s.committed, n, who[i]) != NONE;
        l3[i] = posin(s.requested, n, who[i]) != NONE;
    }
    bool flag[2];
    // If both are in L3, or both outside, they stay so; otherwise each takes the other's standing.
    // With a in L3 and b outside, flag is false for a and true for b.
    for (int i = 0; i < 2; i++)
        flag[i] = l3[0] == l3[1] ? l3[0] : !l3[i];
    int state[2], refusal[2];
    for (int i = 0; i < 2; i++)
        state[i] = rowstate(side, who[i], l1[i], l2[i], l3[i], flag[i], &refusal[i]);
    if (refusal[0])
        return refusal[0];
    if (refusal[1])
        return refusal[1];
    int k;
    if (state[0] == 1) {
        k = 4;
    } else if (state[0] == 2) {
        k = 5;
    } else {
        // States 3 and 4 use up a substitution, 5 and 6 give one back. Taking one man off (3) to
        // restore another whose removal was requested (6) has both, so k is 1 and requests stays
        // as it is.
        bool c1 = state[0] == 3 || state[0] == 4 || state[1] == 3 || state[1] == 4;
        bool c2 = state[0] == 5 || state[0] == 6 || state[1] == 5 || state[1] == 6;
        k = c1 && !c2 ? 2 : c2 && !c1 ? 3 : 1;
    }
    if (kind)
        *kind = k;
    return 0;
}

// Changes L3 only; the match is untouched until TMNG_applyLineupChanges. Returns 0 if the check
// refuses the pair, and 1 otherwise, even with nothing to change.
int TMNG_swapLineup(int side, int first, int second)
{
    int kind = 0;
    if (TMNG_checkSubstitution(side, first, second, &kind))
        return 0;
    if (kind == 5)
        return 1;
    SquadRecord& s = squads[side];
    int n = oncount(side);
    int pa = posin(s.requested, n, first), pb = posin(s.requested, n, second);
    if (kind == 4) {
        if (pa != NONE && pb != NONE) {
            s.requested[pa] = (uint8_t)second;
            s.requested[pb] = (uint8_t)first;
        }
        return 1;
    }
    if (pa == NONE && pb != NONE)
        s.requested[pb] = (uint8_t)first;
    else if (pa != NONE)
        s.requested[pa] = (uint8_t)second;
    if (kind == 2)
        s.requests++;
    else if (kind == 3 && s.requests > 0)
        s.requests--;
    return 1;
}

// Turns rows into player ids and these into the indexes the check uses. Refusals 1 to 4 go back to
// the caller; on refusal 5 the swap refuses as well, L3 stays as it is and the result is 0.
int TMNG_substitute(int rowA, int rowB)
{
    TmngPrivate* t = TMNG_state();
    if (!t)
        return 1;
    int side = t->matchSide;
    int a = TMNG_findPlayerRow(0, TMNG_getPlayerId(0, rowA));
    int b = TMNG_findPlayerRow(0, TMNG_getPlayerId(0, rowB));
    int kind = 0;
    int refusal = TMNG_checkSubstitution(side, a, b, &kind);
    if (refusal >= 1 && refusal <= 4)
        return refusal;
    TMNG_swapLineup(side, a, b);
    return 0;
}

int TMNG_applyLineupChanges(int side)
{
    if (!validside(side))
        return 0;
    SquadRecord& s = squads[side];
    int n = oncount(side);
    for (int i = 0; i < n; i++) {
        if (s.requested[i] == s.current[i])
            continue;
        // A place whose L2 or L3 player is not on the pitch belongs to a substitution, not to this
        // round of exchanges.
        if (posin(s.current, n, s.committed[i]) == NONE || posin(s.current, n, s.requested[i]) == NONE)
            continue;
        int j = posin(s.current, n, s.requested[i]);
        // TMNG_placeMatchPlayer overwrites all three line-ups at j, so the request there is kept
        // and put back. With L1 A B C and L3 B C A, place 0 gives B A C; place 1 still finds its
        // request for C and gives B C A.
        uint8_t kept = s.requested[j];
        uint8_t out = s.current[i], in = s.requested[i];
        TMNG_placeMatchPlayer(side, j, out);
        TMNG_placeMatchPlayer(side, i, in);
        s.requested[j] = kept;
        for (int place : {i, j}) {
            const PlayerRecord* p = matchteams[side].players[place];
            if (p && p->slot == 0)
                TMNG_dropRolePlayer(side, s.current[place]);
        }
    }
    int count = 0;
    for (int i = 0; i < n; i++) {
        // A bench player already agreed for this place is not in L1, so the test keeps his
        // substitution from being counted twice.
        if (s.requested[i] != s.current[i] && posin(s.current, n, s.committed[i]) != NONE) {
            s.committed[i] = s.requested[i];
            s.pending++;
            count++;
        }
    }
    s.requests = 0;
    return count;
}

// The line-ups change even if the place has no match record. view and ratings must point at the
// new player before the refresh, which reads them.
void TMNG_placeMatchPlayer(int side, int place, int k)
{
    if (!validside(side) || place < 0 || place >= TEAM_PLAYERS || k < 0 || k >= MATCHSIDE_squadsize(side))
        return;
    SquadRecord& s = squads[side];
    s.current[place] = s.committed[place] = s.requested[place] = (uint8_t)k;
    TeamRecord& team = matchteams[side];
    PlayerRecord* p = team.players[place];
    if (!p)
        return;
    p->view = matchteamsetup[side].squad[k];
    p->ratings = stat_ratings(side, k);
    if (p->sheetSlot < TMNG_PLACES)
        currentsheet(team.sheet).places[p->sheetSlot].playerId = (uint16_t)k;
    TMNG_refreshMatchPlayer(side, place);
}

void TMNG_refreshMatchPlayer(int side, int place)
{
    if (!validside(side) || place < 0 || place >= TEAM_PLAYERS)
        return;
    PlayerRecord* p = matchteams[side].players[place];
    if (!p || !p->ratings)
        return;
    PlayerRatings& r = *p->ratings;
    // The four rating bytes: S the base speed, F the current speed, G and H
    // the two ratings after them.
    int byteS = rating20(r.baseSpeed), byteF = rating20(r.speedRating);
    int byteG = r.afterBase, byteH = r.afterRange[1];
    // Limping replaces the table speed by 3.0, but the sprint bonus s stays. With both ratings 10
    // a fit player runs at 6.94 and sprints at 6.94 + 2.42 = 9.36; limping, he sprints at 5.42.
    Fixed c = (r.status & RATE_LIMPING) ? LIMPING_SPEED : TMNG_moveTableB[byteF];
    Fixed s = TMNG_moveTableC[byteS];
    Fixed rate = TMNG_moveTableA[byteS];
    SteeringBlock& b = p->steer;
    b.runSpeed = c;
    b.sprintSpeed = c + s;
    b.baseSpeed = c;
    // Falls by 1024 for each point of byteG: 10 gives 16 * 1024 + 9830 = 26214, about 0.4.
    b.ballPenalty = (Fixed)((((int64_t)(26 - byteG) * 65536) >> 6) + 9830);
    b.decel = rate;
    b.accel = rate;
    b.sprintAccel = s >> 1;
    b.accelRecip = fixrecip(rate);
    b.sprintAccelRecip = fixrecip(s >> 1);
    b.decelRecip = fixrecip(rate);
    int limit = byteH / 4;
    b.turnRate = limit > 12 ? 12 : limit;
    r.sprintLeft = 0;
    r.sprintHeat = 0;
}

void TMNG_dropRolePlayer(int side, int k)
{
    if (!validside(side))
        return;
    for (uint16_t& role : matchteams[side].sheet.roles)
        if (role == k)
            role = NONE;
    TMNG_chooseMatchRoles(side);
}

// Tries the short list for place k, then the long one, and returns the first place in use. For
// place 12 that is 6, or 5 if 6 is unused. Place 0 has no partner and gives -1.
int TMNG_findRolePlace(const FormationSheet* sheet, int k)
{
    if (!sheet || k < 1 || k >= TMNG_PLACES)
        return -1;
    for (int8_t place : PARTNER6[k]) {
        if (place < 0)
            break;
        if (sheet->places[place].used)
            return place;
    }
    for (int8_t place : PARTNER11[k]) {
        if (place < 0)
            break;
        if (sheet->places[place].used)
            return place;
    }
    return -1;
}

// Keeps roles whose holders are still on the current sheet and fills only the others. The negative
// scores have an order: -255 for a place without a player, -2 for one already spent on a role from
// 4 up, -1 for a limping player.
void TMNG_chooseMatchRoles(int side)
{
    if (!validside(side))
        return;
    TeamRecord& team = matchteams[side];
    FormationSheet& f = currentsheet(team.sheet);
    int squad = MATCHSIDE_squadsize(side);
    int scoreA[TMNG_PLACES], scoreB[TMNG_PLACES];
    bool injured[TMNG_PLACES];
    for (int p = 0; p < TMNG_PLACES; p++) {
        injured[p] = false;
        int k = f.places[p].playerId;
        if (!f.places[p].used || k >= squad) {
            scoreA[p] = scoreB[p] = -255;
            continue;
        }
        const PlayerRatings* r = stat_ratings(side, k);
        injured[p] = r && (r->status & RATE_LIMPING);
        int v1, v2;
        matchvalues(r, &v1, &v2);
        // With v1 12 and v2 15, A is 1512 and B is 180: in A v2 decides as long as v1 is below
        // 100.
        scoreA[p] = injured[p] ? -1 : v1 + 100 * v2;
        scoreB[p] = injured[p] ? -1 : v1 * v2;
    }
    auto placeof = [&](int k) {
        for (int p = 0; p < TMNG_PLACES; p++)
            if (f.places[p].used && f.places[p].playerId == k && k < squad)
                return p;
        return -1;
    };
    uint16_t* roles = team.sheet.roles;
    for (int r = 0; r < TMNG_ROLES; r++) {
        int p = roles[r] == NONE ? -1 : placeof(roles[r]);
        if (p < 0)
            roles[r] = NONE;
        else if (r >= 4)
            scoreB[p] = -2;
    }
    for (int r = 0; r < 2; r++) {
        if (roles[r] != NONE)
            continue;
        int chosen = -1;
        for (int p : ROLEORDER[r])
            if (f.places[p].used && f.places[p].playerId < squad && !injured[p]) {
                chosen = p;
                break;
            }
        if (chosen < 0)
            for (int p : ROLEORDER[r])
                if (f.places[p].used && f.places[p].playerId < squad) {
                    chosen = p;
                    break;
                }
        if (chosen >= 0)
            roles[r] = f.places[chosen].playerId;
    }
    auto best = [&](const int* score) {
        // The start value is never above 0, so place 0 loses to any other place with a positive
        // score, however high its own.
        int at = 0, value = score[0] < 0 ? score[0] : 0;
        for (int p = 1; p < TMNG_PLACES; p++)
            if (score[p] > value) {
                value = score[p];
                at = p;
            }
        return at;
    };
    for (int r = 2; r < 4; r++) {
        if (roles[r] != NONE)
            continue;
        // No place is spent here, so roles 2 and 3 go to the same player if both are empty.
        int p = best(scoreA);
        if (scoreA[p] > -255 && f.places[p].used)
            roles[r] = f.places[p].playerId;
    }
    for (int r = 4; r < TMNG_ROLES; r++) {
        if (roles[r] != NONE)
            continue;
        int p = best(scoreB);
        if (scoreB[p] > -2 && f.places[p].used) {
            roles[r] = f.places[p].playerId;
            scoreB[p] = -2;
        }
    }
    // The set-piece pair: the player marked in his match data and his
    // partner on the preferred place.
    PlayerRecord* marked = nullptr;
    PlayerRecord* partner = nullptr;
    int n = oncount(side);
    for (int i = 0; i < n && !marked; i++) {
        PlayerRecord* p = team.players[i];
        if (p && p->ratings && p->ratings->squadIndex == NONE)
            marked = p;
    }
    int place = marked ? TMNG_findRolePlace(&f, (int)marked->slot) : -1;
    for (int i = 0; i < n && place >= 0 && !partner; i++) {
        PlayerRecord* p = team.players[i];
        if (p && (int)p->slot == place)
            partner = p;
    }
    // Both pointers are set or both cleared, never just one.
    if (marked && partner) {
        team.fixedMarked = marked;
        team.fixedMarker = partner;
    } else {
        team.fixedMarked = team.fixedMarker = nullptr;
    }
}
