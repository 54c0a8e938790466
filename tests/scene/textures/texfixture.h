// The texture tests' fixture: the scene's memory, a recording driver table
// with every format supported, default 3D options, and the texture manager
// and the bank registry emptied after each test.  Sheets are written with
// the sample data generator's writer into a temporary folder.
#pragma once
#include <unistd.h>

#include <string>
#include <vector>

#include "../../../tools/mkdata/mksheet.h"
#include "scene/scenetest.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/matchset.h"
#include "testutil.h"

namespace textest {

using namespace scenetest;

// A shape of one colour.
inline SheetShape solid(const std::string& name, int x, int y, int w, int h, uint32_t argb, uint32_t flags = 0)
{
    SheetShape s;
    s.name = name;
    s.x = x, s.y = y, s.width = w, s.height = h;
    s.fill = argb;
    s.flags = flags;
    return s;
}

struct TexFixture : RecordingTest {
    SceneMemory memory;
    testutil::TempDir dir;
    GameSettings savedSettings{};
    MatchSettings savedMatch{};
    int sheets = 0;

    void SetUp() override
    {
        RecordingTest::SetUp();
        memory.up();
        for (uint32_t& c : recorder.caps)
            c = GLIMRA_CAP_SUPPORTED;
        recorder.caps[0] = 0;
        savedSettings = gamesettings;
        savedMatch = matchsettings;
        gamesettings.texdetail = 2;
        gamesettings.cardtype = CARD_UNKNOWN;
        gamesettings.software = 1;
        gamesettings.lightmaps = 0;
        matchsettings.dayornight = 0;
        DTEX_setPreferIndexed(0);
        BATCH_device = nullptr;
    }
    void TearDown() override
    {
        BatchRegistry::clear();
        DTEX_reset();
        BATCH_device = nullptr;
        gamesettings = savedSettings;
        matchsettings = savedMatch;
        memory.down();
        RecordingTest::TearDown();
    }
    // Writes a sheet and gives its path.
    std::string sheet(const std::vector<SheetShape>& shapes)
    {
        std::vector<uint8_t> bytes = mksheet(shapes);
        std::string path = dir / ("sheet" + std::to_string(sheets++) + ".fsh");
        testutil::writefile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    // The texels of a texture as 32-bit words (its 8-8-8-8 format).
    static std::vector<uint32_t> texels(const DTexture* t, size_t count)
    {
        DTexInfo info;
        std::vector<uint32_t> out(count);
        if (DTEX_getInfo(t, &info))
            memcpy(out.data(), info.texels, count * 4);
        return out;
    }
};

// A presented page as 5-6-5 pixels.
struct Shown {
    std::vector<uint16_t> pixels;
};

inline void present(void* user, const GLIMRA_LOCK* page)
{
    auto* shown = static_cast<Shown*>(user);
    shown->pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
        memcpy(&shown->pixels[(size_t)y * 640], static_cast<const char*>(page->pixels) + y * page->pitch, 640 * 2);
}

// The real software driver, headless, showing its pages to 'shown'.
struct DriverTexFixture : ::testing::Test {
    SceneMemory memory;
    SoftwareDriver driver;
    testutil::TempDir dir;
    GameSettings savedSettings{};
    Shown shown;
    GLIMRA_PRESENTER presenter{present, &shown};
    void SetUp() override
    {
        memory.up();
        savedSettings = gamesettings;
        gamesettings.texdetail = 2;
        gamesettings.cardtype = CARD_UNKNOWN;
        R3D_initConstants();
        DTEX_setPreferIndexed(0);
        driver.start();
        GLIMRA_TABLE.setstate(GLS_PRESENT, (intptr_t)&presenter);
        matchViewport();
    }
    void TearDown() override
    {
        BatchRegistry::clear();
        DTEX_reset();
        BATCH_device = nullptr;
        driver.stop();
        gamesettings = savedSettings;
        memory.down();
    }
};

} // namespace textest
