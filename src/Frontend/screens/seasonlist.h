// What the season lists share (fixtures SC10, tables SC09, the calendar
// SC26, the review SC65): texts written into the season's screen text
// buffer, team names on their slabs, the match-day date line and the way
// back to the competition's hub.
#pragma once
#include <cstdint>

struct FeObject;

// "CN07" from "CN" and 7.
uint32_t SEASONLIST_id(const char* prefix, int n);
// The look of the fixtures and the tables by the screen entry byte: from
// the saved-competition chooser (2) the first line and arrow go and the
// left corner plate shows the arrow mirrored; from a hub the second line
// and arrow go and the right plate shows it.
void SEASONLIST_entryLook(int chooser, uint32_t line0, uint32_t line2, uint32_t arrow0, uint32_t arrow2);
// The two team badges the screen before left shown are hidden (the lists
// sit where they stand); the badges kept for the next screen stay.
void SEASONLIST_hideBadges();
// 1 for one of the running season's user teams.
int SEASONLIST_isUser(int team);
// The formatted text written at the buffer's cursor, which then moves on;
// "" when there is no buffer.
const char* SEASONLIST_text(const char* format, ...);
// The object shows the text (nothing for a missing object).
void SEASONLIST_setText(uint32_t id, const char* text);
// The team's name on the object, its slab "bk01", or "rd01" for a user
// team.
void SEASONLIST_teamName(uint32_t id, int team);
void SEASONLIST_show(uint32_t id, int shown);
// The weekday's name: 144 + weekday, 151 for 0 (Sunday).
int SEASONLIST_weekdayString(int weekday);
// "Sat 14 August 1999": weekday, day, month (0-11), 1999 + season year.
const char* SEASONLIST_dateText(int weekday, int day, int month, int year);
// The competition's name by its kind (102 the league, 103 the national
// cup, 104 the eight-club cup, 105 the tournament, 106 the final; 9 in a
// custom cup); 0 for a kind without one.
int SEASONLIST_kindString(int kind);
// 1 in a custom cup (the game mode or the chosen one).
int SEASONLIST_customCup();
// Back to the hub: SC58, or SC07 in a custom cup.  With 'save' the
// progress is saved first and the season's hub is taken only in a season.
void SEASONLIST_leave(int save);
