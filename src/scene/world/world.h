// The match world: the one scene object of a match.  It owns everything
// the match draws in 3D (stadium sections read from the stadium file, the
// pitch ground and its texture, sky, markings, goal frames, corner flags,
// trophy, ball, floodlights and flares) and the score board; the match
// session creates it last of the match's presentation objects and frees it
// last.  Scene coordinates are pitch units (1/48 yard): x across, y up, z
// along the pitch, the centre spot at the origin.
//
//     MatchWorld* world = static_cast<MatchWorld*>(ARENA_alloc(sizeof(MatchWorld), ...));
//     WORLD_create(world, font);
//     WORLD_updateNets(world);           // every game step
//     WORLD_draw(world);                 // every drawn frame
//     WORLD_destroy(world);              // then the session frees the block
//
// Game thread only.
#pragma once
#include <cstdint>

#include "scene/effects/weather.h"   // StadiumLight
#include "scene/meshes/ground.h"
#include "scene/overlay/textovl.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/players/matchplayers.h"
#include "system/cpuinfo.h"

class Object3D;
class StadiumMesh;
struct GameFont;
struct PitchLines;
struct ScreenQuad;
struct TextureBank;
struct TextureBankList;
struct KitManager;
struct GoalStar;
struct GoalNet;

constexpr int32_t WORLD_SECTIONS = 9;
constexpr int32_t WORLD_BOXES = 7;
constexpr int32_t WORLD_STADIUMROWS = 32;
constexpr int32_t WORLD_TEAMROWS = 90;
constexpr int32_t WORLD_NIGHT = 2;


struct MatchWorld {
    uint32_t cycleStamp;
    uint32_t hasCycleCounter;
    CCpuInfo cpu;
    uint32_t cyclesPerMs;
    R3DTransform camera;
    TextureBank* pitchBank;
    TextureBankList* miscBanks;
    TextureBankList* stadiumBanks;
    GroundPlane ground;                   // bounds[0]: ground rectangle, bounds[1]: light-map range
    StadiumMesh* sections[WORLD_SECTIONS];
    uint32_t sectionRecords[WORLD_SECTIONS][4];
    uint32_t sectionVisible[8];           // sections 1 to 8
    TextureBankList* lightMapBanks;
    uint32_t standTint, lightMapTint, baseTint;
    uint32_t dayNight;
    int32_t lightCount;
    StadiumLight* lights;
    int32_t flareCount;
    StadiumLight* flares;
    TextureBank* skyBank;
    Object3D* skyDome;
    TextureBankList* cupBanks;
    Object3D* cup;
    KitManager* kits;
    MatchPlayers players;
    // The weather is the program's one WeatherEffect (weather.h).
    TextOverlay overlay;                  // the big caption letters
    Object3D* cornerFlags[4];
    Object3D* netFrames[2];               // the -z goal, then the +z goal
    Object3D* ball;
    GoalStar* goalStar;                   // the goal celebration and the player markers
    uint8_t showScoreboard;
    float frameRate;
    ScreenQuad** scoreboard;              // seven boxes
    PitchLines* pitchLines;
};

// Base names of stadium files under "artingame\stads\".
extern const char* const WORLD_stadiumByNumber[WORLD_STADIUMROWS];
extern const char* const WORLD_stadiumByTeam[WORLD_TEAMROWS];

// The stadium's base path ("artingame\stads\" + name) for the match
// settings, the command file's "STADIUM:" and the home team id.  Values
// outside a table use its "GENERIC1" row.
void WORLD_stadiumPath(char* out, int32_t size);
// The trophy on show: its base path without extension, or null.
const char* WORLD_trophy();

MatchWorld* WORLD_create(MatchWorld* world, GameFont* font);
void WORLD_destroy(MatchWorld* world);
void WORLD_draw(MatchWorld* world);
void WORLD_updateNets(MatchWorld* world);
void WORLD_showMessageScreen(const char* text);
bool WORLD_groundLight(float x, float z, int32_t* rgb);

// Steps of creation.
void WORLD_loadSky(MatchWorld* world);
// The stadium file into the ground, the sections and the light lists.  A
// missing, short or bad file returns false with a message naming it (when
// present) and leaves nothing of it.
bool WORLD_readStadium(MatchWorld* world, const char* path);
void WORLD_placeLights(MatchWorld* world, float a, float b, float c);
void WORLD_placeFlares(MatchWorld* world, float a, float b, float c);

// Drawing steps.
void WORLD_drawStadiumHardware(MatchWorld* world);
void WORLD_drawStadiumSoftware(MatchWorld* world);

// The clock and score display.
void WORLD_setTeamNames(int32_t homeId, int32_t awayId);
void WORLD_upperCase(char* text);
int32_t WORLD_clockTime();
void WORLD_drawClock(MatchWorld* world);
void WORLD_drawScoreboard(MatchWorld* world);
// The board's text scale across for a name in a box 'boxWidth' wide: 0.95,
// or narrower when the name would not fit (a long name ran over the score
// beside it).
float WORLD_nameScale(const GameFont* font, const char* text, int32_t boxWidth);
// The names and the home id kept by WORLD_setTeamNames.
const char* WORLD_homeName();
const char* WORLD_awayName();
int32_t WORLD_homeId();
void WORLD_setHomeId(int32_t id);
int32_t WORLD_addedTime();
// The goal nets: 0 at the -z goal, 1 at the +z goal (null without a world).
GoalNet* WORLD_net(int32_t goal);
// The game font the latest WORLD_create kept.
GameFont* WORLD_font();
// The session's forms: the block from the game arena and the world made in
// it (null when the arena is full); destroyed and given back; the live-play
// flag (the score board shows in live play); the last frame's rate.
MatchWorld* WORLD_new(GameFont* font);
void WORLD_delete(MatchWorld* world);
void WORLD_setLive(MatchWorld* world, int on);
void WORLD_setFrameRate(MatchWorld* world, float rate);
// The two score counters the score board shows (goals of team 0, of team 1).
void WORLD_scorePair(const MatchWorld* world, int32_t score[2]);
// Milliseconds since the previous call (the end banner's steps), on the
// world's timing record; 0 when the record has no rate.
uint32_t WORLD_bannerms(MatchWorld* world);
// The block of the latest world (null when none): the session's view.
MatchWorld* WORLD_current();
