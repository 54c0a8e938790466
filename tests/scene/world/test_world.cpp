// The match world on the generated art: every stadium placed round the
// pitch, the choice of stadium, sky, pitch and misc sheets by the match,
// the night floodlights, missing files, destruction, the stadium file's
// checks and the ground light lookup.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "database/matchside.h"
#include "match/stat.h"
#include "match/team.h"
#include "scene/meshes/meshmem.h"
#include "scene/effects/goalstar.h"
#include "scene/meshes/object3d.h"
#include "scene/overlay/banner.h"
#include "scene/textures/texbank.h"
#include "scene/world/pitchlines.h"
#include "win/cpu.h"
#include "worldfixture.h"

namespace {

using namespace worldtest;

bool outsidePitch(const float* p)
{
    return fabsf(p[0]) > pitchgeom.width / 2.0f || fabsf(p[2]) > pitchgeom.length / 2.0f;
}

struct WorldTest : WorldFixture {};

TEST_F(WorldTest, EveryStadiumStandsRoundThePitch)
{
    const int rows[] = {0, 1, 2, 3, 4, 20, 21, 22, 23, 24, 31};
    for (int row : rows) {
        SCOPED_TRACE(WORLD_stadiumByNumber[row]);
        matchsettings.stadiumindex = row;
        MatchWorld& w = create();
        // The ground: the pitch plus 512 each way, on y = 0.
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (const auto& p : w.ground.points) {
            lo[0] = std::min(lo[0], p[0]), hi[0] = std::max(hi[0], p[0]);
            lo[1] = std::min(lo[1], p[2]), hi[1] = std::max(hi[1], p[2]);
            EXPECT_EQ(p[1], 0.0f);
        }
        EXPECT_FLOAT_EQ(hi[0] - lo[0], pitchgeom.width + 512.0f);
        EXPECT_FLOAT_EQ(hi[1] - lo[1], pitchgeom.length + 512.0f);
        EXPECT_EQ(w.ground.quadCount, 2);
        ASSERT_NE(w.pitchBank, nullptr);
        EXPECT_EQ(w.ground.quads[0].code, R3D_nameToCode("GRAS"));
        // Section 0's first four vertices are the ground's rectangle.
        EXPECT_NEAR(w.ground.bounds[0][2] - w.ground.bounds[0][0], pitchgeom.width + 512.0f, 0.01f);
        EXPECT_NEAR(w.ground.bounds[0][3] - w.ground.bounds[0][1], pitchgeom.length + 512.0f, 0.01f);
        // The stands lie outside the pitch, every side.
        const int sections = row == 31 ? 5 : WORLD_SECTIONS;
        for (int s = 1; s < sections; ++s) {
            ASSERT_NE(w.sections[s], nullptr);
            ASSERT_GT(w.sections[s]->vertexCount, 0) << s;
            for (int32_t v = 0; v < w.sections[s]->vertexCount; ++v)
                ASSERT_TRUE(outsidePitch(w.sections[s]->vertices + 3 * v)) << "section " << s << " vertex " << v;
        }
        // The sides run on as far as the ends reach out, closing the
        // corners: the page is not cleared in live play and a gap showed an
        // old picture.
        for (int tier = 0; tier < (row == 31 ? 1 : 2); ++tier)
            for (int side = 1; side <= 2; ++side) {
                const StadiumMesh* s = w.sections[side + 4 * tier];
                for (int end = 3; end <= 4; ++end) {
                    const StadiumMesh* e = w.sections[end + 4 * tier];
                    EXPECT_LE(s->points[0][2], e->points[0][2] + 1.0f) << side << " " << end;
                    EXPECT_GE(s->points[7][2], e->points[7][2] - 1.0f) << side << " " << end;
                }
            }
        // Lines, goal frames, flags, ball and sky came with it.
        ASSERT_NE(w.pitchLines, nullptr);
        EXPECT_NE(w.pitchLines->bank, nullptr);
        for (Object3D* o : {w.netFrames[0], w.netFrames[1], w.cornerFlags[0], w.cornerFlags[3], w.ball, w.skyDome}) {
            ASSERT_NE(o, nullptr);
            ASSERT_NE(o->getMesh(), nullptr);
            EXPECT_GT(o->getMesh()->vertexCount, 0);
        }
        EXPECT_EQ(w.cornerFlags[2]->getMesh(), w.cornerFlags[0]->getMesh());
        EXPECT_EQ(w.lightCount, 4);
        EXPECT_EQ(w.flareCount, 4);
        EXPECT_EQ(w.showScoreboard, 1);
        destroy();
    }
}

// The drawing culls faces wound anticlockwise on the screen: every stand,
// roof, wall and apron must be wound to face an eye high over the centre
// spot.  The +x side and the -z end were wound as mirror images of their
// opposites and vanished from the match camera's view.
TEST_F(WorldTest, EveryStandFacesThePitch)
{
    for (int row : {0, 20, 31}) {
        SCOPED_TRACE(WORLD_stadiumByNumber[row]);
        matchsettings.stadiumindex = row;
        MatchWorld& w = create();
        const float eye[3] = {0, 3000, 0};
        for (int s = 0; s < WORLD_SECTIONS; ++s) {
            StadiumMesh* m = w.sections[s];
            if (!m)
                continue;
            std::vector<const TriangleList*> lists{&m->highPart};
            for (int32_t b = 0; b < m->partCount; ++b)
                lists.push_back(&m->parts[b]);
            int faces = 0;
            for (const TriangleList* l : lists)
                for (int32_t t = 0; t < l->triangleCount; ++t) {
                    float corner[3][3], centre[3] = {0, 0, 0};
                    for (int k = 0; k < 3; ++k)
                        for (int a = 0; a < 3; ++a) {
                            corner[k][a] = m->vertices[3 * l->keys[l->indices[3 * t + k]] + a];
                            centre[a] += corner[k][a] / 3;
                        }
                    R3DTransform view;
                    R3D_lookAt(&view, eye, centre);
                    R3D_setCamera(view.m, view.t);
                    float out[3][8];
                    R3D_setOutputStride(32);
                    R3D_project(3, &corner[0][0], out);
                    const float area = (out[1][0] - out[0][0]) * (out[2][1] - out[0][1]) -
                                       (out[1][1] - out[0][1]) * (out[2][0] - out[0][0]);
                    EXPECT_GT(area, 0.0f) << "section " << s << " triangle " << t << " at " << centre[0] << ", "
                                          << centre[1] << ", " << centre[2];
                    ++faces;
                }
            if (row != 31 || s < 5) {   // the training ground has no upper tier
                EXPECT_GT(faces, 0) << "section " << s;
            }
        }
        destroy();
    }
}

// Whether the segment a..b crosses the triangle p, q, r (either side).
bool crosses(const float* a, const float* b, const float* p, const float* q, const float* r)
{
    float e1[3], e2[3], d[3], s[3];
    for (int k = 0; k < 3; ++k)
        e1[k] = q[k] - p[k], e2[k] = r[k] - p[k], d[k] = b[k] - a[k], s[k] = a[k] - p[k];
    const float h[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
    if (fabsf(det) < 1e-6f)
        return false;
    const float u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
    const float g[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const float v = (d[0] * g[0] + d[1] * g[1] + d[2] * g[2]) / det;
    const float t = (e2[0] * g[0] + e2[1] * g[1] + e2[2] * g[2]) / det;
    return u >= 0 && v >= 0 && u + v <= 1 && t > 0 && t < 1;
}

// Seen from the pitch the stands close the view all round, up to the top
// of their back walls: no sight line from the centre or a corner flag to a
// point just outside the stadium's outline below that height gets through.
// The ends stopped at the sides' boards and left a notch in each corner
// under the roofs, where the page showed through.
TEST_F(WorldTest, TheStandsCloseTheSkylineAllRound)
{
    for (int row : {0, 20, 31}) {
        SCOPED_TRACE(WORLD_stadiumByNumber[row]);
        matchsettings.stadiumindex = row;
        MatchWorld& w = create();
        std::vector<std::array<float, 9>> triangles;
        float outX = 0, outZ = 0, top = 0;   // the outline and the highest point
        for (int s = 1; s < WORLD_SECTIONS; ++s) {
            const StadiumMesh* m = w.sections[s];
            if (!m)
                continue;
            std::vector<const TriangleList*> lists{&m->highPart};
            for (int32_t b = 0; b < m->partCount; ++b)
                lists.push_back(&m->parts[b]);
            for (const TriangleList* l : lists)
                for (int32_t t = 0; t < l->triangleCount; ++t) {
                    std::array<float, 9> tri;
                    for (int k = 0; k < 9; ++k)
                        tri[(size_t)k] = m->vertices[3 * l->keys[l->indices[3 * t + k / 3]] + k % 3];
                    triangles.push_back(tri);
                }
            for (int32_t v = 0; v < m->vertexCount; ++v) {
                outX = std::max(outX, fabsf(m->vertices[3 * v]));
                top = std::max(top, m->vertices[3 * v + 1]);
                outZ = std::max(outZ, fabsf(m->vertices[3 * v + 2]));
            }
        }
        ASSERT_FALSE(triangles.empty());
        // The top of the back walls (the training ground has one tier).
        const float wall = top;
        const float hw = pitchgeom.width / 2.0f, hl = pitchgeom.length / 2.0f;
        const float eyes[5][3] = {{0, 200, 0}, {hw, 200, hl}, {-hw, 200, hl}, {hw, 200, -hl}, {-hw, 200, -hl}};
        int open = 0;
        // Points round the outline, 50 outside it, every 100 units.
        std::vector<std::array<float, 2>> round;
        for (float x = -outX; x <= outX; x += 100)
            round.push_back({x, outZ + 50}), round.push_back({x, -outZ - 50});
        for (float z = -outZ; z <= outZ; z += 100)
            round.push_back({outX + 50, z}), round.push_back({-outX - 50, z});
        for (const auto& eye : eyes)
            for (const auto& p : round)
                for (float height : {0.5f * wall, wall - 20}) {
                    const float target[3] = {p[0], height, p[1]};
                    bool hit = false;
                    for (size_t t = 0; t < triangles.size() && !hit; ++t)
                        hit = crosses(eye, target, &triangles[t][0], &triangles[t][3], &triangles[t][6]);
                    if (!hit && ++open <= 5)
                        ADD_FAILURE() << "open from " << eye[0] << ", " << eye[2] << " to " << p[0] << ", " << height
                                      << ", " << p[1];
                }
        EXPECT_EQ(open, 0);
        destroy();
    }
}

// The ball is round: along each axis from its middle some point of its
// surface lies close (the generated ball was a cube, whose corners are all
// over 54 degrees from the axes).
TEST_F(WorldTest, TheBallIsRound)
{
    MatchWorld& w = create();
    ASSERT_NE(w.ball, nullptr);
    const SdfMesh* m = w.ball->getMesh();
    ASSERT_NE(m, nullptr);
    ASSERT_GT(m->vertexCount, 0);
    float centre[3] = {0, 0, 0};
    for (int32_t v = 0; v < m->vertexCount; ++v)
        for (int k = 0; k < 3; ++k)
            centre[k] += m->vertices[3 * v + k] / (float)m->vertexCount;
    for (int axis = 0; axis < 6; ++axis) {
        float best = -1;
        for (int32_t v = 0; v < m->vertexCount; ++v) {
            float d[3], len = 0;
            for (int k = 0; k < 3; ++k)
                d[k] = m->vertices[3 * v + k] - centre[k], len += d[k] * d[k];
            if (len > 0)
                best = std::max(best, (axis % 2 ? -1.0f : 1.0f) * d[axis / 2] / std::sqrt(len));
        }
        EXPECT_GT(best, std::cos(25.0f * 3.14159265f / 180)) << "axis " << axis;
    }
}

TEST_F(WorldTest, TheMatchChoosesTheStadium)
{
    struct Case {
        int matchtype, index, home;
        const char* stadium;   // "STADIUM:" text or null
        const char* want;
    } cases[] = {
        {0, 2, 0, nullptr, "COLDHARBOUR"},
        {0, 21, 0, nullptr, "GENERIC2"},
        {1, 2, 0, nullptr, "TRAINING"},
        {0, -1, 3, nullptr, "DUNMERE"},     // the home team's ground
        {0, -1, 45, nullptr, "Generic2"},
        {0, -1, 82, nullptr, "Generic2"},
        {0, -1, 3, "40", "Generic2"},       // "STADIUM:" replaces the home id
        {0, 32, 0, nullptr, "GENERIC1"},    // outside the tables
        {0, -7, 0, nullptr, "GENERIC1"},
        {0, -1, 90, nullptr, "GENERIC1"},
        {0, -1, 3, "-5", "GENERIC1"},
    };
    for (const Case& c : cases) {
        matchsettings.matchtype = c.matchtype;
        matchsettings.stadiumindex = c.index;
        WORLD_setHomeId(c.home);
        gamesettings.stadiumnamed = c.stadium != nullptr;
        if (c.stadium)
            strcpy(gamesettings.stadiumname, c.stadium);
        create();
        char path[160];
        WORLD_stadiumPath(path, sizeof path);
        EXPECT_EQ(std::string(path), std::string("artingame\\stads\\") + c.want);
        EXPECT_GT(world.sections[0]->vertexCount, 0) << c.want;
        destroy();
    }
}

TEST_F(WorldTest, SkyPitchAndMiscFollowWeatherAndTime)
{
    struct Case {
        int matchtype, night, weather;
        const char *sky, *pitch, *misc;
        uint32_t standTint;
    } cases[] = {
        {0, 0, 0, "skyblue2", "pitch2", "miscENG", 0xFFFFFFFF},
        {0, 0, 1, "bluesky", "pitch2", "miscENG", 0xFFFFFFFF},
        {0, 0, 2, "rainy", "pitch2", "miscENG", 0xFFD2D2D2},
        {0, 0, 3, "rainy", "pitch2", "miscENG", 0xFFD2D2D2},   // rain sky, no snow on the ground
        {0, 0, 4, "snowy", "pitch0", "miscSNOWENG", 0xFFF0F0F0},
        {0, 0, 9, "skyblue2", "pitch2", "miscENG", 0xFFFFFFFF},
        {0, 2, 1, "stars", "pitch1", "miscENG", 0xFFFFFFFF},
        {0, 2, 3, "cnight", "pitch1", "miscENG", 0xFFFFFFFF},
        {1, 0, 4, "bluesky", "pitch2", "miscENG", 0xFFFFFFFF},   // training is sunny
        {1, 2, 4, "stars", "pitch1", "miscENG", 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sky);
        matchsettings.matchtype = c.matchtype;
        matchsettings.dayornight = c.night;
        matchsettings.weather = (uint8_t)c.weather;
        create();
        ASSERT_NE(world.skyBank, nullptr);
        EXPECT_NE(strstr(world.skyBank->fileName, c.sky), nullptr) << world.skyBank->fileName;
        ASSERT_NE(world.pitchBank, nullptr);
        EXPECT_NE(strstr(world.pitchBank->fileName, c.pitch), nullptr) << world.pitchBank->fileName;
        EXPECT_EQ(world.standTint, c.standTint);
        EXPECT_TRUE(recorder.has(c.night ? "setstate 3 " + str((int)0xFF3A456B) : "setstate 3 " + str((int)0xFF82D1FD)));
        ASSERT_NE(world.miscBanks, nullptr);
        // The snow sheet draws the lines blue.
        TextureBank* lines = world.miscBanks->findByName("mark");
        ASSERT_NE(lines, nullptr);
        const uint32_t mark = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(lines->shapeAt(0)) + 16);
        EXPECT_EQ(mark == 0xFF3050C0u, strcmp(c.misc, "miscSNOWENG") == 0) << std::hex << mark;
        destroy();
    }
}

TEST_F(WorldTest, NightSwapsInTheFixedFloodlightsAndKeepsTheFlares)
{
    matchsettings.dayornight = 2;
    create();
    ASSERT_EQ(world.lightCount, 4);
    EXPECT_FLOAT_EQ(world.lights[0].x, 2686.45f);
    EXPECT_FLOAT_EQ(world.lights[3].y, 1846.04f);
    EXPECT_EQ(world.lights[1].light, 1);
    ASSERT_EQ(world.flareCount, 4);
    // Flares placed by the ground's turn: high above the corners, outside the pitch.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(world.flares[i].y, 1850.0f, 0.5f);
        EXPECT_TRUE(outsidePitch(&world.flares[i].x));
    }
}

TEST_F(WorldTest, MissingFilesGiveAnEmptierWorld)
{
    testutil::TempDir empty;
    ASSERT_EQ(chdir(empty.path.c_str()), 0);
    testing::internal::CaptureStderr();
    create();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(world.pitchBank, nullptr);
    EXPECT_EQ(world.ground.quadCount, 0);
    EXPECT_EQ(world.lightCount, 0);
    EXPECT_EQ(world.lights, nullptr);
    EXPECT_EQ(world.sections[0]->vertexCount, 0);
    ASSERT_NE(world.pitchLines, nullptr);
    EXPECT_EQ(world.pitchLines->bank, nullptr);
    EXPECT_EQ(world.cup, nullptr);
}

TEST_F(WorldTest, DestructionGivesBackEveryBlock)
{
    const int before = arenaBlocksInUse();
    matchsettings.compfamily = 3;
    matchsettings.stagevalue = 8;
    matchsettings.cup = 2;
    create();
    EXPECT_GT(arenaBlocksInUse(), before);
    ASSERT_NE(world.cup, nullptr);
    EXPECT_GT(world.cup->getMesh()->vertexCount, 0);
    destroy();
    EXPECT_EQ(arenaBlocksInUse(), before);
    EXPECT_EQ(BatchRegistry::count(BATCH_OPAQUE), 0);
    EXPECT_EQ(BatchRegistry::workBank(), nullptr);
    EXPECT_EQ(DTEX_textureCount(), 0);
}

TEST_F(WorldTest, OwnsTheTextOverlayAndTheGoalStar)
{
    const int before = arenaBlocksInUse();
    create();
    ASSERT_NE(world.overlay.banks, nullptr);
    EXPECT_GT(world.overlay.glyphs[(uint8_t)'Y'].width, 0);
    ASSERT_NE(world.goalStar, nullptr);
    EXPECT_EQ(world.goalStar->bankList, world.miscBanks);
    for (GoalLetter* l : world.goalStar->letters) {
        ASSERT_NE(l, nullptr);
        EXPECT_NE(l->letterBank, nullptr);
        EXPECT_GT(l->getMesh()->vertexCount, 0);
    }
    // The session's banner over the world's overlay.
    MatchBanner* b = BANNER_new(3, &world.overlay);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->letterCount, 23);
    BANNER_delete(b);
    destroy();
    EXPECT_EQ(arenaBlocksInUse(), before);
}

