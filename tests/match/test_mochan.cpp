// Motion channels: starts and cross-fades, the advance with speed, marks,
// pulses, loops and the end, callbacks that restart their own slot, root
// motion and the queries.
#include <gtest/gtest.h>

#include <vector>

#include "match/mo.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "match/mopose.h"
#include "motionwriter.h"

namespace {

using motest::Motion;

// Root vector and rotation only; words 4..9 set per frame.
Motion track(int frames, int dz, int16_t markA = -1, int16_t markB = 0)
{
    // The masks name joint 0 alone, so words 10 to 12 are its vector and 13 to 16 its rotation,
    // with the real part last. Lengths are in sixteenths of a unit and rotations in 256ths.
    Motion m = motest::shaped(0x1, 0x1);
    m.markA = markA;
    m.markB = markB;
    for (int f = 0; f < frames; ++f) {
        motest::Words w = m.blank();
        w[1] = int16_t(f == 2 ? 0x2 : 0);
        w[3] = int16_t(f * 64);
        w[5] = 52 * 16;
        // A dz of 32 moves the root 2 units a frame and, at two ticks a frame, 1 unit a tick. The
        // positions the tests expect follow from this.
        w[6] = int16_t(f * dz);
        w[7] = 3 * 16;
        w[8] = 20 * 16;
        w[9] = int16_t(f * dz + 10 * 16);
        w[11] = 52 * 16;
        w[16] = 256;
        m.frames.push_back(w);
    }
    return m;
}

// Every callback: what it saw.
struct Seen {
    uint32_t flags;
    int32_t time;
};
std::vector<Seen> seen;
int restartsLeft = 0;
MotionChannel* restartSlot[1];
const MotionDescriptor* restartWith = nullptr;

void record(MotionChannel* ch)
{
    // Flags and time are copied before the one-time flags are cleared, so this entry shows them
    // and a later call does not carry them over. MOF_ENDED is left set, which restartOwnSlot
    // needs.
    seen.push_back({ch->flags, ch->time});
    ch->flags &= ~(MOF_EVENTA | MOF_EVENTB | MOF_PULSE | MOF_LOOPED);
}

void restartOwnSlot(MotionChannel* ch)
{
    record(ch);
    // The count goes down only at an end, since && stops before it otherwise. The new start has
    // record as its callback, so it cannot restart the slot again.
    if ((ch->flags & MOF_ENDED) && restartsLeft-- > 0) {
        MotionStart st{};
        st.desc = restartWith;
        st.flags = MOF_LOOP;
        st.onEvent = record;
        MO_start(restartSlot, &st, 0);
    }
}

// A set of short motions in one slot. A frame lasts two ticks, so ONESHOT runs 16 ticks, LOOP 8,
// LONG 40, and FACE 2.
struct Channels : ::testing::Test {
    motest::Library lib{{"AAAAAA", "ONESHOT", "LOOP", "FACE", "LONG"},
                        motest::archive({{"AAAAAA", motest::encode(track(2, 0))},
                                         {"ONESHOT", motest::encode(track(9, 32, 4, 12))},
                                         {"LOOP", motest::encode(track(5, 64))},
                                         {"FACE", motest::encode(face())},
                                         {"LONG", motest::encode(track(21, 32))}})};
    MotionChannel* slot = nullptr;

