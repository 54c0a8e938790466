// Formations: the tables loaded from the formation archive, the two role
// caches per team, the pitch scales that map the reference pitch onto the
// real one, and the ball zones (13 columns by 23 rows, zone = column + 13 x
// row) that the positions are looked up by; the 22 roles that turn a slot's
// table entry into a pitch point; and the shapes: how many players stand in
// each line, the computer's choice of shape and the support links.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct MatchImage;
struct PlayerRecord;
struct TeamRecord;

// A role function: writes the player's position for the situation.
using RoleFunc = void (*)(PlayerRecord* player, PitchPoint* out, int32_t zone, int32_t level);

constexpr int FORM_SLOTS = 17;
constexpr int FORM_ZONES = 299;
constexpr int FORM_REFWIDTH = 2860;    // the reference pitch the tables are authored on
constexpr int FORM_REFLENGTH = 5380;
constexpr int FORM_ROLES = 22;
constexpr int FORM_SHAPEBYTES = 18;
constexpr int FORM_BUILTIN = 15;
constexpr uint32_t FORM_ALLSLOTS = 0x1FFFE;

// Table sizes of the archive's six entries.
enum : uint32_t {
    FORM_KOSIZE = 17 * 4,
    FORM_PLSIZE = 17 * 1196,
    FORM_FKSIZE = 17 * 1196,
    FORM_PKSIZE = 17 * 8,
    FORM_ATSIZE = 25 * 4,
    FORM_DFSIZE = 5 * 4
};

// Roles callers pass.
enum : int {
    ROLE_KICKOFFPOS = 0,
    ROLE_RESTARTPOS = 1,
    ROLE_OPENRESTART = 3,
    ROLE_PENALTYPOS = 4,
    ROLE_GATHERING = 6,
    ROLE_STAY = 8,
    ROLE_OPENPLAY = 9,
    ROLE_TEAMPOINT = 14
};

struct FormationTables {
    const uint8_t* AT;                  // hold levels
    const uint8_t* DF;                  // pull factors
    const uint8_t* KO;                  // kick-off positions
    const uint8_t* PL;                  // open-play positions
    const uint8_t* PK;                  // penalty positions
    const uint8_t* FK;                  // restart positions
    int32_t shape[2][FORM_SLOTS][2];    // per team: (dx, dz) shape offsets in table units
    int32_t lineAdjust[2];              // the computer manager's line adjustment state
    const uint8_t* shapeBytes[2];       // the current formation sheet's shape bytes
    const uint8_t* slots[2];            // and its 17 position slots
    const uint8_t* slotKO[FORM_SLOTS];
    const uint8_t* slotPL[FORM_SLOTS];
    const uint8_t* slotFK[FORM_SLOTS];
    const uint8_t* slotPK[FORM_SLOTS];
};

struct RoleCacheEntry {
    uint8_t state;                      // 0 not queued, 1 queued but fresh, 2 queued and stale
    uint8_t followBall;
    uint16_t level;
    int16_t zone;                       // -1 after a reset
    RoleFunc func;
    PlayerRecord* player;
    PitchPoint pos;
};

struct RoleCache {
    uint32_t dirty;                     // bit s: slot s must be recomputed
    uint32_t inputA, inputB;            // shape inputs the role functions see
    uint32_t attacking;
    RoleCacheEntry* entries;
    uint8_t queue[FORM_SLOTS];          // 17 = empty place
    uint8_t queueRead, queueWrite;
};

// Reference pitch to real pitch.
struct FormScales {
    Fixed widthScale32, lengthScale32;  // table units to pitch units
    Fixed widthScale, lengthScale;      // reference units to pitch units
    Fixed zoneFactorX, zoneFactorZ;     // 11 / width and 21 / length
    int32_t cellWidth, cellLength;      // width / 11 and length / 21
};

// The zone cell remembered by the sticky zone routine.
struct FormZoneCell {
    int32_t valid;
    int32_t column, row;
};

extern FormationTables formtables;
extern RoleCache rolecaches[2][2];                  // [team][cache A, B]
extern RoleCacheEntry rolecacheentries[2][2][FORM_SLOTS];
extern FormScales formscales;
extern FormZoneCell formzonecell;

// Where the loader's console lines go (null: standard output).
using FormPrintFn = void (*)(const char* text);
void form_setprint(FormPrintFn fn);

// Takes the tables from the formation archive; 0 when it was refused (a
// console line names the file and the entry).
int form_load(const MatchImage* archive);
// Forgets every cached role position of both teams.
void form_resetcache();
// Makes formation sheet 0..2 the team's current one.
void form_setformation(int team, int sheet);
// Recomputes the queued role positions, once a game step.
void form_update();
// One queued slot of each team's cache 0 (A) or 1 (B).
void form_refreshcache(int cache);
// The position for a role now, in `out`; with `store` it is kept in the
// player's cache A entry.  Zone -1: the ball's zone seen from the player's
// end.  Returns the role function (null for an unknown role).
RoleFunc form_calcrolepos(int role, PlayerRecord* player, PitchPoint* out, int32_t zone, int32_t level, int store);
// The cached position of the role function (cache B with `useB`); a stale
// one is queued and the old point given meanwhile.
void form_getrolepos(RoleFunc func, PlayerRecord* player, PitchPoint* out, int32_t zone, int useB);
// A point pulled from A towards B by the team's style (unless attacking).
void form_pullpoint(PitchPoint* out, const TeamRecord* team, const PitchPoint* a, const PitchPoint* b);
// The role function of a role index, null outside 0..21.
RoleFunc form_rolefunc(int role);
// The hold level of the player's line and style for cached positions.
int32_t form_level(const PlayerRecord* player, int useB);

// Shapes.  A shape is 18 bytes: line counts 0..4, the midfield and attack
// variant flags, 11 bytes carried along.
void form_setshape(int team, const uint8_t* shape);
void form_choose(int team);
int form_adjustlines(uint8_t* shape, int a, int b, int c, int e);
void form_removeslot(int slot, uint8_t* lineCounts, void* places);
int32_t form_formationid(uint32_t code);
// The built-in shape of formation 0..14 and the shape for n < 8 players.
void form_builtinshape(int formation, uint8_t* shape);
void form_smallshape(int players, uint8_t* shape);
// The scales for the current pitch geometry.
void form_scale();
// Zone 0..298 of a Fixed point; with `out`, writes (zone, 298 - zone).  With
// `sticky`, a point still within 80 units of the last cell keeps that cell.
int form_ballzone(const FixedPoint* point, int32_t* out, int sticky);