TEST_F(WorldTest, TheSessionsFormsMakeAndGiveBackTheBlock)
{
    const int before = arenaBlocksInUse();
    MatchWorld* w = WORLD_new(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WORLD_current(), w);
    WORLD_setLive(w, 0);
    EXPECT_EQ(w->showScoreboard, 0);
    WORLD_setLive(w, 1);
    EXPECT_EQ(w->showScoreboard, 1);
    WORLD_setFrameRate(w, 30.0f);
    EXPECT_EQ(w->frameRate, 30.0f);
    WORLD_delete(w);
    EXPECT_EQ(WORLD_current(), nullptr);
    EXPECT_EQ(arenaBlocksInUse(), before);
}

// The session reads the score board's counters and, for the end banner's
// rate, the milliseconds between two of its steps on the world's timing
// record (0 when the record has no rate).
TEST_F(WorldTest, TheScorePairAndTheBannersMilliseconds)
{
    MatchWorld* w = WORLD_new(nullptr);
    ASSERT_NE(w, nullptr);
    matchlog.score[0] = 3;
    matchlog.score[1] = 5;
    int32_t pair[2] = {-1, -1};
    WORLD_scorePair(w, pair);
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], 5);
    matchlog.score[0] = matchlog.score[1] = 0;

    static uint64_t counter;
    const CPUCOUNTER kept = cpucounter.load();
    cpucounter = []() -> uint64_t { return counter; };
    struct Case {
        uint32_t counterusable, perms;
        uint64_t from, to;
        uint32_t ms;
    } cases[] = {
        {1, 1000, 5000, 45000, 40},                   // 40,000 ticks at 1000 a ms
        {1, 1000, 0xFFFFF000ull, 0x100001000ull, 8},   // the low word wraps
        {1, 0, 0, 90000, 0},                          // no rate measured
        {0, 1000, 0, 90000, 0},                       // no usable counter
    };
    for (const Case& c : cases) {
        w->hasCycleCounter = c.counterusable;
        w->cyclesPerMs = c.perms;
        w->cycleStamp = (uint32_t)c.from;
        counter = c.to;
        EXPECT_EQ(WORLD_bannerms(w), c.ms) << c.from << " to " << c.to;
    }
    // The stamp moves on: a second call counts from the first.
    w->hasCycleCounter = 1, w->cyclesPerMs = 1000, w->cycleStamp = 0;
    counter = 10000;
    WORLD_bannerms(w);
    counter = 13000;
    EXPECT_EQ(WORLD_bannerms(w), 3u);
    cpucounter = kept;
    WORLD_delete(w);
}

