// Packing, replaying and rebuilding competitions from their compact forms.
#include "database/tourncompact.h"

#include <algorithm>
#include <cstring>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/matchres.h"
#include "database/matchside.h"
#include "database/tournfix.h"
#include "database/tournmatch.h"
#include "database/tournplay.h"
#include "database/tournstage.h"

namespace {

// Kinds 4 to 22 carry a statistics stream and are rebuilt by repeated advances; for other kinds
// packing and replay skip both.
bool scheduledkind(int kind)
{
    return kind >= 4 && kind <= 22;
}

uint32_t down4(uint32_t n)
{
    // Clears the low two bits: 10 gives 8. Callers add 4 afterwards, so the next stream starts on
    // a multiple of 4 and past the last byte: a 10-byte stream is followed at 12, an 8-byte one
    // also at 12.
    return n & ~3u;
}

// Keeps the team id list as it was around work on it.
struct ListGuard {
    FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    // Members initialise in declared order, so list must stay above saved. Without a snapshot the
    // destructor leaves the list as the work left it.
    void* saved = FCDB_snapshotTable(list);
    ~ListGuard()
    {
        if (saved)
            FCDB_restoreSnapshot(saved, list);
    }
};

// The team ids a statistics stream carries, into the team id list, so the
// stream loads whichever competition wrote it.  False when the stream runs
// past 'size'.
bool liststreamteams(const uint8_t* s, uint32_t size)
{
    FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    FCDB_clearTable(list);
    if (size < 2)
        return false;
    // The low 9 bits of the first word count the teams. Each team is then an id, a 32-bit mask in
    // two halves, and 7 bytes for each set mask bit: with three bits set it takes 6 + 21 = 27
    // bytes.
    uint32_t teams = fcdb_rd16(s) & 0x1FF;
    uint64_t at = 2;
    for (uint32_t i = 0; i < teams; i++) {
        // The fixed 6 bytes are checked before they are read, and the variable part after the
        // step. On false the list holds the ids read so far, so the caller needs a ListGuard
        // around the call.
        if (at + 6 > size)
            return false;
        uint32_t mask = fcdb_rd16(s + at + 2) | (uint32_t)fcdb_rd16(s + at + 4) << 16;
        FCDB_appendId(list, fcdb_rd16(s + at));
        at += 6 + 7ull * (uint64_t)std::popcount(mask);
        if (at > size)
            return false;
    }
    return true;
}

// A table stream of the data area into its table when it lies inside.
void loadstream(int number, const uint8_t* data, uint32_t offset, uint16_t count)
{
    // The count only tells whether the block carries the table, since an offset is stored even for
    // an empty one. The offset test also keeps the unsigned subtraction below from wrapping.
    if (!count || offset >= TOURN_DATAAREA)
        return;
    FCDB_loadTable(number, data + offset, TOURN_DATAAREA - offset);
}

int sat6(uint32_t word, int first, int add)
{
    // Counters of the user-team records are 6 bits wide and stick at 63, so a 64th win leaves 63
    // instead of starting again from 0.
    int v = (int)fcdb_bits(word, first, 6) + add;
    return v > 63 ? 63 : v;
}

uint16_t add16(uint16_t a, int b)
{
    int v = a + b;
    return (uint16_t)(v > 65535 ? 65535 : v);
}

uint8_t add8(uint8_t a, int b)
{
    int v = a + b;
    return (uint8_t)(v > 255 ? 255 : v);
}

} // namespace

