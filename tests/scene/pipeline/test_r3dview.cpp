// View state, projection with outcodes, the camera builder with its view
// mask and sky flag, the inverse projection and the frustum tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scene/scenetest.h"

namespace {

using namespace scenetest;

struct ViewTest : ::testing::Test {
    uint32_t sideflag = 0xAAAAAAAA;
    uint32_t* savedPtr = nullptr;
    SceneServices savedServices{};
    void SetUp() override
    {
        savedPtr = gamesettings.sideflagptr;
        gamesettings.sideflagptr = &sideflag;
        savedServices = sceneservices;
        sceneservices = SceneServices{};
        matchViewport();
    }
    void TearDown() override
    {
        gamesettings.sideflagptr = savedPtr;
        sceneservices = savedServices;
    }
    uint8_t skyFlag() const { return (uint8_t)(sideflag & 0xFF); }
};

TEST_F(ViewTest, TheMatchViewportGivesSquarePixels)
{
    const R3DViewState& v = R3D_viewState;
    EXPECT_NEAR(v.cot, 1.0f, 1e-6f);
    EXPECT_NEAR(v.cosFull, 0.0f, 1e-6f);
    EXPECT_NEAR(v.scaleX, -320.0f, 1e-3f);
    EXPECT_NEAR(v.scaleY, -320.0f, 1e-3f);
    EXPECT_EQ(v.centreX, 320.0f);
    EXPECT_EQ(v.centreY, 240.0f);
    EXPECT_EQ(v.right, 640.0f);
    EXPECT_EQ(v.bottom, 480.0f);
    EXPECT_EQ(v.nearW, 1.0f);
    EXPECT_FLOAT_EQ(v.farW, 1.0f / 55000.0f);
    // The centre halves the integer arguments, rounding toward zero.
    R3D_setViewport(10, 20, 101, 51, 1000.0f, 0.125f);
    EXPECT_EQ(v.centreX, 60.0f);
    EXPECT_EQ(v.centreY, 45.0f);
}

// Camera-space points through the view projection, one table: position,
// depth terms and outcode.
TEST_F(ViewTest, CameraSpacePointsAndTheirCodes)
{
    struct Case {
        float c[3];
        float x, y, z, w;
        uint8_t code;
    } cases[] = {
        {{0, 0, 200}, 320, 240, 0.5f, 0.5f, 0},
        {{100, 0, 200}, 160, 240, 0.5f, 0.5f, 0},                 // +x is the screen's left
        {{0, 0, 100}, 320, 240, 0.0f, 1.0f, R3D_NEAR},            // the near bit at depth 100
        {{0, 0, 101}, 320, 240, 1 - 100.0f / 101, 100.0f / 101, 0},
        {{0, 0, 0}, 320, 240, -9999.0f, 10000.0f, R3D_NEAR},      // w 10000 at depth 0
        {{400, 0, 200}, -320, 240, 0.5f, 0.5f, R3D_LEFT},
        {{0, -200, 200}, 320, 560, 0.5f, 0.5f, R3D_BOTTOM},
        // Behind the eye the side bits swap: above the top edge codes bottom.
        {{0, -300, -100}, 320, -720, 2.0f, -1.0f, R3D_NEAR | R3D_BOTTOM},
        {{0, 300, -100}, 320, 1200, 2.0f, -1.0f, R3D_NEAR | R3D_TOP},
        {{-400, 0, -100}, -960, 240, 2.0f, -1.0f, R3D_NEAR | R3D_RIGHT},
    };
    for (const Case& c : cases) {
        R3DVertex out{};
        out.colour = 0x12345678;
        uint8_t code = 0xFF;
        R3D_projectViewCoded(1, c.c, &out, &code);
        EXPECT_NEAR(out.x, c.x, 1e-3f) << c.c[0] << "," << c.c[1] << "," << c.c[2];
        EXPECT_NEAR(out.y, c.y, 1e-3f) << c.c[2];
        EXPECT_NEAR(out.z, c.z, 1e-5f) << c.c[2];
        EXPECT_NEAR(out.w, c.w, 1e-6f) << c.c[2];
        EXPECT_EQ(code, c.code) << c.c[0] << "," << c.c[1] << "," << c.c[2];
        EXPECT_EQ(out.colour, 0x12345678u);   // only the first four floats are written
    }
}

TEST_F(ViewTest, TheTransformingProjectionsAgreeWithTheCameraSpaceOnes)
{
    const float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
    R3D_setCamera(m, t);
    const float pts[] = {0, 0, 200, 100, -50, 300, -20, 80, 150};
    R3DVertex a[3], b[3];
    uint8_t ca[3], cb[3];
    R3D_projectCoded(3, pts, a, ca);
    R3D_projectViewCoded(3, pts, b, cb);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-3f);
        EXPECT_NEAR(a[i].y, b[i].y, 1e-3f);
        EXPECT_NEAR(a[i].w, b[i].w, 1e-6f);
        EXPECT_EQ(ca[i], cb[i]);
    }
    // A translated camera: the object moved 100 along z is drawn smaller.
    const float t2[3] = {0, 0, 100};
    R3D_setCamera(m, t2);
    R3DVertex c;
    R3D_project(1, pts + 3, &c);
    const float moved[3] = {100, -50, 400};
    R3D_projectView(1, moved, b);
    EXPECT_NEAR(c.x, b[0].x, 1e-3f);
    EXPECT_NEAR(c.w, b[0].w, 1e-6f);
}

