// Team sheets and the automatic line-up: a formation with the players on
// its places, the set-piece takers and other roles, and the squad player
// left out of the match squad; built from a team's packed sheet or its
// default formation, its squad and its players' fitness and suspensions.
//
// Places and position codes share one numbering: 0 goalkeeper, 1 sweeper,
// 2-6 defence, 7-11 midfield, 12-16 attack, each row from one wing to the
// other.
#pragma once
#include <cstddef>
#include <cstdint>

struct TeamView;

constexpr int TMNG_PLACES = 17;
constexpr int TMNG_ROLES = 9;
constexpr int TMNG_FORMATIONS = 15;
// Entries of TeamSheet::roles.
enum : int { ROLE_CORNERA = 0, ROLE_CORNERB = 1, ROLE_FREEKICK = 2, ROLE_PENALTY = 3, ROLE_SHOOTOUT = 4 };

struct FormationPlace {
    uint8_t used;
    int8_t x;             // -32..31
    int8_t y;
    uint8_t spare;
    uint16_t playerId;    // 0 empty (match squad index in a match's sheet)
};
static_assert(sizeof(FormationPlace) == 6);

struct FormationSheet {
    uint8_t style;        // 0-4
    uint8_t counts[5];    // goalkeeper, sweeper, defence, midfield, attack
    uint8_t switchA;
    uint8_t switchB;
    uint8_t setting;      // 0-3
    uint8_t settings3[3]; // 0-15
    uint8_t settings7[7]; // 0-15
    uint8_t spare;
    FormationPlace places[TMNG_PLACES];
};
static_assert(sizeof(FormationSheet) == 122);
static_assert(offsetof(FormationSheet, places) == 20);

struct TeamSheet {
    uint16_t teamId;
    uint8_t converted;       // set once ids became squad indices (a match's sheet)
    uint8_t formationSize;   // used places of the current sheet
    uint8_t currentSheet;    // 0-2
    uint8_t tacticFlag;
    uint8_t tactics[4];
    FormationSheet sheets[3];
    uint16_t roles[TMNG_ROLES];   // corner A, corner B, free kick, penalty, five shoot-out takers
    uint16_t leftOut;
};
static_assert(sizeof(TeamSheet) == 396);
static_assert(offsetof(TeamSheet, formationSize) == 3);
static_assert(offsetof(TeamSheet, currentSheet) == 4);
static_assert(offsetof(TeamSheet, sheets) == 10);
static_assert(offsetof(TeamSheet, roles) == 376);
static_assert(offsetof(TeamSheet, leftOut) == 394);

// The packed form: sixteen little-endian u32 words, the record of the
// team-sheet table and of the save file.
struct PackedTeamSheet {
    uint8_t bytes[64];
};
static_assert(sizeof(PackedTeamSheet) == 64);

struct LineupCandidate {
    uint16_t id;
    uint8_t codeQ;
    uint8_t position;
    uint8_t secondKey;    // the position, or the place held on the saved sheet
    uint8_t spare;
    uint8_t a10;
    uint8_t a11;
    uint8_t injured;
    uint8_t suspended;
    uint8_t taken;
    uint8_t placed;
    uint8_t key;
    uint8_t firstChoice;
};

enum : int { TMNG_POSITIONMODE = 0, TMNG_KEEPMODE = 1 };

// Default formations by team code E: five counts, then thirteen settings.
extern const uint8_t TMNG_formations[TMNG_FORMATIONS][18];

// Sets the used flags from the counts; the formation size.
int TMNG_setRowFlags(const uint8_t counts[5], FormationPlace places[TMNG_PLACES]);
// Candidates from the team's squad, in squad order; their number.
int TMNG_listCandidates(const TeamView& team, LineupCandidate* out);
void TMNG_fillPlaces(int keyMode, LineupCandidate* candidates, int count, FormationSheet* sheet);
void TMNG_chooseRoles(TeamSheet* sheet, const LineupCandidate* candidates, int count, int smallSide);

// 1 after filling the sheet, 0 when the team does not exist.  smallSide
// makes a side of 5 players, else 11.
int TMNG_autoPickTeam(TeamSheet* sheet, int teamId, int smallSide);
int TMNG_autoPickGuarded(TeamSheet* sheet, int teamId, int smallSide, int sheetNumber);
// 1 after normalising and packing into the team-sheet table; 0 when the
// team does not exist, its id does not fit the 7-bit key, or the table is
// full.
int TMNG_packTeamSheet(TeamSheet* sheet, int teamId);
int TMNG_packGuarded(TeamSheet* sheet, int teamId, int sheetNumber);
void TMNG_normaliseSheet(TeamSheet* sheet);
// Formation sheet 0 of the sheet in packed form, and back.
void TMNG_pack(const TeamSheet* sheet, int teamId, PackedTeamSheet* out);
void TMNG_unpack(const PackedTeamSheet* in, int teamId, TeamSheet* sheet);
int TMNG_isInMatchSquad(int playerId, const TeamSheet* sheet);
