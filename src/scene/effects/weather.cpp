// Weather: the settings' tables over the match, the particle box round the
// eye, snow and rain particles and their sprites, and the flares.
#include "scene/effects/weather.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "7limra/inithal.h"
#include "match/match.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/matchset.h"

// Moves a shared set of particles through a box that follows the eye and draws them as small
// screen-space triangles. Snow and rain use the same array and the same stepping code, and differ
// in fall speed, jitter, renewal depth and drawing. A particle's height is also its clock: below
// zero it lies on the ground, and how far it has sunk decides how the settled flake or splash
// looks until it is respawned. Update before drawing, because the update sets the count, wind and
// box that the drawing uses. The flares are separate and touch no particles.
WeatherEffect weather;
float WEATHER_particles[WEATHER_PARTICLES][3];

namespace {

// One flag for each kind although the array is shared, so the first update of either one scatters
// the particles again.
bool snowFirst = true, rainFirst = true;
// Minimum x, minimum z, maximum x, maximum z. While it is still all zero no light can lie strictly
// inside it, so it holds no flare back.
float ground[4];

const char* const SPRITES[WEATHER_SPRITES] = {"snw1", "snw2", "snw3", "snw4", "snw5", "snw6", "rain", "spl1", "spl2"};

float r()
{
    return R3D_random01();
}

// A table value at progress p.
int32_t lookup(const int32_t* table, int32_t n, float p)
{
    if (n <= 0)
        return 0;
    if (n == 1)
        return table[0];
    // The entries are spread evenly over p from 0 to 1. With {10, 30, 20} and p = 0.25, pos is 0.5
    // and the result is 10 + 20 * 0.5 = 20.
    const float pos = (float)(n - 1) * p;
    const int32_t i = (int32_t)pos;
    // p = 1 lands on the last entry, which has no following entry to blend with.
    if (i >= n - 1)
        return table[n - 1];
    return table[i] + (int32_t)((float)(table[i + 1] - table[i]) * (pos - (float)i));
}

void box(const float* eye)
{
    // The full sizes, 2000 by 1200 by 2000, are repeated as plain numbers in scatter, respawn and
    // wrap; change them together.
    const float half[3] = {1000, 600, 1000};
    for (int k = 0; k < 3; ++k) {
        weather.boxMin[k] = eye[k] - half[k];
        weather.boxMax[k] = eye[k] + half[k];
    }
}

// Heights start from 0 here, not from the bottom of the box as in respawn, so that no particle
// begins already settled. Entries from weather.count on are left as they were.
void scatter()
{
    for (int32_t i = 0; i < weather.count; ++i) {
        float* p = WEATHER_particles[i];
        p[0] = weather.boxMin[0] + r() * 2000;
        p[1] = r() * 1200;
        p[2] = weather.boxMin[2] + r() * 2000;
    }
}

void respawn(float* p)
{
    p[0] = weather.boxMin[0] + r() * 2000;
    p[2] = weather.boxMin[2] + r() * 2000;
    p[1] = weather.boxMin[1] + r() * 1200;
}

void update(const float* eye, float fall, float bottom, bool jitter, bool& first)
{
    // Settings come first because they set the count and wind used below; the box must follow
    // before scatter or respawn reads it.
    WEATHER_applySettings();
    box(eye);
    if (first) {
        first = false;
        scatter();
    }
    for (int32_t i = 0; i < weather.count; ++i) {
        float* p = WEATHER_particles[i];
        p[1] -= fall;
        // Wind and jitter stop once a particle is below the ground, so a settled flake or splash
        // stays in place while its height goes on sinking as a timer.
        if (p[1] >= 0) {
            p[0] += weather.windX;
            p[2] += weather.windZ;
            if (jitter) {
                p[0] -= 6 * r() - 3;
                p[2] -= 6 * r() - 3;
            }
        }
        if (p[1] < bottom)
            respawn(p);
    }
}

// Moves a particle that the box has left behind to the opposite side, so the density round the eye
// holds while the camera moves. At most one axis is corrected by one box length per call; a larger
// jump takes several frames. It changes the stored particle, so drawing also alters the array.
void wrap(float* p)
{
    const float* lo = weather.boxMin;
    const float* hi = weather.boxMax;
    if (p[0] < lo[0])
        p[0] += 2000;
    else if (p[0] > hi[0])
        p[0] -= 2000;
    else if (p[2] < lo[2])
        p[2] += 2000;
    else if (p[2] > hi[2])
        p[2] -= 2000;
    else if (p[1] < lo[1] - 400)
        p[1] += 1200;
    else if (p[1] > hi[1])
        p[1] -= 1200;
}

// The weather's projection: false unless in front and on the screen.  A
// point behind the eye is not mirrored in front of it: beside the eye's
// near plane it came up as a large triangle where no drop was in view.
bool project(const float* p, R3DVertex* out)
{
    // The stride is shared state that GroundPlane::draw sets to 16, so it is set again before each
    // projection into an R3DVertex.
    R3D_setOutputStride(32);
    R3D_project(1, p, out);
    return out->w > 0 && out->z > 0.01f && out->x >= 0 && out->x < 640 && out->y >= 0 && out->y < 480;
}

bool onScreen(const R3DVertex& v)
{
    return v.x >= 0 && v.x <= 640 && v.y >= 0 && v.y <= 480;
}

// Nothing is clipped here: a triangle with even one corner off the screen is dropped whole.
void triangle(R3DVertex (&v)[3])
{
    for (const R3DVertex& x : v)
        if (!onScreen(x))
            return;
    static const uint32_t idx[3] = {0, 1, 2};
    GLIMRA_TABLE.drawtrimesh(1, v, idx);
}

void sprite(const R3DVertex& at, int32_t tex, uint32_t colour)
{
    // Half the width in pixels, shrinking with depth: 6.1 at z = 0.5. The corners follow the order
    // of the stored coordinates, bottom-left, top-right, bottom-right, so the triangle shows half
    // of the sprite's rectangle.
    const float s = 3.05f / at.z;
    const float(*c)[2] = weather.sprites[tex];
    R3DVertex v[3] = {
        {at.x - s, at.y + s, at.z, at.w, colour, 0, c[0][0], c[0][1]},
        {at.x, at.y - s, at.z, at.w, colour, 0, c[1][0], c[1][1]},
        {at.x + s, at.y + s, at.z, at.w, colour, 0, c[2][0], c[2][1]},
    };
    triangle(v);
}

// An intensity of the file's light record as a colour byte (0.0 to 2.0).
uint32_t channel(float v)
{
    // Written as a negation so that a NaN also gives 0.
    if (!(v > 0.0f))
        return 0;
    return v >= 2.0f ? 255u : (uint32_t)(int32_t)(v * 127.5f);
}

void selectPage()
{
    if (weather.bank)
        DTEX_select(weather.bank->current);
}

} // namespace

