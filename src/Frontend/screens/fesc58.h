// A running season's hubs.  SC58, the next match: starts the season on
// its first entry, shows the fixture (both names and badges, the
// competition's name) and leads to the match and the season's screens;
// it asks whether to save after a set-up and before the main menu.  SC59,
// the user teams: one at a time (name, badge, rating), switched with the
// switcher's arrows, B going back to the team shown when it was pressed.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC58(ScreenState* screen, int message, uint32_t parameter);
int FESC59(ScreenState* screen, int message, uint32_t parameter);

// What the hubs share with SC07: the competition's options mirrored in
// its state block once it is started; the question after a set-up (444,
// a yes saves); the way to the main menu (the question given, then 444).
void HUB_mirrorOptions(int modeSettings);
void HUB_askAfterSetup();
int HUB_leaveForMenu(ScreenState* screen, uint32_t next, int question, uint32_t highlighted);
// The current fixture's teams (0 when there is none).
void HUB_fixtureTeams(int* home, int* away);
