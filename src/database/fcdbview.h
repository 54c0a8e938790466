// Team and player records: the packed records of the database images and
// the edited records of the save file, unpacked into the two views every
// screen and the match read (TeamView, PlayerView); transfers, ratings and
// the kit choice of two teams that meet.
//
// The views are read by byte position elsewhere: their layout is fixed
// (see the static_asserts).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int FCDB_SQUADMAX = 19;          // a team view's squad
constexpr int FCDB_ATTRIBUTES = 17;        // a0..a16
constexpr int FCDB_COLOURMAX = 22;
constexpr int FCDB_STADIUMTEAMS = 88;      // the stadium table covers ids 0..87
constexpr uint32_t FCDB_NOTEAMINDEX = 511; // transfer entry: no team

struct TeamView {
    char name[32];
    char shortCode[6];
    char shortName[11];
    uint16_t id;
    uint16_t nameSpeech;
    uint16_t nationCode;
    uint16_t teamWordB;
    uint8_t lineRating[4];
    uint8_t rating;
    uint8_t shirtNumbers[FCDB_SQUADMAX];
    uint8_t codeZ;
    uint8_t isClub;
    uint8_t codeE, codeD, codeH, codeI, codeF, codeG;
    uint16_t homeKit1, homeKit2;
    uint8_t homeColours[3];
    uint16_t awayKit1, awayKit2;
    uint8_t awayColours[3];
    uint8_t squadCount;
    uint16_t squad[FCDB_SQUADMAX];
    uint16_t statsTotal;
    uint16_t disciplineTotal;
    uint8_t spare;
    uint32_t budget[4];       // budget and spare words; [2] bit 0 is stored by FCDB_putTeam
    uint8_t stadium;          // flag byte 1
    uint8_t flags[24];        // flag bytes 2..25
    uint8_t averageRating;    // written by match preparation
};
static_assert(sizeof(TeamView) == 196);
static_assert(offsetof(TeamView, id) == 50);
static_assert(offsetof(TeamView, nameSpeech) == 52);
static_assert(offsetof(TeamView, nationCode) == 54);
static_assert(offsetof(TeamView, codeZ) == 82);
static_assert(offsetof(TeamView, codeE) == 84);
static_assert(offsetof(TeamView, codeD) == 85);
static_assert(offsetof(TeamView, homeKit1) == 90);
static_assert(offsetof(TeamView, homeKit2) == 92);
static_assert(offsetof(TeamView, awayKit1) == 98);
static_assert(offsetof(TeamView, awayKit2) == 100);
static_assert(offsetof(TeamView, squadCount) == 105);
static_assert(offsetof(TeamView, squad) == 106);
static_assert(offsetof(TeamView, stadium) == 168);
static_assert(offsetof(TeamView, averageRating) == 193);

struct PlayerView {
    uint16_t id;
    uint16_t nameSpeech;
    uint16_t nationality;
    uint8_t codeK, codeL, codeM, codeN, codeQ;
    uint8_t unavailable;      // non-zero: not available as a substitute
    uint16_t attributeTotal;
    uint8_t basePosition;
    uint8_t c1, c2, c3, c4, c5, c6, c7;
    uint8_t position;
    uint8_t attributes[FCDB_ATTRIBUTES];
    uint8_t shirtNumber;
    char surname[18];
    char initial;
    uint8_t playerFlag;
    uint16_t fee;
    uint8_t spare;
    uint8_t altPosition;      // national sides
    uint8_t altPosition2;
    uint8_t altPlayerFlag;    // national sides' first-choice flag; 0 from the database
    uint8_t rating;           // a match player's rating, stored by the match preparation
    uint8_t further;          // not written here
};
static_assert(sizeof(PlayerView) == 70);
static_assert(offsetof(PlayerView, codeL) == 7);
static_assert(offsetof(PlayerView, codeQ) == 10);
static_assert(offsetof(PlayerView, unavailable) == 11);
static_assert(offsetof(PlayerView, attributeTotal) == 12);
static_assert(offsetof(PlayerView, position) == 22);
static_assert(offsetof(PlayerView, attributes) == 23);
static_assert(offsetof(PlayerView, shirtNumber) == 40);
static_assert(offsetof(PlayerView, surname) == 41);
static_assert(offsetof(PlayerView, initial) == 59);
static_assert(offsetof(PlayerView, altPosition) == 65);
static_assert(offsetof(PlayerView, rating) == 68);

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

