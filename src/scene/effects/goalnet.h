// Goal nets: a cloth of 38 x 9 points hung on each goal frame, pinned along
// the back bars and the ground, settled once at creation and then frozen.
// When the ball reaches the netting from inside the goal (or pushes into it
// from outside), a patch round the nearest point is pushed out past the
// ball and the cloth is simulated for 100 game steps.
//
//     GoalNet* net = GoalNet::make();
//     net->create(20.0f, 0.04f, 0.85f, 0.04f, -1.0f, miscBank);   // 1000 settling steps
//     net->touch(previousBall, ball);    // every drawn frame
//     net->step();                       // every game step
//     net->draw(&camera);
//     GoalNet::release(net);
//
// Each net projects into a vertex array of its own.  Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex
#include "scene/pipeline/r3dmath.h"

struct TextureBank;

constexpr int32_t GOALNET_COLUMNS = 38;
constexpr int32_t GOALNET_ROWS = 9;
constexpr int32_t GOALNET_POINTS = GOALNET_COLUMNS * GOALNET_ROWS;   // 342
constexpr int32_t GOALNET_INDICES = 1776;
constexpr int32_t GOALNET_SETTLE = 1000;   // steps at creation
constexpr int32_t GOALNET_CONTACT = 100;   // steps after a contact
constexpr float GOALNET_FLOOR = 0.3f;

struct GoalNet {
    float* positions;
    float* restPositions;
    float* velocities;
    float boxCorners[8][3];
    float boxCentre[3];
    uint16_t* indices;
    int32_t columns, rows, pointCount, indexCount;
    int32_t stepsLeft;
    TextureBank* bank;
    float texTopLeft[2], texTopRight[2], texBottomLeft[2], texBottomRight[2];
    float spacing, stiffness, damping, gravity;
    int32_t nearest;
    float goalLineZ;
    float nearestDistance;
    int32_t ballBehind;
    int32_t mouthCrossed;
    float side;
    float leftPostX, rightPostX, crossbarY, topDepth, bottomDepth;
    R3DVertex* vertices;   // this net's projected points
    uint8_t* outcodes;

    // A record with its arrays from the game arena; null when it is full.
    static GoalNet* make();
    static void release(GoalNet*& net);
    void create(float spacing, float stiffness, float damping, float gravity, float side, TextureBank* bank);
    void step();
    void touch(float* previousBall, const float* ball);
    void push(const float* ball);
    void draw(const R3DTransform* view);

private:
    void pin();
};

// The last in-field ball position the nets remember (shared by both).
void GOALNET_forgetBall();
