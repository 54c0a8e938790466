// Weather: the settings' tables over the match, the particle counts, snow
// settling and fading, rain streaks, and the flares.
#include <gtest/gtest.h>

#include "match/match.h"
#include "scene/effects/weather.h"
#include "scene/scenetest.h"
#include "system/matchset.h"
#include "worldfixture.h"

namespace {

using namespace scenetest;
using namespace worldtest;

// The view from (0, 300, -1500) toward the centre spot.
R3DTransform view(float* eye)
{
    eye[0] = 0, eye[1] = 300, eye[2] = -1500;
    R3DTransform cam;
    const float target[3] = {0, 0, 0};
    R3D_lookAt(&cam, eye, target);
    R3D_setCamera(cam.m, cam.t);
    R3D_setOutputStride(32);
    return cam;
}

struct WeatherTest : RecordingTest {
    MatchSettings savedMatch{};
    MatchClock savedClock{};
    void SetUp() override
    {
        RecordingTest::SetUp();
        savedMatch = matchsettings;
        savedClock = matchclock;
        matchclock = MatchClock{};
        matchclock.periodLength = 100;
        table(matchsettings.ndrops, matchsettings.ndropscount, {100});
        table(matchsettings.speeds, matchsettings.speedscount, {100});
        matchsettings.windcount = 1;
        matchsettings.wind[0][0] = matchsettings.wind[0][1] = 0;
        WEATHER_reset();
        WEATHER_init(nullptr);
        WEATHER_firstUse();
        srand(7);
    }
    void TearDown() override
    {
        matchsettings = savedMatch;
        matchclock = savedClock;
        RecordingTest::TearDown();
    }
    static void table(int32_t* t, int32_t& count, std::vector<int32_t> v)
    {
        count = (int32_t)v.size();
        for (size_t i = 0; i < v.size(); ++i)
            t[i] = v[i];
    }
};

TEST_F(WeatherTest, TablesAreSteppedThroughOverTheMatch)
{
    table(matchsettings.ndrops, matchsettings.ndropscount, {100, 0, 60});
    table(matchsettings.speeds, matchsettings.speedscount, {50});
    matchsettings.windcount = 2;
    matchsettings.wind[0][0] = 0, matchsettings.wind[0][1] = 100;
    matchsettings.wind[1][0] = 40, matchsettings.wind[1][1] = 0;
    struct Case {
        int32_t seconds;
        int32_t count;
        float windX, windZ;
    } cases[] = {
        {0, 500, 0, 10},        // progress: seconds over two periods
        {50, 250, 1, 7.5f},     // a quarter: half way between 100 and 0
        {100, 0, 2, 5},         // half: the middle entry
        {300, 299, 4, 0},       // extra time: the last entry stays (0.6f x 500 truncates to 299)
        {150, 149, 3, 2.5f},
    };
    for (const Case& c : cases) {
        matchclock.matchSeconds = c.seconds;
        WEATHER_applySettings();
        EXPECT_EQ(weather.count, c.count) << c.seconds;
        EXPECT_FLOAT_EQ(weather.windX, c.windX) << c.seconds;
        EXPECT_FLOAT_EQ(weather.windZ, c.windZ) << c.seconds;
        EXPECT_FLOAT_EQ(weather.rainFall, 12.0f);   // one entry: the whole match
    }
    // A table beyond the particles is held to them.
    table(matchsettings.ndrops, matchsettings.ndropscount, {400});
    WEATHER_applySettings();
    EXPECT_EQ(weather.count, WEATHER_PARTICLES);
}

TEST_F(WeatherTest, NoDropsDrawNothing)
{
    float eye[3];
    view(eye);
    table(matchsettings.ndrops, matchsettings.ndropscount, {0});
    WEATHER_updateSnow(eye);
    WEATHER_drawSnow();
    WEATHER_updateRain(eye);
    WEATHER_drawRain();
    EXPECT_EQ(recorder.calls("drawtrimesh"), 0);
    // All of them: many flakes in view.
    table(matchsettings.ndrops, matchsettings.ndropscount, {100});
    WEATHER_updateSnow(eye);
    WEATHER_drawSnow();
    EXPECT_GT(recorder.calls("drawtrimesh"), 50);
}

TEST_F(WeatherTest, SettledSnowFadesOverTwentyFourFrames)
{
    float eye[3];
    view(eye);
    WEATHER_updateSnow(eye);   // the first use scatters them
    // One flake just on the ground in front of the eye.
    float* p = WEATHER_particles[0];
    p[0] = 0, p[1] = -1, p[2] = 0;
    table(matchsettings.ndrops, matchsettings.ndropscount, {1});   // particles 0..4
    uint32_t lastAlpha = 256;
    int frames = 0;
    for (; frames < 40 && p[1] < 0 && p[1] > -200; ++frames) {
        recorder.triangles.clear();
        WEATHER_drawSnow();
        if (p[1] < 0) {
            ASSERT_FALSE(recorder.triangles.empty()) << frames;
            const uint32_t alpha = recorder.triangles[0].v[0].colour >> 24;
            EXPECT_LT(alpha, lastAlpha);
            lastAlpha = alpha;
        }
        WEATHER_updateSnow(eye);
    }
    EXPECT_EQ(frames, 24) << "it respawns above the ground";
    EXPECT_GE(p[1], weather.boxMin[1]);
}

// A drop or a flake behind the eye is not drawn.  Mirrored in front of
// the eye, as the weather's projection put it, one just behind came up
// beside the near plane as a large pale triangle where nothing was in view.
// The same points in front of the eye are drawn.
TEST_F(WeatherTest, ParticlesBehindTheEyeAreNotDrawn)
{
    float eye[3];
    const R3DTransform cam = view(eye);
    table(matchsettings.ndrops, matchsettings.ndropscount, {1});   // particles 0..4
    WEATHER_updateRain(eye);
    WEATHER_updateSnow(eye);
    for (float depth : {-105.0f, -400.0f, 105.0f, 400.0f}) {
        float at[3];
        middleAt(cam, eye, depth, at);
        R3DVertex mirrored{};
        R3D_projectFront(1, at, &mirrored);
        ASSERT_NEAR(mirrored.x, 320.0f, 0.5f) << depth;
        ASSERT_NEAR(mirrored.y, 240.0f, 0.5f) << depth;
        ASSERT_GT(mirrored.z, 0.01f) << depth;
        for (void (*draw)() : {WEATHER_drawRain, WEATHER_drawSnow}) {
            onlyAt(eye, at);
            recorder.log.clear();
            draw();
            EXPECT_EQ(recorder.calls("drawtrimesh"), depth > 0 ? 1 : 0) << depth;
        }
    }
}

TEST_F(WeatherTest, FlaresOutsideTheGroundAreDrawn)
{
    float eye[3];
    view(eye);
    const float rect[4] = {-2000, -2800, 2000, 2800};
    WEATHER_setGround(rect);
    StadiumLight lights[3] = {};
    lights[0] = StadiumLight{-2500, 900, 2000, 2.0f, 1.0f, 0.0f, 0, 0, 0, 1, 0, 0};
    lights[1] = StadiumLight{0, 900, 0, 2.0f, 2.0f, 2.0f, 0, 0, 0, 1, 0, 0};   // above the ground: skipped
    lights[2] = StadiumLight{2500, 900, 2000, 2.0f, 2.0f, 2.0f, 0, 0, 0, 0, 0, 0};   // no flare flag
    WEATHER_drawFlares(3, lights);
    ASSERT_EQ(recorder.calls("drawquad"), 1);
    EXPECT_EQ(recorder.triangles[0].v[0].colour, 0xFFFF7F00u);
    EXPECT_TRUE(recorder.has("setstate 106 1"));
}

} // namespace