// Copies the control fields into the slot's form, then builds the streams in the order statistics,
// sheets, transfers. Stored results and outcome codes are not copied here; they already live in
// the form. When the streams do not fit, the control fields have been updated all the same.
int TOURN_fillCompact(Competition* record, int withTables)
{
    CompactCompetition* c = record->compact;
    if (!c)
        return 0;
    c->pendingRedraws = record->pendingRedraws;
    c->spareWord = record->spareWord;
    c->advanceCount = (uint16_t)record->advanceCount;
    c->kind = record->kind;
    c->outcomesUsed = record->outcomesUsed;
    c->visited = record->visited;
    c->setup = record->setup;
    if (!withTables)
        return 1;
    CompetitionStateBlock& st = tournstate;
    const FcdbTable* sheets = FCDB_getTable(FCDB_TSHEETS);
    const FcdbTable* transfers = FCDB_getTable(FCDB_TTRANSFERS);
    uint16_t sheetCount = (uint16_t)(sheets ? sheets->count : 0);
    uint16_t transferCount = (uint16_t)(transfers ? transfers->count : 0);
    // Built aside and taken over only when everything fits.
    static uint8_t area[TOURN_DATAAREA];
    memset(area, 0, sizeof area);
    uint32_t statsSize = 0;
    if (scheduledkind(record->kind)) {
        const CompetitionWorkArea* w = TOURN_workArea();
        for (int i = 0; i < w->metCount && i < TOURN_METMAX; i++)
            TOURN_keepTeam(record, w->met[i]);
        // Must be taken before the kept teams overwrite the team id list. The block's end puts the
        // list back before the other tables are saved.
        ListGuard guard;
        TOURN_listKeptTeams(record);
        statsSize = FCDB_writeStatsStream(area, TOURN_DATAAREA);
        if (!statsSize)
            return 0;
    }
    // With no statistics the sheets start at 4. With 10 bytes of statistics they start at 12, and
    // 30 bytes of sheets then put the transfers at 12 + 28 + 4 = 44.
    uint32_t sheetOffset = down4(statsSize) + 4, sheetSize = 0;
    if (sheetCount) {
        sheetSize = sheetOffset < TOURN_DATAAREA ? FCDB_saveTable(FCDB_TSHEETS, area + sheetOffset,
                                                                  TOURN_DATAAREA - sheetOffset)
                                                 : 0;
        if (!sheetSize)
            return 0;
    }
    uint32_t transferOffset = sheetOffset + down4(sheetSize) + 4;
    if (transferCount) {
        uint32_t n = transferOffset < TOURN_DATAAREA ? FCDB_saveTable(FCDB_TTRANSFERS, area + transferOffset,
                                                                      TOURN_DATAAREA - transferOffset)
                                                     : 0;
        if (!n)
            return 0;
    }
    // From here nothing can fail, so data, offsets and counts change together and always describe
    // the same streams.
    memcpy(st.data, area, sizeof st.data);
    st.statsOffset = 0;
    st.sheetOffset = sheetOffset;
    st.transferOffset = transferOffset;
    st.sheetCount = sheetCount;
    st.transferCount = transferCount;
    return 1;
}

int TOURN_packCompact(Competition* record, void* destination, const void* extra, int extraLength, int copy)
{
    // The settings are taken over before the tables are tried, so they stay changed even when
    // packing returns 0. Fewer than 14 bytes leave the rest of the old settings in place.
    if (extra && extraLength > 0)
        memcpy(tournstate.settings, extra, (size_t)std::min(extraLength, TOURN_SETTINGSBYTES));
    if (!TOURN_fillCompact(record, extra != nullptr))
        return 0;
    if (copy == 1 && destination)
        memcpy(destination, record->compact, sizeof(CompactCompetition));
    return (int)sizeof(CompactCompetition);
}

void TOURN_loadStateTables()
{
    const CompetitionStateBlock& st = tournstate;
    loadstream(FCDB_TSHEETS, st.data, st.sheetOffset, st.sheetCount);
    loadstream(FCDB_TTRANSFERS, st.data, st.transferOffset, st.transferCount);
}

// Restores the control fields, repeats the redraws, loads the tables, then advances as many times
// as the form recorded. The record must be freshly created, because the advances start from its
// first state.
void TOURN_replay(Competition* record, int withTables)
{
    const CompactCompetition* c = record->compact;
    if (!c)
        return;
    record->replay = 1;
    record->advanceCount = (int16_t)c->advanceCount;
    record->pendingRedraws = c->pendingRedraws;
    record->spareWord = c->spareWord;
    TOURN_replayRedraws(record);
    if (withTables) {
        const CompetitionStateBlock& st = tournstate;
        TOURN_loadStateTables();
        if (scheduledkind(record->kind) && st.statsOffset < TOURN_DATAAREA) {
            ListGuard guard;
            const uint8_t* s = st.data + st.statsOffset;
            uint32_t size = TOURN_DATAAREA - st.statsOffset;
            if (liststreamteams(s, size))
                FCDB_readStatsStream(s, size);
        }
    }
    if (scheduledkind(record->kind)) {
        CompetitionBody& b = record->body;
        // The limit comes from the form, not from the record the engine is working on. The loop
        // also ends early if an advance clears replay.
        for (uint32_t i = 0; i < c->advanceCount && record->replay; i++) {
            // A competition played to its end once its user teams were out:
            // the advances that did it follow.
            if (record->finished && (record->spareWord & TOURN_PLAYEDTOEND) && b.stagesCompleted < b.stageCount) {
                // The end marks are cleared and a setup is marked pending together, so that the
                // next advance finds an unfinished competition with stages left.
                record->waiting = 0;
                record->finished = 0;
                record->setupPending = 1;
                b.allStagesDone = 0;
            }
            TOURN_advance(record);
        }
    }
    record->replay = 0;
    // The schedule is built last, once the advances have settled the fixtures.
    TOURN_buildSchedule(&record->body, 3);
}

