// Team management: the block, the team and its sheet, the squad rows and
// the team lists.
#include "database/tmng.h"

#include <cstring>

#include "Frontend/fesort.h"
#include "Frontend/festate.h"
#include "database/fcdb.h"
#include "database/loadsave.h"
#include "database/matchside.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/arena.h"

namespace {

// Keeps one block of state for editing a team, reserved by TMNG_open and released by TMNG_close,
// and the exported functions read or change that block. TMNG_selectTeam loads a working sheet,
// TMNG_buildPlayerList turns it into sorted rows, the row getters serve the screens, and
// TMNG_commitTeamSheet hands the sheet back. FE_inMatch switches the source and the meaning of
// numbers: outside a match the sheet's places hold database player ids, in a match they hold squad
// indexes, and a team is named by its side. The two team lists live in the same block but own
// separate arrays.
TmngPrivate* tmng;

constexpr int CUSTOMFIRST = 81;
constexpr int LEAGUEGROUP = 1;
constexpr int GROUPMAX = 512;

bool inmatch()
{
    return FE_inMatch != 0;
}

bool validside(int side)
{
    return side == 0 || side == 1;
}

// A sheet number outside 0 to 2 falls back to sheet 0, so a stored value of 3 or more cannot index
// past the three formations.
const FormationSheet& current(const TeamSheet& s)
{
    return s.sheets[s.currentSheet < 3 ? s.currentSheet : 0];
}

FormationSheet& current(TeamSheet& s)
{
    return s.sheets[s.currentSheet < 3 ? s.currentSheet : 0];
}

// The match side the team management works on for side n of its rows.
int matchsideof(int side)
{
    // Side 0 of the rows is the side being managed and side 1 its opponent. With matchSide 1, side
    // 0 gives match side 1 and side 1 gives match side 0.
    return side == 0 ? tmng->matchSide : 1 - tmng->matchSide;
}

// Checks the block, the side and the row count before reading, so the getters built on it may be
// called while the screens are closed or with a row that was not built. The pointer leads into the
// block and its contents change at the next build.
const TmngPlayer* rowat(int side, int row)
{
    if (!tmng || !validside(side) || row < 0 || row >= TMNG_ROWS || row >= tmng->rowCount[side])
        return nullptr;
    // A row number is a position on the screen. Sorting moves the indexes in order and leaves the
    // rows where they were built, so the lookup takes two steps.
    int at = tmng->order[side][row];
    return at >= 0 && at < TMNG_ROWS ? &tmng->rows[side][at] : nullptr;
}

TmngPlayer* rowat_mut(int side, int row)
{
    return const_cast<TmngPlayer*>(rowat(side, row));
}

// Flags from a player's competition statistics.
uint16_t statsflags(const PlayerStatsView& s)
{
    uint16_t f = 0;
    if (s.suspension)
        f |= TMNGROW_SUSPENDED;
    if (s.injury)
        f |= TMNGROW_INJURED;
    if (s.banned)
        f |= TMNGROW_BANNED;
    return f;
}

// The rows being built.
struct Builder {
    int side;
    // TMNG_buildPlayerList clamps this to 0 to 25, which keeps next() inside the rows and order
    // arrays.
    int limit;
    int count = 0;
    bool full() const { return count >= limit; }
    TmngPlayer* next()
    {
        if (full())
            return nullptr;
        TmngPlayer* p = &tmng->rows[side][count];
        // The slot may hold a player from an earlier build. Clearing it leaves flags, place and
        // spare at 0 when the fill fails or does not set them.
        memset(p, 0, sizeof *p);
        tmng->order[side][count] = (int16_t)count;
        count++;
        return p;
    }
};

// Compares player ids among the rows built so far for this side, so an earlier group takes
// precedence and the squad group does not repeat a man from the pitch.
bool hasrow(const Builder& b, int playerId)
{
    for (int i = 0; i < b.count; i++)
        if (tmng->rows[b.side][i].view.id == playerId)
            return true;
    return false;
}

// A database player of the loaded team with his statistics.
bool fillplayer(TmngPlayer* p, int playerId, const TeamView& team)
{
    // On failure the row keeps its slot but carries TMNG_NOPLAYER, which the getters test before
    // they hand out a name, number or attributes.
    if (!FCDB_getPlayerInTeam(&p->view, playerId, team)) {
        memset(&p->view, 0, sizeof p->view);
        p->view.id = TMNG_NOPLAYER;
        return false;
    }
    FCDB_getPlayerStats(&p->stats, playerId);
    p->position = p->position2 = (uint16_t)FCDB_getPlayerRole(&p->view, &team);
    return true;
}

// A match squad player of the side (squad index k) with his match marks.
bool fillmatchplayer(TmngPlayer* p, int matchSide, int k)
{
    const MatchTeamSetup& m = matchteamsetup[matchSide];
    // The index is tested before the squad pointer is read, so the order of these conditions
    // matters.
    if (k < 0 || k >= MATCHSIDE_squadsize(matchSide) || !m.squad[k]) {
        memset(&p->view, 0, sizeof p->view);
        p->view.id = TMNG_NOPLAYER;
        return false;
    }
    p->view = *m.squad[k];
    // Without match statistics the row's own stats stay as they were, which is zero because both
    // callers pass a cleared row.
    if (m.stats[k])
        p->stats = *m.stats[k];
    const TeamView* team = m.view;
    // The role depends on the team played for. Without a team view the player's own position is
    // used.
    p->position = p->position2 = (uint16_t)(team ? FCDB_getPlayerRole(&p->view, team) : p->view.position);
    return true;
}

uint8_t matchflags(int matchSide, int k)
{
    const PlayerRatings* r = stat_ratings(matchSide, k);
    return r ? r->status : 0;
}

// The comparison callback receives two elements and no context, so TMNG_sortRows leaves the side
// here just before it sorts.
int sortside;

// Puts lower keys first: players with none of the three key flags lead and suspended ones come
// last. Keys run from 0 to 106, so the subtraction cannot overflow.
int comparerows(const void* a, const void* b)
{
    const TmngPlayer* rows = tmng->rows[sortside];
    // The sorted elements are int16_t indexes into the side's rows, not the rows themselves.
    int ka = TMNG_rowKey(rows[*(const int16_t*)a].flags);
    int kb = TMNG_rowKey(rows[*(const int16_t*)b].flags);
    return ka - kb;
}

// Appends the requested groups in a fixed order: pitch, squad, left out, roles. Except for the
// single left-out row, each group is sorted from its own start, so a suspended man on the pitch
// still stands above the squad group. An unknown team leaves the list empty.
void buildrows_outside(Builder& b, int groups)
{
    const TeamSheet& sheet = tmng->sheet;
    int teamId = tmng->teamIds[0];
    TeamView team;
    if (!FCDB_getTeam(&team, teamId))
        return;
    int first = 0;
    if (groups & TMNGGROUP_PITCH) {
        const FormationSheet& f = current(sheet);
        for (int place = 0; place < TMNG_PLACES; place++) {
            if (!f.places[place].used || b.full())
                continue;
            TmngPlayer* p = b.next();
            if (fillplayer(p, f.places[place].playerId, team))
                p->flags = (uint16_t)(TMNGROW_PITCH | statsflags(p->stats));
            // Set even when the player could not be read, so the row still tells which place on
            // the sheet it stands for.
            p->place = (uint16_t)place;
        }
        TMNG_sortRows(b.side, first, b.count - first);
        // Outside a match TMNG_commitTeamSheet packs nothing until this is set.
        tmng->pitchRowsBuilt = 1;
        first = b.count;
    }
    if (groups & TMNGGROUP_SQUAD) {
        for (int i = 0; i < team.squadCount && i < FCDB_SQUADMAX && !b.full(); i++) {
            uint16_t id = team.squad[i];
            // The left-out player is skipped here even when his own group was not requested, so in
            // that case he does not appear among the squad rows.
            if (hasrow(b, id) || id == sheet.leftOut)
                continue;
            TmngPlayer* p = b.next();
            if (fillplayer(p, id, team))
                p->flags = (uint16_t)(TMNGROW_SQUAD | statsflags(p->stats));
        }
        TMNG_sortRows(b.side, first, b.count - first);
        first = b.count;
    }
    // An id of 0 means nobody is left out.
    if ((groups & TMNGGROUP_LEFTOUT) && sheet.leftOut && !b.full()) {
        TmngPlayer* p = b.next();
        if (fillplayer(p, sheet.leftOut, team))
            p->flags = (uint16_t)(TMNGROW_LEFTOUT | statsflags(p->stats));
        first = b.count;
    }
    if (groups & TMNGGROUP_ROLES) {
        // Role holders are not checked against earlier rows, so a man already listed on the pitch
        // gets a second row here, as does one who holds two roles.
        for (int r = 0; r < TMNG_ROLES && !b.full(); r++) {
            if (!sheet.roles[r])
                continue;
            TmngPlayer* p = b.next();
            if (fillplayer(p, sheet.roles[r], team))
                p->flags = (uint16_t)(TMNGROW_ROLE | statsflags(p->stats));
        }
        TMNG_sortRows(b.side, first, b.count - first);
    }
}

// The match counterpart of buildrows_outside. Places and roles hold squad indexes here, and the
// data comes from the match's own team setup instead of the database.
void buildrows_match(Builder& b, int groups)
{
    int ms = matchsideof(b.side);
    // Side 0 shows the working copy with its pending edits, side 1 the opponent's sheet as the
    // match holds it.
    const TeamSheet& sheet = b.side == 0 ? tmng->sheet : matchteams[ms].sheet;
    int squad = MATCHSIDE_squadsize(ms);
    int first = 0;
    // Call this after p->flags has been assigned, because it adds the injured flag with an OR and
    // a later assignment would wipe it.
    auto marked = [](TmngPlayer* p, uint8_t status) {
        // This match's cards stand in for the competition's.
        p->stats.yellow = (status & RATE_BOOKED) ? 1 : 0;
        p->stats.red = (status & RATE_SENTOFF) ? 1 : 0;
        if (status & RATE_LIMPING)
            p->flags |= TMNGROW_INJURED;
    };
    // Finds a squad index among the rows by the number kept in spare, which is the index plus one.
    // Squad index 0 is stored as 1, so a row with spare 0 matches nobody.
    auto onrow = [&](int k) {
        for (int i = 0; i < b.count; i++)
            if (tmng->rows[b.side][i].spare == k + 1)
                return true;
        return false;
    };
    if (groups & TMNGGROUP_PITCH) {
        const FormationSheet& f = current(sheet);
        for (int place = 0; place < TMNG_PLACES; place++) {
            if (!f.places[place].used || b.full())
                continue;
            int k = f.places[place].playerId;
            TmngPlayer* p = b.next();
            if (fillmatchplayer(p, ms, k)) {
                p->flags = (uint16_t)(TMNGROW_PITCH | statsflags(p->stats));
                marked(p, matchflags(ms, k));
                p->spare = (uint16_t)(k + 1);
            }
            p->place = (uint16_t)place;
        }
        TMNG_sortRows(b.side, first, b.count - first);
        tmng->pitchRowsBuilt = 1;
        first = b.count;
    }
    if (groups & TMNGGROUP_SQUAD) {
        for (int k = 0; k < squad && !b.full(); k++) {
            if (onrow(k))
                continue;
            uint8_t status = matchflags(ms, k);
            // The player is read into a temporary first, because next() takes a slot at once and a
            // player skipped below would leave an empty row behind.
            TmngPlayer probe{};
            if (!fillmatchplayer(&probe, ms, k))
                continue;
            // Suspended from before the match: not in this list.
            if (probe.stats.suspension && !(status & RATE_SENTOFF))
                continue;
            TmngPlayer* p = b.next();
            *p = probe;
            p->flags = (uint16_t)(TMNGROW_SQUAD | statsflags(p->stats));
            // A man sent off in this match stays in the list and counts as suspended, which sorts
            // him to the end of the group.
            if (status & RATE_SENTOFF)
                p->flags |= TMNGROW_SUSPENDED;
            if (status & RATE_REPLACED)
                p->flags |= TMNGROW_GONE;
            marked(p, status);
            p->spare = (uint16_t)(k + 1);
        }
        TMNG_sortRows(b.side, first, b.count - first);
        first = b.count;
    }
    if (groups & TMNGGROUP_ROLES) {
        for (int r = 0; r < TMNG_ROLES && !b.full(); r++) {
            int k = sheet.roles[r];
            // 255 marks a role without a holder. An index beyond the squad is passed over in the
            // same way.
            if (k == 255 || k >= squad)
                continue;
            TmngPlayer* p = b.next();
            if (fillmatchplayer(p, ms, k))
                p->flags = (uint16_t)(TMNGROW_ROLE | statsflags(p->stats));
        }
        TMNG_sortRows(b.side, first, b.count - first);
    }
}

// Team list helpers.
TmngTeamList* listof(int list)
{
    return tmng && (list == 0 || list == 1) ? &tmng->lists[list] : nullptr;
}

template <class T>
T* reserve(const char* tag, int count)
{
    if (count <= 0)
        return nullptr;
    // The memory comes from the arena and is zeroed below, so it must go back through release(). A
    // count of 0 or less gives null without reserving anything.
    auto* p = (T*)ARENA_reservememadrz(tag, (int32_t)(sizeof(T) * (size_t)count), 16);
    if (p)
        memset((void*)p, 0, sizeof(T) * (size_t)count);
    return p;
}

void release(void* p)
{
    if (p)
        ARENA_purgememadr(p);
}

// Names compare by their first 32 bytes, as bytes.
int namecmp(const TeamView& a, const TeamView& b)
{
    return memcmp(a.name, b.name, sizeof a.name);
}

} // namespace