// The fields of a packed team record, for the image writer and the tests.
struct FcdbTeamFields {
    uint16_t id;
    uint16_t teamWordB;
    uint8_t nationCode;
    uint8_t codeZ, codeD, codeE, codeF, codeG, codeH, codeI;
    uint8_t isClub;
    uint16_t homeKit1, homeKit2, awayKit1, awayKit2;
    uint8_t homeColours[3];
    uint8_t awayColours[3];
    uint8_t nameSpeech;
    uint8_t squadCount;
    uint16_t squad[18];
};
// The fields of a packed player record.
struct FcdbPlayerFields {
    uint16_t id;
    uint16_t nameSpeech;
    uint8_t playerFlag;
    uint8_t position;
    uint8_t codeK, codeL, codeM, codeN, codeQ;
    uint8_t nationality;
    uint8_t initial;
    uint8_t c[7];           // c1..c7
    uint8_t attributes[FCDB_ATTRIBUTES];
    uint8_t shirtNumber;
};
void FCDB_packTeamRecord(const FcdbTeamFields& f, uint8_t* record60);
void FCDB_packPlayerRecord(const FcdbPlayerFields& f, uint8_t* record24);
FcdbTeamFields FCDB_unpackTeamRecord(const uint8_t* record60);
FcdbPlayerFields FCDB_unpackPlayerRecord(const uint8_t* record24);

// ---- Views ----

// 1 and the view filled, 0 when the team is not in the database; a null
// view only tests existence.
int FCDB_getTeam(TeamView* view, int teamId);
// The same without the shirt numbers, ratings, names, stadium and kits
// (left zero): the record's codes and the squad, for a line-up pick, which
// reads nothing else and runs for every side of every simulated match.
int FCDB_getTeamFields(TeamView* view, int teamId);
// The team's squad as FCDB_getTeam gives it (transfers counted), without
// the rest of the view: its size, -1 when the team is not in the database.
int FCDB_getSquad(int teamId, uint16_t squad[FCDB_SQUADMAX]);
// 1 after storing; 0 when the team is missing or the edited table is full.
// Clamps the view's colours and flag byte 21 to 22 in place.
int FCDB_putTeam(TeamView* view, int teamId);
int FCDB_getPlayer(PlayerView* view, int playerId, int unused = 0);
// Clamps the view in place, then stores it in the player's edited record.
int FCDB_putPlayer(PlayerView* view, int playerId);
int FCDB_getPlayerInTeam(PlayerView* view, int playerId, int teamId);
// The same on a team view FCDB_getTeam filled already (a whole squad's
// players without building the team again for each).
int FCDB_getPlayerInTeam(PlayerView* view, int playerId, const TeamView& team);
// The player's position code for that team (club: position; national
// side: altPosition).
int FCDB_getPlayerRole(const PlayerView* player, const TeamView* team);

// Rating in percent, -1 for a null view; with a date (month 0 = January,
// season year 0 or 1) the ten rated attributes grow with the season.
int FCDB_ratePlayer(PlayerView* view, int day, int month, int year);
void FCDB_scaleAttributes(PlayerView* view);
// Index of the team in the teams table, or -1.
int FCDB_teamIndex(int teamId);
int FCDB_stadiumOf(int teamId);

// ---- Transfers ----

// Transfer entry fields.
inline uint32_t FCDB_transferPlayer(uint32_t e) { return e & 0x3FFF; }
inline uint32_t FCDB_transferFrom(uint32_t e) { return (e >> 14) & 511; }
inline uint32_t FCDB_transferTo(uint32_t e) { return (e >> 23) & 511; }

// 0 allowed, 1 refused, 2 the selling squad has 11 or fewer, 3 the buying
// squad has 19.  Team id 0 means none.
int FCDB_checkTransfer(int playerId, int fromTeamId, int toTeamId);
int FCDB_recordTransfer(int playerId, int fromTeamId, int toTeamId);
// Index of the player's entry whose database team (byDatabaseTeam) or
// current team equals teamIndex; -1 when none.
int FCDB_findTransfer(const struct FcdbTable* table, int playerId, int byDatabaseTeam, uint32_t teamIndex);
int FCDB_findTransferOut(int playerId, int teamId);

// ---- Kits ----

struct KitChoice {
    uint32_t choice;     // 0 home, 1 away (outRandom: the random bit)
    uint32_t kit;        // the kit word (outRandom: 0)
};
// Every output is optional.
void FCDB_resolveKitClash(const TeamView* a, const TeamView* b, KitChoice* outA1, KitChoice* outB1,
                          KitChoice* outA2, KitChoice* outB2, KitChoice* outRandom);
int FCDB_coloursClash(int a, int b);
