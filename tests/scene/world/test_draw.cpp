// One frame of the world: the driver states in their order on the device
// and software paths, the goals' order by the eye's side, and a frame on
// the real software driver showing stands, sky, pitch, lines and board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mkdata/mkcamera.h"
#include "match/match.h"
#include "match/team.h"
#include "match/stat.h"
#include "scene/effects/goalstar.h"
#include "scene/effects/weather.h"
#include "scene/camera/camera.h"
#include "scene/replay/replay.h"
#include "scene/world/pitchlines.h"
#include "worldfixture.h"

namespace {

using namespace worldtest;

struct DrawTest : WorldFixture {
    CameraState savedCamera{};
    void SetUp() override
    {
        WorldFixture::SetUp();
        savedCamera = camstate;
    }
    void TearDown() override
    {
        camstate = savedCamera;
        WorldFixture::TearDown();
    }
    // The setstate lines of the frame, without the texture selection's.
    std::vector<std::string> frame()
    {
        recorder.log.clear();
        WORLD_draw(&world);
        std::vector<std::string> out;
        for (const std::string& l : recorder.log)
            if (l.rfind("setstate", 0) == 0 || l == "clearwindow")
                out.push_back(l.substr(0, l.rfind(' ')) == "setstate 56010" ? "setstate 56010 &" : l);
        return out;
    }
    static std::string join(const std::vector<std::string>& v)
    {
        std::string s;
        for (const std::string& l : v)
            s += (s.empty() ? "" : ", ") + l.substr(l.find(' ') + 1);
        return s;
    }
};

TEST_F(DrawTest, DevicePathDomeDayRain)
{
    matchsettings.weather = 2;
    create();
    parkEye(0, 900, -3600);
    frame();   // the sky flag of the first view
    const std::string got = join(frame());
    // Clear, sky, stadium (opaque, translucent, ground with its own states,
    // markings, light maps), the players between their shadow buffer's
    // states, the near goal behind the eye after the players,
    // the far one in front, the board, the rain's states.
    EXPECT_EQ(got, "56009 0, clearwindow, 2 1, 4 0, 10 0, 4 1, 10 0, 10 2, 4 0, 10 0, 10 2, 104 0, 4 1, 10 2, "
                   "104 3, 106 0, 104 3, 104 0, 4 1, 10 2, 10 2, 106 0, 2 0, 706 0, 2 1, 706 1, 106 1, 10 0, 10 2, "
                   "104 0, 106 1, 706 0, 56008 1, 2 0, 2 1, 56008 0, 706 1, 4 1, 10 0, 10 2, 106 0, 2 0, 706 0, "
                   "2 1, 706 1, 106 1, 4 0, 4 1, 104 0, 104 0");
}

TEST_F(DrawTest, SoftwarePathNight)
{
    gamesettings.software = 1;
    gamesettings.skydome = 0;
    matchsettings.dayornight = 2;
    create();
    parkEye(0, 900, -3600);
    frame();
    const std::string got = join(frame());
    // Cleared (no dome, sky in view), far and near planes round the stands,
    // the ground and markings untested for depth and their states, the
    // flares' states, then as by day, except that the shadows are drawn
    // before the people and the buffer flushed again.
    EXPECT_EQ(got, "clearwindow, 2 1, 56010 &, 56010 &, 4 0, 10 2, 104 0, 404 0, 405 0, 106 0, 106 1, 104 0, 4 1, 10 2, "
                   "10 2, 106 0, 2 0, 706 0, 2 1, 706 1, 106 1, 10 0, 10 2, 104 0, 106 1, 706 0, 56008 1, 2 0, 2 1, 2 1, "
                   "56008 0, 706 1, 4 1, "
                   "10 0, 10 2, 106 0, 2 0, 706 0, 2 1, 706 1, 106 1, 4 0, 4 1");
}

// Under the dome the software path keeps its page (the stadium covers it)
// but clears the depths: last frame's people would hide this frame's.
TEST_F(DrawTest, SoftwarePathUnderTheDomeClearsOnlyTheDepths)
{
    gamesettings.software = 1;
    gamesettings.skydome = 1;
    create();
    parkEye(0, 900, -3600);
    frame();
    const std::string got = join(frame());
    EXPECT_EQ(got.rfind("56009 0, clearwindow, 56009 1, ", 0), 0u) << got;
}

TEST_F(DrawTest, AGoalIsDrawnAfterThePlayersOnlyFromBehindIt)
{
    gamesettings.lightmaps = 0;
    create();
    const float halfL = pitchgeom.length / 2.0f;
    // Where the first goal's states fall: before the players (0xDAC8 = 1) or after.
    auto frontGoals = [&](float z) {
        parkEye(0, 300, z);
        std::vector<std::string> f = frame();
        int before = 0, after = 0;
        bool players = false;
        for (size_t i = 0; i + 1 < f.size(); ++i) {
            if (f[i] == "setstate 56008 1")
                players = true;
            if (f[i] == "setstate 106 0")
                (players ? after : before)++;
        }
        return std::make_pair(before, after);
    };
    EXPECT_EQ(frontGoals(0), std::make_pair(2, 0));
    EXPECT_EQ(frontGoals(-halfL), std::make_pair(2, 0));   // on the goal line: in front
    EXPECT_EQ(frontGoals(-halfL - 1), std::make_pair(1, 1));
    EXPECT_EQ(frontGoals(halfL + 1), std::make_pair(1, 1));
}

// The real software driver: the generated stadium by day from the stand.
struct DriverFrameTest : WorldFixture {
    SoftwareDriver driver;
    void SetUp() override
    {
        WorldFixture::SetUp();
        GLIMRA_TABLE = saved;   // the real entries, not the recorder
        driver.start();
        matchViewport();
        gamesettings.software = 1;
        gamesettings.lightmaps = 0;
    }
    void TearDown() override
    {
        if (created)
            WORLD_destroy(&world);
        created = false;
        DTEX_reset();
        driver.stop();
        installRecorder(GLIMRA_TABLE);   // the rest of the tear-down talks to the recorder
        WorldFixture::TearDown();
    }
};

TEST_F(DriverFrameTest, ShowsStandsSkyPitchLinesAndBoard)
{
    sceneoptions.clock = sceneoptions.score = 1;
    create();
    CameraState keep = camstate;
    parkEye(2600, 700, -600);
    WORLD_draw(&world);
    WORLD_draw(&world);
    std::vector<uint16_t> px = SoftwareDriver::page();
    camstate = keep;
    ASSERT_EQ(px.size(), 640u * 480u);
    auto green = [](uint16_t p) { return ((p >> 5) & 63) > 2 * ((p >> 11) & 31) && ((p >> 5) & 63) > 2 * (p & 31); };
    auto white = [](uint16_t p) { return ((p >> 11) & 31) > 26 && ((p >> 5) & 63) > 52 && (p & 31) > 26; };
    int grass = 0, lines = 0;
    for (int y = 240; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            grass += green(px[(size_t)y * 640 + x]), lines += white(px[(size_t)y * 640 + x]);
    EXPECT_GT(grass, 640 * 240 / 4) << "the pitch fills the lower half";
    EXPECT_GT(lines, 200) << "the markings show";
    // The score board's clock box, dark, at its place.
    const uint16_t board = px[20 * 640 + 600];
    EXPECT_LT((board >> 11) & 31, 8);
    // Stands or sky above the pitch: not the cleared black.
    int covered = 0;
    for (int x = 0; x < 640; x += 8)
        covered += px[60 * 640 + x] != 0;
    EXPECT_GT(covered, 60);
}

// The middle of the halfway line and of the centre circle walked a pixel
// at a step on screen, from behind a goal and from high over the half: a
// step without a line pixel beside it is a gap.  Far off a line 12 units
// wide projects under a pixel across, and the rasteriser fills only the
// pixels whose centres a triangle covers; and on the software path the
// markings were tested against the depths of the ground in their plane
// and lost in patches: the halfway line and the circle broke into dashes.
TEST_F(DriverFrameTest, TheFarLinesAreWholeNotDashed)
{
    create();
    ASSERT_NE(world.pitchLines, nullptr);
    const CameraState keep = camstate;
    auto white = [](uint16_t p) { return ((p >> 11) & 31) > 24 && ((p >> 5) & 63) > 48 && (p & 31) > 24; };
    // Runs of point pairs along a line: the halfway line's two pairs, the
    // circle's 32 and back to the first.
    std::vector<std::pair<int, int>> halfway = {{8, 10}, {9, 11}}, circle;
    for (int i = 0; i <= 32; ++i)
        circle.push_back({56 + 2 * (i % 32), 57 + 2 * (i % 32)});
    const float eyes[2][3] = {{300, 640, -3300}, {0, 2200, -1400}};
    for (const auto& e : eyes) {
        parkEye(e[0], e[1], e[2]);
        WORLD_draw(&world);
        WORLD_draw(&world);
        const std::vector<uint16_t> px = SoftwareDriver::page();
        ASSERT_EQ(px.size(), 640u * 480u);
        R3D_setCamera(world.camera.m, world.camera.t);
        R3D_setOutputStride(32);
        for (const auto* run : {&halfway, &circle}) {
            std::vector<R3DVertex> mid;
            for (auto [outer, inner] : *run) {
                const float* p = world.pitchLines->points[outer];
                const float* q = world.pitchLines->points[inner];
                const float m[3] = {(p[0] + q[0]) / 2, 0, (p[2] + q[2]) / 2};
                R3DVertex v{};
                R3D_project(1, m, &v);
                mid.push_back(v);
            }
            int steps = 0, gaps = 0;
            for (size_t k = 0; k + 1 < mid.size(); ++k) {
                const R3DVertex &a = mid[k], &b = mid[k + 1];
                if (a.w <= 0 || b.w <= 0 || a.w >= 1 || b.w >= 1)
                    continue;
                const int n = (int)std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
                for (int i = 0; i < n; ++i) {
                    const int x = (int)std::lround(a.x + (b.x - a.x) * i / n);
                    const int y = (int)std::lround(a.y + (b.y - a.y) * i / n);
                    if (x < 2 || y < 40 || x > 637 || y > 477)
                        continue;   // the edges, and the score board
                    bool found = false;
                    for (int dy = -1; dy <= 1 && !found; ++dy)
                        for (int dx = -1; dx <= 1 && !found; ++dx)
                            found = white(px[(size_t)(y + dy) * 640 + (x + dx)]);
                    ++steps;
                    gaps += !found;
                }
            }
            EXPECT_GT(steps, 200);
            EXPECT_EQ(gaps, 0) << gaps << " of " << steps << " steps without the line, "
                               << (run == &circle ? "circle" : "halfway line") << ", eye " << e[1];
        }
    }
    camstate = keep;
}

// The goal celebration frame by frame at 30 a second, through the real
// driver.  A letter stands out of its glow from the frame it arrives: the
// glow's mesh left its transform and a 16-byte stride behind, and the
// letter was drawn scaled by the glow from two of its corners, so no
// letter showed while its glow did.  And the glows flare round the
// letters: blown up to several times the screen's width, they lit more
// than half the picture white in blocks of magnified texels.
TEST_F(DriverFrameTest, TheGoalLettersStandInASoftGlow)
{
    create();
    const CameraState keep = camstate;
    parkEye(2600, 700, -600);
    static PlayerRecord scorer{};
    matchstate = MatchState{};
    matchstate.scorer = &scorer;
    matchlog = MatchLog{};
    GOALSTAR_rememberedGoals = -1;
    world.frameRate = 30.0f;
    WORLD_draw(&world);
    matchlog.score[0] = 1;
    auto lum = [](uint16_t p) { return ((p >> 11) & 31) * 8 + ((p >> 5) & 63) * 4 + (p & 31) * 8; };
    int worstWhite = 0, letterFrames = 0;
    std::vector<std::string> missing;
    for (int frame = 1; frame <= 150; ++frame) {
        WORLD_draw(&world);
        const std::vector<uint16_t> px = SoftwareDriver::page();
        const int white = (int)std::count_if(px.begin(), px.end(), [&](uint16_t p) { return lum(p) > 700; });
        worstWhite = std::max(worstWhite, white);
        // Each standing letter that no later letter's glow lights over:
        // its dark outline inside its rectangle.
        for (int i = 0; i < GOALSTAR_LETTERS; ++i) {
            const GoalLetter& l = *world.goalStar->letters[i];
            bool covered = false;
            for (int j = i + 1; j < GOALSTAR_LETTERS; ++j)
                covered |= world.goalStar->letters[j]->glowVisible != 0;
            if (!l.letterVisible || covered)
                continue;
            R3D_setFieldOfView(l.fieldOfView);
            R3D_setOutputStride(32);
            R3D_setCamera(l.viewMatrix.m, l.viewMatrix.t);
            const float box[6] = {l.position[0] + l.halfWidth, l.position[1] + l.halfHeight, l.position[2],
                                  l.position[0] - l.halfWidth, l.position[1] - l.halfHeight, l.position[2]};
            R3DVertex c[2] = {};
            R3D_project(2, box, c);
            int dark = 0;
            for (int y = std::max(0, (int)std::min(c[0].y, c[1].y)); y < std::min(480, (int)std::max(c[0].y, c[1].y)); ++y)
                for (int x = std::max(0, (int)std::min(c[0].x, c[1].x)); x < std::min(640, (int)std::max(c[0].x, c[1].x)); ++x)
                    dark += lum(px[(size_t)y * 640 + x]) < 200;
            ++letterFrames;
            if (dark < 60)
                missing.push_back("GOAL"[i] + std::string(" at frame ") + std::to_string(frame));
        }
    }
    camstate = keep;
    matchstate = MatchState{};
    matchlog = MatchLog{};
    EXPECT_GT(letterFrames, 60) << "the letters stand for seconds";
    EXPECT_TRUE(missing.empty()) << missing.size() << " letter frames without the letter, the first " << missing[0];
    EXPECT_LT(worstWhite, 640 * 480 / 5) << "white pixels at the celebration's brightest";
}

// Rain and snow in drawn frames, against the same frame without weather,
// at the start and over two seconds (particles fall, land and start again
// at the top): pixels changed in the whole picture and over the stands.
// The particles were scattered with the C library's rand taken as 0..32767,
// and glibc's reaches 2^31 - 1: nearly all fell 65536 times too far away,
// and rain changed 72 pixels of a match's kick-off and none later.  (Drops
// are thin streaks and nothing behind the eye is drawn: rain changes some
// 450 pixels of this view, 30 to 90 over the stands, snow some 400.)
TEST_F(DriverFrameTest, RainAndSnowShowOverThePitchAndTheStands)
{
    struct Case {
        uint8_t kind;
        int picture, stands;   // fewest changed pixels
    } cases[] = {{2, 300, 20}, {4, 300, 25}};
    matchclock = MatchClock{};
    matchclock.periodLength = 100;
    matchsettings.ndropscount = 1, matchsettings.ndrops[0] = 100;
    matchsettings.speedscount = 1, matchsettings.speeds[0] = 100;
    matchsettings.windcount = 1, matchsettings.wind[0][0] = matchsettings.wind[0][1] = 50;
    const CameraState keep = camstate;
    srand(11);
    for (const Case& c : cases) {
        matchsettings.weather = 0;
        create();
        parkEye(2600, 700, -600);
        WORLD_draw(&world);
        WORLD_draw(&world);
        const std::vector<uint16_t> clear = SoftwareDriver::page();
        matchsettings.weather = c.kind;
        WEATHER_firstUse();
        for (int frame = 1; frame <= 60; ++frame) {
            WORLD_draw(&world);
            if (frame != 1 && frame % 20)
                continue;
            const std::vector<uint16_t> px = SoftwareDriver::page();
            int changed = 0, stands = 0;
            for (size_t i = 0; i < px.size(); ++i)
                if (px[i] != clear[i])
                    ++changed, stands += i >= 640 * 80 && i < 640 * 180;
            EXPECT_GE(changed, c.picture) << "weather " << (int)c.kind << " frame " << frame;
            EXPECT_GE(stands, c.stands) << "weather " << (int)c.kind << " frame " << frame;
        }
        destroy();
    }
    camstate = keep;
    matchsettings.weather = 0;
}

// A drop just beyond the near plane draws a large triangle (the nearer the
// plane, the larger): the rain picture shows in it as a streak down its
// middle, as a drop by the lens looks.  The sample picture filled the whole
// triangle pale.
TEST_F(DriverFrameTest, ADropByTheEyeIsAStreakNotATriangle)
{
    matchclock = MatchClock{};
    matchclock.periodLength = 100;
    matchsettings.ndropscount = 1, matchsettings.ndrops[0] = 1;   // five drops
    matchsettings.speedscount = 1, matchsettings.speeds[0] = 100;
    matchsettings.windcount = 1, matchsettings.wind[0][0] = matchsettings.wind[0][1] = 0;
    const CameraState keep = camstate;
    create();
    parkEye(2600, 700, -600);
    matchsettings.weather = 0;
    WORLD_draw(&world);
    WORLD_draw(&world);
    const std::vector<uint16_t> clear = SoftwareDriver::page();
    matchsettings.weather = 2;
    WORLD_draw(&world);   // the rain's first frame scatters its drops
    // The eye of the view, then one drop that falls to 105 units before it.
    const R3DTransform& cam = world.camera;
    float eye[3], at[3];
    for (int k = 0; k < 3; ++k)
        eye[k] = -(cam.t[0] * cam.m[3 * k] + cam.t[1] * cam.m[3 * k + 1] + cam.t[2] * cam.m[3 * k + 2]);
    const float depth = 105;
    middleAt(cam, eye, depth, at);
    at[1] += weather.rainFall;
    onlyAt(eye, at);
    WORLD_draw(&world);
    const std::vector<uint16_t> px = SoftwareDriver::page();
    int changed = 0;
    for (size_t i = 0; i < px.size(); ++i)
        changed += px[i] != clear[i];
    // Its triangle: half size s = 4.05 / (1 - 100 / depth), a base of 2s
    // and about as tall.
    const float s = 4.05f / (1.0f - 100.0f / depth);
    EXPECT_GT(changed, (int)s) << "a streak the triangle's height: " << changed;
    EXPECT_LT(changed, (int)(0.4f * 2 * s * s)) << "not the whole triangle: " << changed;
    camstate = keep;
    matchsettings.weather = 0;
}

// The stands seen from the stand opposite: runs of equal pixels along the
// rows and down the columns of the crowd.  The crowd sheet spread once
// along a whole stand made texels ten times as wide as high: the crowd
// read as horizontal streaks of noise.  Seats repeated along the stand
// make them about square.
TEST_F(DriverFrameTest, TheCrowdIsSeatsNotStreaks)
{
    create();
    const CameraState keep = camstate;
    parkEye(2600, 700, -600);
    WORLD_draw(&world);
    WORLD_draw(&world);
    const std::vector<uint16_t> px = SoftwareDriver::page();
    camstate = keep;
    ASSERT_EQ(px.size(), 640u * 480u);
    auto at = [&](int x, int y) { return px[(size_t)y * 640 + x]; };
    // The crowd's band in this view, clear of the roof and the boards.
    int across = 0, acrossRuns = 0, down = 0, downRuns = 0;
    for (int y = 100; y < 170; ++y)
        for (int x = 0; x < 640; ++x) {
            ++across;
            acrossRuns += x == 0 || at(x, y) != at(x - 1, y);
        }
    for (int x = 0; x < 640; ++x)
        for (int y = 100; y < 170; ++y) {
            ++down;
            downRuns += y == 100 || at(x, y) != at(x, y - 1);
        }
    const double runAcross = (double)across / acrossRuns, runDown = (double)down / downRuns;
    EXPECT_LT(runAcross, 2.5 * runDown) << "pixels a run along the rows " << runAcross << ", down the columns "
                                        << runDown;
}

// In live open play the view turns the sky off once the screen's top
// looks down, and then nothing clears the page: every pixel must come from
// the stadium.  Each open-play camera at rest on the ball at the centre,
// the touch lines, the goal lines and the corners, on the largest, the
// default and the smallest pitch, over a page painted a marker colour.
// Edges the ground, apron, boards and crowd only shared let the page show
// through in rows of single pixels.
TEST_F(DriverFrameTest, TheOpenPlayCamerasLeaveNoOldPictureInLivePlay)
{
    gamesettings.skydome = 0;
    sceneservices.SessionLoopState = [] { return (int32_t)0; };
    sceneservices.matchphase = [] { return (int32_t)9; };
    sceneservices.pitchsize = [](int32_t* w, int32_t* l) { *w = pitchgeom.width, *l = pitchgeom.length; };
    const std::string script = mkcamera_script();
    CAM_loadScriptText(script.data(), (uint32_t)script.size());
    const CameraState keepCamera = camstate;
    const ReplayBuffer keepReplay = replay;
    static ReplayFrame frame;
    frame = ReplayFrame{};
    replay.current = replay.nextFrame = &frame;
    replay.playing = 0;
    constexpr uint16_t MARK = 0xF81F;   // magenta, 5-6-5
    for (int size : {0, 2, 3}) {
        pitch_init(size);
        create();
        const float hw = (float)pitchgeom.halfWidth, hl = (float)pitchgeom.halfLength;
        for (int r = CAM_INPLAY1; r < CAM_INPLAY1 + 9; ++r)
            for (float x : {-hw, 0.0f, hw})
                for (float z : {-hl, 0.0f, hl}) {
                    frame.ball[0] = (int16_t)x, frame.ball[1] = 9, frame.ball[2] = (int16_t)z;
                    camstate.current = &camrecords[r];
                    camstate.tourTimer = 0;
                    camstate.snap = 1;
                    camstate.fov = camstate.fovTarget = CAM_FOVPLAY;
                    WORLD_draw(&world);   // the sky flag of this view
                    GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFFFF00FFu);
                    GLIMRA_TABLE.clearwindow();
                    WORLD_draw(&world);
                    int stale = 0, top = 480;
                    const std::vector<uint16_t> px = SoftwareDriver::page();
                    for (size_t i = 0; i < px.size(); ++i)
                        if (px[i] == MARK)
                            ++stale, top = std::min(top, (int)(i / 640));
                    EXPECT_EQ(stale, 0) << "pitch " << size << " camera INPLAY" << r + 1 << " ball " << x << ", "
                                        << z << " eye " << camstate.eye[0] << ", " << camstate.eye[1] << ", "
                                        << camstate.eye[2] << " first row " << top;
                }
        destroy();
    }
    CAM_unhookEvents();
    replay = keepReplay;
    camstate = keepCamera;
    GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
}

// A camera sweeping round to its open-play place looks toward -x for a
// while: the view's side test in live play finds no stand it faces, and
// the page kept with the sky off showed an old picture above the pitch.
TEST_F(DriverFrameTest, AViewTurnedAwayFromTheOpenPlaySideIsClearedInLivePlay)
{
    gamesettings.skydome = 1;
    sceneservices.SessionLoopState = [] { return (int32_t)0; };
    sceneservices.matchphase = [] { return (int32_t)9; };
    sceneservices.pitchsize = [](int32_t* w, int32_t* l) { *w = pitchgeom.width, *l = pitchgeom.length; };
    pitch_init(0);
    create();
    const CameraState keep = camstate;
    struct Case {
        float eye[3], look[3];
    } cases[] = {
        {{220, 362, -756}, {-732, 40, -798}},   // a frame of a live match, on its way round
        {{-1700, 680, -300}, {0, 40, -300}},    // the open-play camera at its place
    };
    for (const Case& c : cases) {
        camstate = CameraState{};
        memcpy(camstate.eye, c.eye, sizeof c.eye);
        memcpy(camstate.look, c.look, sizeof c.look);
        camstate.fov = camstate.fovTarget = CAM_FOVPLAY;
        WORLD_draw(&world);
        GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFFFF00FFu);
        GLIMRA_TABLE.clearwindow();
        GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
        WORLD_draw(&world);
        EXPECT_EQ(gamesettings.sideflag & 0xFF, 0u) << "the sky is off";
        const std::vector<uint16_t> px = SoftwareDriver::page();
        EXPECT_EQ(std::count(px.begin(), px.end(), (uint16_t)0xF81F), 0) << c.eye[0];
        // Below the horizon the picture is this frame's pitch either way.
        EXPECT_NE(px[400 * 640 + 320], 0) << c.eye[0];
    }
    camstate = keep;
}

} // namespace