TmngPrivate* TMNG_state()
{
    return tmng;
}

// ---- Team and sheet ----

void TMNG_open(int teamId)
{
    bool fresh = !tmng;
    if (fresh) {
        tmng = (TmngPrivate*)ARENA_reservememadrz("TMNG Private", (int32_t)sizeof(TmngPrivate), 16);
        if (!tmng)
            return;
        memset(tmng, 0, sizeof *tmng);
        tmng->chosenRow = -1;
        tmng->teamIds[0] = tmng->teamIds[1] = TMNG_NOPLAYER;
    }
    // Both a negative number and 65535 mean no team: the block is opened or kept, but no team is
    // loaded.
    bool none = teamId < 0 || teamId == TMNG_NOPLAYER;
    if (fresh) {
        if (!none)
            TMNG_selectTeam(teamId, 1);
        for (int l = 0; l < 2; l++)
            memset(&tmng->lists[l], 0, sizeof tmng->lists[l]);
        if (!inmatch())
            LOADSAVE_scanCustomTeams();
    } else if (!none) {
        // In a match teamId is a side number, so it is compared with matchSide. Opening the team
        // already loaded keeps its sheet and pending edits, while another team replaces them.
        int loaded = inmatch() ? tmng->matchSide : tmng->teamIds[0];
        if (loaded != teamId)
            TMNG_selectTeam(teamId, 1);
    }
    tmng->currentSheet = 0;
    memset(tmng->groupCounters, 0, sizeof tmng->groupCounters);
}

