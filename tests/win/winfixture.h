// A memory class, the row space and an in-memory "display" for the window
// and shape tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cmn/memstd.h"
#include "cmn/row.h"
#include "font/text.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/window.h"

namespace shapetest {

// A death-test pattern matching the text literally.
inline std::string literal(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (strchr(".[]{}()*+?^$|\\", c))
            out += '\\';
        out += c;
    }
    return out;
}

inline uint32_t testpalette[256];
inline uint32_t testdepth = 8;

// Library memory a fixture brought up, taken down with the row space and
// text buffer that live in it, so the next test in the same process starts
// as a fresh program would.
struct OwnedMemory {
    bool made = false;
    void up(size_t size)
    {
        if (!memclasses[0].load()) {
            initmem(size);
            made = true;
        }
    }
    void down()
    {
        if (!made)
            return;
        exittext();
        freerowspace();
        restoremem();
        made = false;
    }
};

struct WinFixture : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    static constexpr size_t REGION = 8 << 20;
    uint8_t* region = nullptr;
    WINDISPLAYHOOKS hooks{};

    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        abortreset();
        abortonerror = 1;
        region = static_cast<uint8_t*>(aligned_alloc(64, REGION));
        initmemadr(region, REGION);
        rowspacesize = 14336;
        initrow();
        // A grey ramp in 0..253; 254 and 255 stand out.
        for (uint32_t i = 0; i < 256; ++i)
            testpalette[i] = 0xFF000000u | i * 0x010101u;
        testpalette[254] = 0xFF123456;
        testpalette[255] = 0xFF654321;
        testdepth = 8;
        hooks = {};
        hooks.librarypalette = [] { return (const uint32_t*)testpalette; };
        hooks.displaydepth = [] { return testdepth; };
        setwindisplayhooks(&hooks);
        memset(&CURWIND, 0, sizeof CURWIND);
        memset(pagewindows, 0, sizeof pagewindows);
    }
    void TearDown() override
    {
        memset(&CURWIND, 0, sizeof CURWIND);
        removefallbackwindow();
        freerowspace();
        setwindisplayhooks(nullptr);
        setwindowhook = nullptr;
        halwindowlocked = 0;
        aborthook = nullptr;
        abortonerror = 1;
        removememclass(0);
        free(region);
    }
    // Blocks in use in class 0 (sentinels and free blocks not counted).
    static int blocks()
    {
        int n = 0;
        for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
            n += !(b->flags & (MEMF_FREE | MEMF_SENTINEL));
        return n;
    }
    // A window made current.
    static WIND* current(int w, int h, int depth)
    {
        WIND* win = createwindow(w, h, depth, 0);
        EXPECT_EQ(setwindow(win), 1);
        return win;
    }
};

} // namespace shapetest
