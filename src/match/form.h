// Formations: the tables loaded from the formation archive, the two role
// caches per team, the pitch scales that map the reference pitch onto the
// real one, and the ball zones (13 columns by 23 rows, zone = column + 13 x
// row) that the positions are looked up by.  The scales and the zone
// routine are here now; the role positions land with the formation module.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// A role function: writes the player's position for the situation.
using RoleFunc = void (*)(PlayerRecord* player, PitchPoint* out, int32_t zone, int32_t level);

constexpr int FORM_SLOTS = 17;
constexpr int FORM_ZONES = 299;
constexpr int FORM_REFWIDTH = 2860;    // the reference pitch the tables are authored on
constexpr int FORM_REFLENGTH = 5380;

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

// The scales for the current pitch geometry.
void form_scale();
// Zone 0..298 of a Fixed point; with `out`, writes (zone, 298 - zone).  With
// `sticky`, a point still within 80 units of the last cell keeps that cell.
int form_ballzone(const FixedPoint* point, int32_t* out, int sticky);