// Long runs go through four points at a time: the same bits as one by one,
// at both strides, behind the eye and at depth 0 too.
TEST_F(ViewTest, LongRunsProjectAsSinglePoints)
{
    R3DTransform cam;
    const float eye[3] = {30, 400, -900}, target[3] = {-20, 0, 300};
    R3D_lookAt(&cam, eye, target);
    R3D_setCamera(cam.m, cam.t);
    std::vector<float> pts;
    uint32_t r = 99;
    for (int i = 0; i < 37; ++i)
        for (int k = 0; k < 3; ++k) {
            r = r * 1664525u + 1013904223u;
            pts.push_back((float)(int32_t)(r >> 8) / 2048.0f - 4096.0f);
        }
    pts[3 * 5 + 2] = -900;                          // beside the eye's plane
    const float onEye[3] = {30, 400, -900};
    memcpy(&pts[3 * 9], onEye, sizeof onEye);     // depth exactly 0
    for (int32_t stride : {32, 16}) {
        R3D_setOutputStride(stride);
        for (bool front : {false, true}) {
            std::vector<float> many(37 * 8, -1.0f), one(37 * 8, -1.0f);
            std::vector<uint8_t> codes(37, 0xEE), single(37, 0xEE);
            if (front)
                R3D_projectFront(37, pts.data(), many.data());
            else
                R3D_projectCoded(37, pts.data(), many.data(), codes.data());
            for (int i = 0; i < 37; ++i) {
                float* at = one.data() + i * stride / 4;
                if (front)
                    R3D_projectFront(1, &pts[3 * i], at);
                else
                    R3D_projectCoded(1, &pts[3 * i], at, &single[i]);
            }
            EXPECT_EQ(memcmp(many.data(), one.data(), many.size() * 4), 0) << "stride " << stride << " front " << front;
            EXPECT_EQ(codes, single);
        }
    }
}

TEST_F(ViewTest, FrontProjectionFlipsOnlyTheDepth)
{
    const float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
    R3D_setCamera(m, t);
    const float behind[3] = {0, 0, -200};
    float out[4];
    R3D_setOutputStride(16);
    R3D_projectFront(1, behind, out);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_NEAR(out[0], -320.0f, 1e-3f);
    EXPECT_NEAR(out[1], -240.0f, 1e-3f);
    R3D_project(1, behind, out);
    EXPECT_FLOAT_EQ(out[3], -0.5f);
}

TEST_F(ViewTest, StridesAndInPlaceRecords)
{
    const float pts[6] = {0, 0, 200, 100, 0, 200};
    float bare[8];
    memset(bare, 0, sizeof bare);
    R3D_setOutputStride(16);
    R3D_projectView(2, pts, bare);
    EXPECT_NEAR(bare[4], 160.0f, 1e-3f);   // the second record 16 bytes on

    // In place steps 16 bytes whatever the stride.
    R3D_setOutputStride(32);
    float records[8] = {0, 0, 200, 0, 100, 0, 200, 0};
    uint8_t codes[2] = {9, 9};
    R3D_projectInPlaceCoded(2, records, codes);
    EXPECT_NEAR(records[0], 320.0f, 1e-3f);
    EXPECT_NEAR(records[3], 0.5f, 1e-6f);
    EXPECT_NEAR(records[4], 160.0f, 1e-3f);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    float again[4] = {0, 0, 400, 0};
    R3D_projectInPlace(1, again);
    EXPECT_NEAR(again[3], 0.25f, 1e-6f);
    R3D_projectInPlace(0, nullptr);   // a count of 0 does nothing
}

