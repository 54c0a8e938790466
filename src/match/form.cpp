// Formation tables and role positions: the archive's six tables, the role
// caches, and the role functions that turn a slot's table entry into a
// pitch point for the situation.
#include "match/form.h"

#include <cstdio>
#include <cstring>

#include "cmn/bigfile.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"

namespace {

// One past the last slot index, so the test slot >= FORM_SLOTS in form_refreshcache catches an
// empty place without a separate flag.
constexpr uint8_t QUEUE_EMPTY = FORM_SLOTS;
// Levels are in 128ths of the way from table pair 0 to pair 1, so these two overshoot pair 1. With
// the pairs 40 apart, 162 gives 50 and 137 gives 42. They take effect only for a team flagged as
// attacking, because openplayat ignores the level otherwise.
constexpr int32_t LEVEL_RESTART = 162;
constexpr int32_t LEVEL_DEFENDING = 137;

// The mirror of each slot across the pitch.
const uint8_t Mirror[FORM_SLOTS] = {0, 1, 6, 5, 4, 3, 2, 11, 10, 9, 8, 7, 16, 15, 14, 13, 12};
// The squeeze's allowed gap by line: slope x |z| / 72 + base.
const int32_t SqueezeBase[5] = {0, 0, 16, 16, 11};
const int32_t SqueezeSlope[5] = {0, 0, -8, -7, -3};

FormPrintFn printhook;

void print(const char* text)
{
    if (printhook)
        printhook(text);
    else
        fputs(text, stdout);
}

// Built byte by byte, so the table data needs no alignment and reads as little-endian on any host.
uint32_t rd32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
// The cast through uint16_t keeps the sign: bytes FF FF give -1.
int16_t rd16(const uint8_t* p) { return (int16_t)(uint16_t)(p[0] | p[1] << 8); }

// Takes 64 bits so that a large intermediate value is limited before it is narrowed to 32.
int32_t clampi(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : (int32_t)v; }

bool attacking(const TeamRecord* t) { return t->flags & TEAMF_ATTACKING; }

// Table units times a 16.16 scale.
int32_t scaled(int64_t v, Fixed scale) { return (int32_t)((v * scale) >> 16); }

// The ball's zone seen from the team's end.
int32_t ballzone(const TeamRecord* t) { return t->end == 1 ? matchball.zoneOther : matchball.zone; }
int32_t zonefor(const PlayerRecord* p, int32_t zone)
{
    // Any zone outside 0..298, including the -1 callers pass for "follow the ball", becomes the
    // ball's zone seen from this team's end.
    if (zone < 0 || zone >= FORM_ZONES)
        return ballzone(team_recordof(p));
    return zone;
}

// A role slot out of range reads as slot 0, which keeps the table offsets built from it inside the
// tables.
uint32_t slotof(const PlayerRecord* p) { return p->roleSlot < FORM_SLOTS ? p->roleSlot : 0; }

const uint8_t* shapebytes(int t)
{
    const TeamSheet& s = matchteams[t].sheet;
    // Until form_setformation has chosen a sheet for the team, the counts of sheet 0 stand in.
    return formtables.shapeBytes[t] ? formtables.shapeBytes[t] : s.sheets[0].counts;
}

// The personal offsets of the current sheet's position slot.
void personal(int t, uint32_t slot, int32_t* dx, int32_t* dz)
{
    // Each slot takes six bytes; bytes 1 and 2 are the signed dx and dz. Halving rounds towards
    // zero, so -5 becomes -2. Without a sheet or with a slot out of range both offsets stay 0.
    const uint8_t* slots = formtables.slots[t];
    *dx = *dz = 0;
    if (!slots || slot >= FORM_SLOTS)
        return;
    *dx = (int8_t)slots[6 * slot + 1] / 2;
    *dz = (int8_t)slots[6 * slot + 2] / 2;
}

// The squeeze factor of the player's line towards its mirror slot.
Fixed squeeze(const PlayerRecord* p)
{
    // The result is a 16.16 fraction of half the gap to the mirror slot: positive closes the gap,
    // negative widens it. 0xA666 is about 0.65 and -0x4CCC about -0.3. Both slots of a mirrored
    // pair get the same factor, so each does its half of the move.
    const TeamRecord* t = team_recordof(p);
    const uint8_t* shape = shapebytes(team_sideof(p));
    uint32_t s = slotof(p);
    bool att = attacking(t);
    int32_t A = (int32_t)t->defenceCount, B = (int32_t)t->midfieldCount;
    int32_t c1 = shape[1], c4 = shape[4];
    bool kickoff = false;
    Fixed f = 0;
    switch (p->line) {
    case 2:
        if (A - c1 == 2 && (s == 3 || s == 5))
            f = 0xA666;
        else if (A - c1 == 3) {
            if (s == 3 || s == 5)
                f = att ? -0x4CCC : 0;
            kickoff = true;
        } else if (A - c1 == 4) {
            if (s == 2 || s == 6)
                f = att ? 0x3333 : 0x8000;
            else if (s == 3 || s == 5)
                f = 0xC000;
        }
        break;
    case 3:
        if (B == 2 && (s == 8 || s == 10))
            f = 0xCCC;
        else if (B == 3) {
            if (s == 8 || s == 10)
                f = -0x1999;
            kickoff = true;
        } else if (B == 4) {
            if (s == 7 || s == 11)
                f = att ? 0 : 0x2E14;
            else if (s == 8 || s == 10)
                f = 0x4CCC;
        }
        break;
    case 4:
        if (c4 == 3) {
            if (s == 13 || s == 15)
                f = -0x8000;
            kickoff = true;
        }
        break;
    default:
        break;
    }
    // Lines of three spread wider at kick-off, by about 0.7. An attacking slot 3 goes from -0.3 to
    // about -1.0. The middle slot gets the shift too but does not move, being its own mirror with
    // a gap of 0.
    if (kickoff && matchstate.phase == PHASE_KICKOFF)
        f -= 0xB333;
    return f;
}

// A table pair with the team's shape offsets and the squeeze towards the
// mirror slot's pair (read by `pairat`).
template <class PairAt>
void shapepair(const PlayerRecord* p, Fixed f, PairAt pairat, int32_t* x, int32_t* z)
{
    int t = team_sideof(p);
    uint32_t s = slotof(p), m = Mirror[s];
    int32_t px, pz, mx, mz;
    pairat(s, &px, &pz);
    const int32_t(*shape)[2] = formtables.shape[t];
    int32_t xs = px + shape[s][0], zs = pz + shape[s][1];
    // The line test also guards the five-entry squeeze arrays read below.
    if (f != 0 && p->line <= 4) {
        pairat(m, &mx, &mz);
        int32_t za = zs < 0 ? -zs : zs;
        int32_t allowed = SqueezeSlope[p->line] * za / 72 + SqueezeBase[p->line];
        int32_t g = mx + shape[m][0] - xs;
        int32_t ag = g < 0 ? -g : g;
        if (ag > allowed) {
            int64_t by = ((int64_t)ag * f) >> 17;
            int64_t limit = (ag - allowed) >> 1;
            if (by > limit)
                by = limit;
            xs += (int32_t)(g < 0 ? -by : by);
        }
    }
    *x = xs;
    *z = zs;
}

void finish(const PlayerRecord* p, PitchPoint* out, int32_t x, int32_t z)
{
    // The tables are written as seen from end 0; a team at end 1 gets the point turned half round
    // the centre, which negates both axes. Clamping comes last so that shape and personal offsets
    // cannot carry a player off the pitch.
    if (team_recordof(p)->end == 1) {
        x = -x;
        z = -z;
    }
    out->x = clampi(x, -pitchgeom.halfWidth, pitchgeom.halfWidth);
    out->z = clampi(z, -pitchgeom.halfLength, pitchgeom.halfLength);
    out->y = 0;
}

void openplayat(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    // Returning here leaves `out` as the caller had it, so a held player keeps the point already
    // stored there.
    if (p->heldStill == 1 || !formtables.PL)
        return;
    zone = zonefor(p, zone);
    Fixed f = squeeze(p);
    auto pair = [&](int which) {
        return [=](uint32_t slot, int32_t* x, int32_t* z) {
            // A slot's block is 299 zones of 4 bytes, 1196 in all, and each zone holds two signed
            // (x, z) byte pairs. Slot 2, zone 10, pair 1 starts at 2392 + 40 + 2 = 2434.
            const uint8_t* r = formtables.PL + 1196 * slot + 4 * zone + 2 * which;
            *x = (int8_t)r[0];
            *z = (int8_t)r[1];
        };
    };
    int32_t bx, bz;
    shapepair(p, f, pair(1), &bx, &bz);
    int32_t x = scaled(bx, formscales.widthScale32), z = scaled(bz, formscales.lengthScale32);
    // A team that is not attacking stands on pair 1 alone. An attacking one is blended from pair 0
    // at level 0 to pair 1 at level 128; with 40 units between them, level 64 moves 20.
    if (attacking(team_recordof(p))) {
        int32_t ax, az;
        shapepair(p, f, pair(0), &ax, &az);
        int32_t pax = scaled(ax, formscales.widthScale32), paz = scaled(az, formscales.lengthScale32);
        x = pax + (int32_t)((int64_t)level * (x - pax) / 128);
        z = paz + (int32_t)((int64_t)level * (z - paz) / 128);
    }
    int32_t dx, dz;
    personal(team_sideof(p), slotof(p), &dx, &dz);
    // The personal offsets are added after scaling here, so they count in pitch units;
    // role_kickoff adds them before scaling, in table units.
    finish(p, out, x + dx, z + dz);
}

void role_openplay(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level) { openplayat(p, out, zone, level); }

void role_openrestart(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    (void)level;
    // The level passed in is replaced by a fixed one that depends on which side takes the restart.
    bool restarting = team_sideof(p) == (matchstate.restartTeam & 1);
    openplayat(p, out, zone, restarting ? LEVEL_RESTART : LEVEL_DEFENDING);
}

void role_kickoff(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    (void)zone;
    (void)level;
    if (!formtables.KO)
        return;
    // Each slot has two byte pairs: the first for the team kicking off, the second for the other.
    int which = team_sideof(p) == (matchstate.restartTeam & 1) ? 0 : 1;
    int32_t x, z;
    shapepair(
        p, squeeze(p),
        [&](uint32_t slot, int32_t* px, int32_t* pz) {
            const uint8_t* r = formtables.KO + 4 * slot + 2 * which;
            *px = (int8_t)r[0];
            *pz = (int8_t)r[1];
        },
        &x, &z);
    int32_t dx, dz;
    personal(team_sideof(p), slotof(p), &dx, &dz);
    x = scaled(x + dx, formscales.widthScale32);
    z = scaled(z + dz, formscales.lengthScale32);
    // The z limits keep each team at least 16 units inside its own half, negative z for end 0 and
    // positive for end 1. A table z that scales to 5 becomes -5 for end 1 and is then raised to
    // 16.
    if (team_recordof(p)->end == 1) {
        x = -x;
        z = clampi(-(int64_t)z, 16, pitchgeom.halfLength);
    } else {
        z = clampi(z, -pitchgeom.halfLength, -16);
    }
    out->x = clampi(x, -pitchgeom.halfWidth, pitchgeom.halfWidth);
    out->z = z;
    out->y = 0;
}

void role_restart(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    (void)zone;
    (void)level;
    if (p->state == PST_WALL || !formtables.FK)
        return;
    int rt = matchstate.restartTeam & 1;
    // Both teams look the zone up from the restarting team's end, so their positions belong to the
    // same situation; finish then turns the point by each player's own end.
    int32_t z = matchball.restartZone[matchteams[rt].end == 1 ? 1 : 0];
    if (z < 0 || z >= FORM_ZONES)
        z = 0;
    int which = team_sideof(p) == rt ? 0 : 1;
    uint32_t s = slotof(p);
    const uint8_t* r = formtables.FK + 1196 * s + 4 * z + 2 * which;
    const int32_t(*shape)[2] = formtables.shape[team_sideof(p)];
    // Shape offsets count double here, and neither the squeeze nor the personal offsets apply.
    int32_t x = scaled((int8_t)r[0] + 2 * shape[s][0], formscales.widthScale32);
    int32_t zz = scaled((int8_t)r[1] + 2 * shape[s][1], formscales.lengthScale32);
    finish(p, out, x, zz);
}

void role_penalty(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    (void)zone;
    (void)level;
    if (!formtables.PK)
        return;
    const TeamRecord* t = team_recordof(p);
    int32_t spotz = matchball.restartSpot.z;
    // k is 1 when the spot lies in the half opposite the team's own, 0 when it lies in its own
    // half, and picks one of the slot's two 4-byte records.
    int k = t->end == 0 ? spotz >= 1 : spotz < 0;
    const uint8_t* r = formtables.PK + 8 * slotof(p) + 4 * k;
    int32_t x = scaled(rd16(r), formscales.widthScale);
    int32_t z = scaled(rd16(r + 2), formscales.lengthScale);
    if (t->end == 1) {
        x = -x;
        z = -z;
    }
    // Done after the turn for end 1 because the spot is in pitch coordinates: the point moves 96
    // units towards the halfway line whichever end the kick is at.
    z += spotz < 1 ? 96 : -96;
    out->x = clampi(x, -pitchgeom.halfWidth, pitchgeom.halfWidth);
    out->z = clampi(z, -pitchgeom.halfLength, pitchgeom.halfLength);
    out->y = 0;
}

void role_gathering(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    (void)zone;
    (void)level;
    // Slot 0 waits 48 units outside the touchline, 1200 short of the goal line on the restart
    // spot's side. The point is deliberately off the pitch, so it is not clamped.
    if (p->slot == 0) {
        int32_t z = pitchgeom.halfLength - 1200;
        *out = {pitchgeom.halfWidth + 48, 0, matchball.restartSpot.z < 0 ? -z : z};
        return;
    }
    PitchPoint at{0, 0, 0};
    fx_projectfrom(&pitchgeom.centreSpot, -480, (Angle)(32 * p->index), &at);
    // The mask leaves 0..63, so each axis shifts by 240 to 303 units. The angle differs with the
    // player's index, which spreads the group round the centre spot.
    at.z += 240 + (rnd_match() & 63);
    at.x -= 240 + (rnd_match() & 63);
    if (team_sideof(p) == 1)
        at.x = -at.x;
    *out = {at.x, 0, at.z};
}

void role_stay(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    (void)zone;
    (void)level;
    *out = *loco_pos(&p->steer);
}

void role_teampoint(PlayerRecord* p, PitchPoint* out, int32_t zone, int32_t level)
{
    (void)zone;
    (void)level;
    *out = pitchgeom.teamPoint[team_sideof(p)];
}

// Indexed by role number, so the order must match the ROLE_ constants. Several roles share a
// function, and since the cache compares functions, a change between two such roles does not mark
// a slot dirty.
const RoleFunc RoleTable[FORM_ROLES] = {
    role_kickoff,   role_restart,  role_restart,    role_openrestart, role_penalty,  role_restart,
    role_gathering, role_restart,  role_stay,       role_openplay,    role_stay,     role_stay,
    role_kickoff,   role_kickoff,  role_teampoint,  role_teampoint,   role_teampoint, role_teampoint,
    role_teampoint, role_gathering, role_openrestart, role_teampoint};

struct TableEntry {
    const char* code;
    uint32_t size;
    const uint8_t** where;
};

void setcachedirty(int t)
{
    // FORM_ALLSLOTS leaves out bit 0, so slot 0 is not marked here; it is recomputed when its zone
    // or level changes.
    rolecaches[t][0].dirty = rolecaches[t][1].dirty = FORM_ALLSLOTS;
}

void setcacheinputs(int t)
{
    const uint8_t* c = shapebytes(t);
    // Cache B works from the chosen sheet's line counts, while form_update feeds cache A from the
    // team's live counts.
    rolecaches[t][1].inputA = (uint32_t)c[1] + c[2];
    rolecaches[t][1].inputB = c[3];
}

void clearpointers()
{
    // With these null the table-driven roles return early and leave their output alone, while
    // form_level and form_pullpoint fall back to 64.
    FormationTables& f = formtables;
    f.AT = f.DF = f.KO = f.PL = f.PK = f.FK = nullptr;
    for (int s = 0; s < FORM_SLOTS; s++)
        f.slotKO[s] = f.slotPL[s] = f.slotFK[s] = f.slotPK[s] = nullptr;
}

}  // namespace

