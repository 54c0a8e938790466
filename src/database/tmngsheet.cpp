// The automatic line-up and the packed team sheets.
#include "database/tmngsheet.h"

#include <cstring>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"

// Builds a team's line-up from its squad and converts it to and from a 64-byte record. Candidates
// are read from the database with their position, rating and availability, and the empty places of
// a formation are filled in passes that accept ever more distant positions. The automatic pick
// starts from the stored sheet, or from a default formation if there is none, then chooses the
// roles and spreads the same players over sheets 1 and 2. The row counts decide which places are
// in use, so the used flags must be set before places are filled or read. An id of 0 means an
// empty place or role.
const uint8_t TMNG_formations[TMNG_FORMATIONS][18] = {
    {1, 1, 4, 4, 1}, {1, 1, 4, 3, 2}, {1, 1, 3, 5, 1}, {1, 1, 3, 4, 2}, {1, 1, 3, 3, 3},
    {1, 0, 4, 4, 2}, {1, 0, 4, 3, 3}, {1, 0, 3, 5, 2}, {1, 0, 3, 4, 3}, {1, 0, 5, 4, 1},
    {1, 0, 5, 3, 2}, {1, 0, 3, 3, 4}, {1, 0, 3, 2, 5}, {1, 0, 4, 2, 4}, {1, 0, 2, 1, 1},
};

