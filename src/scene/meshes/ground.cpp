// The ground plane: reference points, fitting to the pitch and the tiled
// draw.
#include "scene/meshes/ground.h"

#include <algorithm>
#include <cstring>

#include "7limra/glimrastate.h"
#include "7limra/inithal.h"
#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"

namespace {

// Holds a rectangle that is projected once per draw and textured in one or two passes, and that
// also carries a model's reference points while it is read. Fitting measures those points first
// and then replaces them with the pitch rectangle, so the order matters. The low and high
// constants start a minimum and maximum the wrong way round, so that the first value replaces
// both.
constexpr float EMPTYLOW = 1e6f, EMPTYHIGH = -1e6f;

// The projected rectangle with one texture coordinate a corner.
void drawQuad(const float* projection, const float (*uv)[2])
{
    R3DVertex v[GROUND_POINTS];
    for (int i = 0; i < GROUND_POINTS; ++i) {
        const float* p = projection + 4 * i;
        v[i] = R3DVertex{p[0], p[1], p[2], p[3], 0xFFFFFFFFu, 0, uv[i][0], uv[i][1]};
    }
    R3D_drawQuad(&v[0], &v[1], &v[2], &v[3]);
}

} // namespace

// Overwrites the pointers without releasing anything, so a plane that holds buffers must go
// through free first.
void GroundPlane::init()
{
    secondPass = 0;
    overlayBank = nullptr;
    pointCount = quadCount = 0;
    memset(points, 0, sizeof points);
    projection = nullptr;
    projectionPoints = 0;
    quads = nullptr;
    memset(centre, 0, sizeof centre);
    scaleA = scaleB = 1.0f;
    memset(uvBounds, 0, sizeof uvBounds);
    for (float* b : bounds) {
        b[0] = b[1] = EMPTYLOW;
        b[2] = b[3] = EMPTYHIGH;
    }
    tint = 0xFFFFFFFFu;
}

void GroundPlane::free()
{
    MESH_free(quads);
    MESH_free(projection);
    quadCount = 0;
    projectionPoints = 0;
    ARENA_delete(overlayBank);
    overlayBank = nullptr;
}

bool GroundPlane::allocProjection(int32_t n)
{
    MESH_free(projection);
    // Four floats a point; the 64-bit product keeps a large n from overflowing before MESH_alloc
    // checks it.
    projection = MESH_alloc<float>(4 * (int64_t)n, "GroundPlane projection");
    // A failed allocation leaves 0 here, and draw then does nothing.
    projectionPoints = projection ? n : 0;
    return projection != nullptr;
}

bool GroundPlane::allocQuads(int32_t n)
{
    MESH_free(quads);
    quads = MESH_alloc<SdfFace>(n, "GroundPlane quads");
    quadCount = quads ? n : 0;
    return quads != nullptr;
}

bool GroundPlane::takeReferencePoints(const float* xyz)
{
    MESH_free(quads);
    quadCount = 0;
    pointCount = GROUND_POINTS;
    memcpy(points, xyz, sizeof points);
    return allocProjection(GROUND_POINTS);
}

void GroundPlane::fit(float width, float height)
{
    // This must be read before the points are overwritten below. A second fit would measure the
    // flat rectangle instead of the model, finding no extent in y and the height in x.
    float lo[3] = {1e16f, 1e16f, 1e16f}, hi[3] = {-1e16f, -1e16f, -1e16f};
    for (const float* p : points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    for (int k = 0; k < 3; ++k)
        centre[k] = (lo[k] + hi[k]) * 0.5f;
    // A rectangle without extent keeps the scale of 1.
    const float ex = hi[0] - lo[0], ey = hi[1] - lo[1];
    // A model 100 wide in x fitted to a width of 200 gets a scale of 2.
    scaleA = ex != 0.0f ? width / ex : 1.0f;
    scaleB = ey != 0.0f ? height / ey : 1.0f;
    const float h = height * 0.5f, w = width * 0.5f;
    const float corners[GROUND_POINTS][3] = {{h, 0, w}, {-h, 0, w}, {-h, 0, -w}, {h, 0, -w}};
    memcpy(points, corners, sizeof points);
    // With no quads the bounds stay inverted, minimum above maximum. Otherwise three corners of
    // each of the first two faces are taken in.
    uvBounds[0] = uvBounds[1] = EMPTYLOW;
    uvBounds[2] = uvBounds[3] = EMPTYHIGH;
    for (int32_t q = 0; quads && q < std::min(quadCount, 2); ++q)
        for (int k = 0; k < 3; ++k) {
            const float u = quads[q].uv[2 * k], v = quads[q].uv[2 * k + 1];
            uvBounds[0] = std::min(uvBounds[0], u);
            uvBounds[1] = std::min(uvBounds[1], v);
            uvBounds[2] = std::max(uvBounds[2], u);
            uvBounds[3] = std::max(uvBounds[3], v);
        }
}

void GroundPlane::draw(TextureBank* bank)
{
    // Four projected points need a buffer of four.
    if (!bank || !projection || projectionPoints < GROUND_POINTS)
        return;
    DTEX_select(bank->current);
    // The buffer holds four tightly packed floats a point, 16 bytes.
    R3D_setOutputStride(16);
    R3D_project(GROUND_POINTS, &points[0][0], projection);
    // Corners 0 to 1 run along x and take the 16 repeats; corners 1 to 2 run along z and take the
    // 24.
    static const float tiled[GROUND_POINTS][2] = {
        {0, GROUND_REPEATSB}, {0, 0}, {GROUND_REPEATSA, 0}, {GROUND_REPEATSA, GROUND_REPEATSB}};
    drawQuad(projection, tiled);
    // Both states are set even when no overlay follows, and are still in force when draw returns.
    GLIMRA_TABLE.setstate(GLS_BLEND, 2);
    GLIMRA_TABLE.setstate(GLS_COMBINE, 0);
    if (secondPass && overlayBank) {
        // The overlay reuses the projected corners and stretches its texture once over the whole
        // rectangle.
        static const float once[GROUND_POINTS][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        DTEX_select(overlayBank->current);
        drawQuad(projection, once);
    }
}