void TOURN_recordUserMatch(Competition* record)
{
    (void)record;
    CompetitionStateBlock& st = tournstate;
    for (int side = 0; side < 2; side++) {
        const TeamView* v = matchteamsetup[side].view;
        if (!v)
            continue;
        int team = v->id;
        MatchSideResult mine;
        MRES_side(side, &mine);
        int against = MRES_score(1 - side);
        // One sum serves both the season's tallies and the fouls field of the team's record: 5
        // corners, 2 bookings, 11 fouls and 3 offsides add 21.
        int tallies = mine.corners + mine.bookings + mine.fouls + mine.offsides + mine.forfeited;
        int users = st.userCount > TOURN_SEASONUSERS ? TOURN_SEASONUSERS : st.userCount;
        // The tallies go by userIds and the record by its own row, so a team without a row still
        // gets its tally.
        for (int i = 0; i < users; i++)
            if (st.userIds[i] == team)
                st.userTallies[i] = (uint16_t)(st.userTallies[i] + tallies);
        int row = TOURN_findUserTeamRow(team);
        if (row < 0)
            continue;
        UserTeamRecord& r = st.userTeams[row];
        r.goalsFor = add16(r.goalsFor, mine.score);
        r.goalsAgainst = add16(r.goalsAgainst, against);
        if (mine.score > against)
            r.wonSheets = (uint16_t)fcdb_setbits(r.wonSheets, 6, 6, (uint32_t)sat6(r.wonSheets, 6, 1));
        else if (mine.score < against)
            r.drawnLost = (uint16_t)fcdb_setbits(r.drawnLost, 6, 6, (uint32_t)sat6(r.drawnLost, 6, 1));
        else
            r.drawnLost = (uint16_t)fcdb_setbits(r.drawnLost, 0, 6, (uint32_t)sat6(r.drawnLost, 0, 1));
        // Counted apart from the result: a 0-0 draw raises both drawn and clean sheets.
        if (against == 0)
            r.wonSheets = (uint16_t)fcdb_setbits(r.wonSheets, 0, 6, (uint32_t)sat6(r.wonSheets, 0, 1));
        r.shots = add16(r.shots, mine.shots);
        r.shotsOnTarget = add16(r.shotsOnTarget, mine.shotsOnTarget);
        r.fouls = add16(r.fouls, tallies);
        // The booking list covers both sides, so entries of the other side are skipped. A red
        // entry raises only the red count.
        for (int i = 0; i < MRES_bookingCount(); i++) {
            int s = 0, slot = 0, red = 0;
            if (!MRES_booking(i, &s, &slot, &red) || s != side)
                continue;
            if (red)
                r.red = add8(r.red, 1);
            else
                r.yellow = add8(r.yellow, 1);
        }
    }
}

// Copies the form aside, creates the record from its setup, puts the form back into the slot, adds
// the outcome of the match just ended in mode 0, and replays. That outcome has to be in the form
// before the replay, which feeds on it.
int TOURN_rebuild(Competition* record, const CompactCompetition* compact, void* extra, int extraLength, int mode,
                  int abandoned)
{
    if (!compact)
        return 0;
    // The form may be the slot's own, which creating a fresh record clears.
    static CompactCompetition form;
    form = *compact;
    if (extra) {
        FCDB_clearTable(FCDB_getTable(FCDB_TTRANSFERS));
        FCDB_clearTable(FCDB_getTable(FCDB_TSHEETS));
        FCDB_clearStats();
    }
    CompetitionSetup setup = form.setup;
    // Mode 0 keeps the slot's work area, while mode 1 has it cleared, which is why the form is
    // written back below.
    setup.fresh = mode == 0 ? 1 : 0;
    if (!TOURN_create(record, &setup))
        return 0;
    CompactCompetition* slot = record->compact;
    if (mode != 0 || slot != compact)
        *slot = form;
    if (mode == 0) {
        if (abandoned) {
            record->abandoned = 1;
            TOURN_writeOutcomeCode(slot, slot->outcomesUsed, OUTCOME_TOPLAY);
        } else {
            TOURN_appendStoredResult(record);
        }
    }
    TOURN_replay(record, extra != nullptr);
    bool scheduled = scheduledkind(record->kind);
    if (mode == 0 && extra && scheduled) {
        // Entered after the replay, which loads the statistics saved before this match. An
        // abandoned match still enters its statistics but leaves the user-team records alone.
        TOURN_enterMatchStats(record);
        if (!abandoned)
            TOURN_recordUserMatch(record);
    }
    if (extra && extraLength > 0)
        memcpy(extra, tournstate.settings, (size_t)std::min(extraLength, TOURN_SETTINGSBYTES));
    if (scheduled)
        TOURN_checkAllUserTeams(record);
    return 1;
}