namespace {

// Places earlier in this order get the first pick of the candidates within a pass.
const int FILLORDER[TMNG_PLACES] = {0, 1, 4, 3, 5, 14, 13, 15, 9, 8, 10, 12, 16, 7, 11, 2, 6};
const int ROLEORDER[2][TMNG_PLACES] = {
    {11, 10, 9, 8, 7, 6, 5, 4, 1, 3, 2, 16, 15, 14, 13, 12, 0},
    {7, 8, 9, 10, 11, 2, 3, 4, 1, 5, 6, 12, 13, 14, 15, 16, 0},
};
// Styles of formation sheets 1 and 2 by the style of sheet 0.
const uint8_t STYLES[5][2] = {{4, 2}, {3, 2}, {0, 4}, {2, 1}, {2, 0}};
// The places of each row.
const int ROWFIRST[5] = {0, 1, 2, 7, 12};
const int ROWSIZE[5] = {1, 1, 5, 5, 5};
const uint8_t ROWMAX[5] = {1, 1, 5, 5, 5};

constexpr uint32_t bit(int b)
{
    return 1u << b;
}
constexpr uint32_t range(int a, int b)
{
    return ((1u << (b + 1)) - 1) & ~((1u << a) - 1);
}
constexpr uint32_t B1345 = bit(1) | bit(3) | bit(4) | bit(5);
constexpr uint32_t B131415 = bit(13) | bit(14) | bit(15);
constexpr uint32_t B8910 = bit(8) | bit(9) | bit(10);

// Keys accepted by passes 0-4 of each place; pass 5 accepts any key.
struct Masks {
    uint32_t pass[5];
};

// Before pass 5, key 0 goes only to place 0 and place 0 accepts nothing else. Place 4, for
// example, accepts key 4, then 1, 3, 4 or 5, then 1 to 6, then 8 to 10, then 1 to 16.
Masks positionmasks(int p)
{
    switch (p) {
    case 0:
        return {{bit(0), 0, 0, 0, 0}};
    case 1:
    case 3:
    case 4:
    case 5:
        return {{bit(p), B1345, range(1, 6), B8910, range(1, 16)}};
    case 13:
    case 14:
    case 15:
        return {{bit(p), B131415, range(12, 16), range(7, 11), range(1, 16)}};
    case 8:
    case 9:
    case 10:
        return {{bit(p), B8910, range(7, 11), range(1, 6), range(1, 16)}};
    case 12:
    case 16:
        return {{bit(p), 0, range(12, 16), bit(7) | bit(11), range(1, 16)}};
    case 7:
    case 11:
        return {{bit(p), 0, range(7, 11), range(12, 16), range(1, 16)}};
    default:    // 2, 6
        return {{bit(p), 0, range(1, 6), B8910, range(1, 16)}};
    }
}

// Used when players are placed again by the place they held. Places 7 to 11 accept nothing in
// passes 0 to 2, and in pass 3 the fill order puts 1, 4, 3, 5, 14, 13 and 15 before 9, so a player
// keyed 9 can be drawn to one of these before his own place.
Masks keepmasks(int p)
{
    switch (p) {
    case 0:
        return {{bit(0), 0, 0, 0, 0}};
    case 1:
        return {{bit(1), B1345, range(1, 6), bit(9), range(7, 11)}};
    case 4:
        return {{B1345, B1345, range(1, 6), bit(9), range(7, 11)}};
    case 3:
        return {{bit(3) | bit(4), B1345, range(1, 6), bit(9), range(7, 11)}};
    case 5:
        return {{bit(4) | bit(5), B1345, range(1, 6), bit(9), range(7, 11)}};
    case 14:
        return {{B131415, B131415, range(12, 16), bit(9), range(7, 11)}};
    case 13:
    case 15:
        return {{bit(p), B131415, range(12, 16), bit(9), range(7, 11)}};
    case 8:
    case 9:
    case 10:
        return {{0, 0, 0, bit(p), B1345 | B131415}};
    case 12:
        return {{bit(12), bit(7) | bit(13), bit(14), range(12, 16), range(7, 11)}};
    case 16:
        return {{bit(16), bit(11) | bit(15), bit(14), range(12, 16), range(7, 11)}};
    case 7:
        return {{0, 0, 0, bit(7), bit(2) | bit(12)}};
    case 11:
        return {{0, 0, 0, bit(11), bit(6) | bit(16)}};
    case 2:
        return {{bit(2), bit(3) | bit(4), bit(7), B1345, range(7, 11)}};
    default:    // 6
        return {{bit(6), bit(4) | bit(5), bit(11), B1345, range(7, 11)}};
    }
}

// The keys a place accepts in a pass; pass 5 accepts any key.
uint32_t acceptmask(int mode, int place, int pass)
{
    if (pass >= 5)
        return 0xFFFFFFFFu;
    return (mode == TMNG_KEEPMODE ? keepmasks(place) : positionmasks(place)).pass[pass];
}

bool accepts(uint32_t mask, uint8_t key)
{
    // The key is tested first because shifting a 32-bit value by 32 or more is undefined. Such a
    // key fits no place, not even in pass 5.
    return key < 32 && (mask >> key) & 1;
}

int placeof(const FormationSheet& s, uint16_t id)
{
    for (int p = 0; id && p < TMNG_PLACES; p++)
        if (s.places[p].used && s.places[p].playerId == id)
            return p;
    return -1;
}

int unfilledcount(const FormationSheet& s)
{
    int n = 0;
    for (const FormationPlace& p : s.places)
        n += p.used && !p.playerId;
    return n;
}

bool unfilled(const FormationSheet& s)
{
    return unfilledcount(s) != 0;
}

// One pass over the fill order.  It runs for every side of every simulated
// match, so a place's accepted keys are worked out once, a place nobody
// fits is left after one look at the candidates, and the places still
// open are counted down rather than looked for after each place.
void fillpass(int mode, int pass, LineupCandidate* c, int n, FormationSheet* s)
{
    int open = unfilledcount(*s);
    for (int p : FILLORDER) {
        FormationPlace& place = s->places[p];
        if (!place.used || place.playerId)
            continue;
        uint32_t mask = acceptmask(mode, p, pass);
        int chosen = -1, fits = 0, firsts = 0, onefirst = -1;
        for (int i = 0; i < n; i++) {
            if (c[i].taken || !accepts(mask, c[i].key))
                continue;
            fits++;
            if (c[i].firstChoice) {
                firsts++;
                onefirst = i;
            }
        }
        // A single first choice takes the place whatever his codeQ. Among several the highest
        // codeQ decides, and without any, all who fit compete. Equal values go to the earlier
        // candidate.
        if (firsts == 1) {
            chosen = onefirst;
        } else if (fits) {
            for (int i = 0; i < n; i++) {
                if (c[i].taken || !accepts(mask, c[i].key) || (firsts && !c[i].firstChoice))
                    continue;
                if (chosen < 0 || c[i].codeQ > c[chosen].codeQ)
                    chosen = i;
            }
        }
        if (chosen >= 0) {
            place.playerId = c[chosen].id;
            c[chosen].taken = 1;
            c[chosen].placed = 1;
        }
        open -= place.playerId != 0;
        if (!open)
            return;
    }
}

void runpasses(int mode, LineupCandidate* c, int n, FormationSheet* s)
{
    // A pass visits the open places before the next one widens the keys, so a close fit for a
    // later place is not used up early on a distant one.
    for (int pass = 0; pass <= 5 && unfilled(*s); pass++)
        fillpass(mode, pass, c, n, s);
}

int rowcount(const FormationSheet& s)
{
    int n = 0;
    for (uint8_t c : s.counts)
        n += c;
    return n;
}

// A new count can move the used places within the row, so the whole row is placed afresh.
void emptyrow(FormationSheet& s, int row)
{
    for (int p = ROWFIRST[row]; p < ROWFIRST[row] + ROWSIZE[row]; p++)
        s.places[p].playerId = 0;
}

// Adds one player to the first row below the default formation's count.
bool addplayer(FormationSheet& s, const uint8_t* def)
{
    for (int r = 0; r < 5; r++)
        if (s.counts[r] < def[r]) {
            s.counts[r]++;
            emptyrow(s, r);
            return true;
        }
    return false;
}

// Thins the rows in a fixed order. From 1-0-4-4-2 down to five players it takes one from row 4,
// three from row 3 and two from row 2, which leaves 1-0-2-1-1. Row 0 goes last.
bool removeplayer(FormationSheet& s)
{
    uint8_t* c = s.counts;
    int row;
    if (c[1])
        row = 1;
    else if (c[4] >= 2)
        row = 4;
    else if (c[3] >= 2)
        row = 3;
    else if (c[2] >= 3)
        row = 2;
    else if (c[4] == 1)
        row = 4;
    else if (c[3] == 1)
        row = 3;
    else if (c[2] >= 1)
        row = 2;
    else if (c[0])
        row = 0;
    else
        return false;
    c[row]--;
    emptyrow(s, row);
    return true;
}

const LineupCandidate* findcandidate(const LineupCandidate* c, int n, uint16_t id)
{
    for (int i = 0; id && i < n; i++)
        if (c[i].id == id)
            return &c[i];
    return nullptr;
}

// Scores A (first) or B of each place of sheet 0.
void kickscores(const FormationSheet& s, const LineupCandidate* c, int n, int32_t* a, int32_t* b)
{
    for (int p = 0; p < TMNG_PLACES; p++) {
        const LineupCandidate* k =
            s.places[p].used ? findcandidate(c, n, s.places[p].playerId) : nullptr;
        if (!k || k->injured) {
            a[p] = b[p] = -1;
            continue;
        }
        // With a10 15 and a11 10, A is 900 + 400 = 1300 and B is 600 + 600 = 1200.
        a[p] = 60 * k->a10 + 40 * k->a11;
        b[p] = 40 * k->a10 + 60 * k->a11;
    }
}

int bestplace(const int32_t* score)
{
    // Place 0 enters with at most 0, so a positive score anywhere else beats it even if its own is
    // higher.
    int32_t best = score[0] < 0 ? score[0] : 0;
    int place = 0;
    for (int p = 1; p < TMNG_PLACES; p++)
        if (score[p] > best) {
            best = score[p];
            place = p;
        }
    return place;
}

uint8_t clampstyle(int style)
{
    return (uint8_t)(style > 4 || style < 0 ? 0 : style);
}

const uint8_t* defaultformation(const TeamView& team)
{
    return TMNG_formations[team.codeE > 14 ? 0 : team.codeE];
}

const uint8_t* packedsheet(int teamId)
{
    if (teamId < 0 || teamId > 127)
        return nullptr;
    FcdbTable* t = FCDB_getTable(FCDB_TSHEETS);
    return FCDB_recordAt((const FcdbTable*)t, FCDB_findRecord(t, (uint32_t)teamId, nullptr));
}

// Names at most one player to be left out. An earlier choice stands while he is in the squad and
// off sheet 0, unless the squad has become too small. A club needs more than 18 players: with 19
// one is left out, with 18 none.
void leftout(TeamSheet* sheet, const TeamView& team, const LineupCandidate* c, int n)
{
    const FormationSheet& s0 = sheet->sheets[0];
    uint16_t prev = sheet->leftOut;
    bool kept = prev && FCDB_indexOfId(prev, team.squadCount, team.squad) >= 0 && placeof(s0, prev) < 0;
    sheet->leftOut = kept ? prev : 0;
    int number = team.squadCount - (kept ? 1 : 0) - (team.isClub ? 18 : 0);
    if (number < 0)
        sheet->leftOut = 0;
    if (number <= 0 || kept)
        return;
    int pick = -1;
    // Suspended players come first, then injured ones; only without either does the lowest codeQ
    // off sheet 0 decide.
    for (int i = 0; i < n && pick < 0; i++)
        if (c[i].suspended && placeof(s0, c[i].id) < 0)
            pick = i;
    for (int i = 0; i < n && pick < 0; i++)
        if (c[i].injured && placeof(s0, c[i].id) < 0)
            pick = i;
    for (int i = 0; i < n; i++)
        if (placeof(s0, c[i].id) < 0 && (pick < 0 || (!c[pick].suspended && !c[pick].injured &&
                                                       c[i].codeQ < c[pick].codeQ)))
            pick = i;
    if (pick >= 0)
        sheet->leftOut = c[pick].id;
}

// Where a packed sheet keeps the used places' players (14 bits), their x
// and y offsets (6 bits, biased by 32) and the roles (14 bits): {word,
// first bit}, the places in place order.
const int XAT[11][2] = {{0, 14}, {0, 20}, {0, 26}, {1, 14}, {1, 20}, {1, 26},
                        {2, 14}, {2, 20}, {2, 26}, {3, 14}, {3, 20}};
const int YAT[11][2] = {{3, 26}, {4, 14}, {4, 20}, {4, 26}, {5, 14}, {5, 20},
                        {5, 26}, {6, 14}, {6, 20}, {6, 26}, {7, 14}};
const int IDAT[11][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {8, 14}, {9, 0}};
const int ROLEAT[9][2] = {{9, 14}, {10, 0}, {10, 14}, {11, 0}, {11, 14}, {12, 0}, {12, 14}, {13, 0}, {13, 14}};

} // namespace