void TMNG_close()
{
    if (!tmng)
        return;
    // The lists' arrays are reached through pointers inside the block, so they must be released
    // before the block itself.
    for (int l = 0; l < 2; l++)
        TMNG_freeTeamList(l);
    ARENA_purgememadr(tmng);
    tmng = nullptr;
}

// Loads the working sheet. Outside a match, team is a database id and the cleared sheet is passed
// on to be picked automatically. In a match, team is a side, where 1 means side 1 and anything
// else side 0, and the sheet is copied from that side.
void TMNG_selectTeam(int team, int fromLineup)
{
    if (!tmng)
        return;
    tmng->currentSheet = 0;
    // The new team's sheet must not be packed on the strength of rows built for the previous one.
    tmng->pitchRowsBuilt = 0;
    if (!inmatch()) {
        tmng->teamIds[0] = (uint16_t)team;
        memset(&tmng->sheet, 0, sizeof tmng->sheet);
        TMNG_autoPickGuarded(&tmng->sheet, team, 0, 0);
        TMNG_loadPlaceCoordinates(0);
        return;
    }
    int side = team == 1 ? 1 : 0;
    // Must be set before the loop below, since matchsideof() derives both sides from it.
    tmng->matchSide = side;
    TeamSheet& s = tmng->sheet;
    // This is a copy. Edits stay in the block until TMNG_commitTeamSheet passes them to the match.
    s = matchteams[side].sheet;
    tmng->currentSheet = s.currentSheet < 3 ? s.currentSheet : 0;
    s.leftOut = 0;
    for (int n = 0; n < 2; n++) {
        const TeamView* v = matchteamsetup[matchsideof(n)].view;
        tmng->teamIds[n] = v ? v->id : TMNG_NOPLAYER;
    }
    // Puts the requested line-up into the used places in ascending place order. If places 0, 2 and
    // 5 are the first ones used, they receive requested entries 0, 1 and 2. Entries stop at 11.
    if (fromLineup) {
        FormationSheet& f = current(s);
        int i = 0;
        for (int place = 0; place < TMNG_PLACES && i < 11; place++)
            if (f.places[place].used)
                f.places[place].playerId = squads[side].requested[i++];
    }
    TMNG_loadPlaceCoordinates(tmng->currentSheet);
}

