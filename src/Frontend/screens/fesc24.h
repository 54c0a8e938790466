// SC24, a user's career record: matches and results, goals, clean sheets,
// cards, the fastest and longest goals with their scorers and teams, the
// biggest win, the minutes played, the season points and the trophies.
// The user panel chooses whose record shows.
#pragma once
#include <cstdint>

struct ScreenState;
struct UserProfile;

int FESC24(ScreenState* screen, int message, uint32_t parameter);

// The figures as the screen writes them.
// Seconds as "m:ss", "0:00" for none.
void SC24_goalTime(char* out, int size, int seconds);
// Minutes as "h:mm".
void SC24_minutes(char* out, int size, uint32_t minutes);
// Yards as "n YDS", or in German metres "n MTR" (0.914 in 16.16, rounded).
void SC24_distance(char* out, int size, int yards, int german);
// "J.Smith", or the surname alone when the initial is blank; empty when
// there is no surname.
void SC24_scorer(char* out, int size, char initial, const char* surname, int surnameSize);

// The slot shown (-1 while the screen is not shown).
int SC24_shownSlot();