// Sets the used flags from the counts and returns how many places are used; the ids are not
// touched. A row of 2 uses its places 1 and 3, a row of 3 adds the middle one, and a row of 4 uses
// all but the middle. Run it after changing the counts.
int TMNG_setRowFlags(const uint8_t counts[5], FormationPlace places[TMNG_PLACES])
{
    places[0].used = counts[0] != 0;
    places[1].used = counts[1] != 0;
    for (int r = 2; r < 5; r++) {
        FormationPlace* row = &places[ROWFIRST[r]];
        int c = counts[r];
        row[0].used = row[4].used = c >= 4;
        row[1].used = row[3].used = c >= 2;
        row[2].used = c & 1;
    }
    int size = 0;
    for (int p = 0; p < TMNG_PLACES; p++)
        size += places[p].used;
    return size;
}

// out needs room for FCDB_SQUADMAX entries and is filled in squad order. A player who cannot be
// read stays in the list with zeroed player values.
int TMNG_listCandidates(const TeamView& team, LineupCandidate* out)
{
    int n = 0;
    for (int i = 0; i < team.squadCount && i < FCDB_SQUADMAX; i++) {
        PlayerView p;
        PlayerStatsView s;
        if (!FCDB_getPlayer(&p, team.squad[i]))
            memset(&p, 0, sizeof p);
        FCDB_getPlayerStats(&s, team.squad[i]);
        LineupCandidate& c = out[n++];
        c = LineupCandidate{};
        c.id = team.squad[i];
        c.codeQ = p.codeQ;
        c.position = team.isClub ? p.position : p.altPosition;
        c.secondKey = c.position;
        c.a10 = p.attributes[10];
        c.a11 = p.attributes[11];
        c.injured = s.injury != 0;
        c.suspended = s.suspension != 0 || s.banned;
        c.firstChoice = team.isClub ? p.playerFlag : p.altPlayerFlag;
    }
    return n;
}