TEST_F(WorldTest, TheTrophyOnShow)
{
    const MatchTeamSetup saved[2] = {matchteamsetup[0], matchteamsetup[1]};
    const uint32_t humans[2] = {matchteams[0].humanCount, matchteams[1].humanCount};
    struct Case {
        int32_t competition, round;
        int cup;
        uint32_t humans1, flags1;
        const char* want;
    } cases[] = {
        {3, 8, 0, 0, 0, "worldcup"}, {3, 8, 1, 0, 0, "1cup"},   {3, 8, 2, 0, 0, "eurocup"},
        {3, 8, 3, 0, 0, "3cup"},     {3, 8, 4, 0, 0, nullptr},  {3, 7, 0, 0, 0, nullptr},
        {2, 0, 0, 1, 0x200, "velteng"},                          // the user's last league fixture
        {2, 0, 0, 0, 0x200, nullptr},                            // only the other side's
        {0, 8, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        matchsettings.compfamily = c.competition;
        matchsettings.stagevalue = c.round;
        matchsettings.cup = c.cup;
        matchteams[0].humanCount = 0;
        matchteams[1].humanCount = c.humans1;
        matchteamsetup[0].decidingFlags = 0;
        matchteamsetup[1].decidingFlags = c.flags1;
        const char* got = WORLD_trophy();
        if (!c.want) {
            EXPECT_EQ(got, nullptr) << c.competition << " " << c.cup;
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::string(got), std::string("artingame\\models\\Cups\\") + c.want);
        }
    }
    matchteamsetup[0] = saved[0];
    matchteamsetup[1] = saved[1];
    matchteams[0].humanCount = humans[0];
    matchteams[1].humanCount = humans[1];
}

