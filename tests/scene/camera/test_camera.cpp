// The camera at work: records chosen by match events, the spring, the
// opening tour, what each target kind looks at, offsets turned by a
// facing, the stadium limit, the field of view, the manual replay view,
// replay cameras and the view side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camfixture.h"
#include "cmn/fvec.h"
#include "mkdata/mkcamera.h"

namespace {

using camtest::CameraTest;
using camtest::set3;
using rtest::put;

class Camera : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The base SetUp clears the camera table, so the script has to be loaded after it.
        load(mkcamera_script());
        matchstate.phase = PHASE_OPENPLAY;
    }
    // A record of the given kind and offset made current.
    static CameraRecord* use(int record, int32_t target, float x, float y, float z, int32_t mode = CAM_OFFSET)
    {
        CameraRecord& r = camrecords[record];
        r.target = target;
        r.offset[0] = x;
        r.offset[1] = y;
        r.offset[2] = z;
        r.offsetMode = mode;
        // SWEEP with no pending snap leaves the eye where a test puts it. Damping is not set here,
        // so a test that depends on it sets its own.
        r.move = CAM_SWEEP;
        r.snapPending = 0;
        camstate.current = &r;
        return &r;
    }
};

TEST_F(Camera, EventsChooseTheRecord)
{
    // The open-play records form a grid of three columns a row, so row 2, column 0 is record 2 * 3
    // + 0 = 6 after the first.
    CAM_setOpenPlay(2, 0);
    const int inplay = CAM_INPLAY1 + 6;
    // Marks the events that must leave the current record alone.
    const int kept = -1;
    struct Case {
        int event;
        int32_t phase, restartPhase, periodKind;
        uint32_t drill;
        int record;
        bool snap;
    } cases[] = {
        {0, 9, 0, 0, 0, inplay, false},
        {0, 9, 0, PERIOD_SHOOTOUT, 0, kept, false},
        {0, 9, 0, 0, 3, kept, false},
        {1, 1, 0, 0, 0, inplay, false},
        {10, 1, 0, 0, 0, inplay, false},
        {2, 9, 0, 0, 0, kept, false},
        {12, 9, 0, 0, 0, kept, false},
        {16, 9, 0, 0, 0, kept, false},
        {32, 9, 0, 0, 0, kept, false},
        {20, 0, 0, 0, 0, CAM_INPLAY1, false},
        {20, 1, 0, 0, 0, CAM_THROWIN, true},
        {20, 2, 0, 0, 0, CAM_CORNER, false},
        {20, 3, 0, 0, 0, CAM_GOALKICK, false},
        {20, 4, 0, 0, 0, CAM_PENALTY, false},
        {20, 6, 0, 0, 0, CAM_PENALTY, false},
        {20, 5, 0, 0, 0, CAM_FREEKICK, true},
        {20, 21, 0, 0, 0, CAM_OUTOFPLAY, false},
        {20, 9, 1, 0, 0, inplay, false},
        {46, 9, 2, 0, 0, CAM_CORNER, false},
        {46, 2, 9, 0, 0, inplay, false},
        {29, 9, 0, 0, 0, CAM_PENALTY, false},
        {45, 9, 0, 0, 0, CAM_OUTOFPLAY, false},
        {7, 9, 0, 0, 0, inplay, false},
    };
    for (const Case& c : cases) {
        // Each case starts on a replay camera that no row expects, so a kept record can be told
        // from a chosen one.
        camstate.current = &camrecords[CAM_REPLAY1 + 4];
        // Cleared for each case, or the snap raised by a throw-in would still be seen in the rows
        // after it.
        camstate.snap = 0;
        matchstate.phase = c.phase;
        // Event 20 goes by the phase and event 46 by the restart phase. The rows that set the two
        // differently, such as 46 with phase 2 and restart phase 9, catch a mix-up.
        matchstate.restartPhase = c.restartPhase;
        matchclock.periodKind = c.periodKind;
        trainingstate.drillType = c.drill;
        CameraRecord* got = CAM_onEvent(c.event);
        EXPECT_EQ(index(got), c.record == kept ? CAM_REPLAY1 + 4 : c.record) << "event " << c.event << " phase " << c.phase;
        EXPECT_EQ(got, camstate.current);
        EXPECT_EQ(camstate.snap != 0, c.snap) << "event " << c.event << " phase " << c.phase;
    }
}