// Players already on the sheet stay where they are; only used places with id 0 are filled. The
// injured are tried in a second round if places remain open, the suspended never.
void TMNG_fillPlaces(int keyMode, LineupCandidate* c, int n, FormationSheet* sheet)
{
    for (int i = 0; i < n; i++) {
        int held = placeof(*sheet, c[i].id);
        c[i].placed = held >= 0;
        c[i].taken = c[i].suspended || c[i].injured || held >= 0;
        c[i].key = keyMode == TMNG_KEEPMODE ? (uint8_t)(held >= 0 ? held : c[i].secondKey) : c[i].position;
    }
    runpasses(keyMode, c, n, sheet);
    if (!unfilled(*sheet))
        return;
    // Short of fit players: the injured who are not suspended may play.
    for (int i = 0; i < n; i++)
        c[i].taken = !(c[i].injured && !c[i].suspended && !c[i].placed);
    runpasses(keyMode, c, n, sheet);
}

// Roles whose holder is no longer on sheet 0 are cleared, and only empty roles are chosen anew.
// With smallSide that means roles 2 and 3 alone; the others keep a holder or stay 0.
void TMNG_chooseRoles(TeamSheet* sheet, const LineupCandidate* c, int n, int smallSide)
{
    const FormationSheet& s = sheet->sheets[0];
    int32_t a[TMNG_PLACES], b[TMNG_PLACES];
    kickscores(s, c, n, a, b);
    for (int r = 0; r < TMNG_ROLES; r++) {
        int p = placeof(s, sheet->roles[r]);
        if (p < 0)
            sheet->roles[r] = 0;
        else if (r >= 4)
            b[p] = -2;
    }
    for (int r = 0; r < TMNG_ROLES; r++) {
        if (sheet->roles[r])
            continue;
        if (r <= 1) {
            if (smallSide)
                continue;
            int found = -1;
            for (int p : ROLEORDER[r]) {
                const FormationPlace& place = s.places[p];
                const LineupCandidate* k = findcandidate(c, n, place.playerId);
                if (place.used && k && !k->injured) {
                    found = p;
                    break;
                }
            }
            for (int i = 0; i < TMNG_PLACES && found < 0; i++)
                if (s.places[ROLEORDER[r][i]].used)
                    found = ROLEORDER[r][i];
            sheet->roles[r] = found >= 0 ? s.places[found].playerId : 0;
        } else if (r <= 3) {
            // Role 2 goes by score A and role 3 by score B. Neither spends the place, so one
            // player can hold both and a later role too.
            sheet->roles[r] = s.places[bestplace(r == 2 ? a : b)].playerId;
        } else if (!smallSide) {
            int p = bestplace(b);
            int32_t best = p == 0 && b[0] > 0 ? 0 : b[p];
            if (best > -2) {
                sheet->roles[r] = s.places[p].playerId;
                // A spent place drops below the -1 of an injured player, so the roles from 4 up go
                // to different players.
                b[p] = -2;
            }
        }
    }
}

