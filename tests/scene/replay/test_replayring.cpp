// The ring and playback: the first capture, stepping in 16.16 frames, cuts,
// dropping the oldest records, the length, holds, stored replays and the
// replay's match events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "replayfixture.h"

namespace {

using rtest::Lcg;
using rtest::put;
using rtest::ReplayTest;

// Tests of recording and playback that compare replay.current with `frames`, the fixture's own
// list of captures.
class Ring : public ReplayTest {
protected:
    // Playback of the ring from its oldest frame to its newest and back;
    // position p must show frames[first + p].
    void playsall(size_t first)
    {
        // The first capture writes no record, so the span is one more than the records: 30
        // captures give 29 records, a span of 30 and a start at position 29.
        const int32_t span = REPLAY_startPlayback(nullptr, 0, -1);
        ASSERT_EQ(span, replay.records + 1);
        const int32_t count = span - 1;
        ASSERT_TRUE(same(*replay.current, frames.back()));
        // A whole span is one frame more than there is room for, so the step stops at position 1
        // and returns 1 for the end.
        EXPECT_EQ(REPLAY_stepBack(span << 16), 1);
        ASSERT_EQ(replay.position, 1);
        for (int32_t p = 1; p <= count; ++p) {
            ASSERT_TRUE(same(*replay.current, frames[first + size_t(p)])) << "forward at " << p;
            if (p < count) {
                // Reaching the last position already returns 1; the steps before it return 0.
                EXPECT_EQ(REPLAY_stepForward(0x10000), p + 1 == count ? 1 : 0);
                // nextFrame is the frame to interpolate towards. At the newest position there is
                // none after it, so it has to equal the newest frame itself.
                ASSERT_TRUE(same(*replay.nextFrame, p + 1 < count ? frames[first + size_t(p) + 2] : frames.back()));
            }
        }
        for (int32_t p = count; p >= 1; --p) {
            ASSERT_TRUE(same(*replay.current, frames[first + size_t(p)])) << "back at " << p;
            if (p > 1) {
                EXPECT_EQ(REPLAY_stepBack(0x10000), p - 1 == 1 ? 1 : 0);
            }
        }
        // An owner of -1 stops playback whoever started it, and the scene returns to the latest
        // capture.
        EXPECT_EQ(REPLAY_stopPlayback(-1), 1);
        EXPECT_TRUE(same(*replay.current, frames.back()));
    }
};

TEST_F(Ring, TheFirstCaptureAfterAResetWritesNoRecord)
{
    recordgentle(1);
    EXPECT_EQ(replay.records, 0);
    EXPECT_EQ(replay.head, replay.base);
    EXPECT_TRUE(same(*replay.current, frames[0]));
    // One capture can be played though it has no record; a step either way is at an end at once.
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 1);
    EXPECT_EQ(REPLAY_stepBack(1 << 16), 1);
    EXPECT_LE(replay.position, replay.count);
    EXPECT_EQ(REPLAY_stepForward(1 << 16), 1);
    EXPECT_TRUE(same(*replay.current, frames[0]));
    EXPECT_EQ(REPLAY_stopPlayback(-1), 1);

    recordgentle(1);
    EXPECT_EQ(replay.records, 1);
    // A record opens with its own length, high byte first. The length counts those two bytes as
    // well, so head moves by exactly that much.
    EXPECT_EQ(replay.head, replay.base + (replay.base[0] << 8 | replay.base[1]));
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 2);
}