TEST_F(ViewTest, MinusZeroCountsAsOutsideAnEdgeAtZero)
{
    EXPECT_EQ(R3D_outcodeOf(-0.0f, 10.0f, 0.5f), R3D_LEFT);
    EXPECT_EQ(R3D_outcodeOf(10.0f, -0.0f, 0.5f), R3D_TOP);
    EXPECT_EQ(R3D_outcodeOf(0.0f, 0.0f, 0.5f), 0);
    EXPECT_EQ(R3D_outcodeOf(640.0f, 480.0f, 0.5f), 0);
    EXPECT_EQ(R3D_outcodeOf(640.5f, 480.5f, 0.5f), R3D_RIGHT | R3D_BOTTOM);
    EXPECT_EQ(R3D_outcodeOf(10.0f, 10.0f, -0.0f), R3D_NEAR);
}

TEST_F(ViewTest, LookAtBuildsTheCameraAndAPointOnPlusXGoesLeft)
{
    R3DTransform cam;
    const float eye[3] = {0, 0, -1000}, target[3] = {0, 0, 0};
    R3D_lookAt(&cam, eye, target);
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(cam.m[i], id[i], 1e-6f);
    EXPECT_NEAR(cam.t[2], 1000.0f, 1e-3f);
    R3D_setCamera(cam.m, cam.t);
    const float onX[3] = {200, 0, 0};
    R3DVertex v;
    R3D_project(1, onX, &v);
    EXPECT_LT(v.x, 320.0f);
    EXPECT_NEAR(v.y, 240.0f, 1e-3f);
}

TEST_F(ViewTest, OutsideLiveOpenPlayTheHighPartsAlwaysShow)
{
    R3D_setViewport(0, 0, 640, 480, 55000.0f, 0.0625f);
    EXPECT_NEAR(R3D_viewState.cosFull, 0.7071f, 1e-4f);
    R3DTransform cam;
    const float eye[3] = {0, 500, -1000}, target[3] = {0, 0, 0};
    R3D_lookAt(&cam, eye, target);
    EXPECT_EQ(R3D_viewState.viewMask, 23u);
    EXPECT_EQ(skyFlag(), 0);
    EXPECT_EQ(sideflag & 0xFFFFFF00u, 0xAAAAAA00u);   // only the low byte is written
    // Level with the horizon the sky shows.
    const float level[3] = {0, 500, 1000};
    R3D_lookAt(&cam, eye, level);
    EXPECT_EQ(skyFlag(), 1);
    EXPECT_TRUE(R3D_viewState.viewMask & VIEW_HIGH);
}

TEST_F(ViewTest, StraightUpOrDownGivesAFiniteCamera)
{
    R3DTransform cam;
    const float eye[3] = {10, 500, 20};
    for (float dy : {-1.0f, 1.0f}) {
        float d[3] = {0, dy, 0};
        R3D_lookAlong(&cam, eye, d);
        for (float f : cam.m)
            EXPECT_TRUE(std::isfinite(f));
        for (float f : cam.t)
            EXPECT_TRUE(std::isfinite(f));
        // Still a rotation: the rows stay unit length.
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(cam.m[r] * cam.m[r] + cam.m[3 + r] * cam.m[3 + r] + cam.m[6 + r] * cam.m[6 + r], 1.0f, 1e-5f);
    }
}

int32_t liveState()
{
    return 0;
}
int32_t openPlay()
{
    return 9;
}
void standardPitch(int32_t* w, int32_t* l)
{
    *w = 3648, *l = 5088;
}