// Returns 0 only if there is no sheet or the team cannot be read; a side with nobody to field
// still gives 1. A stored sheet is repaired where needed, while without one the whole sheet is
// wiped and built anew.
int TMNG_autoPickTeam(TeamSheet* sheet, int teamId, int smallSide)
{
    TeamView team;
    if (!sheet || !FCDB_getTeamFields(&team, teamId))
        return 0;
    const uint8_t* packed = packedsheet(teamId);
    int side = smallSide ? 5 : 11;
    LineupCandidate c[FCDB_SQUADMAX];
    int n = TMNG_listCandidates(team, c);
    int fit = 0;
    for (int i = 0; i < n; i++)
        fit += !c[i].injured && !c[i].suspended;
    const uint8_t* def = defaultformation(team);
    FormationSheet* s = sheet->sheets;

    if (packed) {
        TMNG_unpack((const PackedTeamSheet*)packed, teamId, sheet);
        for (int k = 1; k <= 2; k++) {
            s[k] = s[0];
            for (int p = 0; p <= 2; p++)
                s[k].places[p].playerId = 0;
            s[k].style = STYLES[s[0].style][k - 1];
        }
        bool refill = false;
        for (int p = 0; p < TMNG_PLACES; p++) {
            FormationPlace& place = s[0].places[p];
            if (!place.used)
                continue;
            LineupCandidate* k = const_cast<LineupCandidate*>(findcandidate(c, n, place.playerId));
            if (k && !k->suspended && !k->injured) {
                // Remembers the place he held, so that he can be put near it if his row is emptied
                // below.
                k->secondKey = (uint8_t)p;
            } else {
                place.playerId = 0;
                refill = true;
            }
        }
        int size = rowcount(s[0]);
        // Too few fit players make the side smaller: with 9 fit, a stored eleven gets a target of
        // 9 and each of the three sheets loses two.
        int target = fit < side ? fit : side;
        bool changed = false;
        // The call stands before the || so that it runs for each sheet even once changed is true;
        // the other way round, later sheets would be skipped.
        for (int k = size; k < target; k++)
            for (int i = 0; i < 3; i++)
                changed = addplayer(s[i], def) || changed;
        for (int k = target; k < size; k++)
            for (int i = 0; i < 3; i++)
                changed = removeplayer(s[i]) || changed;
        // After a change of shape players return by the places they held; with the shape
        // unchanged, gaps are filled by position. If neither is needed, the stored roles stay as
        // they are.
        if (changed) {
            for (int i = 0; i < 3; i++)
                TMNG_setRowFlags(s[i].counts, s[i].places);
            sheet->formationSize = (uint8_t)TMNG_setRowFlags(s[0].counts, s[0].places);
            TMNG_fillPlaces(TMNG_KEEPMODE, c, n, &s[0]);
            TMNG_chooseRoles(sheet, c, n, smallSide);
        } else if (refill) {
            TMNG_fillPlaces(TMNG_POSITIONMODE, c, n, &s[0]);
            TMNG_chooseRoles(sheet, c, n, smallSide);
        }
    } else {
        uint8_t current = 0;
        memset(sheet, 0, sizeof *sheet);
        sheet->currentSheet = current;
        sheet->teamId = (uint16_t)teamId;
        uint8_t style = clampstyle(team.codeD);
        for (int i = 0; i < 3; i++) {
            memcpy(s[i].counts, def, 5);
            // The 13 bytes after the counts are copied as one block, so the fields from switchA on
            // must keep the order of the table.
            memcpy(&s[i].switchA, def + 5, 13);
        }
        s[0].style = style;
        s[1].style = STYLES[style][0];
        s[2].style = STYLES[style][1];
        // Trims the default formation until it has no more players than are fit. The three sheets
        // start with equal counts and so shrink alike.
        for (int f = rowcount(s[0]); f > fit; f--)
            for (int i = 0; i < 3; i++)
                removeplayer(s[i]);
        for (int i = 0; i < 3; i++)
            TMNG_setRowFlags(s[i].counts, s[i].places);
        sheet->formationSize = (uint8_t)TMNG_setRowFlags(s[0].counts, s[0].places);
        TMNG_fillPlaces(TMNG_POSITIONMODE, c, n, &s[0]);
        TMNG_chooseRoles(sheet, c, n, smallSide);
    }

    if (rowcount(s[0]) == 0) {
        for (FormationSheet& f : sheet->sheets)
            for (FormationPlace& p : f.places)
                p.playerId = 0;
        memset(sheet->roles, 0, sizeof sheet->roles);
        sheet->leftOut = 0;
        return 1;
    }

    // Sheets 1 and 2 hold the same players in their own shapes.
    LineupCandidate onsheet[TMNG_PLACES];
    int m = 0;
    for (const FormationPlace& p : s[0].places) {
        const LineupCandidate* k = p.used ? findcandidate(c, n, p.playerId) : nullptr;
        if (k) {
            onsheet[m] = *k;
            // The copies lose their marks; otherwise an injured player used on sheet 0 for lack of
            // others would be held back on sheets 1 and 2.
            onsheet[m].injured = onsheet[m].suspended = 0;
            m++;
        }
    }
    uint16_t keeper = s[0].places[0].playerId;
    for (int i = 1; i <= 2; i++) {
        for (FormationPlace& p : s[i].places)
            p.playerId = 0;
        TMNG_fillPlaces(TMNG_POSITIONMODE, onsheet, m, &s[i]);
        // A player in goal whose own position is another can land elsewhere on these sheets. He
        // then changes places with whoever stands on place 0, so the keeper is the same on all
        // three.
        int g = placeof(s[i], keeper);
        if (g > 0) {
            s[i].places[g].playerId = s[i].places[0].playerId;
            s[i].places[0].playerId = keeper;
        }
    }
    leftout(sheet, team, c, n);
    return 1;
}

