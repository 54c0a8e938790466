// SC02, the friendly's team choice: one button a side (BT01 home, BT02
// away) with the team's turning badge (BD01, BD02), name and rating (SR01,
// SR02).  Left and right step a side through the cycle list; A opens the
// team list ("TN01".."TN24") on the side's team, where browsing shows the
// name and rating at once and confirming also loads the badges; B goes
// back to the team the button had.  In the competition modes the screen
// shows the current fixture's teams.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC02(ScreenState* screen, int message, uint32_t parameter);

// Moves a side through the cycle list by delta (wrapping), turns its badge,
// and shows the new team's name on the button and its rating.
void SC02_changeTeam(uint32_t button, int side, int delta);
// The team list's buttons from the prefix ("TN"): the 20 teams of team
// list 0, then the custom teams on the extra buttons; unused extra
// buttons are hidden and unlinked.
void SC02_fillTeamButtons(const char* prefix);
// The side's four frame objects on ("yw01") or off ("bk01").
void SC02_setSideFrames(int side, int on);

// The chosen pair (home, away) as the screen left it.
extern uint16_t SC02_chosen[2];
// A linked game's remembered pair: set when the screen is left forwards,
// used and cleared at the next entry.
extern uint32_t SC02_netRemembered;
extern uint16_t SC02_netTeams[2];
// The custom team exchange between linked machines (home, away in; the
// ids the machines install them under out).  Null: the exchange is not
// there and the ids stay as chosen.
extern void (*SC02_importCustomTeams)(uint16_t* home, uint16_t* away);

// Program start (the tests).
void SC02_reset();