// The heights lie far below either renewal depth, so the next update respawns each particle it
// counts, unless it scatters them first.
void WEATHER_reset()
{
    for (auto& p : WEATHER_particles)
        p[0] = -1e10f, p[1] = -1e11f, p[2] = -1e10f;
}

void WEATHER_firstUse()
{
    snowFirst = rainFirst = true;
}

void WEATHER_init(TextureBank* bank)
{
    weather.dropFraction = 1.0f;
    weather.count = WEATHER_PARTICLES;
    weather.bank = bank;
    weather.rainFall = 8.0f;
    weather.snowFall = 5.0f;
    weather.windX = weather.windZ = 10.0f;
    memset(weather.sprites, 0, sizeof weather.sprites);
    memset(weather.flare, 0, sizeof weather.flare);
    // Without a loaded bank the texture coordinates stay zero from the memset above.
    if (!bank || !bank->current)
        return;
    for (int32_t i = 0; i < WEATHER_SPRITES; ++i) {
        float(*c)[2] = weather.sprites[i];
        bank->getUVBottomLeft(SPRITES[i], &c[0][0], &c[0][1]);
        bank->getUVTopRight(SPRITES[i], &c[1][0], &c[1][1]);
        bank->getUVBottomRight(SPRITES[i], &c[2][0], &c[2][1]);
    }
    bank->getUVBottomLeft("flr1", &weather.flare[0][0], &weather.flare[0][1]);
    bank->getUVTopLeft("flr1", &weather.flare[1][0], &weather.flare[1][1]);
    bank->getUVTopRight("flr1", &weather.flare[2][0], &weather.flare[2][1]);
    bank->getUVBottomRight("flr1", &weather.flare[3][0], &weather.flare[3][1]);
}

