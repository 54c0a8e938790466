// The view: the one global view state of the match (clip window,
// projection constants from the field of view, the current view-projection
// transform, the masks of what the stadium and sky may show), the camera
// builder, the projection family with outcodes, the inverse projection of a
// pixel and three quick frustum tests.
//
//     R3D_setViewport(0, 0, 640, 480, 55000.0f, 0.125f);   // once
//     R3D_lookAt(&camera, eye, target);                    // every frame
//     R3D_concat(&object, &camera, &toCamera);             // every object
//     R3D_setCamera(toCamera.m, toCamera.t);
//     R3D_setOutputStride(sizeof(R3DVertex));
//     R3D_projectCoded(count, points, vertices, codes);
//
// Camera space: +z forward (depth), +x to the screen's left, +y up.
#pragma once
#include <cstdint>

#include "scene/pipeline/r3dmath.h"

// Outcode bits of a projected vertex.
enum : uint8_t {
    R3D_NEAR = 1,
    R3D_FAR = 2,      // never set
    R3D_TOP = 4,
    R3D_BOTTOM = 8,
    R3D_LEFT = 16,
    R3D_RIGHT = 32,
};

// ViewMask bits: which stadium sides and whether high parts and sky may be
// in view.
enum : uint32_t {
    VIEW_SIDE_PX = 1,   // the side at +x
    VIEW_SIDE_NX = 2,   // the side at -x
    VIEW_END_PZ = 4,    // the end at +z
    VIEW_END_NZ = 8,    // the end at -z
    VIEW_HIGH = 16,     // upper stands, roofs and sky
};

struct R3DViewState {
    float left, top, right, bottom;   // clip window, pixels
    float nearW;                      // near bound of w (1.0: depth 100)
    float farW;                       // 1 / far distance (kept, unused)
    float width, height;
    float aspect;
    float centreX, centreY;
    float depthScale;                 // 0.01
    float cot;                        // cotangent of the half field of view
    float cosFull;                    // cosine of the full field of view
    float cotY;                       // cot x aspect
    float viewHeightPerDepth;         // 2 / cotY
    float scaleX, scaleY;
    float invScaleX, invScaleY;
    float projX, projY, projCX, projCY;
    R3DTransform viewProj;            // the object being drawn, then the projection
    int32_t outputStride;             // bytes between output records
    uint32_t viewMask;
};
extern R3DViewState R3D_viewState;

void R3D_setViewport(int32_t x0, int32_t y0, int32_t width, int32_t height, float farDistance, float halfFov);
// Also clears the second colour of every clip pool slot.
void R3D_setClipWindow(float left, float top, float width, float height, float nearW, float farW);
// halfFov in turns (0.125 = 45 degrees).
void R3D_setFieldOfView(float halfFov);

// Camera transform from an eye toward a target, with the view mask and the
// sky flag (written through the settings' side-flag pointer).
void R3D_lookAt(R3DTransform* out, const float* eye, const float* target);
// The same along a direction, which is normalised in place.
void R3D_lookAlong(R3DTransform* out, const float* eye, float* direction);

// viewProj := (m, t) followed by the projection.
void R3D_setCamera(const float* m, const float* t);
void R3D_setOutputStride(int32_t bytes);
// The outcode of a projected vertex (its x, y and w).
void R3D_outcode(const void* vertex, uint8_t* out);
uint8_t R3D_outcodeOf(float x, float y, float w);

// The projection family.  Each writes x, y, z = 1 - w and w as the first
// four floats of an output record; counts of 0 or less do nothing.
void R3D_project(int32_t count, const float* points, void* out);
void R3D_projectFront(int32_t count, const float* points, void* out);
void R3D_projectCoded(int32_t count, const float* points, void* out, uint8_t* codes);
void R3D_projectView(int32_t count, const float* points, void* out);
void R3D_projectViewCoded(int32_t count, const float* points, void* out, uint8_t* codes);
// Records of four floats (cx, cy, cz, w) projected in place, stride 16.
void R3D_projectInPlaceCoded(int32_t count, float* records, uint8_t* codes);
void R3D_projectInPlace(int32_t count, float* records);

// The world points on the ray through pixel (screen[0], screen[1]) at
// camera depth screen[2] and 100 units further; screen[2] grows by 100.
void R3D_unproject(float* screen, float* nearPoint, float* farPoint, const R3DTransform* camera);
// 0 every point outside some plane, 3 some point outside, 1 all inside.
int R3D_classifyPoints(int32_t count, const float* points, const R3DTransform* t);
// 0 outside, 1 inside, 3 crossing.
int R3D_classifySphere(const float* centre, float radius, const R3DTransform* t);
// 0 when all eight corners lie outside one common plane, else 1.
int R3D_boxVisible(const float* corners, const R3DTransform* t);
