// The goal celebration: four spinning stars fly one after another toward
// the middle of the screen; each gives way on arrival to one of the big
// letters G, O, A, L with a glow that flares and fades, and once L has
// finished everything is reset for the next goal.  Drawn in its own fixed
// view after the players.  The same record carries the player markers'
// quad and state (markers.cpp).
//
//     GoalStar* g = new (ARENA_NEW) GoalStar;
//     GOALSTAR_init(g);
//     GOALSTAR_create(g, world->miscBanks, overlay.banks);
//     GOALSTAR_update(g, &camera, 1.0f / frameRate);   // every drawn frame
//     GOALSTAR_free(g);
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex
#include "scene/meshes/object3d.h"

struct TextureBank;
struct TextureBankList;

constexpr char GOALSTAR_STARFSH[] = "artingame\\Goalstar\\GOALstar.fsh";
constexpr char GOALSTAR_STARSDF[] = "artingame\\Goalstar\\GOALstar.sdf";
constexpr char GOALSTAR_GLOWFSH[] = "artingame\\Goalstar\\GOALglow.fsh";
constexpr char GOALSTAR_GLOWSDF[] = "artingame\\Goalstar\\GOALglow.sdf";
constexpr int32_t GOALSTAR_LETTERS = 4;

// An object on a straight path with its own view.
class MovingObject3D : public Object3D {
public:
    float remaining = 0;          // distance still to travel
    float speed = 0;              // distance a second
    float direction[3] = {};
    float position[3] = {};
    float end[3] = {};            // the path's end, reached exactly
    R3DTransform viewMatrix{};
    float fieldOfView = 0;        // half the view angle, turns

    // Straight from 'from' to 'to' over 'steps' seconds.
    virtual void setPath(const float* from, const float* to, float steps);
    // The view and its field of view (16.16 turns).
    void setView(const R3DTransform* matrix, int32_t fieldOfViewFixed);
    // Moves (and draws) the object; nothing here.
    virtual int update(float dt);
};

class GoalLetter : public MovingObject3D {
public:
    Object3D* glows[4] = {};
    R3DTransform glowMatrix{};
    TextureBank* letterBank = nullptr;
    float corners[4][2] = {};     // bottom-left, bottom-right, top-right, top-left (u, v)
    float spin = 0;
    float countdown = 5.0f;
    float glowScale = 1.0f;
    int32_t glowIndex = 0;
    float glowAlpha = 1.0f;
    float halfWidth = 0, halfHeight = 5.0f;
    int32_t running = 0, starWhole = 1, glowVisible = 0, letterVisible = 0;

    // Back at the start of its effect.
    void reset();
    // One frame: flies, spins, arrives with sound 64 and a glow; drawn.
    // 1 while its effect runs, 0 once it has finished.
    int update(float dt) override;

private:
    void draw();
};

struct GoalStar {
    uint8_t markerBusy;                 // an off-screen arrow waits to be drawn
    R3DVertex quad[4];
    float groundCorners[4][3];
    TextureBankList* bankList;          // the world's misc banks: marker textures
    Object3D* glows[4];
    GoalLetter* letters[GOALSTAR_LETTERS];
    TextureBank* starBank;
    TextureBank* glowBank;
    const R3DTransform* view;           // the frame's scene view
    int32_t celebrating;
    float timer;
    int32_t lastLetter;
};

// The remembered goal total (-1 before the first frame) and the running
// flag, program-wide.
extern int32_t GOALSTAR_rememberedGoals;
extern int32_t GOALSTAR_running;

void GOALSTAR_init(GoalStar* g);
void GOALSTAR_initQuad(GoalStar* g);
void GOALSTAR_create(GoalStar* g, TextureBankList* bankList, TextureBankList* overlayBanks);
void GOALSTAR_load(GoalStar* g, TextureBankList* overlayBanks);
void GOALSTAR_free(GoalStar* g);
void GOALSTAR_reset(GoalStar* g);
void GOALSTAR_update(GoalStar* g, const R3DTransform* view, float dt);

// The world's record (set by the world while it lives), for the session's
// reset when it leaves a replay.
void GOALSTAR_setCurrent(GoalStar* g);
void GOALSTAR_resetCurrent();

// The player markers (markers.cpp).
void GOALSTAR_drawMarkers(GoalStar* g, const R3DTransform* view, float dt);
void GOALSTAR_drawArrow(GoalStar* g, const R3DTransform* view, float dt);
// The digit of a pad icon: 1 + n for n 1..3, else 1.
int32_t GOALSTAR_digit(int32_t icon);
