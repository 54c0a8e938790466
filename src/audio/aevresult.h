// The commentary around the play: the introduction before kick-off, the
// line at each kick-off, the score line after goals, the quiet-game and
// weather remarks, the shoot-out calls, and at each period end the
// half-time score, the result and the title or trophy.  The commentary is
// also played louder from each period end until shortly after the next
// kick-off.
//
// Progress through a period is counted in parts of 2700 (0 when the period
// has no length).
#pragma once
#include <cstdint>

struct PlayerRecord;

constexpr int AEV_PREMATCHSLOTS = 8;
// Outcomes of the last shoot-out kick, for the end-of-shoot-out line.
enum : uint8_t { SHOOTOUT_NONE = 0, SHOOTOUT_GOAL = 1, SHOOTOUT_SAVED = 2, SHOOTOUT_MISSED = 3 };

struct ResultState {
    int16_t prematch[AEV_PREMATCHSLOTS];   // speech events, -1 none
    uint8_t contextByte[2];            // from the front end, by team
    uint8_t nextByte;                  // the ring's next entry
    uint32_t scorelineDue;
    int32_t scorelineLow;              // the lower score at the last score line
    uint8_t quietDone, weatherDone;    // this period
    uint32_t weatherTick;              // when the weather's gap last passed
    int32_t shootoutRound;             // last announced, -1 none
    uint8_t shootoutOutcome;
    uint8_t savedOption;               // the commentary volume before the boost
};
extern ResultState aevresult;

// The competition of the match: 0 league, 1..4 the cup kinds, 5 none.
int AEV_competitioncontext();
// Progress through the running period, 0..2700.
int32_t AEV_progress();
// The two scores, higher first.
void AEV_sortedscore(int32_t* high, int32_t* low);
// Whether both teams have enough players to go on.
bool AEV_enoughplayers();

// Resets with the engine (the context bytes stay: the front end stores them
// before the match).
void AEV_resultreset();
// The period's flags, at each period start.
void AEV_resultperiod();

void AEV_setbeforematchbyte(int value);
// The introduction, and the tail after the names are loaded; the set-up
// calls both (AEV_prematch).
void AEV_beforematch();
void AEV_prematchtail();
void AEV_prematch();
// Fills the pre-match record from the settings and both teams.
void AEV_fillprematch();

// The player AI at a kick-off.
void AEV_kickoffcomment();
// The timer 45 ticks into each period.
int AEV_volumesync();
// The match rules at the end of each period.
void AEV_periodend();
// The result line, the title or the trophy.
void AEV_resultcomment();
void AEV_shootoutending(bool crowd);

// The goal comment asks for a score line.
void AEV_schedulescoreline();
// Each tick: the score line when it is due, the quiet game and the weather.
void AEV_resulttick();
// A shoot-out kick is taken by `taker`.
void AEV_shootoutkickline(PlayerRecord* taker);

// 0 the first team leads, 1 the second, 2 level (shoot-out goals in a
// shoot-out period).
int AEV_leadingteam();

// The choice tables (data, tested against their ranges).
struct TeamLines {
    int16_t first[2];                  // by context byte
    int16_t second[2];
};
extern const TeamLines AEV_teamlines[20];
extern const int16_t AEV_homegrounds[113];
// Offsets of team ids 1..20 in the title and trophy blocks.
extern const uint8_t AEV_titleoffsets[20];
// The shoot-out score lines by (higher, lower) score, 0..5 each; 0 none.
extern const int16_t AEV_shootoutlines[6][6];
// The opening, occasion and occasion follow-up by context and stage
// class (0 early, 1 semi-finals and play-offs, 2 final) and leg.
struct OpeningLines {
    int16_t opening;                   // slot 0
    int16_t occasion;                  // slot 1, -1 none
    int16_t occasion2, followup;       // slots 6 and 7, -1: the weather's
};
extern const OpeningLines AEV_openings[6][3][2];
