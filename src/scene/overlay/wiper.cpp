/*
 * Turns a copy of the screen into a fading quad that moves in front of the live frames.
 * WIPER_start lays out the corner points, grabs the page and resets the rotation and the opacity;
 * each WIPER_update then moves the points in place, and WIPER_draw projects them without changing
 * them. Everything is kept in the ScreenWiper, so a run's motion builds up from step to step until
 * the depth or opacity limit sets the state to done. A failed grab or a missing texture clears the
 * enabled flag, which start, update and draw all test.
 */
#include "scene/overlay/wiper.h"

#include <cstring>

#include "7limra/inithal.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/dtexture.h"
#include "system/arena.h"

namespace {

constexpr uint32_t GRID_COLOUR = 0x7FFFFFFF;
constexpr float MODE1_DEGREES = 1.8f;
constexpr float MODE0_DEGREES = -0.0015f;
constexpr float RECEDE = 0.04f;
constexpr float FADE = 0.98f, FADEFAR = 0.987f;

// matrix := matrix x r (rotation parts only; the translation stays 0).
void compose(R3DTransform& matrix, const R3DTransform& r)
{
    // Built in a separate matrix because every element of a row needs the whole old row.
    R3DTransform out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[3 * i + j] = matrix.m[3 * i] * r.m[j] + matrix.m[3 * i + 1] * r.m[3 + j] + matrix.m[3 * i + 2] * r.m[6 + j];
    memcpy(matrix.m, out.m, sizeof out.m);
}

// point := point x matrix + translation + lift.
void movePoints(ScreenWiper* w, float lift)
{
    // The points are moved in place by a matrix that itself grows, so the turning speeds up: in
    // mode 1 the first step turns them 1.8 degrees, the second a further 3.6, making 5.4 in all.
    const float* m = w->matrix.m;
    for (int i = 0; i < w->vertexCount; ++i) {
        float* p = w->points[i];
        const float x = p[0], y = p[1], z = p[2];
        p[0] = x * m[0] + y * m[3] + z * m[6] + w->matrix.t[0];
        p[1] = x * m[1] + y * m[4] + z * m[7] + w->matrix.t[1];
        p[2] = x * m[2] + y * m[5] + z * m[8] + w->matrix.t[2] + lift;
    }
}

void fade(ScreenWiper* w)
{
    w->alpha *= FADE;
    // Past depth 2 a step keeps about 0.967 of the opacity (0.98 x 0.987) instead of 0.98.
    if (w->points[0][2] > 2.0f)
        w->alpha *= FADEFAR;
}

// Opacity goes into the top byte over white: 0.5 gives 127, so 0x7FFFFFFF.
uint32_t fadedColour(float alpha)
{
    return (uint32_t)(int32_t)(alpha * 255.0f) << 24 | 0xFFFFFF;
}

void disable(ScreenWiper* w)
{
    w->enabled = 0;
}

// The picture lies on the near plane (w = 1) at the start and never behind
// the eye: it is clipped against the screen's edges only, so the first
// frames are not dropped as too near.
void submit(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c)
{
    const R3DVertex* refs[3] = {a, b, c};
    uint8_t codes[3];
    // Clearing bit 0 removes the near-plane result and keeps the side bits. Corners that all share
    // a side bit lie beyond the same edge, so the triangle is dropped.
    for (int i = 0; i < 3; ++i)
        codes[i] = (uint8_t)(R3D_outcodeOf(refs[i]->x, refs[i]->y, refs[i]->w) & ~1u);
    if (codes[0] & codes[1] & codes[2])
        return;
    R3D_drawCodedTriangle(refs, codes);
}

} // namespace

bool WIPER_to565(uintptr_t format, uint16_t p, uint16_t* out)
{
    switch (format) {
    case TEXTURE_RGB_565:
        *out = p;
        return true;
    case TEXTURE_ARGB_1555:
    case TEXTURE_RGB_555:
    // Red and green move up one bit and the top bit falls away. The five green bits fill the upper
    // part of the six-bit field and its lowest bit stays 0, so 0x7FFF becomes 0xFFDF.
    case TEXTURE_XRGB_1555:
        *out = (uint16_t)(((p & 0x7C00) + (p & 0x3E0)) * 2 + (p & 0x1F));
        return true;
    default:
        return false;
    }
}

