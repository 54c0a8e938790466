// The world tests' fixture: the texture fixture (scene memory, a recording
// driver table) with the generated world art written once into a folder
// the tests run in, the default pitch, a day match on the hardware path
// with sky dome and light maps, and a clock that makes the world's
// one-second counter measurement instant.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "mkdata/mkhud.h"
#include "mkdata/mkworld.h"
#include "match/pitch.h"
#include "platform/clock.h"
#include "scene/camera/camera.h"
#include "scene/effects/weather.h"
#include "scene/meshes/stadium.h"
#include "scene/textures/texfixture.h"
#include "scene/world/world.h"
#include "system/cpuinfo.h"
#include "system/scenesvc.h"

namespace worldtest {

using namespace textest;

// Every reading a second later than the last.
struct JumpClock : plat::Clock {
    uint64_t t = 0;
    uint64_t nowms() override { return t += 1000; }
    void sleepms(uint32_t) override {}
    void waituntil(std::unique_lock<std::mutex>&, std::condition_variable&, uint64_t) override {}
};

inline int arenaBlocksInUse()
{
    int n = 0;
    for (int i = 0; i < ARENA_BLOCKS; ++i)
        n += ARENA_block(i).inuse != 0;
    return n;
}

// Weather particles placed in a view.  The world point at camera
// coordinates (x, y, depth) of the view: +x to the screen's left, +y up,
// depth ahead of the eye (behind it when below 0).
inline void fromCamera(const R3DTransform& cam, const float* eye, float x, float y, float depth, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = eye[k] + x * cam.m[3 * k] + y * cam.m[3 * k + 1] + depth * cam.m[3 * k + 2];
}

// Particle 0 at a point, the others of the five in use falling far to the
// eye's side, out of the view.
inline void onlyAt(const float* eye, const float* at)
{
    for (int i = 1; i < 5; ++i) {
        const float aside[3] = {eye[0] + 50000, 100, eye[2]};
        memcpy(WEATHER_particles[i], aside, sizeof aside);
    }
    memcpy(WEATHER_particles[0], at, 3 * sizeof(float));
}

// A point at that depth whose projection, or for a point behind the eye its
// mirror in front, is the middle of the screen (320, 240) (a field of view
// of a quarter turn).
inline void middleAt(const R3DTransform& cam, const float* eye, float depth, float* out)
{
    const float back = depth < 0 ? -depth : 0.0f;
    fromCamera(cam, eye, -2.0f * back, -1.5f * back, depth, out);
}

struct WorldFixture : TexFixture {
    static inline std::unique_ptr<testutil::TempDir> data;
    JumpClock clock;
    std::string oldDir;
    SceneOptions savedOptions{};
    MatchWorld world{};
    bool created = false;

    static void SetUpTestSuite()
    {
        data = std::make_unique<testutil::TempDir>();
        for (const MkWorldFile& f : mkworld_files())
            write(f.path, f.bytes);
        for (const MkHudFile& f : mkhud_files())
            write(f.path, f.bytes);
    }
    static void TearDownTestSuite() { data.reset(); }
    static void write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path p = std::filesystem::path(data->path) / path;
        std::filesystem::create_directories(p.parent_path());
        testutil::writefile(p.string(), std::string(bytes.begin(), bytes.end()));
    }
    void SetUp() override
    {
        TexFixture::SetUp();
        oldDir = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(data->path.c_str()), 0);
        savedOptions = sceneoptions;
        GLIMRA_TABLE.window = [](int) { rec->log.push_back("window"); };
        GLIMRA_TABLE.clearwindow = [] { rec->log.push_back("clearwindow"); };
        GLIMRA_TABLE.flushwindow = [] { rec->log.push_back("flushwindow"); };
        GLIMRA_TABLE.pageflip = [] { rec->log.push_back("pageflip"); };
        CPUINFO_setclock(&clock);
        pitch_init(2);
        gamesettings.software = 0;
        gamesettings.skydome = 1;
        gamesettings.lightmaps = 1;
        gamesettings.lightmapson = 1;
        gamesettings.stadiumnamed = 0;
        matchsettings.compfamily = 0;
        gamesettings.sideflag = 0;
        gamesettings.sideflagptr = &gamesettings.sideflag;
        matchsettings.matchtype = 0;
        matchsettings.weather = 0;
        matchsettings.dayornight = 0;
        matchsettings.stadiumindex = 0;
    }
    void TearDown() override
    {
        if (created)
            WORLD_destroy(&world);
        CPUINFO_setclock(nullptr);
        sceneoptions = savedOptions;
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        TexFixture::TearDown();
    }
    // The camera parked at an eye, looking at the centre spot (the
    // opening tour's look while its eye is far from its rest).
    static void parkEye(float x, float y, float z)
    {
        camstate = CameraState{};
        camstate.tourTimer = 1;
        camstate.eye[0] = x, camstate.eye[1] = y, camstate.eye[2] = z;
        camstate.rest[0] = x + 9000;
        camstate.fov = camstate.fovTarget = CAM_FOVPLAY;
    }
    MatchWorld& create()
    {
        WORLD_create(&world, nullptr);
        created = true;
        return world;
    }
    void destroy()
    {
        WORLD_destroy(&world);
        created = false;
    }
};

} // namespace worldtest