TEST_F(WorldTest, GroundLightSamplesInsideTheGroundEdges)
{
    create();
    int32_t rgb[3] = {};
    // The middle of the generated light map is full light.
    EXPECT_FALSE(WORLD_groundLight(0, 0, rgb));
    EXPECT_GE(rgb[0], 175);
    // Far outside every edge samples the shaded border just inside it.
    const float far = 1e6f;
    const float points[][2] = {{-far, -far}, {far, far}, {far, -far}, {-far, far}, {0, -far}, {0, far}};
    for (const auto& p : points) {
        ASSERT_TRUE(WORLD_groundLight(p[0], p[1], rgb)) << p[0] << " " << p[1];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(rgb[k], 175);   // the shaded border, lifted by 64 and capped
    }
    // Without light maps there is nothing to sample.
    destroy();
    gamesettings.lightmaps = 0;
    create();
    EXPECT_FALSE(WORLD_groundLight(0, 0, rgb));
}

// ---- the stadium file's checks ----

struct StadiumFileTest : WorldFixture {
    std::vector<uint8_t> good;
    void SetUp() override
    {
        WorldFixture::SetUp();
        good = mkworld_ssf(0, false);
        for (StadiumMesh*& s : world.sections)
            s = new (ARENA_NEW) StadiumMesh;
        world.ground.init();
    }
    void TearDown() override
    {
        for (StadiumMesh*& s : world.sections)
            ARENA_delete(s);
        MESH_free(world.lights);
        MESH_free(world.flares);
        world.ground.free();
        WorldFixture::TearDown();
    }
    bool read(const std::vector<uint8_t>& bytes)
    {
        testutil::writefile(dir / "test.ssf", std::string(bytes.begin(), bytes.end()));
        testing::internal::CaptureStderr();
        bool ok = WORLD_readStadium(&world, (dir / "test.ssf").c_str());
        lastMessage = testing::internal::GetCapturedStderr();
        return ok;
    }
    void expectNothingKept()
    {
        EXPECT_EQ(world.ground.pointCount, 0);
        EXPECT_EQ(world.ground.quadCount, 0);
        EXPECT_EQ(world.ground.quads, nullptr);
        EXPECT_EQ(world.lights, nullptr);
        EXPECT_EQ(world.flares, nullptr);
        for (StadiumMesh* s : world.sections)
            EXPECT_EQ(s->vertexCount, 0);
    }
    std::string lastMessage;
};

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    memcpy(&b[at], &v, 4);
}

