// Competition player statistics: the packed records and their stream.
#include "database/fcdbstat.h"

#include <cstring>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "system/arena.h"
#include "win/abort.h"

namespace {

// Keeps one packed 10-byte record per player in a table keyed by player id, and moves those
// records to and from a compact stream. Readers unpack a record into Fields and then into a view;
// storing goes the other way and clamps the view first. The stream names no players: it lists
// teams in team-list order, each with a mask of squad places, so reading needs the same list and
// squads as writing. The table must be reserved before records can be stored or a stream read.
FcdbTable& stats()
{
    return fcdbstatstable;
}

// The record's fields.
struct Fields {
    uint32_t team, suspension, count, yellow, red, injury, id, assists, cleanSheets, saves, nibble;
};

Fields unpack(const uint8_t* r)
{
    uint32_t s0 = fcdb_rd16(r), s1 = fcdb_rd16(r + 2), s2 = fcdb_rd16(r + 4), s3 = fcdb_rd16(r + 6),
             s4 = fcdb_rd16(r + 8);
    Fields f;
    f.team = fcdb_bits(s0, 0, 10);
    f.suspension = fcdb_bits(s0, 10, 3);
    // The count's eleven bits straddle two words: 300 is stored as 1 in the top of the first word
    // and 44 in the low byte of the second.
    f.count = fcdb_bits(s0, 13, 3) << 8 | fcdb_bits(s1, 0, 8);
    f.yellow = fcdb_bits(s1, 8, 4);
    f.red = fcdb_bits(s1, 12, 4);
    f.injury = fcdb_bits(s2, 0, 2);
    f.id = fcdb_bits(s2, 2, 14);
    f.assists = fcdb_bits(s3, 0, 11);
    f.cleanSheets = fcdb_bits(s3, 11, 5);
    f.saves = fcdb_bits(s4, 0, 12);
    f.nibble = fcdb_bits(s4, 12, 4);
    return f;
}

void pack(uint8_t* r, const Fields& f)
{
    fcdb_wr16(r, (f.team & 0x3FF) | (f.suspension & 7) << 10 | ((f.count >> 8) & 7) << 13);
    fcdb_wr16(r + 2, (f.count & 0xFF) | (f.yellow & 15) << 8 | (f.red & 15) << 12);
    fcdb_wr16(r + 4, (f.injury & 3) | (f.id & 0x3FFF) << 2);
    fcdb_wr16(r + 6, (f.assists & 0x7FF) | (f.cleanSheets & 31) << 11);
    fcdb_wr16(r + 8, (f.saves & 0xFFF) | (f.nibble & 15) << 12);
}

void toview(PlayerStatsView* v, const Fields& f)
{
    memset(v, 0, sizeof *v);
    v->id = (uint16_t)f.id;
    v->team = (uint16_t)f.team;
    v->count = (uint16_t)f.count;
    v->yellow = (uint8_t)f.yellow;
    v->red = (uint8_t)f.red;
    v->discipline = (uint8_t)(f.yellow + 2 * f.red);
    // The top suspension value doubles as the ban mark, so a banned player's view also shows a
    // suspension of 7.
    v->banned = f.suspension == 7;
    v->suspension = (uint8_t)f.suspension;
    v->injury = (uint8_t)f.injury;
    v->assists = (uint16_t)f.assists;
    v->cleanSheets = (uint16_t)f.cleanSheets;
    v->saves = (uint16_t)f.saves;
    // The character runs backwards from the nibble: 0 gives '?', 10 gives '5' and 15 gives '0'.
    v->rating = (uint8_t)('?' - f.nibble);
}

template <class T>
T atmost(T v, T max)
{
    return v > max ? max : v;
}

// The stream's 7-byte entry of a record.
void packentry(uint8_t* e, const Fields& f)
{
    e[0] = (uint8_t)f.count;
    // The count's high bits, the suspension and the injury fill this byte exactly. Team and player
    // id are left out, since the team header and the mask supply them.
    e[1] = (uint8_t)(((f.count >> 8) & 7) | (f.suspension & 7) << 3 | (f.injury & 3) << 6);
    e[2] = (uint8_t)((f.yellow & 15) | (f.red & 15) << 4);
    e[3] = (uint8_t)f.assists;
    // Only ten bits of assists, and of saves below, fit the entry, fewer than the record has room
    // for; the clamps in FCDB_putPlayerStats keep values within that.
    e[4] = (uint8_t)(((f.assists >> 8) & 3) | (f.cleanSheets & 31) << 2);
    e[5] = (uint8_t)f.saves;
    e[6] = (uint8_t)(((f.saves >> 8) & 3) | (f.nibble & 15) << 2);
}

Fields unpackentry(const uint8_t* e)
{
    Fields f{};
    f.count = e[0] | (e[1] & 7u) << 8;
    f.suspension = (e[1] >> 3) & 7;
    f.injury = e[1] >> 6;
    f.yellow = e[2] & 15;
    f.red = e[2] >> 4;
    f.assists = e[3] | (e[4] & 3u) << 8;
    f.cleanSheets = (e[4] >> 2) & 31;
    f.saves = e[5] | (e[6] & 3u) << 8;
    f.nibble = (e[6] >> 2) & 15;
    return f;
}

int bitcount(uint32_t v)
{
    return __builtin_popcount(v);
}

constexpr uint32_t MAXTEAMS = 511;    // the stream's team count has 9 bits

} // namespace