void form_setprint(FormPrintFn fn) { printhook = fn; }

int form_load(const MatchImage* archive)
{
    FormationTables& f = formtables;
    memset(f.shape, 0, sizeof f.shape);
    memset(f.lineAdjust, 0, sizeof f.lineAdjust);
    // Nothing cached by an earlier match session plays any part.
    memset(rolecaches, 0, sizeof rolecaches);
    memset(rolecacheentries, 0, sizeof rolecacheentries);
    // Must follow the memsets: a zeroed queue would read as slot 0 waiting in every place, and a
    // zeroed zone as a real zone. This also restores the entries pointers.
    form_resetcache();
    const void* data = archive ? archive->data : nullptr;
    uint64_t size = archive ? archive->size : 0;
    char line[160];
    if (!data || !bigfilecheck(data, size, size)) {
        print("gen4tbls.t: not a formation table archive\n");
        clearpointers();
        return 0;
    }
    findbigentry(data, "N83HD", 0, nullptr, nullptr);
    const uint8_t* found[6];
    const TableEntry tables[6] = {{"KO", FORM_KOSIZE, &f.KO}, {"PL", FORM_PLSIZE, &f.PL}, {"PK", FORM_PKSIZE, &f.PK},
                                {"FK", FORM_FKSIZE, &f.FK}, {"AT", FORM_ATSIZE, &f.AT}, {"DF", FORM_DFSIZE, &f.DF}};
    for (int i = 0; i < 6; i++) {
        const TableEntry& t = tables[i];
        char name[16];
        uint32_t offset = 0, length = 0;
        snprintf(name, sizeof name, "N83%s.FMT", t.code);
        if (!findbigentry(data, name, 0, &offset, &length)) {
            snprintf(name, sizeof name, "N83%s.FMM", t.code);
            if (!findbigentry(data, name, 0, &offset, &length)) {
                snprintf(line, sizeof line, "gen4tbls.t: the entry \"N83%s.FMT\" is missing\n", t.code);
                print(line);
                clearpointers();
                return 0;
            }
        }
        // A longer entry is accepted, but a shorter one would let the slot offsets read past its
        // end.
        if (length < t.size) {
            snprintf(line, sizeof line, "gen4tbls.t: the entry \"%s\" holds %u bytes, not %u\n", name, length, t.size);
            print(line);
            clearpointers();
            return 0;
        }
        found[i] = static_cast<const uint8_t*>(data) + offset;
    }
    // The table pointers are set only once all six entries have passed, so a refused archive never
    // leaves a mixed set. They point into the archive's own memory, which must outlive their use.
    for (int i = 0; i < 6; i++)
        *tables[i].where = found[i];
    for (int s = 0; s < FORM_SLOTS; s++) {
        f.slotKO[s] = f.KO + 4 * s;
        f.slotPL[s] = f.PL + 1196 * s;
        f.slotFK[s] = f.FK + 1196 * s;
        f.slotPK[s] = f.PK + 8 * s;
    }
    for (int t = 0; t < 2; t++)
        form_setformation(t, matchteams[t].sheet.currentSheet);
    formzonecell = FormZoneCell{};
    return 1;
}