// currentSheet is set before the pick and put back only if the pick fails.
int TMNG_autoPickGuarded(TeamSheet* sheet, int teamId, int smallSide, int sheetNumber)
{
    if (!sheet)
        return 0;
    uint8_t old = sheet->currentSheet;
    sheet->currentSheet = (uint8_t)sheetNumber;
    int ok = TMNG_autoPickTeam(sheet, teamId, smallSide);
    if (!ok)
        sheet->currentSheet = old;
    return ok;
}

// Stores sheet 0 and the team's own fields. Players are written in the order of the used places,
// without place numbers, so the row counts must agree with the used flags or reading would hand
// them to other places.
void TMNG_pack(const TeamSheet* sheet, int teamId, PackedTeamSheet* out)
{
    uint32_t w[16] = {};
    auto put = [&w](int word, int first, int count, uint32_t v) { w[word] = fcdb_setbits(w[word], first, count, v); };
    const FormationSheet& s = sheet->sheets[0];
    int k = 0;
    for (int p = 0; p < TMNG_PLACES && k < 11; p++) {
        const FormationPlace& place = s.places[p];
        if (!place.used)
            continue;
        put(IDAT[k][0], IDAT[k][1], 14, place.playerId);
        // Six bits hold -32 to 31 as 0 to 63: an offset of -5 is stored as 27.
        put(XAT[k][0], XAT[k][1], 6, (uint32_t)(place.x + 32));
        put(YAT[k][0], YAT[k][1], 6, (uint32_t)(place.y + 32));
        k++;
    }
    for (int r = 0; r < TMNG_ROLES; r++)
        put(ROLEAT[r][0], ROLEAT[r][1], 14, sheet->roles[r]);
    put(14, 0, 14, sheet->leftOut);
    put(15, 15, 2, s.setting);
    for (int i = 0; i < 3; i++)
        put(7, 20 + 4 * i, 4, s.settings3[i]);
    for (int i = 0; i < 7; i++)
        put(8 + i, 28, 4, s.settings7[i]);
    put(15, 0, 7, (uint32_t)teamId);
    for (int i = 0; i < 3; i++)
        put(15, 7 + 2 * i, 2, sheet->tactics[i]);
    // The style is written twice; TMNG_unpack reads the 3-bit copy at bit 29, which has room for
    // the highest style, 4.
    put(15, 13, 2, s.style);
    put(15, 17, 3, s.counts[2]);
    put(15, 20, 3, s.counts[3]);
    put(15, 23, 1, sheet->tacticFlag);
    put(15, 24, 1, s.counts[0]);
    put(15, 25, 1, s.counts[1]);
    put(15, 26, 3, s.counts[4]);
    put(15, 29, 3, s.style);
    for (int i = 0; i < 16; i++)
        fcdb_wr32(out->bytes + 4 * i, w[i]);
}

