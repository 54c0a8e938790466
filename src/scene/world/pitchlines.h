// Pitch line markings: the white lines of the pitch as one fixed mesh of
// 224 points on the ground (outline, halfway line, boxes, goal areas,
// centre circle, penalty arcs, corner arcs and the three spots), built once
// from the pitch geometry and drawn every frame right after the ground.
// Every line is a strip 12 units wide textured across with the misc sheet's
// "mark"; the spots use its "circ".
//
//     PitchLines* lines = new (ARENA_NEW) PitchLines(miscBanks);
//     R3D_setCamera(camera.m, camera.t);
//     lines->draw();                 // every frame
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

struct TextureBank;
struct TextureBankList;

constexpr int32_t PITCHLINES_POINTS = 224;
constexpr int32_t PITCHLINES_TRIANGLES = 196;
constexpr int32_t PITCHLINES_FIXED = 40;   // triangles the table holds from the start

// The line dimensions, whole units (the pitch geometry's values).
struct PitchLineSizes {
    float width, length;          // W, L
    float boxWidth, boxDepth;     // B, D
    float areaWidth, areaDepth;   // G, A
    float spotDistance;           // S
    float radius;                 // R
};

// The module's triangle list: three indices a triangle into the 224 points;
// triangles 0 to 39 fixed, the rest written (identically) by every build.
extern uint16_t PitchLineIndices[PITCHLINES_TRIANGLES * 3];

struct PitchLines {
    TextureBank* bank = nullptr;
    R3DVertex vertices[PITCHLINES_POINTS] = {};
    float points[PITCHLINES_POINTS][3] = {};
    uint8_t outcodes[PITCHLINES_POINTS] = {};
    float markBottom = 0, markTop = 0;
    float spot[4][2] = {};   // "circ": top left, bottom left, top right, bottom right

    // Built from the bank list (may be null: lines without a texture) and
    // the current pitch geometry.
    explicit PitchLines(TextureBankList* banks);
    PitchLines(TextureBankList* banks, const PitchLineSizes& sizes);

    void setTouchLines(float repeat);
    void setHalfwayLine(float repeat);
    void setBoxNear(float repeat);
    void setBoxFar(float repeat);
    void setGoalAreaNear(float repeat);
    void setGoalAreaFar(float repeat);
    void setPenaltySpots();
    void setCentreSpot();
    void setCentreCircle(float repeat);
    void setArcs(float repeat);
    void setCorners();
    // Every triangle turned to one winding in the x-z plane.
    void orient();
    // Keeps a pair of a strip's edge points at least 2 pixels apart on
    // screen.
    void widenPair(int32_t a, int32_t b);
    // Keeps the pair a, b at least a pixel and a half apart across the
    // strip's run toward the pair c, d on screen (none behind the eye).
    void thicken(int32_t a, int32_t b, int32_t c, int32_t d);
    // Every line strip's edge pairs widened, then kept thick across.
    void widenStrips();
    // Projects and submits the markings (camera set).
    void draw();

private:
    PitchLineSizes size{};
    void build(TextureBankList* banks);
    void set(int32_t i, float x, float z, float u, float v);
};

// The sizes of the current pitch geometry.
PitchLineSizes PITCHLINES_sizes();