TEST_F(Ring, AnEmptyRingOrASecondStartPlaysNothing)
{
    // After a reset there is not even a first capture, so the span is 0, playback does not start,
    // and stepping or stopping has nothing to act on.
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 0);
    EXPECT_EQ(REPLAY_stepBack(0x10000), -1);
    EXPECT_EQ(REPLAY_stopPlayback(-1), 0);
    recordgentle(3);
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, 5), 3);
    // A second start is refused even for the same owner, and the playback under way stays as it
    // was.
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, 5), 0);
    // Recording stands still while playing.
    recordgentle(1);
    EXPECT_EQ(replay.records, 2);
    // The fixture listed a capture that the ring did not take, so it is removed to keep both in
    // line.
    frames.pop_back();
    // Only the owner given at the start, 5, or -1 may stop playback; 4 leaves it running.
    EXPECT_EQ(REPLAY_stopPlayback(4), 0);
    EXPECT_EQ(REPLAY_stopPlayback(5), 1);
    EXPECT_FALSE(REPLAY_isPlaying());
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, 6), 3);
    EXPECT_EQ(REPLAY_stopPlayback(-1), 1);
}

TEST_F(Ring, AStretchPlaysFromOldestToNewestAndBackByteForByte)
{
    Lcg g{11};
    for (int i = 0; i < 30; ++i) {
        // One scene in four is drawn from the generator, so records of differing content follow
        // each other. The fixed seed makes a failure repeatable.
        if (i % 4 == 0)
            wild(g);
        else
            gentle(i);
        record();
    }
    playsall(0);
}

TEST_F(Ring, StepsInSixteenSixteenFramesAndInterpolatesBetweenThem)
{
    recordgentle(11);
    ASSERT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 11);
    ASSERT_EQ(replay.position, 10);
    // 1.5 frames back from frame 10 shows 8.5.
    EXPECT_EQ(REPLAY_stepBack(0x18000), 0);
    EXPECT_EQ(replay.position, 8);
    EXPECT_EQ(replay.fraction, 0x8000);
    EXPECT_TRUE(same(*replay.current, frames[8]));
    EXPECT_TRUE(same(*replay.nextFrame, frames[9]));
    PitchPoint home[11], away[11], ref, ball;
    REPLAY_getScene(home, away, &ref, &ball, nullptr, nullptr, nullptr);
    // The shift rounds down, also for falling values: a difference of -3 gives -2 at the halfway
    // point. The expected values must round the same way to match exactly.
    auto half = [](int a, int b) { return a + (((b - a) * 0x8000) >> 16); };
    EXPECT_EQ(ball.x, half(frames[8].ball[0], frames[9].ball[0]));
    EXPECT_EQ(ball.z, half(frames[8].ball[2], frames[9].ball[2]));
    EXPECT_EQ(home[2].x, half(frames[8].homePos[2].x, frames[9].homePos[2].x));
    EXPECT_EQ(away[10].z, half(frames[8].awayPos[10].z, frames[9].awayPos[10].z));
    EXPECT_EQ(ref.x, half(frames[8].refereePos.x, frames[9].refereePos.x));
    int32_t ticks, fraction;
    REPLAY_getPlayTime(&ticks, &fraction);
    // Captures are two ticks apart, so half a frame is one whole tick and leaves no fraction.
    EXPECT_EQ(ticks, frames[8].tick + 1);
    EXPECT_EQ(fraction, 0);

    // From a frame boundary, 0x6666 at a time: the third crosses.
    EXPECT_EQ(REPLAY_stepBack(0x8000), 0);
    ASSERT_EQ(replay.position, 8);
    ASSERT_EQ(replay.fraction, 0);
    // The return value is -1 while no new frame is reached. 0x6666 twice is 0xCCCC, still inside
    // frame 8; the third makes 0x13332, which is position 9 and fraction 0x3332.
    EXPECT_EQ(REPLAY_stepForward(0x6666), -1);
    EXPECT_EQ(replay.fraction, 0x6666);
    EXPECT_EQ(REPLAY_stepForward(0x6666), -1);
    EXPECT_EQ(replay.position, 8);
    EXPECT_EQ(REPLAY_stepForward(0x6666), 0);
    EXPECT_EQ(replay.position, 9);
    EXPECT_EQ(replay.fraction, 0x3332);
    EXPECT_TRUE(same(*replay.current, frames[9]));
    EXPECT_TRUE(same(*replay.nextFrame, frames[10]));

    // Past either end it stops at the end, with no fraction.
    EXPECT_EQ(REPLAY_stepForward(0x70000), 1);
    EXPECT_EQ(replay.position, 10);
    EXPECT_EQ(replay.fraction, 0);
    EXPECT_EQ(REPLAY_stepForward(0x10000), 1);
    // The largest possible step also has to stop at position 1.
    EXPECT_EQ(REPLAY_stepBack(0x7FFFFFFF), 1);
    EXPECT_EQ(replay.position, 1);
    EXPECT_EQ(replay.fraction, 0);
    EXPECT_TRUE(same(*replay.current, frames[1]));
    EXPECT_EQ(REPLAY_stepBack(0x100), 1);
    // Steps of zero or less do nothing and return -1, even at an end, where a real step would
    // return 1.
    EXPECT_EQ(REPLAY_stepBack(0), -1);
    EXPECT_EQ(REPLAY_stepForward(-0x10000), -1);
    EXPECT_EQ(replay.position, 1);
}