void form_resetcache()
{
    for (int t = 0; t < 2; t++)
        for (int c = 0; c < 2; c++) {
            RoleCache& rc = rolecaches[t][c];
            rc.entries = rolecacheentries[t][c];
            for (int s = 0; s < FORM_SLOTS; s++) {
                RoleCacheEntry& e = rc.entries[s];
                e.state = 0;
                e.followBall = 0;
                // No real zone equals -1, so the next form_getrolepos for the slot misses even
                // though the dirty bits are untouched here.
                e.zone = -1;
                rc.queue[s] = QUEUE_EMPTY;
            }
            rc.queueRead = rc.queueWrite = 0;
        }
}

void form_setformation(int t, int sheet)
{
    if (t != 0 && t != 1)
        return;
    // An unknown sheet number falls back to sheet 0, whereas an unknown team is ignored.
    if (sheet < 0 || sheet > 2)
        sheet = 0;
    FormationSheet& fs = matchteams[t].sheet.sheets[sheet];
    // These point into the team's sheet and are not copies, so a later edit in place is read
    // directly but marks nothing dirty; calling this function again does.
    formtables.shapeBytes[t] = fs.counts;
    formtables.slots[t] = reinterpret_cast<const uint8_t*>(fs.places);
    setcachedirty(t);
    setcacheinputs(t);
}