TEST_F(Camera, ASnapRecordJumpsEachTimeItIsSelectedEvenWhenCurrent)
{
    matchball.position = {100, 0, 200};
    // Positions reach the camera through the recorded frame, so every move of the ball here is
    // followed by a capture.
    capture();
    CameraRecord* r = use(CAM_OUTOFPLAY, CAM_BALL, -500, 300, 0);
    r->move = CAM_SNAP;
    // The event selects the record that is already current, and that alone must arm the jump.
    CAM_onEvent(45);
    EXPECT_EQ(r->snapPending, 1);
    // The first view uses up the pending snap and puts the eye straight at ball plus offset, x =
    // 100 - 500 = -400.
    view();
    EXPECT_FLOAT_EQ(camstate.eye[0], 100 - 500);
    EXPECT_FLOAT_EQ(camstate.eye[1], 300);
    EXPECT_EQ(r->snapPending, 0);
    // The ball moves on; the eye follows on the spring only.
    matchball.position = {900, 0, 200};
    capture();
    CAM_update();
    view();
    // The rest position is now at x = 400; after one spring step the eye must still be more than a
    // unit short of it.
    EXPECT_LT(camstate.eye[0], 900 - 500 - 1);
    // A restart step keeps the record, and a SNAP record jumps again.
    CAM_onEvent(12);
    EXPECT_EQ(camstate.current, r);
    view();
    EXPECT_FLOAT_EQ(camstate.eye[0], 900 - 500);
    // A SWEEP record kept by the same event does not.
    r->move = CAM_SWEEP;
    matchball.position = {1500, 0, 200};
    capture();
    CAM_onEvent(12);
    view();
    // The rest position has moved on to x = 1000, but with no snap and no CAM_update the eye stays
    // at 400.
    EXPECT_FLOAT_EQ(camstate.eye[0], 900 - 500);
}

TEST_F(Camera, TheSpringFollowsTheRestPositionOncePerStep)
{
    matchball.position = {0, 0, 0};
    capture();
    CameraRecord* r = use(CAM_INPLAY1, CAM_BALL, -1000, 500, 0);
    r->damping = 0.85f;
    // The eye starts at its rest position in x and y, so only z, 400 units off, has a pull to
    // follow.
    set3(camstate.eye, -1000, 500, -400);
    camstate.velocity[2] = 0;
    // view() works out the rest position and CAM_update() then moves the eye toward it, so a step
    // needs both, in this order.
    view();
    CAM_update();
    // v = (0 - -400 * 0.02) * 0.85, eye z = -400 + v.
    EXPECT_FLOAT_EQ(camstate.velocity[2], 400 * 0.02f * 0.85f);
    // In numbers: the pull is 400 * 0.02 = 8, damped to 6.8, which takes z from -400 to -393.2.
    EXPECT_FLOAT_EQ(camstate.eye[2], -400 + 400 * 0.02f * 0.85f);
    for (int i = 0; i < 400; ++i) {
        view();
        CAM_update();
    }
    EXPECT_NEAR(camstate.eye[2], 0, 1.0);
}

TEST_F(Camera, TheOpeningTourSweepsTheTouchlineFor480StepsOrUntilSkipped)
{
    // Starts the tour with the eye halfway from the centre to the side and end lines, and with a
    // far softer spring than the usual 0.02.
    CAM_initPitch(16);
    const float qw = pitchgeom.halfWidth * 0.5f, ql = pitchgeom.halfLength * 0.5f;
    EXPECT_FLOAT_EQ(camstate.eye[0], qw);
    EXPECT_FLOAT_EQ(camstate.eye[2], ql);
    EXPECT_FLOAT_EQ(camstate.look[2], -ql);
    EXPECT_EQ(camstate.tourTimer, 480);
    EXPECT_FLOAT_EQ(camstate.stiffness, 0.0005f);
    float lowest = 1e9f, highest = -1e9f;
    bool centred = false;
    // 479 updates leave the timer of 480 still running; the single update after the loop must be
    // the one that ends it.
    for (int i = 0; i < 479; ++i) {
        auto v = view();
        EXPECT_FLOAT_EQ(v.eye[1], 128.0f);
        lowest = std::min(lowest, v.eye[2]);
        highest = std::max(highest, v.eye[2]);
        // At some point of the sweep the view has to look at the centre of the pitch, 75 units up;
        // the frame is not fixed.
        centred = centred || (v.look[0] == 0 && v.look[1] == 75 && v.look[2] == 0);
        CAM_update();
        ASSERT_NE(camstate.tourTimer, 0) << i;
    }
    EXPECT_TRUE(centred);
    // The sweep must carry the eye more than 150 units from its starting z, not just let it drift.
    EXPECT_LT(lowest, ql - 150);
    EXPECT_GE(highest, ql - 1);
    EXPECT_FLOAT_EQ(camstate.fovTarget, 1.0f / 12);
    CAM_update();
    EXPECT_EQ(camstate.tourTimer, 0);
    EXPECT_FLOAT_EQ(camstate.stiffness, 0.02f);
    // Fields of view are fractions of a full turn: 1/12 is 30 degrees and 1/18 is 20. At the end
    // of the tour the value itself changes, not only its target.
    EXPECT_FLOAT_EQ(camstate.fov, 1.0f / 18);
    // Skipped: over at once.
    CAM_initPitch(16);
    // A few steps put the tour well under way before the skip flag is raised; the next update must
    // end it.
    for (int i = 0; i < 10; ++i)
        CAM_update();
    matchstate.flags |= MSF_SKIPBUTTON;
    CAM_update();
    EXPECT_EQ(camstate.tourTimer, 0);
    EXPECT_FLOAT_EQ(camstate.fov, 1.0f / 18);
    EXPECT_FLOAT_EQ(camstate.stiffness, 0.02f);
}