TEST_F(Ring, AFrameAfterAPauseIsACutAndIsNotInterpolated)
{
    recordgentle(5);
    REPLAY_hold(1);
    // While held the scene goes on showing play, with no record written.
    EXPECT_EQ(replay.current, replay.capture[replay.toggle ^ 1]);
    for (int i = 0; i < 3; ++i) {
        gentle(100 + i);
        matchclock.totalTicks += 2;
        // Called directly instead of through record(), so these held captures stay out of `frames`
        // and the frame after the pause is frames[5].
        REPLAY_recordFrame();
        EXPECT_EQ(replay.current->ball[0], matchball.position.x);
    }
    EXPECT_EQ(replay.records, 4);
    REPLAY_hold(0);
    // Resuming leaves a mark that the next recorded frame takes as its cut.
    EXPECT_EQ(replay.mark, 1);
    recordgentle(3);   // frames 5 (the cut), 6, 7
    EXPECT_LT(frames[5].tick, 0);
    // A cut is stored as a negative tick. Frames 6 and 7 each moved the clock two ticks on, so
    // frame 5 was captured at totalTicks - 4. Frame 6 is positive again, as the mark serves one
    // frame only.
    EXPECT_EQ(frames[5].tick, -matchclock.totalTicks + 4);
    EXPECT_GT(frames[6].tick, 0);

    ASSERT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 8);
    PitchPoint ball;
    auto showsball = [&](int32_t position, int32_t fraction) {
        // Rewinds to position 1 first, so the forward step is counted from there: position 4 with
        // 0x8000 is a step of 3.5 frames.
        REPLAY_stepBack(0x7FFFFFFF);
        REPLAY_stepForward(((position - 1) << 16) + fraction);
        REPLAY_getScene(nullptr, nullptr, nullptr, &ball, nullptr, nullptr, nullptr);
        return ball.x;
    };
    // Across the cut from either side: the current frame as it is.
    EXPECT_EQ(showsball(4, 0x8000), frames[4].ball[0]);
    // The pair after the cut is not blended either, although both of its frames were recorded
    // after the pause.
    EXPECT_EQ(showsball(5, 0x8000), frames[5].ball[0]);
    // Elsewhere halfway.
    EXPECT_EQ(showsball(6, 0x8000), frames[6].ball[0] + (((frames[7].ball[0] - frames[6].ball[0]) * 0x8000) >> 16));
    // Without a difference between the two frames the halfway check above would prove nothing.
    EXPECT_NE(frames[6].ball[0], frames[7].ball[0]);
    int32_t ticks, fraction;
    showsball(5, 0);
    REPLAY_getPlayTime(&ticks, &fraction);
    // The play time drops the sign that marks the cut.
    EXPECT_EQ(ticks, -frames[5].tick);
}