void WEATHER_applySettings()
{
    const MatchClock& c = matchclock;
    // Progress reaches 1 after two period lengths and is held there; matchSeconds equal to one
    // periodLength gives 0.5.
    float p = c.periodLength > 0 ? (float)c.matchSeconds / (2.0f * (float)c.periodLength) : 0.0f;
    p = p < 0 ? 0 : p > 1 ? 1 : p;
    const MatchSettings& s = matchsettings;
    const int32_t drops = lookup(s.ndrops, std::min(s.ndropscount, MATCH_WEATHERMAX), p);
    const int32_t speed = lookup(s.speeds, std::min(s.speedscount, MATCH_WEATHERMAX), p);
    int32_t wx[MATCH_WEATHERMAX], wz[MATCH_WEATHERMAX];
    const int32_t winds = std::min(s.windcount, MATCH_WEATHERMAX);
    // The pairs are split into two flat tables because lookup blends one column at a time.
    for (int32_t i = 0; i < winds; ++i)
        wx[i] = s.wind[i][0], wz[i] = s.wind[i][1];
    // The table holds percentages: 50 gives 0.5 and so 250 of the 500 particles.
    weather.dropFraction = (float)drops * 0.01f;
    // Kept within the particle array whatever the table says.
    const int32_t count = (int32_t)(weather.dropFraction * (float)WEATHER_PARTICLES);
    weather.count = count < 0 ? 0 : count > WEATHER_PARTICLES ? WEATHER_PARTICLES : count;
    weather.rainFall = (float)speed * 0.08f + 8.0f;
    weather.snowFall = 5.0f;
    weather.windX = (float)lookup(wx, winds, p) * 0.1f;
    weather.windZ = (float)lookup(wz, winds, p) * 0.1f;
}

void WEATHER_updateSnow(const float* eye)
{
    update(eye, weather.snowFall, -120.0f, true, snowFirst);
}

void WEATHER_updateRain(const float* eye)
{
    update(eye, weather.rainFall, -60.0f, false, rainFirst);
}

void WEATHER_drawSnow()
{
    selectPage();
    // The particles are divided by index into five groups, one for each of the first five sprites.
    // With 253 particles g is 50, and index 252 would give 5, hence the limit of 4; below five
    // particles g is 0 and must not divide.
    const int32_t g = weather.count / 5;
    for (int32_t i = 0; i < weather.count; ++i) {
        float* p = WEATHER_particles[i];
        R3DVertex v{};
        if (p[1] >= 0) {
            wrap(p);
            if (project(p, &v))
                sprite(v, g > 0 ? std::min(i / g, 4) : 4, 0xFFFFFFFFu);
        } else {
            // A settled flake is drawn at ground level, and its sunken height only sets the alpha:
            // at -60 that is 0.52 * 255, or 132.
            const float flat[3] = {p[0], 0, p[2]};
            const uint32_t alpha = (uint32_t)(int32_t)((p[1] * 0.008f + 1.0f) * 255.0f);
            if (project(flat, &v))
                sprite(v, SPRITE_SNW6, alpha << 24 | 0xFFFFFFu);
        }
    }
}