// Rewrites sheet 0 and the team's own fields; currentSheet and sheets 1 and 2 are left as they
// were.
void TMNG_unpack(const PackedTeamSheet* in, int teamId, TeamSheet* sheet)
{
    uint32_t w[16];
    for (int i = 0; i < 16; i++)
        w[i] = fcdb_rd32(in->bytes + 4 * i);
    auto get = [&w](int word, int first, int count) { return fcdb_bits(w[word], first, count); };
    auto atmost = [](uint32_t v, uint32_t max) { return (uint8_t)(v > max ? max : v); };
    FormationSheet& s = sheet->sheets[0];
    memset(&s, 0, sizeof s);
    sheet->teamId = (uint16_t)teamId;
    sheet->tacticFlag = (uint8_t)get(15, 23, 1);
    for (int i = 0; i < 3; i++)
        sheet->tactics[i] = (uint8_t)get(15, 7 + 2 * i, 2);
    sheet->tactics[3] = 0;
    s.counts[0] = (uint8_t)get(15, 24, 1);
    s.counts[1] = (uint8_t)get(15, 25, 1);
    // Three bits can hold up to 7, but a row has only five places.
    s.counts[2] = atmost(get(15, 17, 3), 5);
    s.counts[3] = atmost(get(15, 20, 3), 5);
    s.counts[4] = atmost(get(15, 26, 3), 5);
    s.style = clampstyle((int)get(15, 29, 3));
    s.setting = (uint8_t)get(15, 15, 2);
    for (int i = 0; i < 3; i++)
        s.settings3[i] = (uint8_t)get(7, 20 + 4 * i, 4);
    for (int i = 0; i < 7; i++)
        s.settings7[i] = (uint8_t)get(8 + i, 28, 4);
    // The flags must be set before the loop below, which hands the stored players to the used
    // places in order.
    sheet->formationSize = (uint8_t)TMNG_setRowFlags(s.counts, s.places);
    int k = 0;
    for (int p = 0; p < TMNG_PLACES && k < 11; p++) {
        FormationPlace& place = s.places[p];
        if (!place.used)
            continue;
        place.playerId = (uint16_t)get(IDAT[k][0], IDAT[k][1], 14);
        place.x = (int8_t)((int)get(XAT[k][0], XAT[k][1], 6) - 32);
        place.y = (int8_t)((int)get(YAT[k][0], YAT[k][1], 6) - 32);
        k++;
    }
    for (int r = 0; r < TMNG_ROLES; r++)
        sheet->roles[r] = (uint16_t)get(ROLEAT[r][0], ROLEAT[r][1], 14);
    sheet->leftOut = (uint16_t)get(14, 0, 14);
}