int (*tmngimportlineup)(const TeamSheet* sheet, int side);

int TMNG_commitTeamSheet()
{
    if (!tmng)
        return 0;
    // In a match the result is that of the bound import function, or 0 when none is bound.
    if (inmatch())
        return tmngimportlineup ? tmngimportlineup(&tmng->sheet, tmng->matchSide) : 0;
    if (!tmng->pitchRowsBuilt)
        return 0;
    return TMNG_packGuarded(&tmng->sheet, tmng->teamIds[0], 0);
}

void TMNG_loadPlaceCoordinates(int sheetNumber)
{
    if (!tmng)
        return;
    memset(tmng->placeX, 0, sizeof tmng->placeX);
    memset(tmng->placeY, 0, sizeof tmng->placeY);
    const FormationSheet& f = tmng->sheet.sheets[sheetNumber >= 0 && sheetNumber < 3 ? sheetNumber : 0];
    int i = 0;
    // Packs the used places without gaps: with places 0, 3 and 5 used, their coordinates land in
    // entries 0, 1 and 2. An entry number is therefore not a place number, and unused entries stay
    // 0.
    for (int place = 0; place < TMNG_PLACES && i < 11; place++) {
        if (!f.places[place].used)
            continue;
        tmng->placeX[i] = f.places[place].x;
        tmng->placeY[i] = f.places[place].y;
        i++;
    }
    tmng->sheetMode = f.style;
}

