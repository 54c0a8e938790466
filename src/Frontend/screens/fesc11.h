// The player development screen of a season (SC11): each user team's
// points account is spent on raising its players' ten shown attributes,
// 5, 10 or 15 points a step by the attribute's level; lowering a raised
// attribute gives the same back, never below the value at entry.  Kept
// changes are written as the players' 4-bit gains in the season record.
// The points accounts are the season record's user-team list; the transfer
// screen spends them too.
#pragma once
#include <cstddef>
#include <cstdint>

struct FeObject;
struct ScreenState;

int FESC11(ScreenState* screen, int message, uint32_t parameter);

constexpr int SC11_ATTRIBUTES = 10;
constexpr int SC11_ROWS = 10;
constexpr int SC11_PLAYERS = 19;
constexpr int SC11_LASTINDEX = 17;      // the cursor's last player index
constexpr uint16_t SC11_CHANGED = 0x1234;
// The largest balance an account holds (the screens keep it as i16).
constexpr int SC11_POINTSMAX = 32767;

// The shown attributes in row order: bytes of PlayerView::attributes.
extern const uint8_t SC11_ATTRIBUTEBYTES[SC11_ATTRIBUTES];

// The cost of one step from 'value' (delta +1 up, -1 down): 5, 10 or 15.
int SC11_stepCost(int value, int delta);
// (sum of the ten x 100) / 150 on 16 bits: 100 for fifteen in all.
int SC11_rateAttributes(const uint8_t attributes[SC11_ATTRIBUTES]);
// Gain k of a gains record (row order, low nibble first).
int SC11_gainOf(const uint8_t gains[5], int k);
void SC11_setGain(uint8_t gains[5], int k, int value);

// The season record's points accounts.  Index in the user-team list, 65535
// when absent; points, -1 when absent; 0 after storing (clamped to
// 0..SC11_POINTSMAX), -1 when absent.
int SC11_findUserTeam(int team);
int SC11_getTeamPoints(int team);
int SC11_setTeamPoints(int team, int points);

// 0 refused, 1 done, 2 not enough points: attribute row "rk0n", "LP0n" or
// "RP0n" of the edited player changed by delta (the screen must be in
// its editing mode).
int SC11_changeAttribute(uint32_t object, int delta);

// The screen's state the tests read: mode (0 team level, 1 list, 2
// editing), the focused team index and player index, the attributes of
// the player in focus, the current team's points.
struct Sc11View {
    int mode;
    int team;
    int player;
    int row;
    int points;
    int shownPoints;
    int flashing;
    int playerId;
    uint8_t attributes[SC11_ATTRIBUTES];
    uint8_t entry[SC11_ATTRIBUTES];
};
// 0 while the screen has no locals.
int SC11_view(Sc11View* out);

// ---- What the squad screens share (the transfer screen's lists too) ----

FeObject* SC11_object(const char* name);
// The prefix's two letters and the number's two digits ("pr", 7: "pr07").
FeObject* SC11_numbered(const char* prefix, int n);
void SC11_setText(FeObject* o, const char* text);
void SC11_setShape(FeObject* o, const char* shape);
void SC11_show(FeObject* o, int on);
// The number of "pfNN" (prefix pf) within first..last, else -1.
int SC11_rowNumber(uint32_t id, const char* prefix, int first, int last);
// 0 goalkeepers, 1 codes 1..6, 2 codes 7..11, 3 the rest.
int SC11_positionGroup(int code);
// "I.Surname", or the surname alone when the initial is blank.
void SC11_playerName(char* out, size_t size, char initial, const char* surname);
// The group's position string and icon.
void SC11_showPosition(FeObject* o, int code);
// A list row's marker: pulsing at full opacity, or still at half.
void SC11_markRow(const char* prefix, int number, int on);
// A row being dealt with ("yw01", glow "BLAK") or back to normal.
void SC11_rowLook(uint32_t row, bool marked);
// Squad row r (0..9): "bk" r+1 the name, "pr" r+11 the shirt number, "pr"
// r+1 the rating, "PI" r+1 the position, shown only with a player there.
// The number texts are written into the caller's buffers, which the
// objects keep showing.
void SC11_fillSquadRow(int r, bool there, const char* name, unsigned shirt, unsigned rating, int position,
                       char shirtText[4], char ratingText[4]);
// A list's cursor row and index moved together by delta, the row held to
// 0..lastRow and the index to 0..lastIndex; the up or down arrow plays
// when the row meets its edge.  False (nothing moved) when both are held.
bool SC11_scrollList(int16_t* row, int16_t* index, int delta, int lastRow, int lastIndex, const char* up,
                     const char* down);
// The three pieces of a cursor bar, "SL" first..first+2: placed at y =
// row * step + the anchor's y - offset, shown or hidden.
void SC11_placeBar(int first, int row, int step, const char* anchor, int offset);
void SC11_showBar(int first, int on);
// A list's pulsing row marker ("prefix" and the row + first), -1 in
// 'flashing' when none: stopped; started on the cursor row once the list
// has rested since its last move.
void SC11_stopMarker(const char* prefix, int first, int32_t* flashing);
void SC11_startMarker(const char* prefix, int first, int row, const uint16_t stamps[2], int32_t* flashing);
// One user team: the selector is taken out of reach (links to it lead on
// to Back, Back's to the first row), its five decorations go and the
// plate shows one team.
void SC11_takeOutSelector(const char* selector, const char* plate, const char* const hidden[5]);
