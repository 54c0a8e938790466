// The team sheet editor's rules, apart from its objects: the formation's
// line counts, the sheet choice, where the pitch diagram puts its markers,
// which two rows of the line-up may change places, the position offsets
// and the player levels.  Plain functions of plain values, so the screens
// and their tests share them.
#pragma once
#include <cstdint>

#include "database/tmng.h"

// ---- Formation lines ----

enum : int { SC16_DEFENCE = 0, SC16_MIDFIELD = 1, SC16_ATTACK = 2 };

// The counts of a sheet brought into their ranges before anything indexes
// by them: goalkeeper and sweeper 0-1, each line 1-5, eleven in all (the
// attack, then the midfield, then the defence give up the excess).
void SC16_clampCounts(uint8_t counts[5]);
// The model of the current formation sheet, and the sheet's counts and
// switches written back from it ('players' the sheet rows of the list).
TmngFormationModel SC16_loadModel(const FormationSheet& f);
void SC16_storeModel(const TmngFormationModel& m, int players, FormationSheet& f);
// The places a sheet uses after its counts changed (the used flags set
// again from the counts), its players kept in formation order.
void SC16_replacePlayers(FormationSheet& f);
// The count a line may reach before a press lowers it: the outfield
// counts less two, at most 5.
int SC16_lineLimit(const FormationSheet& f);
// One press on a line: at the limit lowered four times, else raised once,
// each step moving one player to or from a neighbour line.  1 when a
// count changed.
int SC16_pressLine(TmngFormationModel& m, int line, int limit);

// ---- Sheet choice ----

// Outside a match: the tactic value that follows (0, 1 -> 3; 2 -> 1;
// 3, 4 -> 2) and the text shown for a value.
int SC16_nextTactic(int tactic);
int SC16_tacticText(int tactic);
// In a match: the choice byte (0-2) a tactic value gives, whether a sheet's
// tactic value answers a choice, and the choice's text.
int SC16_choiceOfTactic(int tactic);
int SC16_tacticFitsChoice(int tactic, int choice);
int SC16_choiceText(int choice);

// ---- Pitch diagram ----

constexpr int SC16_MARKERS = 11;
struct Sc16Marker {
    int32_t lateral;            // 16.16, -1..1 across
    int32_t depth;              // 16.16, 0 at the own goal
    int place;                  // the sheet place it stands for
};
// The markers of a formation sheet in formation order, goalkeeper first,
// depths stretched by 1 + k/16; their number.
int SC16_diagram(const FormationSheet& f, int k, Sc16Marker out[SC16_MARKERS]);

// ---- Line-up exchanges ----

// Row status bits as the line-up reads them.
enum : uint16_t {
    SC16_PICKED = 1u << 0, SC16_SUB = 1u << 1, SC16_INJURED = 1u << 2, SC16_BANNED = 1u << 3,
    SC16_BANNED2 = 1u << 4, SC16_RESERVE = 1u << 5, SC16_GONE = 1u << 6, SC16_WASPICKED = 1u << 7,
    SC16_WASBENCH = 1u << 8,
};
// Outside a match: 0 when the kept row K and the pressed row P may
// exchange (sheet: whether each stands on a sheet place), else the string
// that refuses it (454).
int SC16_refuseOutside(uint16_t k, bool kSheet, uint16_t p, bool pSheet);
// The flags two rows take on exchanging their roles (picked, substitute,
// reserve).
void SC16_exchangeRoles(uint16_t& a, uint16_t& b);
// In a match, before the match's own rules: 454 for a banned or injured
// pressed row (off the sheet), 1148 when a bench row is in it and no
// substitution is left, else 0.
int SC16_refuseInMatch(uint16_t p, bool pSheet, bool kSheet, int subsLeft);
// The string the match's refusal 2-4 shows (0 for none).
int SC16_matchRefusal(int answer);
// A substitute going on for a picked player: the substitutions left after
// it (one more when it undoes an exchange of this visit), or -1 when none
// is left.
int SC16_useSubstitution(uint16_t goingOn, uint16_t goingOff, int subsLeft);

// The fitness text of a stamina or fitness byte (0-63), or 100 without one.
void SC16_fitnessText(int value, char out[4]);
// The bench: up to seven entries (row, role), the first six in ascending
// role order, the seventh kept last; empty entries (65535) behind.
constexpr int SC16_BENCH = 7;
void SC16_sortBench(uint16_t rows[SC16_BENCH], uint16_t roles[SC16_BENCH]);

// ---- Positions and levels ----

constexpr int SC16_OFFSETMAX = 31;
// One pad step (dx, dy each -1, 0, 1) of an offset pair, clamped.
void SC16_stepOffset(int8_t& x, int8_t& y, int dx, int dy);
// The offsets from the cursor's distance to the ring's centre.
void SC16_mouseOffset(int dx, int dy, int8_t& x, int8_t& y);
// A level 0-5 one step up (+1) or down (-1); the digit its marker shows.
int SC16_stepLevel(int level, int step);
int SC16_levelDigit(int level);
// The pad message a vertical mouse movement of a tick stands for while a
// level is edited (down more than a pixel raises it), 0 for none.
int SC16_levelDrag(int dy);