int TMNG_getTeamId(int side)
{
    return tmng && validside(side) ? tmng->teamIds[side] : TMNG_NOPLAYER;
}

int TMNG_getSheetMode()
{
    return tmng ? (int)tmng->sheetMode : 0;
}

// Changes the block's copy of the mode, not the style byte in the sheet. The next
// TMNG_loadPlaceCoordinates overwrites it from the sheet.
void TMNG_setSheetMode(int value)
{
    if (tmng)
        tmng->sheetMode = (uint32_t)value;
}

namespace {

FormationSheet* sheetk(int k)
{
    return tmng && k >= 0 && k < 3 ? &tmng->sheet.sheets[k] : nullptr;
}

} // namespace

// Points straight into the working sheet, so writing through it edits the formation. The pointer
// is valid until the block is closed.
uint8_t* TMNG_getFormation(int k)
{
    FormationSheet* f = sheetk(k);
    return f ? f->counts : nullptr;
}

int TMNG_getSheetSwitchA(int k)
{
    FormationSheet* f = sheetk(k);
    return f ? f->switchA : 0;
}

int TMNG_getSheetSwitchB(int k)
{
    FormationSheet* f = sheetk(k);
    return f ? f->switchB : 0;
}

// Gives the address of the style byte itself, so a write changes the sheet but leaves the value
// behind TMNG_getSheetMode as it was.
uint8_t* TMNG_getSheetTactics(int k)
{
    FormationSheet* f = sheetk(k);
    return f ? &f->style : nullptr;
}

// Searches the current formation for a player id and returns his place. A player who is not found
// gives 0, the same answer as place 0.
int TMNG_findSheetSlot(int side, int playerId)
{
    if (!tmng || !validside(side))
        return 0;
    int ms = matchsideof(side);
    const TeamSheet& sheet = inmatch() && side == 1 ? matchteams[ms].sheet : tmng->sheet;
    const FormationSheet& f = current(sheet);
    for (int place = 0; place < TMNG_PLACES; place++) {
        if (!f.places[place].used)
            continue;
        int k = f.places[place].playerId;
        // The place holds a squad index in a match, so the id is looked up through the match
        // squad. Outside a match the place holds the id itself, and id 0 matches nothing.
        if (inmatch()) {
            const MatchTeamSetup& m = matchteamsetup[ms];
            if (k < MATCHSIDE_squadsize(ms) && m.squad[k] && m.squad[k]->id == playerId)
                return place;
        } else if (k == playerId && playerId) {
            return place;
        }
    }
    return 0;
}

// ---- Rows ----