TEST_F(ViewTest, LiveOpenPlayRefinesTheMaskFromTheTopCorners)
{
    R3DTransform cam;
    // A camera 20 degrees down: its top edge looks above the horizon.
    const float eye[3] = {0, 500, 0};
    float down20[3] = {0, -std::sin(0.349066f), std::cos(0.349066f)};
    float d[3];
    memcpy(d, down20, sizeof d);
    R3D_lookAlong(&cam, eye, d);
    uint32_t notLive = R3D_viewState.viewMask;
    EXPECT_TRUE(notLive & VIEW_HIGH);

    sceneservices.SessionLoopState = liveState;
    sceneservices.matchphase = openPlay;
    sceneservices.pitchsize = standardPitch;
    memcpy(d, down20, sizeof d);
    R3D_lookAlong(&cam, eye, d);
    EXPECT_EQ(R3D_viewState.viewMask, notLive & ~VIEW_HIGH);   // the rising ray keeps step 3's mask
    EXPECT_EQ(skyFlag(), 0);

    // High above the centre spot looking straight-ish down: nothing beyond
    // the pitch shows.
    const float high[3] = {0, 1500, -10}, centre[3] = {0, 0, 0};
    R3D_lookAt(&cam, high, centre);
    EXPECT_EQ(R3D_viewState.viewMask, 0u);
    EXPECT_EQ(skyFlag(), 0);

    // From high beyond the -x touchline looking across: the far (+x) side
    // and its upper stands show, never the near side.
    const float side[3] = {-2600, 2600, 0}, across[3] = {0, 0, 0};
    R3D_lookAt(&cam, side, across);
    EXPECT_EQ(R3D_viewState.viewMask & (VIEW_SIDE_PX | VIEW_HIGH), VIEW_SIDE_PX | VIEW_HIGH);
    EXPECT_EQ(R3D_viewState.viewMask & VIEW_SIDE_NX, 0u);
    EXPECT_EQ(skyFlag(), 0);

    // Without a pitch from the match it reads as not live.
    sceneservices.pitchsize = nullptr;
    memcpy(d, down20, sizeof d);
    R3D_lookAlong(&cam, eye, d);
    EXPECT_EQ(R3D_viewState.viewMask, notLive);
}

TEST_F(ViewTest, UnprojectGivesPointsOnThePixelRay)
{
    R3DTransform cam;
    const float eye[3] = {100, 300, -800}, target[3] = {50, 0, 400};
    R3D_lookAt(&cam, eye, target);
    R3D_setCamera(cam.m, cam.t);
    float s[3] = {123, 77, 500};
    float nearPoint[3], farPoint[3];
    R3D_unproject(s, nearPoint, farPoint, &cam);
    EXPECT_FLOAT_EQ(s[2], 600.0f);
    for (const float* p : {nearPoint, farPoint}) {
        R3DVertex v;
        R3D_project(1, p, &v);
        EXPECT_NEAR(v.x, 123.0f, 0.02f);
        EXPECT_NEAR(v.y, 77.0f, 0.02f);
    }
    float cz[3];
    R3D_transformPoint(nearPoint, &cam, cz);
    EXPECT_NEAR(cz[2], 500.0f, 0.05f);
}

TEST_F(ViewTest, FrustumTests)
{
    R3DTransform id{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    // A sphere well ahead and wholly off the left edge: 3, not 0.
    const float left[3] = {5000, 0, 1000};
    EXPECT_EQ(R3D_classifySphere(left, 10, &id), 3);
    const float ahead[3] = {0, 0, 1000};
    EXPECT_EQ(R3D_classifySphere(ahead, 10, &id), 1);
    EXPECT_EQ(R3D_classifySphere(ahead, 2000, &id), 3);

    // A box across the whole view (corners left and right of it, all in
    // front of the near plane): visible, yet every corner lies outside a
    // side plane.
    float box[8][3];
    for (int i = 0; i < 8; ++i) {
        box[i][0] = (i & 1) ? 3000.0f : -3000.0f;
        box[i][1] = (i & 2) ? 50.0f : -50.0f;
        box[i][2] = (i & 4) ? 1200.0f : 1000.0f;
    }
    EXPECT_EQ(R3D_boxVisible(&box[0][0], &id), 1);
    EXPECT_EQ(R3D_classifyPoints(8, &box[0][0], &id), 0);
    // The same box wholly left: not visible.
    for (auto& c : box)
        c[0] += 10000;
    EXPECT_EQ(R3D_boxVisible(&box[0][0], &id), 0);
    // Points inside, and one of them outside.
    float pts[3][3] = {{0, 0, 500}, {100, 50, 800}, {-100, -50, 900}};
    EXPECT_EQ(R3D_classifyPoints(3, &pts[0][0], &id), 1);
    pts[1][2] = 50;   // nearer than the near plane
    EXPECT_EQ(R3D_classifyPoints(3, &pts[0][0], &id), 3);
    EXPECT_EQ(R3D_classifyPoints(0, &pts[0][0], &id), 0);
}

} // namespace
