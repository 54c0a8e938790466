// SC42, the team profile: the focused team's name, badge, rating and
// ground (its film, or its picture), its best rated player and the
// average rating of each line of the squad.  Entered from the set-up of a
// season or custom cup it shows raw ratings; B returns where it came from.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC42(ScreenState* screen, int message, uint32_t parameter);

// The average rating of a position group (0 keepers .. 3 attack) while the
// screen shows, 0 for a group without players; -1 when not shown.
int SC42_average(int group);