void WEATHER_drawRain()
{
    const float fall = weather.rainFall;
    // The streak's offset from the drop: a fall of 16 with windX of 10 gives 5 in x and 2 in y.
    const float o[3] = {weather.windX / fall * 8, fall * 0.125f, weather.windZ / fall * 8};
    selectPage();
    for (int32_t i = 0; i < weather.count; ++i) {
        float* p = WEATHER_particles[i];
        R3DVertex v{}, t{};
        if (p[1] >= 0) {
            wrap(p);
            const float tail[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
            if (!project(p, &v) || !project(tail, &t))
                continue;
            const float s = 4.05f / v.z;
            const float(*c)[2] = weather.sprites[SPRITE_RAIN];
            const uint32_t colour = 0xCCFFFFFFu;
            // The base is centred on the drop and the point is at the tail, so both must project
            // onto the screen or the streak is left out.
            R3DVertex tri[3] = {
                {v.x - s, v.y + s, v.z, v.w, colour, 0, c[0][0], c[0][1]},
                {t.x, t.y - s, t.z, t.w, colour, 0, c[1][0], c[1][1]},
                {v.x + s, v.y + s, v.z, v.w, colour, 0, c[2][0], c[2][1]},
            };
            triangle(tri);
        } else {
            // The low 8 bits become the alpha; below about -26 it wraps round.
            const uint32_t alpha = (uint32_t)(int32_t)((p[1] / 65.0f + 0.4f) * 255.0f) & 0xFF;
            const float flat[3] = {p[0], 0, p[2]};
            if (project(flat, &v))
                sprite(v, p[1] >= -30 ? SPRITE_SPL1 : SPRITE_SPL2, alpha << 24 | 0xFFFFFFu);
        }
    }
}

void WEATHER_setGround(const float* rect)
{
    memcpy(ground, rect, sizeof ground);
}

void WEATHER_drawFlares(int32_t count, const StadiumLight* lights)
{
    selectPage();
    // State 106 stays 0 for all the flares and is set to 1 at the end, whatever it was before, so
    // the loop must not return early.
    GLIMRA_TABLE.setstate(106, 0);
    for (int32_t i = 0; lights && i < count; ++i) {
        const StadiumLight& l = lights[i];
        const bool inside = l.x > ground[0] && l.x < ground[2] && l.z > ground[1] && l.z < ground[3];
        if ((inside && l.y > 0) || l.flare == 0)
            continue;
        R3DVertex at{};
        const float p[3] = {l.x, l.y, l.z};
        R3D_setOutputStride(32);
        R3D_project(1, p, &at);
        if (!(at.z >= 0.01f && at.w <= 1.0f && at.x >= 0 && at.x <= 640 && at.y >= 0 && at.y <= 480))
            continue;
        const uint32_t colour = 0xFF000000u | channel(l.red) << 16 | channel(l.green) << 8 | channel(l.blue);
        const float dx = at.x - 320, dy = at.y - 240;
        // The flare turns with its squared distance from the screen centre: 0 radians in the
        // middle, 160000 / 100000 = 1.6 in a corner.
        const float a = (dx * dx + dy * dy) / 100000.0f, ca = cosf(a), sa = sinf(a);
        // Pixel offsets, so a flare has the same size at any depth. Their order must match the
        // coordinates in weather.flare, starting at the bottom-left.
        const float corners[4][2] = {{-10, 10}, {-10, -10}, {10, -10}, {10, 10}};
        R3DVertex q[4];
        for (int k = 0; k < 4; ++k) {
            const float x = corners[k][0], y = corners[k][1];
            q[k] = R3DVertex{at.x + x * ca - y * sa, at.y + x * sa + y * ca, at.z, at.w, colour, 0,
                             weather.flare[k][0], weather.flare[k][1]};
        }
        GLIMRA_TABLE.drawquad(&q[0], &q[1], &q[2], &q[3]);
    }
    GLIMRA_TABLE.setstate(106, 1);
}