int TMNG_rowKey(uint16_t flags)
{
    int s = (flags & TMNGROW_SUSPENDED) ? 1 : 0;
    int i = (flags & TMNGROW_INJURED) ? 1 : 0;
    int x = (flags & TMNGROW_GONE) ? 1 : 0;
    // The weights rank suspension over injury over replacement. Suspended alone gives 100, injured
    // 5 and replaced 1; suspended and injured gives (20 + 1) x 5 = 105.
    return (s * 20 + i) * 5 + x;
}

// Sorts a stretch of the order array and leaves the rest alone, which is how the groups stay
// apart. A range reaching outside the 25 rows is ignored, and fewer than two rows need no sorting.
void TMNG_sortRows(int side, int first, int count)
{
    if (!tmng || !validside(side) || first < 0 || count < 2 || first + count > TMNG_ROWS)
        return;
    sortside = side;
    FE_sort(&tmng->order[side][first], count, sizeof(int16_t), comparerows);
}

int TMNG_buildPlayerList(int side, int rows, int groups)
{
    if (!tmng || !validside(side))
        return 0;
    // A request for 40 rows is cut to 25 and a negative one becomes 0.
    Builder b{side, rows < 0 ? 0 : rows > TMNG_ROWS ? TMNG_ROWS : rows};
    // The left-out group is dropped in a match. Outside a match there is no opponent to show, so
    // side 1 ends with a row count of 0.
    if (inmatch())
        buildrows_match(b, groups & (TMNGGROUP_PITCH | TMNGGROUP_SQUAD | TMNGGROUP_ROLES));
    else if (side == 0)
        buildrows_outside(b, groups);
    tmng->rowCount[side] = b.count;
    return b.count;
}

int TMNG_getPlayerId(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    return p ? p->view.id : TMNG_NOPLAYER;
}

const char* TMNG_getPlayerName(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    return p && p->view.id != TMNG_NOPLAYER ? p->view.surname : nullptr;
}

int TMNG_getPlayerInitial(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    return p && p->view.id != TMNG_NOPLAYER ? (uint8_t)p->view.initial : 0;
}

int TMNG_getShirtNumber(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    return p && p->view.id != TMNG_NOPLAYER ? p->view.shirtNumber : 0;
}

const uint8_t* TMNG_getPlayerAttributes(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    return p && p->view.id != TMNG_NOPLAYER ? p->view.attributes : nullptr;
}

const PlayerStatsView* TMNG_getPlayerStats(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    return p && p->view.id != TMNG_NOPLAYER ? &p->stats : nullptr;
}

int TMNG_getPlayerFlags(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    return p ? p->flags : 0;
}

// Keeps the low 16 bits and does not sort again, so a row stays in its position even if its new
// flags would rank it elsewhere.
void TMNG_setPlayerFlags(int side, int row, int value)
{
    if (TmngPlayer* p = rowat_mut(side, row))
        p->flags = (uint16_t)value;
}

int TMNG_getPlayerRole(int side, int row)
{
    const TmngPlayer* p = rowat(side, row);
    // A row that could not be read answers beyond the position codes.
    return p && p->view.id != TMNG_NOPLAYER ? p->position : 17;
}

int TMNG_getPlayerCount(int side)
{
    return tmng && validside(side) ? tmng->rowCount[side] : 0;
}

// Outside a match this returns the position among the built rows. In a match it returns the
// player's index in the match squad, which does not depend on the rows or their sorting. Both give
// -1 when he is not found.
int TMNG_findPlayerRow(int side, int playerId)
{
    if (!tmng || !validside(side))
        return -1;
    if (inmatch()) {
        int ms = matchsideof(side);
        const MatchTeamSetup& m = matchteamsetup[ms];
        for (int k = 0; k < MATCHSIDE_squadsize(ms); k++)
            if (m.squad[k] && m.squad[k]->id == playerId)
                return k;
        return -1;
    }
    for (int row = 0; row < tmng->rowCount[side]; row++)
        if (TMNG_getPlayerId(side, row) == playerId)
            return row;
    return -1;
}

int TMNG_fetchTeam(TeamView* view, int teamId)
{
    if (!view)
        return 0;
    // A match knows two teams, so any other id gives 0 and the database is not consulted.
    if (inmatch()) {
        for (int s = 0; s < 2; s++) {
            const TeamView* v = matchteamsetup[s].view;
            if (v && v->id == teamId) {
                *view = *v;
                return 1;
            }
        }
        return 0;
    }
    return FCDB_getTeam(view, teamId);
}