TEST_F(Ring, AFullRingDropsItsOldestAndPlaysFromTheOldestKept)
{
    Lcg g{3};
    bool sawwrapped = false, sawplain = false;
    int lastkind = -1;
    // Goes on past 400 captures until both layouts have been played, with 700 as the limit should
    // one of them not turn up.
    for (int i = 0; i < 700 && !(sawwrapped && sawplain && i > 400); ++i) {
        wild(g);
        record();
        if (replay.records < 2)
            continue;
        // With head below tail the records run over the end of the buffer and go on at its start.
        // The ring is played each time this changes, since reading has to follow the jump in both
        // directions.
        const int kind = replay.head < replay.tail ? 1 : 0;
        if (kind != lastkind) {
            lastkind = kind;
            (kind ? sawwrapped : sawplain) = true;
            // The oldest kept frame is found by counting back from the newest: 500 captures with
            // 60 records start at frames[439], and position 60 is frames[499].
            playsall(frames.size() - 1 - size_t(replay.records));
        }
    }
    EXPECT_TRUE(sawwrapped);
    EXPECT_TRUE(sawplain);
    // Fewer frames kept than captured, so some were really dropped.
    EXPECT_LT(replay.records + 1, int(frames.size()));
}

TEST_F(Ring, LengthCountsRecordedFramesCappedAt0x7FFF0000)
{
    recordgentle(4);
    // The length counts captures, not records: four captures make 4.0 in 16.16 although only three
    // records exist.
    EXPECT_EQ(REPLAY_getLength(), 4 << 16);
    REPLAY_resetLength();
    EXPECT_EQ(REPLAY_getLength(), 0);
    recordgentle(1);
    EXPECT_EQ(REPLAY_getLength(), 1 << 16);
    struct Case {
        int32_t length, reported;
    } cases[] = {{32767, 0x7FFF0000}, {32768, 0x7FFF0000}, {1000000, 0x7FFF0000}, {0, 0}};
    for (const Case& c : cases) {
        replay.length = c.length;
        EXPECT_EQ(REPLAY_getLength(), c.reported) << c.length;
    }
    // Held frames do not count.
    replay.length = 0;
    REPLAY_hold(1);
    recordgentle(3);
    EXPECT_EQ(REPLAY_getLength(), 0);
}

TEST_F(Ring, ResetEmptiesAndDestroyFreesTheSixBlocks)
{
    recordgentle(20);
    ASSERT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 20);
    // A reset during playback also ends the playback. It leaves records at -1, which differs from
    // the 0 after a first capture.
    REPLAY_reset();
    EXPECT_FALSE(REPLAY_isPlaying());
    EXPECT_EQ(replay.records, -1);
    EXPECT_EQ(REPLAY_getLength(), 0);
    EXPECT_EQ(replay.head, replay.base);
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 0);
    // A second create keeps the ring there is.
    uint8_t* base = replay.base;
    EXPECT_EQ(REPLAY_create(0x20000, 0), 1);
    EXPECT_EQ(replay.base, base);
    REPLAY_destroy();
    EXPECT_EQ(replay.base, nullptr);
    // Without a ring, recording and resuming have to do nothing, and the play time below is
    // written as 0 rather than left alone.
    REPLAY_recordFrame();
    REPLAY_hold(0);
    EXPECT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 0);
    int32_t ticks = 1, fraction = 1;
    REPLAY_getPlayTime(&ticks, &fraction);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(REPLAY_create(0x20000, 0), 1);
}