void form_update()
{
    for (int t = 0; t < 2; t++) {
        const TeamRecord& team = matchteams[t];
        RoleCache& a = rolecaches[t][0];
        uint32_t att = team.flags & TEAMF_ATTACKING;
        // The counts and the attacking flag all steer the role functions, so a change in one makes
        // every cached position stale. This runs before the refresh so that the slot computed this
        // step already uses the new values.
        if (a.inputA != team.defenceCount || a.inputB != team.midfieldCount || a.attacking != att) {
            a.inputA = team.defenceCount;
            a.inputB = team.midfieldCount;
            a.attacking = att;
            a.dirty = FORM_ALLSLOTS;
        }
    }
    // One slot per team and cache is computed each step, which spreads the work: a full queue of
    // 17 takes 17 steps to drain.
    form_refreshcache(0);
    form_refreshcache(1);
}

void form_refreshcache(int cache)
{
    cache &= 1;
    for (int t = 0; t < 2; t++) {
        RoleCache& rc = rolecaches[t][cache];
        if (!rc.entries)
            rc.entries = rolecacheentries[t][cache];
        if (rc.queueRead >= FORM_SLOTS)
            rc.queueRead = 0;
        uint8_t slot = rc.queue[rc.queueRead];
        // An empty place leaves the read position where it is, waiting for the next slot to be
        // written there.
        if (slot >= FORM_SLOTS)
            continue;
        RoleCacheEntry& e = rc.entries[slot];
        // Only a stale entry is computed. One that form_calcrolepos has since refreshed is in
        // state 1 and is simply dropped from the queue.
        if (e.state == 2 && e.func && e.player) {
            TeamRecord& team = matchteams[t];
            // The ball's zone is taken now and not when the slot was queued, since the ball may
            // have moved during the wait.
            if (e.followBall) {
                e.followBall = 0;
                e.zone = (int16_t)ballzone(&team);
            }
            PlayerRecord* p = e.player;
            uint32_t roleSlot = p->roleSlot, line = p->line;
            uint32_t defence = team.defenceCount, midfield = team.midfieldCount;
            // Role functions read slot, line and counts from the records, so the cache's own
            // values are lent to them for the call and put back straight after. An early exit in
            // between would leave the player in the wrong slot.
            p->roleSlot = slot;
            p->line = team_slotline(slot);
            team.defenceCount = rc.inputA;
            team.midfieldCount = rc.inputB;
            e.func(p, &e.pos, e.zone, e.level);
            p->roleSlot = roleSlot;
            p->line = line;
            team.defenceCount = defence;
            team.midfieldCount = midfield;
            rc.dirty &= ~(1u << slot) & FORM_ALLSLOTS;
        }
        e.state = 0;
        rc.queue[rc.queueRead] = QUEUE_EMPTY;
        rc.queueRead = rc.queueRead >= FORM_SLOTS - 1 ? 0 : rc.queueRead + 1;
    }
}