    static Motion face()
    {
        Motion m = track(2, 0);
        // Angles have 1024 steps to a turn, so from 10 to 1000 the short way is 34 steps back
        // through zero, not 990 forward.
        m.frames[0][2] = 10;
        m.frames[1][2] = 1000;
        return m;
    }
    const MotionDescriptor* d(const char* name) { return MO_find(name); }
    // Every start made here goes to the same slot, so a second call in one test meets the channel
    // already playing there.
    MotionChannel* start(const char* name, uint32_t flags = 0, int32_t blend = 0, MotionEventFn fn = nullptr,
                         int32_t heading = 0, int32_t time = 0)
    {
        MotionStart st{};
        st.desc = d(name);
        st.flags = flags;
        st.onEvent = fn;
        st.heading = heading;
        st.time = time;
        return MO_start(&slot, &st, blend);
    }
    void ticks(int n, int step = 1)
    {
        for (int i = 0; i < n; i += step) {
            MO_advanceclock(uint32_t(256 * step));
            MO_advanceall(&slot);
        }
    }
    void SetUp() override
    {
        ASSERT_EQ(lib.loaded, 1);
        // seen is a global and would otherwise keep the calls of the test before.
        seen.clear();
    }
};

TEST_F(Channels, ShortBlendsRestartTheHead)
{
    MotionChannel* ch = start("LONG");
    ticks(4);
    const int32_t freebefore = molib.freeCount;
    EXPECT_EQ(start("ONESHOT", 0, 256), ch);   // one tick: no fade
    EXPECT_EQ(ch->older, nullptr);
    EXPECT_EQ(ch->weight, MO_ONE);
    EXPECT_EQ(ch->time, 0);
    EXPECT_EQ(molib.freeCount, freebefore);
    ticks(15);
    // A non-looping channel with one tick left cuts a 2048 blend to 256.
    EXPECT_EQ(start("LONG", 0, 2048), ch);
    EXPECT_EQ(ch->older, nullptr);
    EXPECT_FALSE(ch->flags & MOF_BLENDING);
}

TEST_F(Channels, LongBlendFadesInAndDropsTheOldChannel)
{
    MotionChannel* old = start("LONG");
    ticks(2);
    const int32_t freebefore = molib.freeCount;
    MotionChannel* ch = start("ONESHOT", 0, 2048);
    ASSERT_NE(ch, old);
    EXPECT_EQ(slot, ch);
    EXPECT_EQ(ch->older, old);
    EXPECT_EQ(old->newer, ch);
    EXPECT_TRUE(old->flags & MOF_FROZEN);
    EXPECT_EQ(ch->flags & (MOF_BLENDING | MOF_HASOLDER | MOF_FADEIN), MOF_BLENDING | MOF_HASOLDER | MOF_FADEIN);
    // A blend of 2048 is 8 ticks, so the weight rises by 65536 / 8 a tick. The start already
    // counts as the first step, which is why the weight is 8192 at once and full after 7 ticks.
    EXPECT_EQ(ch->blendRate, 8192);   // 1 / 8 ticks
    EXPECT_EQ(ch->weight, 8192);
    EXPECT_EQ(old->weight, MO_ONE - 8192);
    EXPECT_EQ(molib.freeCount, freebefore - 1);
    const int32_t oldtime = old->time;
    ticks(6);
    EXPECT_EQ(ch->weight, 7 * 8192);
    EXPECT_EQ(old->time, oldtime + 6 * 256);   // moved by its head
    ticks(1);
    EXPECT_EQ(ch->weight, MO_ONE);
    EXPECT_EQ(ch->older, nullptr);
    EXPECT_EQ(ch->flags & (MOF_BLENDING | MOF_HASOLDER | MOF_FADEIN), 0u);
    EXPECT_EQ(molib.freeCount, freebefore);
}

TEST_F(Channels, SpeedScalesTimeAndTinyStepsAccumulate)
{
    MotionChannel* ch = start("LONG");
    MO_setspeed(ch, 0x8000);
    ticks(1);
    EXPECT_EQ(ch->time, 128);
    // At this speed a tick is 256 * 65 / 65536, about a quarter of a time unit, which comes to
    // nothing. lastClock then stays behind so that the time isn't lost, and the next advance
    // covers both ticks: 512.
    MO_setspeed(ch, 65);   // 0.001
    const uint32_t last = ch->lastClock;
    ticks(1);
    EXPECT_EQ(ch->time, 128);
    EXPECT_EQ(ch->lastClock, last);
    MO_setspeed(ch, MO_ONE);
    ticks(1);
    EXPECT_EQ(ch->time, 128 + 512);
    MO_setspeed(ch, -5);
    EXPECT_EQ(ch->speed, 0);
    // A step never moves more than 12 ticks.
    MO_setspeed(ch, MO_ONE);
    MO_advanceclock(256 * 20);
    MO_advanceall(&slot);
    EXPECT_EQ(ch->time, 128 + 512 + 3072);
}

TEST_F(Channels, MarksFireOnceEachInOrder)
{
    // With a step of 12 a single advance crosses both marks, and the two calls must still come in
    // order, at their own times. Mark B is stored as 12 but fires two ticks early, at 10.
    for (int step : {1, 12}) {
        seen.clear();
        MotionChannel* ch = start("ONESHOT", 0, 0, record);
        ticks(12, step);
        auto markcalls = [] {
            std::vector<Seen> marks;
            for (const Seen& s : seen)
                if (s.flags & (MOF_EVENTA | MOF_EVENTB))
                    marks.push_back(s);
            return marks;
        };
        std::vector<Seen> marks = markcalls();
        ASSERT_EQ(marks.size(), 2u) << "step " << step;
        EXPECT_TRUE(marks[0].flags & MOF_EVENTA);
        EXPECT_EQ(marks[0].time, 4 * 256);   // the event sees the mark's time
        EXPECT_TRUE(marks[1].flags & MOF_EVENTB);
        EXPECT_EQ(marks[1].time, 10 * 256);
        EXPECT_TRUE(ch->flags & MOF_PASSEDB);
        EXPECT_FALSE(ch->flags & MOF_PASSEDA);
        EXPECT_EQ(ch->time, 12 * 256);   // restored after each event
        ticks(3);
        EXPECT_EQ(markcalls().size(), 2u);
    }
}

TEST_F(Channels, EventsSeeTheRealTimeWhenAsked)
{
    start("ONESHOT", MOF_REALTIME, 0, record);
    // One advance of 6 ticks crosses mark A and the pulse, both at 4, but not mark B at 10. With
    // MOF_REALTIME the event sees the 6 ticks reached, not the mark's 4.
    ticks(6, 6);
    ASSERT_EQ(seen.size(), 3u);   // the start, mark A, a pulse
    EXPECT_TRUE(seen[1].flags & MOF_EVENTA);
    EXPECT_EQ(seen[1].time, 6 * 256);
}

TEST_F(Channels, PulseEveryFourTicksAtMostOncePerAdvance)
{
    start("LONG", 0, 0, record);
    ticks(16);
    std::vector<int32_t> pulses;
    for (const Seen& s : seen)
        if (s.flags & MOF_PULSE)
            pulses.push_back(s.time);
    EXPECT_EQ(pulses, (std::vector<int32_t>{1024, 2048, 3072, 4096}));
    seen.clear();
    // Going from tick 16 to 28 passes the pulse times 20, 24 and 28, yet one call is made.
    ticks(12, 12);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Channels, LoopFiresAtEachWrapWithTheRootContinuous)
{
    MotionChannel* ch = start("LOOP", MOF_LOOP, 0, record);
    Fixed p[3];
    MO_position(ch, p);
    Fixed lastz = p[2];
    int loops = 0;
    for (int t = 1; t <= 20; ++t) {
        ticks(1);
        for (const Seen& s : seen)
            if (s.flags & MOF_LOOPED) {
                ++loops;
                // The callback sees the full 8 ticks, while after the advance the time is back
                // below the duration.
                EXPECT_EQ(s.time, 8 * 256);
            }
        seen.clear();
        MO_position(ch, p);
        // LOOP moves 4 units a frame, 2 a tick. The same step is expected on the ticks that wrap,
        // so the travel of finished cycles has to be carried over.
        EXPECT_EQ(p[2] - lastz, 2 << 16) << "tick " << t;
        lastz = p[2];
        EXPECT_LT(ch->time, ch->duration);
    }
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(ch->time, 4 * 256);
}

TEST_F(Channels, BodyFacingTakesTheShortWayBetweenFrames)
{
    MotionChannel* ch = start("FACE", 0, 0, nullptr, 100, 256);   // halfway to frame 1
    // Halfway along the 34 steps back from 10 is -7, which is 1017 in a turn of 1024. The heading
    // is added without reducing the sum, giving 1117.
    EXPECT_EQ(MO_facingangle(ch), 100 + 1017);
    EXPECT_EQ(ch->facingOffset, 1017);
    MotionChannel* m = start("FACE", MOF_MIRROR, 0, nullptr, 100, 256);
    EXPECT_EQ(MO_facingangle(m), 100 - 1017);
    MotionChannel* f = start("FACE", MOF_FIXEDFACING, 0, nullptr, 100, 256);
    EXPECT_EQ(MO_facingangle(f), 100);
}

TEST_F(Channels, OneShotEndsAndLeavesTheSlotEmpty)
{
    const int32_t freebefore = molib.freeCount;
    start("ONESHOT", 0, 0, record);
    ticks(16);
    // The end at tick 16 empties the slot and gives the state back. seen holds copies, so the last
    // call can be checked after the channel is gone.
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(molib.freeCount, freebefore);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().flags & MOF_ENDED);
    EXPECT_EQ(seen.back().time, 16 * 256);
}