TEST_F(Ring, RingsTooSmallToMakeRoomAreRefused)
{
    REPLAY_destroy();
    // The limit is exact: 3 x 2963 - 1 = 8888 bytes is refused, while 8889 is accepted below.
    for (uint32_t size : {0u, 331u, 2u * 2963u, 3u * 2963u - 1u})
        EXPECT_EQ(REPLAY_create(size, 0), 0) << size;
    EXPECT_EQ(replay.base, nullptr);
    // The smallest ring still drops the oldest whatever the records' sizes.
    ASSERT_EQ(REPLAY_create(3 * 2963, 0), 1);
    Lcg g{5};
    for (int i = 0; i < 300; ++i) {
        // In four of seven rounds the scene is recorded again unchanged, so records of different
        // sizes have to make room for each other.
        if (i % 7 < 3)
            wild(g);
        record();
        // Only the first capture may leave no record; from then on dropping must keep at least
        // one.
        ASSERT_GE(replay.records, i ? 1 : 0) << i;
    }
    playsall(frames.size() - 1 - size_t(replay.records));
    // More than the arena holds.
    REPLAY_destroy();
    EXPECT_EQ(REPLAY_create(1u << 23, 0), 0);
}

TEST_F(Ring, CaptureTakesTheMatchAsTheSceneShowsIt)
{
    matchteams[1].playerCount = 9;
    // An x this far out makes both x and z REPLAY_FARAWAY, while the height of 12 is kept.
    put(player(0, 3)->steer, -32500, 12, 5);
    player(0, 4)->steer.fx = -(3 << 16) + 1;   // rounds down
    player(0, 4)->steer.facing = -5;
    matchball.position = {70000, 2, -70000};
    matchball.orientation[2] = -0x8000;
    matchball.bounceTicks = 0x12345;
    matchclock.totalTicks = 1000;
    REPLAY_recordFrame();
    const ReplayFrame& f = *replay.current;
    // Two player counts share a byte: 9 away in the high four bits and 11 home, 0xB, in the low
    // four.
    EXPECT_EQ(f.counts, 0x9B);
    EXPECT_EQ(f.homePos[3].x, REPLAY_FARAWAY);
    EXPECT_EQ(f.homePos[3].z, REPLAY_FARAWAY);
    EXPECT_EQ(f.homePos[3].y, 12);
    // -196607 / 65536 is just above -3, so cutting off the fraction would give -2 where rounding
    // down gives -3.
    EXPECT_EQ(f.homePos[4].x, -3);
    EXPECT_EQ(f.homePos[4].heading, 0xFFFB);
    // The ball's x keeps its low 16 bits: 70000 - 65536 = 4464. Its height is stored 7 above the
    // given position, so 2 becomes 9.
    EXPECT_EQ(f.ball[0], int16_t(70000 & 0xFFFF));
    EXPECT_EQ(f.ball[1], 9);
    EXPECT_EQ(f.ballRotation[2], -0x8000);
    EXPECT_EQ(f.ballWord, 0x2345);
    EXPECT_EQ(f.tick, 1000);
    // The two players off the pitch stay zero, and so does the rest.
    ReplayFrame zero{};
    EXPECT_EQ(memcmp(&f.awayPos[9], &zero.awayPos[9], 2 * sizeof(ReplayPosition)), 0);
    EXPECT_EQ(memcmp(f.unused, zero.unused, sizeof f.unused), 0);
    // What the scene reads back.
    PitchPoint home[11], away[11], ref, ball;
    float orientation[4];
    int32_t a = -1, b = -1;
    // Entry 9 lies beyond the away count of 9, so getScene must leave it alone; the 77 shows
    // whether it was written.
    away[9] = {77, 77, 77};
    REPLAY_getScene(home, away, &ref, &ball, orientation, &a, &b);
    EXPECT_EQ(home[4].x, -3);
    EXPECT_EQ(away[9].x, 77);
    EXPECT_EQ(ball.y, 9);
    // The rotation is stored as 16.16, so -0x8000 reads back as -0.5.
    EXPECT_FLOAT_EQ(orientation[2], -0.5f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(Ring, StoredReplaysPlayLikeTheRing)
{
    Lcg g{9};
    for (int i = 0; i < 25; ++i) {
        if (i % 5 == 0)
            wild(g);
        else
            gentle(i);
        record();
    }
    const uint32_t size = REPLAY_saveImage(nullptr, 0);
    std::vector<uint8_t> image(size);
    // A buffer one byte short gets nothing and returns 0. A null buffer, as above, only asks for
    // the size.
    ASSERT_EQ(REPLAY_saveImage(image.data(), size - 1), 0u);
    ASSERT_EQ(REPLAY_saveImage(image.data(), size), size);
    // The ring is emptied first, so what plays can only come from the image.
    REPLAY_reset();
    ASSERT_EQ(REPLAY_startPlayback(image.data(), size, 3), 25);
    EXPECT_TRUE(same(*replay.current, frames.back()));
    REPLAY_stepBack(25 << 16);
    for (int p = 1; p <= 24; ++p) {
        ASSERT_TRUE(same(*replay.current, frames[size_t(p)])) << p;
        REPLAY_stepForward(0x10000);
    }
    EXPECT_EQ(REPLAY_stopPlayback(3), 1);
}

TEST_F(Ring, StoredReplaysThatDoNotHoldTogetherAreRefused)
{
    recordgentle(6);
    const uint32_t size = REPLAY_saveImage(nullptr, 0);
    std::vector<uint8_t> good(size);
    ASSERT_EQ(REPLAY_saveImage(good.data(), size), size);
    // The first record follows the four leading bytes and the full frame.
    const uint32_t firstrecord = 4 + REPLAY_FRAMESIZE;
    // Each case spoils a fresh copy of a good image, or passes a shorter size for it, and names
    // one check the loader must make before it plays anything.
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&, uint32_t);
        uint32_t cut;   // bytes taken off the end
    } cases[] = {
        {"shorter than its frame", [](std::vector<uint8_t>&, uint32_t) {}, size - 100},
        {"count beyond the index", [](std::vector<uint8_t>& v, uint32_t) { v[0] = 0xFF, v[1] = 0x7F; }, 0},
        {"count of records not there", [](std::vector<uint8_t>& v, uint32_t) { v[0] = 6; }, 0},
        {"last record cut short", [](std::vector<uint8_t>&, uint32_t) {}, 1},
        {"a length below the codes", [](std::vector<uint8_t>& v, uint32_t r) { v[r] = 0, v[r + 1] = 100; }, 0},
        {"codes asking past the length", [](std::vector<uint8_t>& v, uint32_t r) { v[r + 2] = 0xAA; }, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad, firstrecord);
        EXPECT_EQ(REPLAY_startPlayback(bad.data(), uint32_t(bad.size()) - c.cut, -1), 0) << c.what;
        EXPECT_FALSE(REPLAY_isPlaying()) << c.what;
    }
    // The untouched image still plays, so the refusals left no playback half started.
    EXPECT_EQ(REPLAY_startPlayback(good.data(), size, -1), 6);
}