TEST_F(StadiumFileTest, ReadsTheGeneratedFileWhole)
{
    ASSERT_TRUE(read(good));
    EXPECT_EQ(world.ground.pointCount, 4);
    EXPECT_EQ(world.ground.quadCount, 2);
    EXPECT_EQ(world.lightCount, 4);   // the day records
    EXPECT_EQ(world.flareCount, 4);
    EXPECT_EQ(world.sectionRecords[1][0], 4u);
    for (StadiumMesh* s : world.sections)
        EXPECT_GT(s->vertexCount, 0);
    // The light-map range of the ground faces of section 0.
    EXPECT_FLOAT_EQ(world.ground.bounds[1][0], 0.0f);
    EXPECT_FLOAT_EQ(world.ground.bounds[1][3], 1.0f);
}

TEST_F(StadiumFileTest, AShortOrBadFileCountsAsMissing)
{
    // Cut anywhere: refused, named, nothing kept.
    for (size_t cut = 0; cut < good.size(); cut += 211) {
        std::vector<uint8_t> b(good.begin(), good.begin() + (long)cut);
        EXPECT_FALSE(read(b)) << cut;
        EXPECT_NE(lastMessage.find("test.ssf"), std::string::npos);
        expectNothingKept();
    }
    struct Patch {
        size_t at;
        uint32_t value;
    } patches[] = {
        {20, 5},                  // five ground points
        {20, 0xFFFFFFFF},         // a negative count
        {24 + 48, 0x7FFFFFFF},    // more ground quads than bytes
        {24 + 48 + 4, 4},         // a ground corner past the four points
        {good.size() - 12 * 32 - 4, 13},   // one light more than the file holds
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> b = good;
        put32(b, p.at, p.value);
        EXPECT_FALSE(read(b)) << p.at;
        expectNothingKept();
    }
    // A missing file is refused quietly.
    EXPECT_FALSE(WORLD_readStadium(&world, "nowhere.ssf"));
}

} // namespace
