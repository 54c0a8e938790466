// Draws a spinning textured cube, with a second cube passing through it,
// through the software 3D driver loaded from the program folder; headless.
// The last frame is written as <out>/frameNNNNNN.png.
//   glimracube [--frames N] [--out DIR]
#include "7limra/glimrastate.h"
#include "drivers/glimra_soft/gsbind.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Vec {
    float x, y, z;
};

// Yaw turns the point about the y axis first, then pitch turns that result about x. Nothing is
// translated, so the same routine serves corner offsets and face normals.
Vec rotate(Vec p, float yaw, float pitch)
{
    float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    Vec a{p.x * cy + p.z * sy, p.y, -p.x * sy + p.z * cy};
    return Vec{a.x, a.y * cp - a.z * sp, a.y * sp + a.z * cp};
}

// Camera space (+z forward, +y up) to a screen vertex.
R3DVertex project(Vec c, uint32_t colour, float u, float v)
{
    // c.z must be above zero. At z = 4, w is 0.25 and the depth 0.75, so farther points get larger
    // depths; x = 1 lands at 320 + 105 = 425.
    float w = 1.0f / c.z;
    return R3DVertex{320.0f + 420.0f * c.x * w, 240.0f - 420.0f * c.y * w, 1.0f - w, w, colour, 0, u, v};
}

// A 64 x 64 5-6-5 texture: bricks with mortar lines.
std::vector<uint16_t> bricks()
{
    std::vector<uint16_t> t(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Bricks are 32 by 16 texels, and odd rows shift by half a brick: at y = 16, x = 0
            // gives bx = 16, mid-brick instead of mortar.
            int row = y / 16, bx = (x + (row & 1) * 16) % 32;
            bool mortar = y % 16 < 2 || bx < 2;
            int shade = ((x * 7 + y * 13) % 9);
            int r = mortar ? 220 : 190 + shade * 6, g = mortar ? 215 : 80 + shade * 4, b = mortar ? 200 : 50;
            t[(size_t)y * 64 + x] = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
    return t;
}

void cube(GsApi& api, Vec centre, float size, float yaw, float pitch)
{
    // Each row lists a face's corners in the order of the uv table below, and normals[] must keep
    // the same face order.
    static const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};
    static const Vec normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    Vec corner[8];
    for (int i = 0; i < 8; ++i) {
        Vec p{i & 1 ? size : -size, i & 2 ? -size : size, i & 4 ? size : -size};
        // Swapping x turns the binary count into a loop: corners 0 to 3 become upper left, upper
        // right, lower right, lower left.
        if (i == 2 || i == 3 || i == 6 || i == 7)
            p.x = -p.x;   // corners 0..3 and 4..7 go round each face
        Vec r = rotate(p, yaw, pitch);
        corner[i] = Vec{r.x + centre.x, r.y + centre.y, r.z + centre.z};
    }
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int f = 0; f < 6; ++f) {
        Vec n = rotate(normals[f], yaw, pitch);
        // An unrotated front face, normal (0, 0, -1), gets 0.3 + 0.7 * 0.75 = 0.825, hence grey
        // level 210. Faces turned away keep the 0.3 ambient part.
        float light = 0.3f + 0.7f * std::max(0.0f, -0.4f * n.x + 0.5f * n.y - 0.75f * n.z);   // lit from the viewer's upper left
        int c = (int)(255 * std::min(1.0f, light));
        uint32_t colour = 0xFF000000u | (uint32_t)c << 16 | (uint32_t)c << 8 | (uint32_t)c;
        R3DVertex v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = project(corner[faces[f][k]], colour, uv[k][0] * 2, uv[k][1] * 2);
        api.drawquad(&v[0], &v[1], &v[2], &v[3]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 90;
    std::string out = "glimracube-out";
    // Arguments are read in pairs: an unknown option is skipped with its value, and a last one
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames"))
            frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
    }
    // Only the last frame is dumped.
    std::string dump = out + ":" + std::to_string(frames);
    // Set before the driver is loaded, replacing any inherited value; by default it reads
    // "glimracube-out:90".
    setenv("KESTO_FRAME_DUMP", dump.c_str(), 1);

    GsApi api;
    std::string err;
    plat::Module* m = gsload(api, &err);
    if (!m) {
        std::fprintf(stderr, "glimracube: cannot load the driver: %s\n", err.c_str());
        return 1;
    }
    if (!api.init()) {
        std::fprintf(stderr, "glimracube: the driver did not start\n");
        return 1;
    }
    std::vector<uint16_t> texels = bricks();
    int tex = api.talloc(64, 64, GLIMRA_TEX_RGB_565, 0, 0);
    api.tupdate(tex, texels.data(), nullptr);
    api.window(2);
    api.clip(0, 0, 640, 480);
    api.setstate(GLS_CLEARCOLOUR, 0xFF203048);
    api.setstate(GLS_CULL, 0);   // both cubes' hidden faces are left to the depth test
    api.setstate(GLS_DEPTHTEST, 1);
    for (int f = 0; f < frames; ++f) {
        // Time comes from the frame number, not a clock, so the same frame count always ends on
        // the same pose.
        float t = (float)f / 30.0f;
        api.clearwindow();
        api.settexture(tex);
        cube(api, Vec{0, 0, 4.0f}, 1.0f, t * 1.1f, 0.5f + t * 0.4f);
        // Circles the big cube's centre at radius 1.3, with z from 2.7 to 5.3, so it stays in
        // front of the camera.
        cube(api, Vec{1.3f * std::sin(t * 2), 0.3f, 4.0f + 1.3f * std::cos(t * 2)}, 0.45f, -t * 2, t);
        api.flushwindow();
        api.pageflip();
    }
    GLIMRA_STATS s{};
    // The state value carries the address of s, which must be filled before the driver is shut
    // down and unloaded.
    api.setstate(GLS_STATS, (intptr_t)&s);
    std::printf("glimracube: %llu frames, last checksum %08x, %u written to %s\n", (unsigned long long)s.frames,
                s.checksum, s.dumped, out.c_str());
    api.restore();
    plat::module_free(m);
    // Success means exactly one frame was written.
    return s.dumped == 1 ? 0 : 1;
}