RoleFunc form_rolefunc(int role) { return role >= 0 && role < FORM_ROLES ? RoleTable[role] : nullptr; }

RoleFunc form_calcrolepos(int role, PlayerRecord* player, PitchPoint* out, int32_t zone, int32_t level, int store)
{
    RoleFunc func = form_rolefunc(role);
    if (!func || !player)
        return nullptr;
    // Resolved before the call so that the zone stored in the entry is the one the position was
    // computed for.
    zone = zonefor(player, zone);
    func(player, out, zone, level);
    int t = team_sideof(player);
    uint32_t s = player->roleSlot;
    if (s >= FORM_SLOTS)
        return func;
    RoleCache& a = rolecaches[t][0];
    RoleCacheEntry& e = rolecacheentries[t][0][s];
    // A new function makes the old positions stale in both caches. With `store`, cache A's bit is
    // cleared again below, while cache B's stays set.
    if (e.func != func) {
        a.dirty |= 1u << s;
        rolecaches[t][1].dirty |= 1u << s;
    }
    if (store) {
        e.player = player;
        e.zone = (int16_t)zone;
        e.level = (uint16_t)clampi(level, 0, 0xFFFF);
        e.func = func;
        e.pos = *out;
        a.dirty &= ~(1u << s);
        // The slot is still in the queue, so it is marked fresh there and not reset to 0, which
        // would allow it to be queued twice.
        if (e.state == 2)
            e.state = 1;
    }
    return func;
}