TEST_F(Channels, CallbackRestartsItsOwnSlotAtTheEnd)
{
    restartsLeft = 1;
    restartWith = d("LOOP");
    restartSlot[0] = nullptr;
    MotionStart st{};
    st.desc = d("ONESHOT");
    st.onEvent = restartOwnSlot;
    MotionChannel* ch = MO_start(restartSlot, &st, 0);
    // Sixteen ticks play ONESHOT out, and its callback starts LOOP in the same slot from inside
    // the advance. The seventeenth moves LOOP by one tick, which gives the time of 256.
    for (int i = 0; i < 17; ++i) {
        MO_advanceclock(256);
        MO_advanceall(restartSlot);
    }
    ASSERT_EQ(restartSlot[0], ch);   // the same state plays on
    EXPECT_EQ(ch->desc, d("LOOP"));
    EXPECT_TRUE(ch->flags & MOF_INUSE);
    EXPECT_FALSE(ch->flags & MOF_ENDED);
    EXPECT_EQ(ch->time, 256);   // started at 0 at the end, one tick since
    // The slot is a global that outlives this test's library, so the channel is taken out by hand.
    MO_unlink(restartSlot[0]);
}

TEST_F(Channels, RootMovesAlongTheHeadingAndMirrorsX)
{
    MotionChannel* ch = start("ONESHOT", 0, 0, nullptr, 256);   // facing +x
    // Four ticks are two frames, or 4 units forward. The quarter-turn heading sends local +z to
    // world +x and local +x to world -z, so the contact point's side offset of 3 shows up below as
    // -3 in z.
    ticks(4);
    Fixed p[3];
    MO_position(ch, p);
    EXPECT_EQ(p[0], 4 << 16);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(MO_rootheight(ch), 52 << 16);
    Fixed c[3];
    MO_rootposition(ch, c, MO_ONE);
    EXPECT_EQ(c[0], (4 + 10) << 16);   // the contact point, 10 ahead, turned
    EXPECT_EQ(c[1], 20 << 16);
    EXPECT_EQ(c[2], -(3 << 16));
    // The height shifts by 48 times the scale's distance from one: at half size 20 - 24 is
    // negative and is held at 0, and at 1.5 it is 20 + 24 = 44.
    MO_rootposition(ch, c, 0x8000);    // a smaller body: lower by 24
    EXPECT_EQ(c[1], 0);
    MO_rootposition(ch, c, 0x18000);
    EXPECT_EQ(c[1], 44 << 16);
    const Fixed to[3] = {100 << 16, 5 << 16, 7 << 16};
    MO_setposition(ch, to);
    MO_position(ch, p);
    EXPECT_EQ(p[0], 100 << 16);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 7 << 16);
    // Without root motion in z a forward motion stays put.
    MotionChannel* still = start("ONESHOT", MOF_NOROOTZ);
    ticks(4);
    MO_position(still, p);
    EXPECT_EQ(p[2], 0);
}