uint32_t FCDB_reserveStats(int memoryClass, int capacity)
{
    FcdbTable& t = stats();
    // An existing table is kept with its contents, and 0 tells the caller that nothing was
    // reserved.
    if (t.records)
        return 0;
    uint32_t cap = capacity > 0 ? (uint32_t)capacity : (uint32_t)FCDB_DEFSTATS;
    uint32_t bytes = cap * FCDB_STATSSIZE;
    void* p = ARENA_reservememadrz("stats", (int32_t)bytes, (uint32_t)memoryClass);
    if (!p) {
        ABORTPOS();
        fatalabort("FCDB_reserveStats - OUT OF MEMORY FOR %u BYTES\n", bytes);
        return 0;
    }
    memset(p, 0, bytes);
    t = FcdbTable{FCDB_STATS, 0, FCDB_STATSSIZE, cap, 0, 0, nullptr, nullptr, nullptr, nullptr, (uint8_t*)p};
    return bytes;
}

void FCDB_freeStats()
{
    FcdbTable& t = stats();
    if (t.readOnly)
        return;
    if (t.records)
        ARENA_purgememadr(t.records);
    // Clearing the descriptor nulls the record pointer, which lets FCDB_reserveStats run again.
    t = FcdbTable{};
}

void FCDB_clearStats()
{
    FCDB_clearTable(&stats());
}

int FCDB_getStatsCount()
{
    return (int)stats().count;
}

FcdbTable* FCDB_getStatsTable()
{
    return &stats();
}

// Returns the record's index, or -1 with a blank view that still carries the id and a '?' rating.
// The view may be null when only the index is wanted, as the stream writer does.
int FCDB_getPlayerStats(PlayerStatsView* view, int playerId)
{
    int index = playerId >= 0 ? FCDB_findRecord(&stats(), (uint32_t)playerId, nullptr) : -1;
    const uint8_t* r = FCDB_recordAt(&stats(), index);
    if (!r) {
        if (view) {
            memset(view, 0, sizeof *view);
            view->id = (uint16_t)playerId;
            view->rating = '?';
        }
        return -1;
    }
    if (view)
        toview(view, unpack(r));
    return index;
}

int FCDB_putPlayerStats(PlayerStatsView* view, int playerId, int index)
{
    FcdbTable* t = &stats();
    if (!view || playerId < 0 || playerId > 0x3FFF)
        return 0;
    // A view counts as empty only when these fields, the rating included, are all zero; storing an
    // empty view removes the player's record or creates none.
    bool holds = view->count || view->yellow || view->red || view->banned || view->suspension || view->injury ||
                 view->assists || view->cleanSheets || view->saves || view->rating;
    // The caller's index stands only while it still names this player.
    if (index < 0 || (uint32_t)index >= t->count || FCDB_recordKey(t, index) != (uint32_t)playerId)
        index = FCDB_findRecord(t, (uint32_t)playerId, nullptr);
    if (index < 0) {
        if (!holds)
            return 0;
        index = FCDB_insertRecord(t, (uint32_t)playerId);
        if (index < 0)
            return 0;    // full: nothing stored
    } else if (!holds) {
        FCDB_removeRecord(t, (uint32_t)playerId);
        return 1;
    }
    // The clamps change the caller's view too, so it shows the limits that were applied. Without
    // them pack would mask off high bits, turning a count of 2048 into 0.
    view->count = atmost<uint16_t>(view->count, 2047);
    view->yellow = atmost<uint8_t>(view->yellow, 15);
    view->red = atmost<uint8_t>(view->red, 15);
    view->suspension = atmost<uint8_t>(view->suspension, 7);
    view->injury = atmost<uint8_t>(view->injury, 3);
    view->assists = atmost<uint16_t>(view->assists, 1023);
    view->saves = atmost<uint16_t>(view->saves, 1023);
    view->cleanSheets = atmost<uint16_t>(view->cleanSheets, 31);
    view->rating = atmost<uint8_t>(view->rating, 63);
    Fields f{};
    f.team = view->team;
    // The ban flag wins over whatever suspension the view holds.
    f.suspension = view->banned ? 7 : view->suspension;
    f.count = view->count;
    f.yellow = view->yellow;
    f.red = view->red;
    f.injury = view->injury;
    f.id = (uint32_t)playerId;
    f.assists = view->assists;
    f.cleanSheets = view->cleanSheets;
    f.saves = view->saves;
    // The nibble keeps '?' minus the character, so '0'..'?' read back as
    // they were stored.
    int nibble = '?' - view->rating;
    // A rating below '0' gives a difference above 15 and is held there, so a rating of 0 reads
    // back as '0'.
    f.nibble = (uint32_t)(nibble < 0 ? 0 : nibble > 15 ? 15 : nibble);
    pack(FCDB_recordAt(t, index), f);
    return 1;
}