TEST_F(Camera, TargetKindsLookAtWhatTheyFollow)
{
    // Every player gets a spot of his own, so the look-at point tells who is followed. Index 4
    // stands at (-600, 200), which is target 5: slot targets count from one.
    for (int k = 0; k < 22; ++k)
        put(matchplayers[k].steer, 100 * k - 1000, 0, 50 * k);
    put(situationstate.refSteer, 77, 0, -88);
    // The ball is 30 units up, yet the expected look-at height is 0: this target ignores the
    // height.
    matchball.position = {640, 30, -320};
    capture();
    PlayerRecord* home4 = &matchplayers[4];
    PlayerRecord* away3 = &matchplayers[14];
    struct Case {
        const char* what;
        int32_t target;
        int32_t phase;
        PlayerRecord* owner;
        PlayerRecord* shown;
        float x, y, z;
    } cases[] = {
        {"ball", CAM_BALL, 9, nullptr, nullptr, 640, 0, -320},
        {"home slot", 5, 9, nullptr, nullptr, -600, 0, 200},
        {"away slot", 15, 9, nullptr, nullptr, 400, 0, 700},
        {"referee", CAM_REFEREE, 9, nullptr, nullptr, 77, 0, -88},
        {"taker: the owner", CAM_TAKER, 9, away3, nullptr, 400, 0, 700},
        {"highlight", CAM_HIGHLIGHT, 9, home4, away3, 400, 0, 700},
        {"highlight at kick-off: the owner", CAM_HIGHLIGHT, 0, home4, away3, -600, 0, 200},
        {"no highlight: the owner", CAM_HIGHLIGHT, 9, home4, nullptr, -600, 0, 200},
        {"nobody", CAM_HIGHLIGHT, 9, nullptr, nullptr, 0, 0, 0},
        {"the goal the home side attacks", CAM_ATTACKEDGOAL, 9, nullptr, home4, 0, 0, float(pitchgeom.halfLength)},
        {"the goal the away side attacks", CAM_ATTACKEDGOAL, 9, nullptr, away3, 0, 0, -float(pitchgeom.halfLength)},
        {"keeper without highlight", CAM_KEEPER, 9, nullptr, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        use(CAM_INPLAY1, c.target, 0, 300, 0);
        matchstate.phase = c.phase;
        matchball.owner = c.owner;
        matchstate.shownPlayer = c.shown;
        auto v = view();
        // Rows with nobody to follow must give the pitch origin. The row before each of them
        // leaves the look-at point elsewhere, so a stale value would fail.
        EXPECT_FLOAT_EQ(v.look[0], c.x) << c.what;
        EXPECT_FLOAT_EQ(v.look[1], c.y) << c.what;
        EXPECT_FLOAT_EQ(v.look[2], c.z) << c.what;
        // With an offset of only 300 upward, the rest position is the look-at point raised by 300.
        EXPECT_FLOAT_EQ(camstate.rest[1], c.y + 300) << c.what;
    }
    // The previous owner when there is no owner; in an automatic replay the
    // highlighted player even at a kick-off.
    use(CAM_INPLAY1, CAM_HIGHLIGHT, 0, 300, 0);
    matchball.owner = nullptr;
    matchball.prevOwner = home4;
    matchstate.shownPlayer = nullptr;
    EXPECT_FLOAT_EQ(view().look[0], -600);
    matchstate.phase = PHASE_KICKOFF;
    matchstate.shownPlayer = away3;
    // Loop state 3 is the automatic replay. The same kick-off with state 0 follows the owner, as
    // in the table; SetUp puts the state back to 0 for the next test.
    camtest::loopstate = 3;
    EXPECT_FLOAT_EQ(view().look[0], 400);
}

TEST_F(Camera, TheRestartTakerByPhase)
{
    // Taker, owner and spot are all in different places, so the coordinates show which of them the
    // phase picked.
    PlayerRecord* taker = &matchplayers[16];
    PlayerRecord* owner = &matchplayers[2];
    put(taker->steer, 1800, 4, -1000);
    put(owner->steer, -50, 0, 60);
    PitchPoint spot = {0, 0, 1824};
    matchstate.setPieceTakerA = taker;
    matchstate.cameraTarget = &spot;
    capture();
    struct Case {
        const char* what;
        int32_t phase;
        uint32_t ballFlags;
        PlayerRecord *owner, *current;
        bool tracks;
        float x, z;
    } cases[] = {
        {"throw-in, ball in hand", PHASE_THROWIN, BALL_CONTROLLED, owner, nullptr, true, 1800, -1000},
        {"throw-in, ball not yet", PHASE_THROWIN, 0, owner, nullptr, false, 0, 0},
        {"corner", PHASE_CORNER, 0, owner, nullptr, true, 1800, -1000},
        {"penalty: the taker in focus", PHASE_PENALTY, 0, owner, taker, true, 1800, -1000},
        {"penalty: else the owner", PHASE_PENALTY, 0, owner, nullptr, true, -50, 60},
        {"penalty: else the camera target", PHASE_PENALTY, 0, nullptr, nullptr, true, 0, 1824},
        {"free kick: the owner", PHASE_FREEKICK, 0, owner, nullptr, true, -50, 60},
        {"goal kick without an owner", PHASE_GOALKICK, 0, nullptr, nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        use(CAM_FREEKICK, CAM_TAKER, 0, 300, -600);
        // Planted values: when there is nothing to track, the look-at point must still read 5 and
        // the rest position 7.
        set3(camstate.look, 5, 5, 5);
        set3(camstate.rest, 7, 7, 7);
        // Cleared so that the check at the end of the loop proves the field of view is set even
        // when nobody is tracked.
        camstate.fovTarget = 0;
        matchstate.phase = c.phase;
        // A throw-in tracks the taker only once the ball is flagged as controlled; until then the
        // camera holds still, even though the ball has an owner.
        matchball.flags = c.ballFlags;
        matchball.owner = c.owner;
        // A penalty tries the taker in focus, then the owner, then the camera target; the three
        // penalty rows remove them one at a time.
        matchstate.takerInFocus = c.current;
        view();
        if (c.tracks) {
            EXPECT_FLOAT_EQ(camstate.look[0], c.x) << c.what;
            EXPECT_FLOAT_EQ(camstate.look[2], c.z) << c.what;
            EXPECT_FLOAT_EQ(camstate.rest[2], c.z - 600) << c.what;
        } else {
            EXPECT_FLOAT_EQ(camstate.look[0], 5) << c.what;
            EXPECT_FLOAT_EQ(camstate.rest[0], 7) << c.what;
        }
        EXPECT_FLOAT_EQ(camstate.fovTarget, 1.0f / 18) << c.what;
    }
}

TEST_F(Camera, OffsetsTurnWithTheTrackedPlayersFacing)
{
    PlayerRecord* p = &matchplayers[4];
    // With the player at the origin the rest position is the turned offset itself.
    put(p->steer, 0, 0, 0);
    // A free kick follows the owner, a corner or throw-in the set-piece taker. Making one player
    // both lets every row track him.
    matchball.owner = p;
    matchstate.setPieceTakerA = p;
    matchstate.phase = PHASE_FREEKICK;
    capture();
    struct Case {
        int record;
        int32_t facing;
        float x, z;   // where (0, 0, -600) ends
    } cases[] = {
        {CAM_FREEKICK, 0, 0, -600},      // behind a player facing +z
        {CAM_FREEKICK, 256, -600, 0},    // facing +x
        {CAM_FREEKICK, -512, 0, 600},
        {CAM_THROWIN, 256, 0, -600},     // a quarter turn back first
        {CAM_CORNER, 128, 0, -600},      // an eighth
    };
    for (const Case& c : cases) {
        use(c.record, CAM_TAKER, 0, 300, -600, CAM_TURNED);
        // The taker is looked up by phase, so the phase has to match the record under test. It
        // goes back to the free kick after each row.
        if (c.record == CAM_CORNER)
            matchstate.phase = PHASE_CORNER;
        if (c.record == CAM_THROWIN)
            matchstate.phase = PHASE_THROWIN, matchball.flags = BALL_CONTROLLED;
        // A facing counts 1024 to a turn, so 256 is a quarter. For the throw-in that quarter is
        // taken off again, 256 - 256 = 0, and the offset stays unturned.
        p->steer.facing = c.facing;
        view();
        EXPECT_NEAR(camstate.rest[0], c.x, 0.01) << c.record << " " << c.facing;
        EXPECT_NEAR(camstate.rest[2], c.z, 0.01) << c.record << " " << c.facing;
        EXPECT_FLOAT_EQ(camstate.rest[1], 300);
        matchstate.phase = PHASE_FREEKICK;
    }
    // Without a tracked player (the referee) the home team's first player's
    // facing turns it; an offset taken as it is.
    matchplayers[0].steer.facing = 256;
    use(CAM_INPLAY1, CAM_REFEREE, 0, 300, -600, CAM_TURNED);
    view();
    EXPECT_NEAR(camstate.rest[0], -600, 0.01);
    // A fixed offset is a pitch position: the rest position is (11, 22, 33) wherever the ball is.
    use(CAM_INPLAY1, CAM_BALL, 11, 22, 33, CAM_FIXED);
    view();
    EXPECT_FLOAT_EQ(camstate.rest[0], 11);
    EXPECT_FLOAT_EQ(camstate.rest[2], 33);
    use(CAM_INPLAY1, CAM_BALL, 11, 22, 33, 7);
    // Mode 7 is none of the known ones, so the planted rest position must come through unchanged.
    set3(camstate.rest, 1, 2, 3);
    view();
    EXPECT_FLOAT_EQ(camstate.rest[0], 1);
}

TEST_F(Camera, TheKeeperAndBehindTheGoal)
{
    PlayerRecord* keeper = &matchplayers[11];
    put(keeper->steer, 0, 0, 2300);
    // A half turn, so an offset of -300 in z ends up as +300.
    keeper->steer.facing = -512;
    // With a home player highlighted, the keeper meant is the away side's, at index 11.
    matchstate.shownPlayer = &matchplayers[6];
    capture();
    use(CAM_INPLAY1, CAM_KEEPER, 0, 200, -300, CAM_TURNED);
    set3(camstate.look, 10, 0, 20);
    view();
    EXPECT_FLOAT_EQ(camstate.look[0], 10);   // unchanged; the keeper turns the offset
    EXPECT_NEAR(camstate.rest[2], 20 + 300, 0.01);
    const float behind = pitchgeom.length * 0.5f + pitchgeom.spotDistance;
    // The ball's half decides the goal, and z = 0 counts with the negative half.
    for (int z : {500, -500, 0}) {
        matchball.position = {0, 0, z};
        capture();
        use(CAM_INPLAY1, CAM_BEHINDGOAL, 100, 400, 700);
        auto v = view();
        EXPECT_FLOAT_EQ(v.look[2], z > 0 ? behind : -behind) << z;
        // The offset is not added to the ball: the eye goes to the offset, with z mirrored for the
        // negative half and x left alone.
        EXPECT_FLOAT_EQ(v.eye[2], z > 0 ? 700 : -700) << z;
        EXPECT_FLOAT_EQ(v.eye[0], 100) << z;
    }
}

TEST_F(Camera, ACutSceneCameraIsFollowedOnlyWhileItsScenePlays)
{
    PitchPoint target = {100, 10, 200};
    scenecamera.fixedPoint = {-5, 0, -5};
    // The offset is added to the target, so the camera looks at (101, 12, 203); with the fixed
    // point instead, x is -5 + 1 = -4.
    scenecamera.offset = {1, 2, 3};
    scenecamera.eye = {400, -1, 900};
    // The conversion cuts off the fraction: 0x1555 is 5461, and (360 * 5461 - 180) / 65536 is just
    // under 30, so the target becomes 29 degrees.
    scenecamera.fov = 0x1555;   // 30 degrees
    scenecamera.target = &target;
    CameraRecord* r = use(CAM_INPLAY1, CAM_SCENE, 0, 0, 0);
    set3(camstate.look, 9, 9, 9);
    struct Case {
        uint16_t state;
        uint32_t flags;
        bool follows;
    } cases[] = {{SCENESTATE_CHOOSING, SCENECAM_ACTIVE, false},
                 {SCENESTATE_PLAYING, 0, false},
                 {SCENESTATE_PLAYING, SCENECAM_ACTIVE, true}};
    for (const Case& c : cases) {
        scenestateword = c.state;
        scenecamera.flags = c.flags;
        // Reset for each row, so a look-at x of 9 means the scene camera was not followed. It
        // takes both the playing state and the active flag.
        set3(camstate.look, 9, 9, 9);
        view();
        EXPECT_FLOAT_EQ(camstate.look[0], c.follows ? 101 : 9);
    }
    EXPECT_FLOAT_EQ(camstate.look[1], 12);
    EXPECT_FLOAT_EQ(camstate.look[2], 203);
    EXPECT_FLOAT_EQ(camstate.eye[0], 400);
    // The height of -1 in the scene camera comes out as 3200.
    EXPECT_FLOAT_EQ(camstate.eye[1], 3200);
    // Following a scene also overwrites the record's own offset, which use() had set to zero.
    EXPECT_FLOAT_EQ(r->offset[2], 3);
    // The rest position is the eye, then the record's offset mode places
    // it: here look-at + the block's offset.
    EXPECT_FLOAT_EQ(camstate.rest[1], 12 + 2);
    // In this mode the rest position stays at the eye instead of being rebuilt from the look-at
    // point.
    r->offsetMode = 3;
    view();
    EXPECT_FLOAT_EQ(camstate.rest[1], 3200);
    // ((360 x 0x1555 - 180) >> 16) / 360 of a turn.
    EXPECT_FLOAT_EQ(camstate.fovTarget, 29.0f / 360.0f);
    // No target object: the fixed point; no field of view: the wide one.
    scenecamera.target = nullptr;
    scenecamera.fov = 0;
    scenestateword = SCENESTATE_PLAYING;
    scenecamera.flags = SCENECAM_ACTIVE;
    view();
    EXPECT_FLOAT_EQ(camstate.look[0], -4);
    EXPECT_FLOAT_EQ(camstate.fovTarget, 1.0f / 12);
}

TEST_F(Camera, TheEyeStaysInsideTheStadiumAndAboveTheGround)
{
    capture();
    // The eye may go 480 units beyond the lines.
    const float X = float(pitchgeom.halfWidth + 480), Z = float(pitchgeom.halfLength + 480);
    struct Case {
        float x, y, z;
        float ex, ey, ez;
    } cases[] = {
        {2 * X, 1000, 0, X, 500, 0},
        {-4 * X, 1000, 10, -X, 250, 10},
        {0, 900, 3 * Z, 0, 300, Z},
        {2 * X, 1000, -2 * Z, X, 250, -Z},   // x first, then z
        {100 * X, 1000, 0, X, 77.5f, 0},     // never below 77.5
        {0, -50, 0, 0, 77.5f, 0},
    };
    // When an axis is cut back to its limit, the height shrinks by the same ratio: from 2X to X,
    // 1000 becomes 500. Over both limits it is halved twice, to 250.
    for (const Case& c : cases) {
        CameraRecord* r = use(CAM_INPLAY1, CAM_BALL, 0, 0, 0);
        r->damping = 0;
        set3(camstate.eye, c.x, c.y, c.z);
        auto v = view();
        EXPECT_FLOAT_EQ(v.eye[0], c.ex);
        EXPECT_FLOAT_EQ(v.eye[1], c.ey);
        EXPECT_FLOAT_EQ(v.eye[2], c.ez);
        EXPECT_FLOAT_EQ(camstate.eye[1], c.ey);   // the stored eye is corrected
    }
}

TEST_F(Camera, TheFieldOfViewEasesTowardItsTarget)
{
    capture();
    use(CAM_INPLAY1, CAM_BALL, 0, 300, 0);
    camstate.fov = 1.0f / 12;
    auto v = view();
    // Each view closes a tenth of the gap to the target, with no CAM_update needed: 0.0833 goes to
    // about 0.0806.
    EXPECT_FLOAT_EQ(v.fov, 1.0f / 12 + (1.0f / 18 - 1.0f / 12) * 0.1f);
    for (int i = 0; i < 200; ++i)
        v = view();
    EXPECT_NEAR(v.fov, 1.0f / 18, 1e-6);
}

TEST_F(Camera, HalfTimeTurnsSlowlyFromTheCentreSpot)
{
    CAM_onEvent(38);
    const CameraRecord& h = camrecords[CAM_HALFTIME];
    EXPECT_EQ(camstate.current, &h);
    // The eye stands over the centre spot at the offset's height, and the offset's x and z serve
    // as the first look-at point.
    EXPECT_FLOAT_EQ(camstate.look[2], h.offset[2]);
    EXPECT_FLOAT_EQ(camstate.eye[0], 0);
    EXPECT_FLOAT_EQ(camstate.eye[1], h.offset[1]);
    EXPECT_FLOAT_EQ(camstate.rest[1], h.offset[1]);
    view();
    float m[9];
    yrotmatrix(m, 0.00025f);
    const float ox = h.offset[0], oz = h.offset[2];
    EXPECT_FLOAT_EQ(camstate.look[0], ox * m[0] + oz * m[6]);
    EXPECT_FLOAT_EQ(camstate.look[2], ox * m[2] + oz * m[8]);
    // Together with the view above this makes 1000 turns of 0.00025, a quarter turn in all. A dot
    // product near zero then means the direction is square to where it began.
    for (int i = 0; i < 999; ++i)
        view();
    // A quarter turn in a thousand frames: across the offset, as far out.
    EXPECT_NEAR(camstate.look[0] * ox + camstate.look[2] * oz, 0, 5.0 * std::hypot(ox, oz));
    // The look-at point is turned in place each frame, so rounding must not pull it in or out over
    // the 1000 steps.
    EXPECT_NEAR(std::hypot(camstate.look[0], camstate.look[2]), std::hypot(ox, oz), 1.0);
}

TEST_F(Camera, SelectingOpenPlayOnlyInOpenPlayUnlessEndingAManualReplay)
{
    matchstate.phase = PHASE_CORNER;
    CameraRecord* before = camstate.current;
    CAM_selectRecord(0, 2);
    // Outside open play the choice is dropped whole: neither the record nor the stored row and
    // column change.
    EXPECT_EQ(camstate.current, before);
    EXPECT_EQ(camstate.row, 1);
    EXPECT_EQ(camstate.column, 1);
    matchstate.phase = PHASE_OPENPLAY;
    CAM_selectRecord(0, 2);
    EXPECT_EQ(index(camstate.current), CAM_INPLAY1 + 2);
    EXPECT_EQ(camstate.row, 0);
    // A manual replay: the working copy, then back to the saved record in
    // any phase.
    CAM_restoreSaved();
    // This call starts the manual replay: it remembers the current record and makes a working copy
    // current, so the replay controls do not change the table.
    EXPECT_EQ(camstate.current, &camstate.manual);
    EXPECT_EQ(memcmp(&camstate.manual, &camrecords[CAM_MANUALREPLAY], sizeof(CameraRecord)), 0);
    matchstate.phase = PHASE_GOALKICK;
    CAM_selectRecord(2, 2);
    // While a record is saved, the arguments are ignored: (2, 2) would be record 8, but the saved
    // record 2 comes back.
    EXPECT_EQ(index(camstate.current), CAM_INPLAY1 + 2);
    EXPECT_EQ(camstate.saved, nullptr);
    // A choice off the grid stays on it.
    matchstate.phase = PHASE_OPENPLAY;
    // Row 31 and column 3 are held to 2 and 2, record 2 * 3 + 2 = 8; negative values are held to
    // 0.
    CAM_selectRecord(31, 3);
    EXPECT_EQ(index(camstate.current), CAM_INPLAY1 + 8);
    CAM_setOpenPlay(-2, -1);
    EXPECT_EQ(index(CAM_inplay()), CAM_INPLAY1);
}

TEST_F(Camera, TrainingKeepsTheOpenPlayCamera)
{
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    struct Case {
        int32_t phase, restartPhase, periodKind, loop;
        bool forced;
    } cases[] = {{9, 0, 0, 0, true},  {5, 0, 0, 0, false}, {9, 4, 0, 0, false},
                 {9, 0, 3, 0, false}, {9, 0, 0, 1, false}, {9, 0, 0, 3, true}};
    for (const Case& c : cases) {
        // Every row starts from the corner camera, so the grid's middle record, 4, can only appear
        // when the update forces it.
        camstate.current = &camrecords[CAM_CORNER];
        matchstate.phase = c.phase;
        matchstate.restartPhase = c.restartPhase;
        matchclock.periodKind = c.periodKind;
        camtest::loopstate = c.loop;
        CAM_update();
        EXPECT_EQ(index(camstate.current), c.forced ? CAM_INPLAY1 + 4 : CAM_CORNER) << c.phase << c.loop;
    }
    // The state is the same as in the first row of the table except for the match type, so it is
    // training alone that forces the camera.
    matchsettings.matchtype = MATCHTYPE_NORMAL;
    camtest::loopstate = 0;
    camstate.current = &camrecords[CAM_CORNER];
    matchstate.phase = 9;
    CAM_update();
    EXPECT_EQ(index(camstate.current), CAM_CORNER);
}

TEST_F(Camera, ManualReplayZoomsTurnsAndTilts)
{
    matchball.position = {300, 0, -200};
    capture();
    CAM_restoreSaved();
    // The controls change this offset in place; its length is the distance from the eye to the
    // point looked at.
    float* o = camstate.manual.offset;
    auto length = [&] { return CameraTest::length(o); };
    struct Zoom {
        int command;
        float x, y, z, amount, length;
    } zooms[] = {
        {0, 60, 80, 0, 1, 325},       // 100 -> 325
        {1, 3000, 0, 4000, 1, 2000},  // 5000 -> 2000
        {0, 600, 0, 800, 1, 750},     // x 0.75
        {1, 600, 0, 800, 0.4f, 1100}, // x 1.1
        {0, 0, 0, 0, 1, 0},           // nothing to scale
        {9, 100, 0, 0, 1, 325},       // no command, the length still kept
    };
    // Command 0 scales by 0.75 at full amount; command 1 by 1 + 0.25 * amount, so 0.4 takes 1000
    // to 1100. The result is then held between 325 and 2000, except for a zero offset, which has
    // no direction to stretch.
    for (const Zoom& z : zooms) {
        set3(o, z.x, z.y, z.z);
        CAM_replayControl(z.command, z.amount);
        EXPECT_NEAR(length(), z.length, 0.05) << z.command << " " << z.x;
        EXPECT_FLOAT_EQ(camstate.look[0], 300);
        // The view is aimed 72 units above the ball's position.
        EXPECT_FLOAT_EQ(camstate.look[1], 72);
        EXPECT_FLOAT_EQ(camstate.look[2], -200);
    }
    // Turns are a row vector times the y rotation.
    set3(o, 1000, 500, 0);
    CAM_replayControl(3, 2);   // a quarter turn
    EXPECT_NEAR(o[0], 0, 0.1);
    EXPECT_NEAR(o[2], -1000, 0.1);
    CAM_replayControl(2, 2);
    EXPECT_NEAR(o[0], 1000, 0.1);
    // Tilting up stops short of 0.707, down short of 0.15.
    set3(o, 800, 100, 0);
    // The height as a share of the offset's length is the sine of the tilt; it starts at about
    // 0.12, below the lower limit.
    float last = o[1] / length();
    for (int i = 0; i < 200; ++i) {
        CAM_replayControl(4, 0.05f);
        const float uy = o[1] / length();
        // The small margins allow for rounding. A tilt up may stall at the limit but must not turn
        // back.
        ASSERT_GE(uy, last - 1e-4f) << i;
        ASSERT_LE(uy, 0.7075f) << i;
        last = uy;
    }
    // Shows that the tilt really rose; the checks in the loop would also pass if it had never
    // moved.
    EXPECT_GT(last, 0.6f);
    for (int i = 0; i < 200; ++i) {
        CAM_replayControl(5, 0.05f);
        const float uy = o[1] / length();
        ASSERT_LE(uy, last + 1e-4f) << i;
        ASSERT_GE(uy, 0.1495f) << i;
        last = uy;
        // Tilting must keep the offset within the zoom limits as well.
        ASSERT_GE(length(), 324.9f);
        ASSERT_LE(length(), 2000.1f);
    }
    EXPECT_LT(last, 0.3f);
    // Command 666 places the eye over the ball without the limits.
    set3(o, -600, 380, -420);
    CAM_replayControl(666, 0);
    EXPECT_FLOAT_EQ(camstate.eye[0], 300 - 600);
    EXPECT_FLOAT_EQ(camstate.eye[1], 380 + 72);
    EXPECT_FLOAT_EQ(camstate.eye[2], -200 - 420);
    // In the session's manual replay the tracking step does the same.
    camtest::loopstate = 1;
    // Moved away first, so that view() alone has to bring the eye back over the ball.
    set3(camstate.eye, 0, 0, 0);
    view();
    EXPECT_FLOAT_EQ(camstate.eye[0], 300 - 600);
}

TEST_F(Camera, ReplayCamerasComeFromTheSimulationsGenerator)
{
    for (int pass : {0, 1, 2, 3, -1}) {
        const RandomState before = rndmatch;
        // Draws the next number and puts the generator back, so the test knows what the call below
        // will draw.
        const uint32_t v = uint32_t(rnd_match());
        rndmatch = before;
        camstate.current = &camrecords[CAM_CORNER];
        CAM_pickReplayCamera(pass);
        // A number is drawn even on passes 3 and -1, which choose no camera, so the generator
        // moves on whatever the pass is.
        EXPECT_NE(memcmp(&before, &rndmatch, sizeof before), 0) << "drawn on pass " << pass;
        // Each pass has three cameras of its own: pass 1 with a draw that leaves 2 gives 3 * 1 + 2
        // = 5. The unsigned value keeps the remainder from being negative.
        const int expect = pass >= 0 && pass <= 2 ? CAM_REPLAY1 + 3 * pass + int(v % 3) : CAM_CORNER;
        EXPECT_EQ(index(camstate.current), expect) << pass;
    }
    for (int i = 0; i < 20; ++i) {
        const RandomState before = rndmatch;
        const int32_t v = rnd_match();
        rndmatch = before;
        // The event takes the low three bits instead, so it reaches the first eight replay
        // cameras: a draw of 13 gives 5.
        EXPECT_EQ(index(CAM_onEvent(42)), CAM_REPLAY1 + (v & 7));
    }
}

TEST_F(Camera, TheViewSideIsWhereTheCameraLooksAlongX)
{
    // With the eye at the origin the look-at point is the direction. Looking straight along z,
    // with no x part, counts as side 3.
    set3(camstate.eye, 0, 0, 0);
    set3(camstate.look, 5, 0, 0);
    EXPECT_EQ(CAM_viewSide(), 3);
    set3(camstate.look, 0, 0, -9);
    EXPECT_EQ(CAM_viewSide(), 3);
    set3(camstate.look, -1, 0, 0);
    EXPECT_EQ(CAM_viewSide(), 1);
}

} // namespace