// Limits the current sheet's values to ranges the packed fields can hold and repairs rows whose
// used flags disagree with their count. The sheet is changed in place.
void TMNG_normaliseSheet(TeamSheet* sheet)
{
    auto atmost = [](uint8_t& v, int max) { v = (uint8_t)(v > max ? max : v); };
    auto within = [](int8_t& v) { v = (int8_t)(v < -32 ? -32 : v > 31 ? 31 : v); };
    if (sheet->currentSheet > 2)
        sheet->currentSheet = 0;
    FormationSheet& s = sheet->sheets[sheet->currentSheet];
    atmost(sheet->tacticFlag, 1);
    atmost(s.style, 4);
    for (uint8_t& t : sheet->tactics)
        atmost(t, 3);
    for (int r = 0; r < 5; r++)
        atmost(s.counts[r], ROWMAX[r]);
    for (FormationPlace& p : s.places) {
        within(p.x);
        within(p.y);
    }
    TeamView team;
    LineupCandidate c[FCDB_SQUADMAX];
    int n = FCDB_getTeamFields(&team, sheet->teamId) ? TMNG_listCandidates(team, c) : 0;
    FormationPlace before[TMNG_PLACES];
    // The places are copied before any row is emptied, because the players to be placed again are
    // read from the copy.
    memcpy(before, s.places, sizeof before);
    bool mismatch = false;
    for (int r = 0; r < 5; r++) {
        int used = 0;
        for (int p = ROWFIRST[r]; p < ROWFIRST[r] + ROWSIZE[r]; p++)
            used += s.places[p].used;
        if (used != s.counts[r]) {
            mismatch = true;
            emptyrow(s, r);
        }
    }
    if (mismatch) {
        sheet->formationSize = (uint8_t)TMNG_setRowFlags(s.counts, s.places);
        // The players who were on the sheet are placed again, each keyed
        // by the place he held; nobody else comes on.
        LineupCandidate again[TMNG_PLACES];
        int m = 0;
        for (int p = 0; p < TMNG_PLACES; p++) {
            const LineupCandidate* k = before[p].used ? findcandidate(c, n, before[p].playerId) : nullptr;
            if (!k)
                continue;
            again[m] = *k;
            again[m].secondKey = (uint8_t)p;
            // With the marks cleared, a player who was on the sheet can return even if injured or
            // suspended; only the shape is being repaired.
            again[m].injured = again[m].suspended = 0;
            m++;
        }
        TMNG_fillPlaces(sheet->currentSheet == 0 ? TMNG_KEEPMODE : TMNG_POSITIONMODE, again, m, &s);
    }
    TMNG_chooseRoles(sheet, c, n, 0);
}

// Returns 1 once the record is written. The sheet is normalised first, so the caller's copy can
// change even when no record can be had. The team number must fit the seven bits it gets in the
// record.
int TMNG_packTeamSheet(TeamSheet* sheet, int teamId)
{
    if (!sheet || teamId < 0 || teamId > 127 || !FCDB_getTeam(nullptr, teamId))
        return 0;
    TMNG_normaliseSheet(sheet);
    FcdbTable* t = FCDB_getTable(FCDB_TSHEETS);
    uint8_t* r = FCDB_recordAt(t, FCDB_findOrInsert(t, (uint32_t)teamId));
    if (!r)
        return 0;
    PackedTeamSheet p;
    TMNG_pack(sheet, teamId, &p);
    memcpy(r, p.bytes, sizeof p.bytes);
    return 1;
}

int TMNG_packGuarded(TeamSheet* sheet, int teamId, int sheetNumber)
{
    if (!sheet)
        return 0;
    uint8_t old = sheet->currentSheet;
    sheet->currentSheet = (uint8_t)sheetNumber;
    int ok = TMNG_packTeamSheet(sheet, teamId);
    if (!ok)
        sheet->currentSheet = old;
    return ok;
}

// A player on sheet 0 counts even if injured or suspended. Off the sheet, the left-out player does
// not count, and others must be free of ban, suspension and injury.
int TMNG_isInMatchSquad(int playerId, const TeamSheet* sheet)
{
    if (placeof(sheet->sheets[0], (uint16_t)playerId) >= 0)
        return 1;
    if (sheet->leftOut == playerId)
        return 0;
    PlayerStatsView s;
    FCDB_getPlayerStats(&s, playerId);
    return s.banned || s.suspension || s.injury ? 0 : 1;
}
