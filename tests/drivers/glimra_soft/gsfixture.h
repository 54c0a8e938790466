// The driver loaded from the program folder, reset to its defaults before
// each test, with helpers to make vertices and read pixels back.
#pragma once
#include "7limra/glimrastate.h"
#include "drivers/glimra_soft/gsbind.h"
#include "drivers/glimra_soft/gsraster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class Glimra : public ::testing::Test {
public:
    static GsApi api;
    static plat::Module* module;

    // Runs once before the tests of a suite and fills the shared table, so each test starts with
    // the driver loaded.
    static void SetUpTestSuite()
    {
        std::string err;
        module = gsload(api, &err);
        ASSERT_NE(module, nullptr) << err;
    }

    void SetUp() override
    {
        // Without the module the table has no functions to call, so the test stops here.
        ASSERT_NE(module, nullptr);
        api.setstate(GLS_PRESENT, 0);
        ASSERT_EQ(api.init(), 1);
        api.window(2);
        api.clip(0, 0, 640, 480);
        // Values are as wide as a pointer because some states, such as the counters below, pass an
        // address.
        const intptr_t defaults[][2] = {
            {GLS_CULL, 0}, {GLS_CLEARCOLOUR, 0}, {GLS_DEPTHTEST, 1}, {GLS_BLEND, 0},
            {GLS_COMBINE, 0}, {GLS_DEPTHWRITE, 1}, {GLS_ALPHAREF, 1}, {GLS_SPECULAR, 0},
            {GLS_PERSPECTIVE, 1}, {GLS_CLEARCOLOURON, 1}, {GLS_TEXBUDGET, 8 << 20}, {GS_STATE_BANDS, 0},
            {GS_STATE_NULLRASTER, 0}, {GS_STATE_COUNTPIXELS, 0},
        };
        for (auto& s : defaults)
            api.setstate((int)s[0], s[1]);
        api.treset();
        api.settexture(0);
        // Clears last, once the full clip rectangle and the black clear colour are set, so that
        // every test starts from an empty window.
        api.clearwindow();
    }

    static R3DVertex vtx(float x, float y, uint32_t colour = 0xFFFFFFFF, float z = 0.5f, float w = 0.5f,
                         float u = 0, float v = 0)
    {
        return R3DVertex{x, y, z, w, colour, 0, u, v};
    }

    // The selected window's pixel at (x, y) as 0x00RRGGBB (5-6-5 widened).
    static uint32_t pixel(int x, int y)
    {
        GLIMRA_LOCK* l = api.lockwindow();
        EXPECT_NE(l, nullptr);
        if (!l)
            return 0xDEADBEEF;
        // The pitch is in bytes and a pixel takes two, so half of it steps one row. The pixel is
        // copied before the window is unlocked.
        uint16_t p = static_cast<uint16_t*>(l->pixels)[(size_t)y * (l->pitch / 2) + x];
        api.unlockwindow(l);
        uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // Repeating the top bits below fills the whole range: 31 becomes 248 + 7 = 255.
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }

    // The selected window's raw pixels.
    static std::vector<uint16_t> page()
    {
        // Starts as zeros, so a failed lock returns a black page of full size.
        std::vector<uint16_t> out(640 * 480);
        GLIMRA_LOCK* l = api.lockwindow();
        EXPECT_NE(l, nullptr);
        if (!l)
            return out;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                out[(size_t)y * 640 + x] = static_cast<uint16_t*>(l->pixels)[(size_t)y * (l->pitch / 2) + x];
        api.unlockwindow(l);
        return out;
    }

    static size_t countnonzero(const std::vector<uint16_t>& p)
    {
        size_t n = 0;
        for (uint16_t v : p)
            n += v != 0;
        return n;
    }

    // Reads through setstate, which takes the address of the struct to fill.
    static GLIMRA_STATS stats()
    {
        GLIMRA_STATS s{};
        api.setstate(GLS_STATS, (intptr_t)&s);
        return s;
    }

    static GsCounters counters()
    {
        GsCounters c{};
        api.setstate(GS_STATE_COUNTERS, (intptr_t)&c);
        return c;
    }

    // Gives the corners in order round the rectangle, not row by row.
    static void quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f)
    {
        R3DVertex a = vtx(x0, y0, colour, z), b = vtx(x1, y0, colour, z), c = vtx(x1, y1, colour, z),
                  d = vtx(x0, y1, colour, z);
        api.drawquad(&a, &b, &c, &d);
    }
};