namespace {

// The match squad entry of a player, the first of the loaded side's 18
// when he is not found.
void matchentry(int playerId, int* side, int* k)
{
    // Side 0 is searched first, then side 1, and the first entry with the id wins.
    for (int s = 0; s < 2; s++) {
        const MatchTeamSetup& m = matchteamsetup[s];
        for (int i = 0; i < MATCHSIDE_squadsize(s); i++) {
            if (m.squad[i] && m.squad[i]->id == playerId) {
                *side = s;
                *k = i;
                return;
            }
        }
    }
    *side = tmng ? tmng->matchSide : 0;
    *k = 0;
}

} // namespace

int TMNG_fetchPlayer(PlayerView* view, int playerId)
{
    if (!view)
        return 0;
    if (inmatch()) {
        int s, k;
        // An id that is in neither squad yields the loaded side's first squad entry, so a result
        // of 1 does not prove that the player was found.
        matchentry(playerId, &s, &k);
        const PlayerView* p = matchteamsetup[s].squad[k];
        if (!p || k >= MATCHSIDE_squadsize(s))
            return 0;
        *view = *p;
        return 1;
    }
    return FCDB_getPlayer(view, playerId);
}

int TMNG_fetchStats(PlayerStatsView* view, int playerId)
{
    if (!view)
        return 0;
    if (inmatch()) {
        int s, k;
        matchentry(playerId, &s, &k);
        const PlayerStatsView* p = matchteamsetup[s].stats[k];
        if (!p || k >= MATCHSIDE_squadsize(s))
            return 0;
        *view = *p;
        return 1;
    }
    // The database call reports success with zero or a positive number, which is turned into 1
    // here.
    return FCDB_getPlayerStats(view, playerId) >= 0 ? 1 : 0;
}

// ---- Team lists ----

void TMNG_freeTeamList(int list)
{
    TmngTeamList* l = listof(list);
    if (!l)
        return;
    release(l->teams);
    release(l->sorted);
    release(l->leagueTeams);
    l->teams = nullptr;
    l->sorted = nullptr;
    l->leagueTeams = nullptr;
    l->count = l->databaseCount = l->customCount = 0;
}