class Events : public ReplayTest {
protected:
    void SetUp() override
    {
        // The hooks go in after the fixture's own SetUp, so each test starts with the replay
        // listening to match events.
        ReplayTest::SetUp();
        REPLAY_hookEvents();
    }
    // Runs the event's pollers `ticks` ticks after it fired.
    int pollat(int id, int32_t ticks)
    {
        // Time is set relative to the firing, so a test can jump straight to the tick it wants.
        // The result is 1 while a poller is still waiting and 0 once it has finished.
        matchclock.eventTicks = events[id].fireTick + ticks;
        return evt_poll(id);
    }
};

TEST_F(Events, HoldAndResumeFollowTheMatch)
{
    struct Case {
        int id;
        int held;
    } cases[] = {{1, 1}, {0, 0}, {9, 1}, {25, 0}, {30, 1}, {0, 0}, {47, 1}};
    // The events run on one replay without a reset, so each hold has to follow a resume to show a
    // change; that is why event 0 comes twice.
    for (const Case& c : cases) {
        evt_fire(c.id);
        EXPECT_EQ(replay.held, c.held) << c.id;
    }
    // No capture came after the last resume, so its mark is still there even though the replay is
    // held again.
    EXPECT_EQ(replay.mark, 1);
}

TEST_F(Events, HookingTwiceHooksOnceAndUnhookingRemovesEverything)
{
    REPLAY_hookEvents();
    for (int id : {0, 1, 9, 25, 30, 7, 15, 47}) {
        int n = 0;
        for (int s = 0; s < EVT_SLOTS; ++s)
            n += evtlisteners[id][s] != nullptr;
        // One listener per event, though SetUp had hooked them already.
        EXPECT_EQ(n, 1) << id;
    }
    int pollers = 0;
    for (int s = 0; s < EVT_SLOTS; ++s)
        pollers += (events[2].pollers[s] != nullptr) + (events[20].pollers[s] != nullptr);
    // One poller each on events 2 and 20.
    EXPECT_EQ(pollers, 2);
    REPLAY_unhookEvents();
    for (int id = 0; id < EVT_COUNT; ++id)
        for (int s = 0; s < EVT_SLOTS; ++s) {
            EXPECT_EQ(evtlisteners[id][s], nullptr) << id;
            EXPECT_EQ(events[id].pollers[s], nullptr) << id;
        }
    evt_fire(1);
    EXPECT_EQ(replay.held, 0);
}