uint8_t* FCDB_setStatsTeam(int playerId, int teamId)
{
    uint8_t* r = FCDB_recordAt(&stats(), playerId >= 0 ? FCDB_findRecord(&stats(), (uint32_t)playerId, nullptr) : -1);
    if (!r)
        return nullptr;
    // Only the low ten bits change; the same word also holds the suspension and the count's high
    // bits.
    fcdb_wr16(r, fcdb_setbits(fcdb_rd16(r), 0, 10, (uint32_t)teamId));
    return r;
}

uint32_t FCDB_writeStatsStream(void* destination, uint32_t room)
{
    FcdbTable* t = &stats();
    const FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    if (t->readOnly || !destination || !list->records)
        return 0;
    uint32_t teams = list->count < MAXTEAMS ? list->count : MAXTEAMS;
    // Written once into a block of the largest size and copied when it
    // fits, so nothing is written when it does not.  Only the squads are
    // read: a whole team view costs every player's view.
    std::vector<uint8_t> d(2 + (size_t)teams * (6 + 7 * FCDB_SQUADMAX) + 3, 0);
    // The first two bytes are left for the team count, written after the loop.
    uint32_t at = 2;
    for (uint32_t i = 0; i < teams; i++) {
        uint16_t id = fcdb_rd16(list->records + 2 * i);
        uint16_t squad[FCDB_SQUADMAX];
        int n = FCDB_getSquad(id, squad);
        uint32_t mask = 0;
        // The mask is known only after the squad has been walked, so the header's place is
        // remembered and filled in later. The pointer stays valid because the block is never
        // resized.
        uint8_t* header = d.data() + at;
        at += 6;
        for (int k = 0; k < n; k++) {
            int index = FCDB_getPlayerStats(nullptr, squad[k]);
            if (index < 0)
                continue;
            // Bit k stands for squad place k, and entries follow in ascending k; a player without
            // a record costs no bytes.
            mask |= 1u << k;
            packentry(d.data() + at, unpack(FCDB_recordAt(t, index)));
            at += 7;
        }
        fcdb_wr16(header, id);
        fcdb_wr16(header + 2, mask & 0xFFFF);
        fcdb_wr16(header + 4, mask >> 16);
    }
    fcdb_wr16(d.data(), teams);
    // Rounds up to a multiple of four: one team with one entry takes 2 + 6 + 7 = 15 bytes and is
    // written as 16.
    const uint32_t padded = (at + 3) & ~3u;
    if (padded > room)
        return 0;
    // The saved count moves only once the stream is known to fit.
    t->savedCount = t->count;
    memcpy(destination, d.data(), padded);
    return padded;
}

uint32_t FCDB_readStatsStream(const void* source, uint32_t size)
{
    FcdbTable* t = &stats();
    const FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    if (t->readOnly || !t->records || !source || size < 2)
        return 0;
    const uint8_t* s = (const uint8_t*)source;
    uint32_t teams = fcdb_rd16(s) & 0x1FF;
    // Check the whole stream before the table changes.
    uint64_t at = 2, entries = 0;
    for (uint32_t i = 0; i < teams; i++) {
        if (at + 6 > size)
            return 0;
        // Each set mask bit stands for one 7-byte entry, so the two halves give the length of the
        // team's block.
        int n = bitcount(fcdb_rd16(s + at + 2)) + bitcount(fcdb_rd16(s + at + 4));
        at += 6 + 7ull * n;
        entries += (uint64_t)n;
        if (at > size)
            return 0;
    }
    // Each entry adds at most one record, so after this check the inserts below cannot fill the
    // table.
    if (entries > t->capacity)
        return 0;
    FCDB_clearStats();
    at = 2;
    for (uint32_t i = 0; i < teams; i++) {
        uint16_t id = fcdb_rd16(s + at);
        uint32_t mask = fcdb_rd16(s + at + 2) | (uint32_t)fcdb_rd16(s + at + 4) << 16;
        at += 6;
        uint16_t squad[FCDB_SQUADMAX];
        // A team that is not the list's team at this place is skipped.
        bool same = i < list->count && list->records && fcdb_rd16(list->records + 2 * i) == id;
        // With -1 no place is below n, so the loop passes over a mismatched team's entries without
        // storing them.
        int n = same ? FCDB_getSquad(id, squad) : -1;
        for (int k = 0; k < 32; k++) {
            if (!(mask & (1u << k)))
                continue;
            const uint8_t* e = s + at;
            // The position advances before the entry can be skipped; otherwise the following
            // entries would be read from the wrong place.
            at += 7;
            if (k >= n)
                continue;
            int index = FCDB_findOrInsert(t, squad[k]);
            if (uint8_t* r = FCDB_recordAt(t, index)) {
                Fields f = unpackentry(e);
                // Team and id come from the header and the current squad, as the entry holds
                // neither.
                f.team = id;
                f.id = squad[k];
                pack(r, f);
            }
        }
    }
    uint64_t padded = (at + 3) & ~3ull;
    // A source that ends without its padding is accepted, and the unpadded length is returned: 15
    // instead of 16 when size is 15.
    return (uint32_t)(padded <= size ? padded : at);
}