// Fills teams in the order of teamIds and sorts a separate index array by name. Just the first
// sortCount entries are sorted and the rest keep their order at the end. Pointers obtained earlier
// from TMNG_getTeamAt are no longer valid afterwards, while leagueTeams and the title are left
// untouched.
void TMNG_buildTeamList(int list, int count, const uint16_t* teamIds, int sortCount)
{
    TmngTeamList* l = listof(list);
    if (!l)
        return;
    release(l->teams);
    release(l->sorted);
    l->teams = nullptr;
    l->sorted = nullptr;
    // Cleared before the early returns, so a list that could not be built reads as empty.
    l->count = l->databaseCount = l->customCount = 0;
    if (count <= 0 || !teamIds)
        return;
    l->teams = reserve<TeamView>("TMNG Teams", count);
    l->sorted = reserve<int16_t>("TMNG Teams Sorted", count);
    if (!l->teams || !l->sorted)
        return;
    l->count = l->databaseCount = count;
    tmng->lastList = list;
    for (int i = 0; i < count; i++) {
        // A team that cannot be read keeps its entry and id with an empty name, so the list stays
        // as long as the ids passed in.
        if (!TMNG_fetchTeam(&l->teams[i], teamIds[i])) {
            memset(&l->teams[i], 0, sizeof l->teams[i]);
            l->teams[i].id = teamIds[i];
        }
        l->sorted[i] = (int16_t)i;
    }
    int n = sortCount > count ? count : sortCount;
    // A bubble sort that stops after a pass without a swap. For the names C, A, B the indexes go
    // from 0, 1, 2 to 1, 0, 2 and then 1, 2, 0. Equal names are not swapped and keep their given
    // order.
    for (int pass = 0; pass < n; pass++) {
        bool swapped = false;
        for (int i = 0; i + 1 < n; i++) {
            if (namecmp(l->teams[l->sorted[i]], l->teams[l->sorted[i + 1]]) > 0) {
                int16_t t = l->sorted[i];
                l->sorted[i] = l->sorted[i + 1];
                l->sorted[i + 1] = t;
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

void TMNG_buildLeagueList(int list)
{
    TmngTeamList* l = listof(list);
    if (!l)
        return;
    TMNG_freeTeamList(list);
    static uint16_t ids[GROUPMAX];
    int n = FCDB_collectGroupTeams(LEAGUEGROUP, ids, GROUPMAX);
    l->group = LEAGUEGROUP;
    l->leagueTeams = reserve<uint16_t>("TMNG League Teams", n);
    if (l->leagueTeams)
        memcpy(l->leagueTeams, ids, sizeof(uint16_t) * (size_t)n);
    // The ids come from the static buffer, so the list can be built even if the leagueTeams
    // reservation gave nothing.
    TMNG_buildTeamList(list, n, ids, n);
    GroupView g;
    memset(l->title, 0, sizeof l->title);
    if (FCDB_getGroup(&g, LEAGUEGROUP))
        FCDB_copyText(l->title, g.name, (int)sizeof l->title);
}

void TMNG_buildAllTeamsList(int list, int group)
{
    TmngTeamList* l = listof(list);
    if (!l)
        return;
    TMNG_buildLeagueList(list);
    int custom = 0;
    for (int k = 0; k < 4; k++)
        custom += LOADSAVE_isCustomTeamUsed(k) ? 1 : 0;
    // With no custom team in use the plain league list stands, and it keeps the league's group
    // number instead of the one passed in.
    if (!custom)
        return;
    int league = l->count;
    static uint16_t ids[GROUPMAX + 4];
    // The ids must be saved before TMNG_freeTeamList releases both arrays they can come from.
    for (int i = 0; i < league; i++)
        ids[i] = l->leagueTeams ? l->leagueTeams[i] : l->teams[i].id;
    char title[32];
    memcpy(title, l->title, sizeof title);
    TMNG_freeTeamList(list);
    l->leagueTeams = reserve<uint16_t>("TMNG League Teams", league + custom);
    int n = league;
    for (int k = 0; k < 4; k++)
        if (LOADSAVE_isCustomTeamUsed(k))
            ids[n++] = (uint16_t)(CUSTOMFIRST + k);
    if (l->leagueTeams)
        memcpy(l->leagueTeams, ids, sizeof(uint16_t) * (size_t)n);
    // Sorted over the league teams only: the custom teams stay last.
    TMNG_buildTeamList(list, n, ids, league);
    // TMNG_buildTeamList counts all entries as database teams, so the split has to be written
    // after it returns.
    l->databaseCount = league;
    l->customCount = custom;
    l->group = (uint16_t)group;
    memcpy(l->title, title, sizeof title);
}

void TMNG_buildModeTeamList(int list, int group)
{
    if (FE_listMode == 0 || FE_listMode == 22)
        TMNG_buildAllTeamsList(list, group);
    else
        TMNG_buildLeagueList(list);
}

int TMNG_getTeamCount(int list)
{
    const TmngTeamList* l = listof(list);
    return l ? l->count : 0;
}

int TMNG_getTeamLimit(int list)
{
    const TmngTeamList* l = listof(list);
    return l ? l->databaseCount : 0;
}

// In a match the index is returned unchanged, because teams are named there by side number, as
// TMNG_selectTeam expects.
int TMNG_getTeamIdAt(int list, int i)
{
    if (inmatch())
        return i;
    const TeamView* v = TMNG_getTeamAt(list, i);
    return v ? v->id : 0;
}

// Takes a position in the sorted list, not in the teams array. The result points into the list and
// lasts until the list is rebuilt or freed.
const TeamView* TMNG_getTeamAt(int list, int i)
{
    const TmngTeamList* l = listof(list);
    if (!l || !l->teams || !l->sorted || i < 0 || i >= l->count)
        return nullptr;
    int at = l->sorted[i];
    return at >= 0 && at < l->count ? &l->teams[at] : nullptr;
}

// Returns the sorted position that TMNG_getTeamAt accepts, or -1 when the team is not listed.
int TMNG_indexOfTeam(int list, int teamId)
{
    int n = TMNG_getTeamCount(list);
    for (int i = 0; i < n; i++) {
        const TeamView* v = TMNG_getTeamAt(list, i);
        if (v && v->id == teamId)
            return i;
    }
    return -1;
}

const char* TMNG_getTeamListTitle(int list)
{
    const TmngTeamList* l = listof(list);
    return l ? l->title : "";
}