int32_t form_level(const PlayerRecord* p, int useB)
{
    const TeamRecord* t = team_recordof(p);
    uint32_t line = useB ? p->lineB : p->line;
    uint32_t style = t->style <= 4 ? t->style : 2;
    // A break overrides the team's style with style 0; a style above 4 reads as 2.
    if ((t->flags & TEAMF_BREAK) || t->breakPlayer)
        style = 0;
    // The table holds five lines for each of five styles. Without it, or for a line above 4, the
    // base is 64: with a skill of 10 the level is 64 - 20 + 16 = 60. A higher skill lowers the
    // level, which keeps an attacking player nearer pair 0.
    int64_t at = line <= 4 && formtables.AT ? (int64_t)rd32(formtables.AT + 4 * (line + 5 * style)) : 64;
    int64_t skill = p->ratings ? p->ratings->skills[6] : 0;
    return clampi(at - 2 * skill + 16, 0, 128);
}

void form_getrolepos(RoleFunc func, PlayerRecord* player, PitchPoint* out, int32_t zone, int useB)
{
    if (!player)
        return;
    int t = team_sideof(player);
    int c = useB ? 1 : 0;
    // Cache B is indexed by the player's own slot and cache A by the role slot he currently fills.
    uint32_t s = useB ? player->slot : player->roleSlot;
    if (s >= FORM_SLOTS)
        return;
    RoleCache& rc = rolecaches[t][c];
    if (!rc.entries)
        rc.entries = rolecacheentries[t][c];
    RoleCacheEntry& e = rc.entries[s];
    bool follow = zone < 0;
    int32_t z = zonefor(player, zone);
    int32_t level = form_level(player, useB);
    // The function is not compared here; a change of role shows up through the dirty bit that
    // form_calcrolepos sets.
    if (!(rc.dirty & (1u << s)) && e.zone == z && e.level == level) {
        *out = e.pos;
        return;
    }
    e.level = (uint16_t)level;
    e.func = func;
    e.zone = (int16_t)z;
    e.player = player;
    e.followBall = follow ? 1 : 0;
    // A slot already waiting is not added again. Each slot is therefore in the queue at most once,
    // and 17 places are enough.
    if (e.state == 0) {
        if (rc.queueWrite >= FORM_SLOTS)
            rc.queueWrite = 0;
        rc.queue[rc.queueWrite] = (uint8_t)s;
        rc.queueWrite = rc.queueWrite >= FORM_SLOTS - 1 ? 0 : rc.queueWrite + 1;
    }
    // Also turns a queued but fresh entry back to stale. The caller gets the old point until
    // form_refreshcache reaches the slot.
    e.state = 2;
    *out = e.pos;
}

void form_pullpoint(PitchPoint* out, const TeamRecord* team, const PitchPoint* a, const PitchPoint* b)
{
    // An attacking team gets the whole of `a`, y included; the pull below writes x and z only and
    // leaves y as it was.
    if (team->flags & TEAMF_ATTACKING) {
        *out = *a;
        return;
    }
    uint32_t style = team->style <= 4 ? team->style : 2;
    // Pull factors beyond 128 would push past the second point.
    int64_t df = formtables.DF ? rd32(formtables.DF + 4 * style) : 64;
    if (df > 128)
        df = 128;
    // The factor is in 128ths: from x 100 to 200, a factor of 32 gives 125, and 128 lands on `b`.
    // Without the table the point is halfway.
    out->x = a->x + (int32_t)((int64_t)(b->x - a->x) * df / 128);
    out->z = a->z + (int32_t)((int64_t)(b->z - a->z) * df / 128);
}
