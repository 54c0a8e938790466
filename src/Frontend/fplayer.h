// Small 2D portraits of players for the statistics pages: a head built
// from layered shapes of "FPlayer2D\HEAD.fsh" (background, face, beard,
// hair) picked by the player's appearance bytes, with his team's kit on
// top.  A portrait is composed once into a 32-bit image when its player
// changes; the object showing it (draw kind 7) blends that image each
// frame.
//
//     FPLAYER_create(2);                      // head bank, two blank images
//     FPLAYER_bindObject(FEOBJ_findObject(FEOBJ_id("TN00")), 0);
//     FPLAYER_setTeam(&homeTeam, 0);          // loads the team's kit file
//     FPLAYER_setPlayer(0, &player, 0);       // composes slot 0
//     ...
//     FPLAYER_destroy();
#pragma once
#include <cstdint>

#include "7limra/img.h"
#include "database/fcdbview.h"

struct FeObject;

// One portrait.  The team and player are kept as copies, so the caller's
// views may go away after the call.
struct FPLAYER_Player_t {
    int32_t face;               // face shape index, -1 none
    int32_t hair;               // hair shape index, -1 none
    int32_t beard;              // beard shape index, -1 none
    int32_t awayKit;            // 1 for the away kit
    int32_t keeper;             // 1 for the goalkeeper's kit
    int32_t hasTeam, hasPlayer;
    TeamView team;
    PlayerView player;
    Image32 image;              // the composed portrait, the size of "BA01"
    void* kitBank;              // the team's kit file, null when it has none
    uint32_t object;            // id of the object showing it; 0 none
    uint32_t composed;          // times the portrait was composed
};

struct FPLAYER_Data_t {
    int32_t count;
    int32_t background;         // variant: 0 is shape "BA01"
    FPLAYER_Player_t* portraits;
    void* headBank;             // null when "HEAD.fsh" is missing or damaged
};
// The live portraits (one set at a time); null when none.
extern FPLAYER_Data_t* FPLAYER_data;

constexpr uint8_t FPLAYER_DRAWKIND = 7;
// The kit files' team table: a team id's kit file number is its 1-based
// place here; ids not in it take the plain kit "0080".
constexpr int FPLAYER_KITTABLE = 96, FPLAYER_PLAINKIT = 80;
// The sample league's teams 1-68 have kits of their own; the rest of the
// table is free for later teams.
inline constexpr uint16_t FPLAYER_kitTeams[FPLAYER_KITTABLE] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
};
// The portraits' size (shape "BA01" of the sample head bank).
constexpr int FPLAYER_WIDTH = 96, FPLAYER_HEIGHT = 120;

// The head bank and 'count' portraits with the background blended in; 0
// when the memory or the head bank's "BA01" is missing (nothing is kept).
int FPLAYER_create(int count);
void FPLAYER_destroy();
// Keeps the team and loads its kit file (a missing one leaves the kit off).
void FPLAYER_setTeam(const TeamView* team, int slot);
// The object shows the slot's portrait (its draw kind becomes 7).
void FPLAYER_bindObject(FeObject* object, int slot);
// Keeps the player and kit side, composes the portrait, marks the object.
void FPLAYER_setPlayer(int slot, const PlayerView* player, int away);
// Draw kind 7: the portrait bound to the object into the front-end image.
void FPLAYER_draw(FeObject* object);

// The kit file number of a team (custom teams by their base team).
int FPLAYER_kitNumber(int team);
// The layer indices an appearance gives; -1 for none.
int32_t FPLAYER_faceIndex(const PlayerView* player);
int32_t FPLAYER_hairIndex(const PlayerView* player);
int32_t FPLAYER_beardIndex(const PlayerView* player);
// The slot's portrait, null outside 0..count-1 or without portraits.
FPLAYER_Player_t* FPLAYER_portrait(int slot);
