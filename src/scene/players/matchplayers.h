// The match players container: everything needed to draw the 22 players,
// the referee and the ball: the kit and skin texture banks the kit manager
// fills, the player models of every level of detail, one slot per person,
// the shadow texture and the ball with its lighting.
//
//     KitManager kits(&players);  kits.build();      // the banks
//     MATCHPLAYERS_loadModels(&players);             // then the models
//     MATCHPLAYERS_draw(&players, &view, lightCount, lights);   // each frame
//
// Game thread only.
#pragma once
#include <cstdint>

#include "scene/players/plrdraw.h"

class Object3D;
struct TextureBank;

constexpr int32_t MP_SLOTS = 23;          // 0 home keeper, 1..10, 11 away keeper, 12..21, 22 referee
constexpr int32_t MP_REFEREE = 22;

// The kit bank references, in the order the kit manager's list holds them.
enum : int32_t {
    MP_HOMEKIT = 0,
    MP_AWAYKIT = 1,
    MP_HOMEKEEPER = 2,
    MP_AWAYKEEPER = 3,
    MP_REFEREEKIT = 4,
    MP_COMMON = 5,
    MP_KITBANKS = 6,
};

// Model references: low, low again, medium, high, keeper medium, keeper high.
enum : int32_t { MP_LOW, MP_LOW2, MP_MEDIUM, MP_HIGH, MP_KEEPERMEDIUM, MP_KEEPERHIGH, MP_MODELS };

struct MatchPlayers {
    TextureBank* kitBanks[MP_KITBANKS];
    TextureBank* skinBanks[3];            // home outfield, away outfield, referee kit banks
    TextureBank* shadowBank;
    float shadowCorners[4][2];            // "shad": top-left, top-right, bottom-left, bottom-right
    SkinnedPlayerModel* models[MP_MODELS];
    FarPlayerModel* farModel;
    PlayerSlot slots[MP_SLOTS];
    int32_t skinIndex[MP_SLOTS];          // 0..2
    uint32_t highDetail;
    Object3D* ball;
    float* ballNormals;                   // one unit normal a ball vertex
    uint32_t* ballColours;
    int32_t ballVertices;
    // The frame's positions (the world fills them before each draw): x, y,
    // z a slot, and the ball's rotation as a quaternion x, y, z, w.
    int32_t positions[MP_SLOTS][3];
    float ballRotation[4];
    uint32_t dayNight;                    // the world's copy: MP_NIGHT at night
};
constexpr uint32_t MP_NIGHT = 2;

// What the people and the ball drawing share with the rest of the frame.
struct MatchPlayersShared {
    float ballPosition[3];       // set by the world each frame
    float shadowCentre[2];       // the ball shadow's x, z
    uint32_t ballVisible;
    float light[3];              // the main light direction
    float view[3];               // the highlight vector once the ball is lit
    float shadowFactors[2];
};
extern MatchPlayersShared MATCHPLAYERS_shared;

// The processor speed in Hz that chooses high detail (tests replace it).
extern uint64_t (*MATCHPLAYERS_cpuSpeed)();
constexpr uint64_t MP_HIGHDETAILHZ = 233000000;
// The light-map colour under a pitch point (the world sets it; null: none).
extern bool (*MATCHPLAYERS_groundLight)(float x, float z, int32_t* rgb);

// Construction: everything cleared, the card colour reset and the card
// listener on match event 6.
void MATCHPLAYERS_init(MatchPlayers* p);
// Destruction: the listener, the ball arrays and each model freed once.
void MATCHPLAYERS_destroy(MatchPlayers* p);
void MATCHPLAYERS_setShadowBank(MatchPlayers* p, TextureBank* bank);
// The models of every level (after the kit banks are filled) and the slots.
void MATCHPLAYERS_loadModels(MatchPlayers* p);
void MATCHPLAYERS_fillSlots(MatchPlayers* p);
// The ball's unit vertex normals (its faces still held) and colour array.
void MATCHPLAYERS_prepareBall(MatchPlayers* p, Object3D* ball);
// Draws the visible people and the ball in depth order with their shadows:
// the number of entries drawn.  lights: lightCount records of 8 floats.
int32_t MATCHPLAYERS_draw(MatchPlayers* p, const R3DTransform* view, int32_t lightCount, const float* lights);
// A bank's texture level for a distance: 0 below 200, 1 below 700, else 2.
int32_t MATCHPLAYERS_kitLevel(float distance);
// The card colour after a foul's card (event 6).
void MATCHPLAYERS_cardEvent(int id);
// Each entry drawn by the last draw, in order: slot numbers, 23 the ball.
extern int32_t MATCHPLAYERS_order[MP_SLOTS + 1];
