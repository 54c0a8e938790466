// The team, player and statistics views and the team sheet, as the
// database unpacks them for the screens and the match.  Other subsystems
// read these by byte position, so each layout is pinned below.
#pragma once
#include <cstddef>
#include <cstdint>

// One team as the screens and the match see it (196 bytes).
struct TeamView {
    char name[32];              // full name
    char shortCode[6];
    char shortName[11];
    uint8_t pad49;
    uint16_t id;                // byte 50
    uint16_t nameSpeech;
    uint16_t nationCode;        // byte 54
    uint16_t teamWordB;
    uint8_t lineRating[4];
    uint8_t rating;
    uint8_t shirtNumbers[19];
    uint8_t codeZ;              // byte 82: default attack mode
    uint8_t isClub;
    uint8_t codeE;              // byte 84: formation code 0..15
    uint8_t codeD;              // byte 85: default style
    uint8_t codeH, codeI, codeF, codeG;
    uint16_t homeKit1, homeKit2;   // byte 90
    uint8_t homeColours[3];
    uint8_t pad97;
    uint16_t awayKit1, awayKit2;
    uint8_t awayColours[3];
    uint8_t squadCount;         // byte 105
    uint16_t squad[19];         // byte 106
    uint16_t statsTotal;
    uint16_t disciplineTotal;
    uint8_t spare;
    uint8_t pad149[3];
    uint32_t budget[4];         // budget and spare words
    uint8_t stadium;            // byte 168
    uint8_t flags[24];
    uint8_t averageRating;      // byte 193
    uint8_t pad194[2];
};
static_assert(sizeof(TeamView) == 196);
static_assert(offsetof(TeamView, id) == 50 && offsetof(TeamView, nationCode) == 54);
static_assert(offsetof(TeamView, codeZ) == 82 && offsetof(TeamView, codeE) == 84 &&
              offsetof(TeamView, codeD) == 85);
static_assert(offsetof(TeamView, homeKit1) == 90 && offsetof(TeamView, awayKit2) == 100);
static_assert(offsetof(TeamView, squadCount) == 105 && offsetof(TeamView, squad) == 106);
static_assert(offsetof(TeamView, stadium) == 168 && offsetof(TeamView, averageRating) == 193);

// One player (70 bytes).  Attributes a0..a16 are 0..15.
struct PlayerView {
    uint16_t id;                // database id
    uint16_t nameSpeech;
    uint16_t nationality;
    uint8_t codeK;
    uint8_t codeL;              // byte 7: a rating the match copies
    uint8_t codeM, codeN;
    uint8_t codeQ;              // byte 10: ranks substitutes and slot candidates
    uint8_t unavailable;        // byte 11: non-zero = not available as a substitute
    uint16_t attributeTotal;
    uint8_t basePosition;
    uint8_t c[7];               // coded values c1..c7
    uint8_t position;           // byte 22: bits 0..4 the position code 0..16
    uint8_t attributes[17];     // bytes 23..39
    uint8_t shirtNumber;        // byte 40
    char surname[18];           // byte 41
    char initial;
    uint8_t playerFlag;
    uint8_t pad61;
    uint16_t fee;
    uint8_t spare;
    uint8_t altPosition;
    uint8_t altPosition2;
    uint8_t spare2;
    uint8_t tail[2];
};
static_assert(sizeof(PlayerView) == 70);
static_assert(offsetof(PlayerView, codeQ) == 10 && offsetof(PlayerView, unavailable) == 11);
static_assert(offsetof(PlayerView, position) == 22 && offsetof(PlayerView, attributes) == 23);
static_assert(offsetof(PlayerView, shirtNumber) == 40 && offsetof(PlayerView, surname) == 41);

// Byte n of a player view (0 past its end): the match names its ratings by
// their place in the record.
inline uint8_t PV_byte(const PlayerView* v, int n)
{
    if (!v || n < 0 || n >= (int)sizeof(PlayerView))
        return 0;
    return reinterpret_cast<const uint8_t*>(v)[n];
}
// The position code 0..16 a player suits (31 for a corrupt byte).
inline int PV_position(const PlayerView* v) { return v ? v->position & 31 : 0; }

// A player's competition statistics (22 bytes).
struct PlayerStatsView {
    uint16_t id;
    uint16_t team;
    uint16_t count;
    uint8_t discipline;         // yellow cards + 2 x red cards
    uint8_t yellowCards;
    uint8_t redCards;
    uint8_t banned;
    uint8_t suspension;         // byte 10
    uint8_t injury;             // byte 11
    uint16_t firstCount;
    uint16_t spare;
    uint16_t thirdCount;
    uint16_t secondCount;
    uint8_t ratingChar;         // byte 20: '?' minus the rating nibble
    uint8_t spare2;
};
static_assert(sizeof(PlayerStatsView) == 22);
static_assert(offsetof(PlayerStatsView, suspension) == 10 && offsetof(PlayerStatsView, injury) == 11 &&
              offsetof(PlayerStatsView, ratingChar) == 20);

// One place of a formation sheet: used flag, personal offsets, player.
struct SheetPlace {
    uint8_t used;
    int8_t x, y;                // personal offsets -32..31
    uint8_t spare;
    uint16_t member;            // player id, or squad index inside the match
};
static_assert(sizeof(SheetPlace) == 6);

// One formation sheet (122 bytes): style, the 18 shape bytes, 17 places.
struct FormationSheet {
    uint8_t style;
    uint8_t counts[5];          // goalkeeper, sweeper, defence, midfield, attack
    uint8_t switchA, switchB;
    uint8_t setting;
    uint8_t settings3[3];
    uint8_t settings7[7];
    uint8_t spare;
    SheetPlace places[17];
};
static_assert(sizeof(FormationSheet) == 122 && offsetof(FormationSheet, places) == 20);

// Takers among the nine roles.
enum : int { ROLE_CORNERA = 0, ROLE_CORNERB = 1, ROLE_FREEKICK = 2, ROLE_PENALTY = 3, ROLE_SHOOTOUT = 4 };

// A team's tactics and line-up (396 bytes).
struct TeamSheet {
    uint16_t teamId;
    uint8_t converted;          // byte 2: set once ids became squad indices
    uint8_t formationSize;      // byte 3: players of the current sheet
    uint8_t currentSheet;       // byte 4: 0..2
    uint8_t tacticFlag;
    uint8_t tactics[4];
    FormationSheet sheets[3];   // byte 10
    uint16_t roles[9];          // byte 376: corner A, corner B, free kick, penalty, five shoot-out takers
    uint16_t leftOut;           // byte 394
};
static_assert(sizeof(TeamSheet) == 396);
static_assert(offsetof(TeamSheet, sheets) == 10 && offsetof(TeamSheet, roles) == 376 &&
              offsetof(TeamSheet, leftOut) == 394);