void WIPER_init(ScreenWiper* w)
{
    w->width = WIPER_WIDTH;
    w->height = WIPER_HEIGHT;
    w->state = WIPER_IDLE;
    w->enabled = 1;
    w->gridSize = 2;
    w->vertexCount = 4;
    w->texture = DTEX_create(WIPER_TEXSIZE, WIPER_TEXSIZE, TEXTURE_RGB_565, TEXTURE_RGB_565, 0, "wiper");
    if (!w->texture)
        disable(w);
}

ScreenWiper* WIPER_new()
{
    ScreenWiper* w = new (ARENA_NEW) ScreenWiper{};
    if (w)
        WIPER_init(w);
    return w;
}

void WIPER_delete(ScreenWiper* w)
{
    // The texture belongs to the texture manager's pool.
    ARENA_delete(w);
}

int WIPER_state(const ScreenWiper* w)
{
    return w ? w->state : WIPER_IDLE;
}

// Each way out after the page is selected goes back to window 2, and the lock is released before
// that once its pixels have been accepted.
bool WIPER_grab(ScreenWiper* w)
{
    DTexInfo info{};
    if (!DTEX_getInfo(w->texture, &info) || !info.texels || info.format != TEXTURE_RGB_565) {
        disable(w);
        return false;
    }
    w->texels = info.texels;
    w->texelFormat = info.format;
    if (!GLIMRA_TABLE.window || !GLIMRA_TABLE.lockwindow || !GLIMRA_TABLE.unlockwindow) {
        disable(w);
        return false;
    }
    GLIMRA_TABLE.window(1);
    GLIMRA_LOCK* lock = GLIMRA_TABLE.lockwindow();
    if (!lock || !lock->pixels) {
        GLIMRA_TABLE.window(2);
        disable(w);
        return false;
    }
    // The format is tried once on a dummy pixel, so the copy loop need not check the result for
    // each pixel.
    uint16_t probe = 0;
    // A page smaller than the screen the rows are taken from is refused.
    const bool fits = lock->width >= (uintptr_t)WIPER_WIDTH && lock->height >= (uintptr_t)WIPER_HEIGHT &&
                      lock->pitch >= (uintptr_t)WIPER_WIDTH * 2;
    if (!fits || !WIPER_to565(lock->format, 0, &probe)) {
        GLIMRA_TABLE.unlockwindow(lock);
        GLIMRA_TABLE.window(2);
        disable(w);
        return false;
    }
    const uint8_t* page = static_cast<const uint8_t*>(lock->pixels);
    uint16_t* out = reinterpret_cast<uint16_t*>(w->texels);
    for (int32_t y = 0; y < WIPER_TEXSIZE; ++y) {
        // Takes the nearest lower row and column without filtering: texture row 255 reads screen
        // row 478, and column 255 reads column 637. The pitch is in bytes, hence the factor 2 on
        // the column only.
        const uint8_t* row = page + (size_t)(y * WIPER_HEIGHT / WIPER_TEXSIZE) * lock->pitch;
        for (int32_t x = 0; x < WIPER_TEXSIZE; ++x) {
            uint16_t p;
            memcpy(&p, row + (size_t)(x * WIPER_WIDTH / WIPER_TEXSIZE) * 2, 2);
            WIPER_to565(lock->format, p, &out[y * WIPER_TEXSIZE + x]);
        }
    }
    GLIMRA_TABLE.unlockwindow(lock);
    // The game draws into the back page again.
    GLIMRA_TABLE.window(2);
    DTEX_markChanged(w->texture);
    return true;
}

void WIPER_start(ScreenWiper* w, int mode)
{
    if (!w || !w->texture || !w->enabled)
        return;
    if (w->state == WIPER_RUNNING) {
        w->state = WIPER_DONE;
        return;
    }
    w->mode = mode;
    w->state = WIPER_RUNNING;
    // The last run left its points moved, so the grid is laid out afresh along with the matrix and
    // the opacity.
    WIPER_setupGrid(w);
    WIPER_grab(w);
    R3D_identity(&w->matrix);
    w->matrix.t[0] = w->matrix.t[1] = w->matrix.t[2] = 0.0f;
    w->alpha = 1.0f;
    const float r1 = R3D_random01(), r2 = R3D_random01(), r3 = R3D_random01();
    // Maps 0..1 to -8..8: a random value of 0.25 gives a drift of -4.
    w->driftX = (2.0f * r1 - 1.0f) * 8.0f;
    w->driftY = (2.0f * r2 - 1.0f) * 8.0f;
    w->spin = r3 * 0.1f;
}

