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
};