TEST_F(Channels, MirroredChannelsSwapFrameEventsAndNegatePhases)
{
    MotionChannel* ch = start("ONESHOT", 0, 0, nullptr, 0, 4 * 256);   // frame 2
    EXPECT_EQ(MO_prepareframes(ch), 0x2u);
    int32_t a, b;
    MO_phase(ch, &a, &b);
    EXPECT_EQ(a, 128);
    EXPECT_EQ(b, 192);
    MotionChannel* m = start("ONESHOT", MOF_MIRROR, 0, nullptr, 0, 4 * 256);
    EXPECT_EQ(MO_prepareframes(m), 0x4u);
    MO_phase(m, &a, &b);
    EXPECT_EQ(a, -128);
    Pose pose;
    EXPECT_EQ(MO_buildpose(m, &pose), 0x4u);
    EXPECT_NE(MO_frame(m, 3), nullptr);
}

TEST_F(Channels, PhaseMatchedStartContinuesTheGait)
{
    MotionChannel* ch = start("LOOP", MOF_LOOP, 0, nullptr, 0, 2 * 256 + 128);   // frame 1, a quarter on
    MotionStart st{};
    st.desc = d("LONG");
    st.flags = 0;
    // Every motion here steps its phase by 64 a frame: LOOP's frames 1 and 2
    // (64, 128) continue best into LONG's frames 1 and 2, and the new start
    // keeps the quarter frame already run.
    EXPECT_EQ(MO_phasestart(&st, ch), 512 + 128);
    // Frames i, i + 1 of LONG have phases 64 i, 64 (i + 1): against (256,
    // 512) the closest within the first six frames is i = 5.
    EXPECT_EQ(MO_matchphase(st.desc, 0, 0, 256, 512, 6), 5 * 512);
    EXPECT_EQ(MO_phasestart(&st, nullptr), 0);
    // A looping search looks at every frame but the last.
    EXPECT_EQ(MO_matchphase(d("LONG"), 0, 1, 1216, 1280, 6), 19 * 512);
}

