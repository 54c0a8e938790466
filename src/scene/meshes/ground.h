// The ground plane: a rectangle of four points drawn as one tiled textured
// quad (the stadium's ground, with an optional overlay pass), and the holder
// of a model file's four reference points while the model is read.
//
//     GroundPlane g;
//     g.init();
//     ... the stadium reader fills points, quads and the projection buffer ...
//     g.fit(pitchLength + 512, pitchWidth + 512);
//     section->placeOnGround(&g);
//     g.draw(pitchBank);              // every frame, view set
//     g.free();
//
// Game thread only.
#pragma once
#include <cstdint>

#include "scene/meshes/sdfmesh.h"

struct TextureBank;

constexpr int32_t GROUND_POINTS = 4;
constexpr int32_t GROUND_REPEATSA = 24;   // the texture's repeats along the first side
constexpr int32_t GROUND_REPEATSB = 16;   // ... and along the second

struct GroundPlane {
    uint8_t secondPass = 0;                // with overlayBank: the overlay pass
    TextureBank* overlayBank = nullptr;    // owned
    int32_t pointCount = 0;
    int32_t quadCount = 0;
    float points[GROUND_POINTS][3] = {};
    float* projection = nullptr;           // x, y, z, w a point
    int32_t projectionPoints = 0;          // points the projection buffer holds
    SdfFace* quads = nullptr;              // the stadium file's ground faces
    float centre[3] = {};                  // set by fit
    float scaleA = 1.0f, scaleB = 1.0f;
    float uvBounds[4] = {};                // minimum u, v, maximum u, v of the first two quads
    float bounds[2][4] = {};               // the match world's: minimum a, b, maximum a, b
    uint32_t tint = 0xFFFFFFFFu;           // the match world's ground colour

    // Every field to its first value: no buffers, scales 1, bounds empty.
    void init();
    // Frees quads and projection, and the overlay bank.
    void free();
    // A projection buffer for n points (the old one freed); false when the
    // arena is full.
    bool allocProjection(int32_t n);
    // n zeroed quads (the old ones freed); false when the arena is full.
    bool allocQuads(int32_t n);
    // A model's four reference points (x, y, z each) with a buffer to
    // project them; any quads go.
    bool takeReferencePoints(const float* xyz);
    // Centre and scales from the four points' bounding box, then the points
    // become the rectangle width along z by height along x on y = 0; the
    // texture bounds of the first two quads.
    void fit(float width, float height);
    // The rectangle tiled with the bank's texture, then the overlay pass;
    // nothing without a bank.
    void draw(TextureBank* bank);
};