void WIPER_setupGrid(ScreenWiper* w)
{
    w->gridSize = 2;
    w->vertexCount = 4;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const int i = r * w->gridSize + c;
            float* p = w->points[i];
            // Centred on the origin, x from -320 to 320 and y from -240 to 240. At depth 1 the
            // projection in WIPER_draw adds 320 and 240 back, so the first picture covers the
            // screen exactly.
            p[0] = (float)(c * WIPER_WIDTH - WIPER_WIDTH / 2);
            p[1] = (float)(r * WIPER_HEIGHT - WIPER_HEIGHT / 2);
            p[2] = 1.0f;
            R3DVertex& v = w->vertices[i];
            v = R3DVertex{};
            v.w = 1.0f;
            v.colour = GRID_COLOUR;
            v.colour2 = 0;
            v.u = (float)c;
            v.v = (float)r;
        }
}

void WIPER_animate(ScreenWiper* w)
{
    R3DTransform r{};
    if (w->mode == 1) {
        const float axis[3] = {0.0f, 0.0f, 1.0f};
        R3D_axisRotationDeg(&r, axis, MODE1_DEGREES);
        compose(w->matrix, r);
        // The fade comes before the move here, so it tests the depth of the previous step.
        fade(w);
        movePoints(w, RECEDE);
        for (int i = 0; i < w->vertexCount; ++i)
            w->vertices[i].colour = fadedColour(w->alpha);
        // Turning about z leaves the depth alone; at 0.04 a step from 1 the run lasts about fifty
        // steps.
        if (w->points[0][2] > 3.0f)
            w->state = WIPER_DONE;
        return;
    }
    const float axis[3] = {1.0f, 1.0f, 1.0f};   // as it is: the tumble is meant to skew
    R3D_axisRotationDeg(&r, axis, w->spin * MODE0_DEGREES);
    compose(w->matrix, r);
    movePoints(w, 0.0f);
    fade(w);
    for (int i = 0; i < w->vertexCount; ++i) {
        float* p = w->points[i];
        // The depth grows first and then scales the drift, so the sideways speed on screen does
        // not die away as the picture recedes.
        p[2] += w->spin;
        p[0] += p[2] * w->driftX;
        p[1] += p[2] * w->driftY;
        w->vertices[i].colour = fadedColour(w->alpha);
    }
    // A spin of 0.05 reaches depth 3 after about forty steps. With a spin near 0 the depth hardly
    // grows, and the opacity ends the run after about 114 steps.
    if (w->points[0][2] > 3.0f || w->alpha < 0.1f)
        w->state = WIPER_DONE;
}

void WIPER_update(ScreenWiper* w)
{
    if (!w || !w->texture || !w->enabled || w->state < WIPER_RUNNING)
        return;
    WIPER_animate(w);
}

void WIPER_draw(ScreenWiper* w)
{
    if (!w || !w->texture || !w->enabled || w->state != WIPER_RUNNING)
        return;
    DTEX_select(w->texture);
    for (int i = 0; i < w->vertexCount; ++i) {
        const float* p = w->points[i];
        // Perspective divide, with a large factor in place of a division by zero. At depth 2 the
        // corner (-320, -240) lands on (160, 120) with w 0.5.
        const float inv = p[2] == 0.0f ? 10000.0f : 1.0f / p[2];
        R3DVertex& v = w->vertices[i];
        v.w = inv;
        v.x = p[0] * inv + (float)(WIPER_WIDTH / 2);
        v.y = p[1] * inv + (float)(WIPER_HEIGHT / 2);
    }
    const int n = w->gridSize;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const R3DVertex* a = &w->vertices[r * n + c];
            const R3DVertex* b = &w->vertices[r * n + c + 1];
            const R3DVertex* d = &w->vertices[(r + 1) * n + c];
            const R3DVertex* e = &w->vertices[(r + 1) * n + c + 1];
            // Both triangles of the cell go out in both windings, so the picture shows whichever
            // winding is culled.
            submit(e, b, a);
            submit(d, e, a);
            submit(a, b, e);
            submit(a, e, d);
        }
}