TEST_F(Channels, PausedChannelsKeepTheirTime)
{
    MotionChannel* ch = start("LONG", MOF_PAUSED);
    ticks(5);
    EXPECT_EQ(ch->time, 0);
    // lastClock follows the clock during a pause, so no elapsed time is left waiting, unlike with
    // the tiny steps in SpeedScalesTimeAndTinyStepsAccumulate.
    EXPECT_EQ(ch->lastClock, molib.clock);
}

TEST(ChannelPool, EmptySlotWithoutAFreeStateIsRefused)
{
    // The last argument gives the pool a single state, so once slot a plays, slot b finds none.
    motest::Library lib({"AAAAAA"}, motest::archive({{"AAAAAA", motest::encode(track(5, 16))}}), 1);
    ASSERT_EQ(molib.stateCount, 1);
    MotionStart st{};
    st.desc = MO_find("AAAAAA");
    MotionChannel* a = nullptr;
    MotionChannel* b = nullptr;
    EXPECT_EQ(molib.refusedStarts, 0);
    ASSERT_NE(MO_start(&a, &st, 0), nullptr);
    EXPECT_EQ(MO_start(&b, &st, 0), nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(molib.refusedStarts, 1) << "the refusal is counted";
    // No free state: even a long blend restarts the head.
    EXPECT_EQ(MO_start(&a, &st, 4096), a);
    EXPECT_EQ(a->older, nullptr);
    EXPECT_EQ(molib.refusedStarts, 1) << "a restart of the head is no refusal";
    MO_resetstates();
    EXPECT_EQ(molib.refusedStarts, 0);
    // Queries on the empty slot answer as for no motion.
    Fixed p[3] = {1, 1, 1};
    MO_position(b, p);
    EXPECT_EQ(p[0] | p[1] | p[2], 0);
    EXPECT_EQ(MO_facingangle(b), 0);
    EXPECT_EQ(MO_rootheight(b), 0);
    EXPECT_EQ(MO_prepareframes(b), 0u);
    Pose pose;
    EXPECT_EQ(MO_pose(b, &pose), 0u);
    EXPECT_EQ(MO_phasestart(&st, b), 0);
    MO_advanceall(&b);
}

TEST(ChannelPool, MissingMotionPlaysNothingForTwoTicks)
{
    motest::Library lib({"AAAAAA", "GONE"}, motest::archive({{"AAAAAA", motest::encode(track(5, 16))}}));
    MotionStart st{};
    // GONE is among the names but not in the archive, so it has a descriptor and no data. Its
    // channel still takes a state, runs for 512 time units without a pose, and then empties the
    // slot.
    st.desc = MO_find("GONE");
    MotionChannel* a = nullptr;
    ASSERT_NE(MO_start(&a, &st, 0), nullptr);
    EXPECT_EQ(a->duration, 512);
    EXPECT_EQ(MO_prepareframes(a), 0u);
    Pose pose;
    EXPECT_EQ(MO_pose(a, &pose), 0u);
    MO_advanceclock(512);
    MO_advanceall(&a);
    EXPECT_EQ(a, nullptr);
}

} // namespace
