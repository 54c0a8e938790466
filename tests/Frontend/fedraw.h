// Test helpers of the front end's drawing: the library memory, the row
// space and the game arena (once a process), the 640 x 480 front-end
// image, the sample set as the current folder, and the "BANG" stops
// recorded instead of ending the program.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "7limra/img.h"
#include "Frontend/fefont.h"
#include "Frontend/fegfx.h"
#include "Frontend/ferast.h"
#include "Frontend/feshape.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/shape.h"
#include "sampledata.h"
#include "system/arena.h"
#include "testutil.h"

namespace fetest {

inline Image32 frontImage()
{
    static Image32 image = [] {
        const size_t size = 16 << 20;
        initmemadr(aligned_alloc(64, size), size);
        if (!hasrowspace())
            initrow();
        ARENA_reserve(ARENA_SIZE);
        return IMG_create(FE_WIDTH, FE_HEIGHT);
    }();
    return image;
}

struct FeDraw : ::testing::Test {
    static inline std::vector<std::string> bangs;
    std::string home;

    static void SetUpTestSuite() { ASSERT_FALSE(testutil::sampledata().empty()); }
    void SetUp() override
    {
        ASSERT_NE(frontImage(), nullptr);
        char* cwd = getcwd(nullptr, 0);
        home = cwd;
        free(cwd);
        enter(testutil::sampledata());
        FE_graphics = FeGraphics{};
        FE_graphics.image = frontImage();
        FE_graphics.width = FE_WIDTH, FE_graphics.height = FE_HEIGHT;
        clear(0xFF000000);
        bangs.clear();
        FE_banghook = [](const char* text) {
            bangs.push_back(text);
            return 0;
        };
        // No backdrop copied yet, the title's badges: as the graphics open.
        FE_badges = FeBadgeState{{0, -1}, 0};
        FE_shapeCache.state = 0;
        FE_initShapeCache();
        FERAST_open();
        IMG_fade.blend = 255;
    }
    void TearDown() override
    {
        FE_closeFont();
        FE_releaseAllShapeFiles();
        FE_banghook = nullptr;
        FE_graphics = FeGraphics{};
        IMG_fade.blend = 255;
        enter(home);
    }
    static void enter(const std::string& dir) { ASSERT_EQ(chdir(dir.c_str()), 0) << dir; }

    static uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(frontImage()->base + frontImage()->rowtable[y]); }
    static uint32_t& px(int x, int y) { return row(y)[x]; }
    static void clear(uint32_t colour)
    {
        Image32 image = frontImage();
        image->minx = image->miny = 0;
        image->maxx = FE_WIDTH, image->maxy = FE_HEIGHT;
        for (int y = 0; y < FE_HEIGHT; ++y)
            for (int x = 0; x < FE_WIDTH; ++x)
                px(x, y) = colour;
    }
    static std::vector<uint32_t> pixels()
    {
        std::vector<uint32_t> all;
        for (int y = 0; y < FE_HEIGHT; ++y)
            all.insert(all.end(), row(y), row(y) + FE_WIDTH);
        return all;
    }
    // Pixels that differ from 'colour'.
    static int changed(uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : pixels())
            n += p != colour;
        return n;
    }
    // A copy of sample files below a temporary folder, which becomes the
    // current one.
    void copyInto(const testutil::TempDir& dir, const std::vector<std::string>& files)
    {
        for (const std::string& f : files)
            testutil::writefile(dir / f, testutil::readfile(testutil::sampledata() + "/" + f));
        enter(dir.path);
    }
};

} // namespace fetest