TEST_F(Events, AGoalIsRecordedForThreeSecondsMore)
{
    recordgentle(3);
    evt_fire(2);
    // Recording goes on through tick 89 after the goal; at tick 90 the poller holds the replay and
    // is done.
    EXPECT_EQ(pollat(2, 89), 1);
    EXPECT_EQ(replay.held, 0);
    EXPECT_EQ(pollat(2, 90), 0);
    EXPECT_EQ(replay.held, 1);
}

TEST_F(Events, FreeKicksAndSubstitutionsEmptyTheRing)
{
    for (int id : {7, 15}) {
        recordgentle(4);
        evt_fire(id);
        // -1 means wholly empty, so the next capture starts afresh without a record, as after a
        // reset.
        EXPECT_EQ(replay.records, -1) << id;
    }
}

TEST_F(Events, BeforeARestartTheLengthGoesAndAShootoutKeepsNothing)
{
    struct Case {
        int32_t restartPhase, matchType;
        bool emptied;
    } cases[] = {{PHASE_SHOOTOUT, MATCHTYPE_NORMAL, true},
                 {PHASE_SHOOTOUT, MATCHTYPE_TRAINING, false},
                 {PHASE_SHOOTOUT, MATCHTYPE_SHOOTOUT, false},
                 {PHASE_CORNER, MATCHTYPE_NORMAL, false}};
    for (const Case& c : cases) {
        REPLAY_reset();
        // The case before ended with the replay held, and nothing would be recorded without this.
        REPLAY_hold(0);
        recordgentle(5);
        matchstate.restartPhase = c.restartPhase;
        matchsettings.matchtype = c.matchType;
        evt_fire(20);
        EXPECT_EQ(pollat(20, 5), 1);
        // At tick 5 the ring is emptied only when a shootout follows in a normal match. In the
        // other cases the five captures and their length last until tick 20, when the length is
        // cleared and the replay held.
        EXPECT_EQ(replay.records == -1, c.emptied) << c.restartPhase << " " << c.matchType;
        EXPECT_EQ(REPLAY_getLength(), c.emptied ? 0 : 5 << 16);
        EXPECT_EQ(replay.held, 0);
        EXPECT_EQ(pollat(20, 20), 0);
        EXPECT_EQ(REPLAY_getLength(), 0);
        EXPECT_EQ(replay.held, 1);
    }
}

} // namespace
