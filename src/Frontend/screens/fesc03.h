// SC03, the friendly's venue: the ground (one of the grounds of the teams
// of team list 0, shown with its name and its film, or its picture "ST"
// and two digits in the reduced-effects mode or a linked game), and the
// weather, day or night and half length of the working settings, each in
// its pop-up choice list.  The team profile screens show grounds through
// the same routines.
#pragma once
#include <cstdint>

struct FeObject;
struct ScreenState;

int FESC03(ScreenState* screen, int message, uint32_t parameter);

// Ground index by delta (wrapping over team list 0), then the ground's
// team, name and film or picture shown.
void SC03_stepGround(int delta);
// The list buttons from the prefix show the teams of team list 0.
void SC03_fillGroundButtons(const char* prefix);
// The team's ground name in a 32-byte buffer (the team's name when the
// ground has none); null for a team without a ground.
const char* SC03_groundName(int team);
// The main menu forgets the ground chosen here.
void SC03_forgetGround();

// Ground media: films unless the effects are reduced or a link kind is
// chosen, else pictures.
void SC03_chooseMedia();
void SC03_showGround(int team, FeObject* object);
void SC03_playFilm(const char* path, FeObject* object, uint32_t flags);
void SC03_serviceFilm();
void SC03_pauseFilm();
void SC03_releaseGround();

// Kept across visits: the ground index (-1 none), the three choice
// positions (weather, day or night, half length), the film mode (1 films)
// and the picture bank shown (0 none, -1 released).
extern int32_t SC03_rememberedGround;
extern uint32_t SC03_choices[3];
extern uint32_t SC03_filmMode;
extern int64_t SC03_shownBank;

// The screen's ground index while it is entered (-1 otherwise).
int SC03_groundIndex();

// Program start (the tests).
void SC03_reset();
