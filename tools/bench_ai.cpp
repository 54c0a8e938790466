// The player AI's hot paths (Google Benchmark; run by hand on a release
// build, one core).  Motion frames, each figure a frame ("frame="): the
// frame cache decoding delta and ADPCM frames as forward play does
// (budget 4 times copying a plain frame), against copying the same plain
// frames alone (framecopy) and the same cache walk copying each plain frame
// into its buffer (framecachecopy); best of 12 at load 20: delta 18.8 ns,
// ADPCM 23.4 ns (the plain loops, BENCH_AI_PLAIN_DECODE=1: 96 and 71 ns),
// framecopy 2.9 ns, framecachecopy 6.6 ns.  Also each frame turned into a
// pose.  Run with
// --benchmark_enable_random_interleaving --benchmark_repetitions=10 on a
// shared machine.  23 actors' channels advanced one
// tick (5 us together); one actor's pose and joint transforms (3 us).
// The sequence layer on the sample set: binding it (20 ms), one measuring
// query (0.3 us; 6 ns, answered from the measurements kept for the
// binding), and 22 players' run choice and per-tick update (8 us).
// Steering the current player round the 21 others, with a crowd of them
// in its way (0.5 us).  The state machine: 22 players' per-tick update with
// movement and motion (20 us), both teams' think step with the off-ball
// choice (2 us).  The computer ball carrier: every team-mate scored as a
// pass receiver (5 us; 0.81 us), the five shot aims (2 us; 0.40 us), the
// whole decision with both of them (10 us; 1.5 us), a tick of the run with
// the ball without a touch (2 us; 1.8 us, nearly all of it the decision)
// and with one (2 us; 5.6-5.9 us).  The touch rebuilds the ball's 180-tick
// path, 3.8-4.0 us of the tick (dribbletouchpath: the same rebuild on its
// own, 115 flight steps until the ball lies still, then its last sample
// repeated), so the tick spends 1.7-1.8 us besides the path: the decision
// 1.5-1.7 us (dribbledecide less the timer), the touch's own work 0.1-0.2
// us.  In matchsim (seeds 0-9, --half 3) 1,785 of 6,470 ticks of the run
// touch the ball (27.6 %), so a tick there averages about 2.9 us.
// pathrebuild (106 steps) takes 3.2-3.4 us, of which the orientation's
// chain of square roots and divisions, one a flight step, about 0.55 us.
// The paused benchmarks' figures include the timer's own stop and
// restart, 0.23 us
// (pausedtimer).  The keeper's save planning on a shot at
// his goal (budget, then measured): a fresh save choice found in the first
// round (20 us; 0.63 us) and a record search that finds one only in the tenth round
// (150 us; 0.43 us), a cached plane answer (0.3 us; 0.01 us), a fresh block
// search (40 us; 1.7 us), a fresh come-out search (40 us; 7.7 us) and the
// keeper's tick without his state (2 us; 0.04 us); his think state on that
// shot, its tests answering from their caches (2 us; 1.4 us) and asked
// afresh (250 us; 1.4 us).  Loose-ball play: one
// tick of the chase (1 us; 0.04 us), the limb test of the body contact with
// its joint transforms (3 us; 1.5 us), ten players' free space (2 us;
// 0.8 us), the pass receiver's meeting search given up at its bound (5 us;
// 0.17 us).  Defending: one team's turn of the team AI, all five
// operations (6 us; 0.19 us a turn), one tick of closing down (1 us;
// 0.09 us), the step-up tactic's tick (1 us; 0.01 us).  The keeper's
// saves: a tick of a dive waiting for its moment (1 us; 0.07 us).  A
// restart handler's waiting tick (1 us each; 3-7 ns).
// Measured on a loaded machine (load 10-14), CPU time, means of 5; the
// carrier's and the keeper's figures best of 5 at load 11-17, the
// dribble tick's and the rebuild's medians of 10 at load 1.2-2.1.  Later
// AI modules add their own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "match/mo.h"
#include "match/move.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "match/mopose.h"
#include "match/movec.h"
#include "match/plangeom.h"
#include "match/keeper.h"
#include "match/plan.h"
#include "match/keeper.h"
#include "match/launch.h"
#include "match/bpath.h"
#include "match/bphys.h"
#include "match/rnd.h"
#include "match/ball.h"
#include "match/team.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/pass.h"
#include "match/pst.h"
#include "match/pstchase.h"
#include "match/pstclose.h"
#include "match/pstdribble.h"
#include "match/teamai.h"
#include "match/pstonball.h"
#include "match/pstreceive.h"
#include "match/teamq.h"
#include "match/shot.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/ball.h"
#include "match/seq.h"
#include "mkmotion.h"
#include "mkseq.h"
#include "motionwriter.h"

namespace {

// A motion shaped like the game's: the root vector and 16 rotations.
motest::Motion gamemotion(motest::Coding coding, int frames)
{
    motest::Motion m = motest::shaped(0x1, 0xFFFF);
    m.coding = coding;
    for (int f = 0; f < frames; ++f) {
        motest::Words w = m.blank();
        w[3] = int16_t(f * 57);
        w[5] = 46 * 16;
        w[6] = int16_t(f * 176);
        w[11] = int16_t(46 * 16 + 20 * std::sin(f * 0.7));
        for (int k = 13; k <= m.valueCount; ++k)
            w[size_t(k)] = int16_t(std::lround(120 * std::sin(0.35 * f + k)));
        m.frames.push_back(w);
    }
    return m;
}

motest::Motion restmotion()
{
    motest::Motion m = motest::shaped(0xFFFF, 0x2491);
    motest::Words w = m.blank();
    for (int k = 10; k < 58; k += 3)
        w[size_t(k)] = 16 * 12;
    for (int k = 58; k <= m.valueCount; k += 4)
        w[size_t(k + 3)] = 256;
    m.frames = {w, w};
    return m;
}

// Who bound the motion library last: the motion benchmarks' own library or
// the sequence table; each side binds again when the other ran last.
enum class Bound { None, Library, Sequences };
Bound bound = Bound::None;

struct Setup {
    std::unique_ptr<motest::Library> lib;
    void bind()
    {
        lib.reset();
        lib = std::make_unique<motest::Library>(
            std::vector<std::string>{"AAAAAA", "PLAIN", "DELTA", "ADPCM"},
            motest::archive({{"AAAAAA", motest::encode(restmotion())},
                             {"PLAIN", motest::encode(gamemotion(motest::Coding::Plain, 19))},
                             {"DELTA", motest::encode(gamemotion(motest::Coding::Delta, 19))},
                             {"ADPCM", motest::encode(gamemotion(motest::Coding::Adpcm, 19))}}));
    }
};

Setup& setup()
{
    static Setup s;
    if (bound != Bound::Library) {
        s.bind();
        bound = Bound::Library;
    }
    return s;
}

struct SeqSetup {
    std::vector<uint8_t> motions = mkmotion_archive();
    std::vector<uint8_t> table = mkseq_table();
    MatchImage m{motions.data(), motions.size()}, t{table.data(), table.size()};
};

SeqSetup& seqsetup()
{
    static SeqSetup s;
    if (bound != Bound::Sequences) {
        setup().lib.reset();
        ARENA_reserve(1 << 22);
        if (!seq_init(&s.m, &s.t, 0, nullptr))
            abort();
        bound = Bound::Sequences;
    }
    return s;
}

// Motion frame decoding, timed a frame.  The three test motions hold the
// same values, so each coding is timed on the same frames.  The cache is
// walked as forward play walks it: a call every third frame, each one
// decoding three (frame 0 is used in place), then a restart at frame 0
// (the ADPCM restart's line goes to a silent hook, as in a match).  The
// reference copies the same 18 plain frames, each as stored.
constexpr int32_t WALKFRAMES = 19;

void quiet(const char*) {}

benchmark::Counter perframe()
{
    return benchmark::Counter(WALKFRAMES - 1,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void framecopy(benchmark::State& state)
{
    setup();
    const MotionDescriptor* d = MO_find("PLAIN");
    const uint8_t* frames[WALKFRAMES];
    for (int32_t n = 0; n < WALKFRAMES; ++n)
        frames[n] = MO_framedata(d, n);
    int16_t buffers[4][MO_MAXVALUES + 1];
    for (auto _ : state) {
        for (int32_t n = 1; n < WALKFRAMES; ++n)
            memcpy(buffers[n & 3], frames[n], mo_rd16(frames[n], 0));
        benchmark::DoNotOptimize(buffers);
        benchmark::ClobberMemory();
    }
    state.counters["frame"] = perframe();
}
BENCHMARK(framecopy);

// The same walk through the cache over the plain motion, each frame it
// takes in copied into the slot's buffer as a decoded one is written there:
// the cache path with a copy where the decoders decode.
void framecachecopy(benchmark::State& state)
{
    setup();
    FrameCache c{};
    c.tag = -1;
    MO_bindcache(&c, MO_find("PLAIN"));
    for (auto _ : state) {
        for (int32_t n = 0; n < WALKFRAMES; n += 3) {
            const int32_t from = n == 0 ? 1 : c.end;
            MO_decodeframe(&c, n);
            for (int32_t m = from; m < c.end; ++m) {
                const uint32_t slot = (c.ringFirst + uint32_t(m - c.first)) & 3;
                memcpy(c.buffers[slot], c.decoded[slot], mo_rd16(c.decoded[slot], 0));
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["frame"] = perframe();
}
BENCHMARK(framecachecopy);

// Forward play through the cache; for PLAIN it only hands out frames.
// BENCH_AI_PLAIN_DECODE=1 times the plain loops in place of the vector
// decoders.
void framecache(benchmark::State& state, const char* name)
{
    setup();
    MO_setprint(quiet);
    MOVEC_enable(!getenv("BENCH_AI_PLAIN_DECODE"));
    const MotionDescriptor* d = MO_find(name);
    if (MO_duration(d) != 512 * (WALKFRAMES - 1))
        abort();
    FrameCache c{};
    c.tag = -1;
    MO_bindcache(&c, d);
    for (auto _ : state) {
        for (int32_t n = 0; n < WALKFRAMES; n += 3)
            benchmark::DoNotOptimize(MO_decodeframe(&c, n));
        benchmark::ClobberMemory();
    }
    MO_setprint(nullptr);
    state.counters["frame"] = perframe();
}
BENCHMARK_CAPTURE(framecache, plain, "PLAIN");
BENCHMARK_CAPTURE(framecache, delta, "DELTA");
BENCHMARK_CAPTURE(framecache, adpcm, "ADPCM");

// Each frame of the walk above turned into a pose as well: a plain frame
// is read in place, a coded one from the cache's buffer.
void framepose(benchmark::State& state, const char* name)
{
    setup();
    MO_setprint(quiet);
    const MotionDescriptor* d = MO_find(name);
    const uint8_t* h = MO_lockheader(d);
    FrameCache c{};
    c.tag = -1;
    MO_bindcache(&c, d);
    Pose pose{};
    for (auto _ : state) {
        for (int32_t n = 1; n < WALKFRAMES; ++n) {
            MO_framepose(&pose, h, MO_decodeframe(&c, n), 0, 0);
            benchmark::DoNotOptimize(&pose);
        }
        benchmark::DoNotOptimize(MO_decodeframe(&c, 0));
        benchmark::ClobberMemory();
    }
    MO_setprint(nullptr);
    state.counters["frame"] = perframe();
}
BENCHMARK_CAPTURE(framepose, plain, "PLAIN");
BENCHMARK_CAPTURE(framepose, delta, "DELTA");
BENCHMARK_CAPTURE(framepose, adpcm, "ADPCM");

// 23 actors, each on a looping motion, advanced by one tick of the clock.
void advance23(benchmark::State& state)
{
    setup();
    MO_resetstates();
    MotionChannel* slots[23] = {};
    const char* names[] = {"PLAIN", "DELTA", "ADPCM"};
    for (int i = 0; i < 23; ++i) {
        MotionStart st{};
        st.desc = MO_find(names[i % 3]);
        st.flags = MOF_LOOP;
        st.time = i * 97;
        MO_start(&slots[i], &st, 0);
    }
    for (auto _ : state) {
        MO_advanceclock(256);
        for (MotionChannel*& s : slots) {
            MO_advanceall(&s);
            Fixed p[3];
            MO_position(s, p);
            benchmark::DoNotOptimize(p);
        }
    }
}
BENCHMARK(advance23);

// One actor's pose and its 16 joint transforms.
void poseandkinematics(benchmark::State& state)
{
    setup();
    MO_resetstates();
    MotionChannel* slot = nullptr;
    MotionStart st{};
    st.desc = MO_find("DELTA");
    st.flags = MOF_LOOP;
    MO_start(&slot, &st, 0);
    MO_settwistA(slot, 60);
    MO_settwistB(slot, -14);
    Pose pose;
    JointTransform jt[MO_JOINTS];
    const Fixed root[3] = {0, 0, 0};
    int32_t t = 0;
    for (auto _ : state) {
        // A new time each round, as each tick brings.
        slot->time = (t += 37) % (slot->duration - 1);
        slot->valid = 0;
        MO_pose(slot, &pose);
        MO_forwardkin(jt, &pose, root);
        benchmark::DoNotOptimize(jt);
    }
}
BENCHMARK(poseandkinematics);

// Binding the sample set's sequence table to its motions.
void seqinit(benchmark::State& state)
{
    SeqSetup& s = seqsetup();
    for (auto _ : state)
        benchmark::DoNotOptimize(seq_init(&s.m, &s.t, 0, nullptr));
}
BENCHMARK(seqinit)->Unit(benchmark::kMillisecond);

// One measuring query: a kick from its start to its contact.
void seqmeasure(benchmark::State& state)
{
    seqsetup();
    const int ids[] = {271, 274, 269, 253, 276, 265, 53, 427};
    int i = 0;
    for (auto _ : state) {
        int32_t d, a;
        benchmark::DoNotOptimize(seq_measure(ids[i++ & 7], 0, SEQ_CONTACT, 0, 1, &d, &a));
    }
}
BENCHMARK(seqmeasure);

// 22 players running at spread speeds: each tick the run choice and the
// per-tick update of every one.
void chooseandsteer22(benchmark::State& state)
{
    seqsetup();
    MO_resetstates();
    static SteeringBlock blocks[22];
    static MotionControl controls[22];
    for (int i = 0; i < 22; ++i) {
        blocks[i] = SteeringBlock{};
        controls[i] = MotionControl{};
        blocks[i].motion = &controls[i];
        controls[i].steer = &blocks[i];
        blocks[i].speed = Fixed(i * 0x6000);
        blocks[i].turnApplied = i % 5 == 0 ? 40 : 0;
        seq_start(&controls[i], seq_chooserun(&controls[i]), nullptr, 0, 0);
    }
    for (auto _ : state) {
        matchclock.totalTicks += 1;
        seq_advanceclock(0x10000);
        for (int i = 0; i < 22; ++i) {
            benchmark::DoNotOptimize(seq_chooserun(&controls[i]));
            seq_steer(&controls[i], &blocks[i]);
        }
    }
}
BENCHMARK(chooseandsteer22);

// The current player runs at a crowd: eight others within reach of its
// path, the rest spread over its half.
void avoidplayers(benchmark::State& state)
{
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = matchteams[t];
        team = TeamRecord{};
        team.index = team.end = uint32_t(t);
        team.opponent = &matchteams[1 - t];
        team.playerCount = TEAM_PLAYERS;
        for (int i = 0; i < TEAM_PLAYERS; ++i) {
            PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
            p = PlayerRecord{};
            p.index = p.slot = uint32_t(i);
            p.team = &team;
            const int k = t * TEAM_PLAYERS + i;
            const PitchPoint at{k < 9 ? (k % 3 - 1) * 60 : 400 + 90 * k, 0, k < 9 ? 40 * (k / 3) + 30 : -600};
            loco_init(&p.steer, &p.motion, &at);
            team.players[i] = &p;
        }
    }
    PlayerRecord* me = &matchplayers[TEAM_PLAYERS + 10];
    const PitchPoint from{0, 0, -20}, to{0, 0, 600};
    loco_setpos(&me->steer, &from);
    loco_headto(&me->steer, &to);
    me->steer.speed = 3 << 16;
    matchstate.tickPlayer = me;
    matchstate.phase = 9;
    matchball.landingPoint = from;
    PitchPoint out{};
    PlayerRecord* who = nullptr;
    for (auto _ : state) {
        matchclock.totalTicks += 11;    // every pair measured afresh
        benchmark::DoNotOptimize(plan_avoidplayers(&out, &who));
    }
}
BENCHMARK(avoidplayers);

// Two teams in open play with the ball loose near the centre: every player
// thinking in its zone, on the sample set's motions.
void statesetup()
{
    seqsetup();
    MO_resetstates();
    matchstate = MatchState{};
    matchstate.phase = PHASE_OPENPLAY;
    matchclock.stepTicks = 1;
    matchball = MatchBall{};
    matchball.position = {40, 0, 60};
    pitch_init(2);
    // The ball's flight constants and the goal nets as a match sets them up
    // (a filtered run must not depend on which benchmark ran before).
    ball_reset();
    pst_initreciprocals();
    for (int t = 0; t < 2; t++) {
        TeamRecord& team = matchteams[t];
        team = TeamRecord{};
        team.index = team.end = (uint32_t)t;
        team.opponent = &matchteams[1 - t];
        team.playerCount = TEAM_PLAYERS;
        for (int i = 0; i < TEAM_PLAYERS; i++) {
            PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
            p = PlayerRecord{};
            p.index = (uint32_t)i;
            p.slot = p.roleSlot = p.baseSlot = (uint32_t)i;
            p.supportRole = (uint32_t)(i % 6);
            p.line = p.lineB = team_slotline((uint32_t)i);
            p.team = &team;
            p.ratings = &matchlog.teams[t].ratings[i];
            *p.ratings = PlayerRatings{};
            p.ratings->speedRating = 10;
            p.ratings->skills[4] = 10;
            team.players[i] = &p;
            int32_t side = t == 0 ? -1 : 1;
            PitchPoint at{(i % 5 - 2) * 400, 0, side * (150 + 180 * i)};
            loco_init(&p.steer, &p.motion, &at);
            pst_setspeeds(&p);
            pst_placeplayer(&p, &at, PST_ROLEATPOINT);
        }
        team.chaser = team.players[9];
    }
}

// The per-tick update of the 22 players: movement, motion and state.
void tickplayers22(benchmark::State& state)
{
    statesetup();
    for (auto _ : state) {
        matchclock.totalTicks += 1;
        seq_advanceclock(0x10000);
        for (PlayerRecord& p : matchplayers)
            pst_tickplayer(&p);
    }
}
BENCHMARK(tickplayers22);

// Both teams' think step with the off-ball choice.
void thinkboth(benchmark::State& state)
{
    statesetup();
    for (auto _ : state) {
        pst_thinkstep(&matchteams[0], 1);
        pst_thinkstep(&matchteams[1], 1);
    }
}
BENCHMARK(thinkboth);

// The chaser of a loose ball rolling away 1000 units off: one tick of 777.
void chasetick(benchmark::State& state)
{
    statesetup();
    PlayerRecord* p = &matchplayers[9];
    const FixedPoint from{600 << 16, 9 << 16, 800 << 16}, v{0, 0, 4 << 16};
    ball_place(&from, 0, 1);
    ball_launchvel(nullptr, &v, 0, 0, 0);
    pst_set(p, 777, 0, 1, 0, 0);
    for (auto _ : state) {
        matchclock.totalTicks += 1;
        p->state = 777;
        p->thinkDelay = 0;
        pst_chase(p);
    }
}
BENCHMARK(chasetick);

// A free ball flying past a player's hip, near enough for the limb test:
// the joint transforms and the 17 capsules, none of them hit.
void bodycontactlimbs(benchmark::State& state)
{
    statesetup();
    PlayerRecord* p = &matchplayers[5];
    seq_play(&p->motion, 0, nullptr, 0);
    const PitchPoint at = *loco_pos(&p->steer);
    const FixedPoint from{(at.x + 90) << 16, 50 << 16, (at.z + 60) << 16}, v{-(8 << 16), 0, 0};
    ball_place(&from, 0, 1);
    ball_launchvel(&matchplayers[TEAM_PLAYERS + 5], &v, 0, 0, 0);
    matchball.prevPositionFx = {(at.x + 100) << 16, 50 << 16, (at.z + 60) << 16};
    p->steer.ballDist = p->steer.prevBallDist = fx_octdist(90, 60);
    if (pst_bodycontact(p, 1))
        abort();   // a miss: every capsule is tried
    for (auto _ : state)
        benchmark::DoNotOptimize(pst_bodycontact(p, 1));
}
BENCHMARK(bodycontactlimbs);

// The free space of ten outfield players as the team update looks for it,
// each between the opponents either side of him.
void findspace10(benchmark::State& state)
{
    statesetup();
    TeamRecord& team = matchteams[0];
    for (auto _ : state) {
        for (int i = 1; i < TEAM_PLAYERS; i++) {
            PlayerRecord* p = team.players[i];
            PlayerRecord* left = team_opponentinbox(p, -pitchgeom.halfWidth, p->steer.x, p->steer.z - 960,
                                                    p->steer.z + 960, 480, 0);
            PlayerRecord* right = team_opponentinbox(p, p->steer.x, pitchgeom.halfWidth, p->steer.z - 960,
                                                     p->steer.z + 960, 480, 0);
            benchmark::DoNotOptimize(pst_findspace(p, left, right, 240));
        }
    }
}
BENCHMARK(findspace10);

// A pass receiver whose meeting point runs away from him: step 0 of 770
// prepares the kick and postpones the meeting to its limit, then gives up.
void meetpassworst(benchmark::State& state)
{
    statesetup();
    TeamRecord& team = matchteams[0];
    PlayerRecord* p = team.players[9];
    const FixedPoint from{0, 9 << 16, 0}, v{0, 0, 30 << 16};
    ball_place(&from, 0, 1);
    ball_launchvel(nullptr, &v, 0, 0, 0);
    for (auto _ : state) {
        pst_set(p, 770, 0, 1, 0, 0);
        team.callPlayer = p;
        team.callKind = 5;
        team.restartTaker = team.players[4];
        matchstate.restartHelper = p;
        pst_meetpass(p);
    }
    if (p->state != 777)
        abort();   // the meeting was never given up: not the worst case
}
BENCHMARK(meetpassworst);

// A contact move's row choice against a moving carrier, both rows costed.
void movechoose(benchmark::State& state)
{
    statesetup();
    move_initmoves();
    PlayerRecord* carrier = &matchplayers[TEAM_PLAYERS + 5];
    PlayerRecord* me = &matchplayers[5];
    const PitchPoint at{0, 0, 0}, mine{30, 0, -70};
    loco_setpos(&carrier->steer, &at);
    loco_setpos(&me->steer, &mine);
    carrier->steer.speed = 2 << 16;
    me->steer.ballDist = 80;
    me->ratings->skills[8] = 10;
    matchteams[0].aiLevel[0] = 2;
    matchball.owner = carrier;
    matchball.position = at;
    for (auto _ : state) {
        matchclock.totalTicks += 11;
        benchmark::DoNotOptimize(move_choose(me, carrier, 3));
    }
}
BENCHMARK(movechoose);

// Team 1's carrier 300 units into team 0's half, team 0's challenger
// closing him down from 200 units.
PlayerRecord* defendsetup()
{
    statesetup();
    move_initmoves();
    PlayerRecord* carrier = &matchplayers[TEAM_PLAYERS + 9];
    const PitchPoint at{100, 0, -300};
    loco_setpos(&carrier->steer, &at);
    carrier->steer.speed = 3 << 16;
    matchball.position = at;
    ball_setowner(carrier, 1);
    for (int t = 0; t < 2; t++)
        for (PlayerRecord* p : matchteams[t].players) {
            PointDelta d{};
            fx_octdiffangle(loco_pos(&p->steer), &at, &d);
            p->steer.ballDist = p->steer.prevBallDist = d.dist;
            p->steer.ballAngle = d.angle;
        }
    matchteams[1].ballPlayer = carrier;
    matchteams[1].frontPlayer = carrier;
    matchteams[0].challenger = matchteams[0].ballPlayer = &matchplayers[6];
    const PitchPoint near{150, 0, -500};
    loco_setpos(&matchplayers[6].steer, &near);
    matchplayers[6].steer.ballDist = 210;
    return &matchplayers[6];
}

// One team's turn of the team AI, all five operations: the side defending
// (marking) and the side attacking (support spots).
void teamaiturn(benchmark::State& state)
{
    defendsetup();
    for (auto _ : state) {
        for (int t = 0; t < 2; t++) {
            TeamRecord& team = matchteams[t];
            matchstate.teamTurn = t;
            if (teamai_isattacking(&team))
                teamai_supportspots(&team);
            else
                teamai_assignmarking(&team);
            teamai_swappositions(&team);
            teamai_countahead(&team);
            teamai_linepositions(&team);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);   // team turns
}
BENCHMARK(teamaiturn);

// The challenger closing the carrier down: one tick of 640.
void closedowntick(benchmark::State& state)
{
    PlayerRecord* p = defendsetup();
    pst_set(p, 640, 0, 1, 0, 0);
    for (auto _ : state) {
        matchclock.totalTicks += 1;
        p->state = 640;
        pst_closedown(p);
    }
}
BENCHMARK(closedowntick);

// The step-up (tactic mode 1) of the defending side, tick by tick.
void runtactic(benchmark::State& state)
{
    defendsetup();
    TeamRecord& team = matchteams[0];
    // Their front man 600 beyond the ball: the line is worked out and the
    // players scanned for the step-up every tick.
    PlayerRecord* front = &matchplayers[TEAM_PLAYERS + 10];
    const PitchPoint deep{-200, 0, -900};
    loco_setpos(&front->steer, &deep);
    matchteams[1].frontPlayer = front;
    teamai_starttactic1(&team);
    for (auto _ : state) {
        team.tacticTicks = 0;
        team.tacticMode = 1;
        teamai_runtactic(&team);
    }
}
BENCHMARK(runtactic);

// A shot at team 0's goal from 1300 out, its keeper on his line, both
// teams far off; the plane crossing already stored.
PlayerRecord* plansetup()
{
    statesetup();
    ball_reset();
    match_resetslices();
    plan_initreach();
    matchclock.totalTicks = 1000;
    PlayerRecord* k = &matchplayers[0];
    const PitchPoint at{0, 0, -pitchgeom.halfLength + 24};
    loco_setpos(&k->steer, &at);
    k->state = PST_KEEPERIDLE;
    k->stateHandler = nullptr;
    const FixedPoint from{0, 10 << 16, (-pitchgeom.halfLength + 1300) << 16}, v{0, 3 << 16, -(20 << 16)};
    ball_place(&from, 0, 1);
    ball_launchvel(nullptr, &v, 0, 0, 0);
    uint32_t state = 0;
    for (int i = 0; i < 2; i++) {
        matchclock.totalTicks++;
        matchclock.stepTicks = 1;
        ball_update();
        PointDelta d{};
        fx_octdiffangle(loco_pos(&k->steer), &matchball.position, &d);
        k->steer.ballDist = d.dist;
        k->steer.ballAngle = d.angle;
        plan_choosesave(k, &state);
    }
    return k;
}

// The save choice with the crossing cached: the record search and the
// block test held off by its 20 ticks.
void choosesavefirst(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    uint32_t s = 0;
    for (auto _ : state) {
        match_resetslices();
        benchmark::DoNotOptimize(plan_choosesave(k, &s));
    }
}
BENCHMARK(choosesavefirst);

// A crossing no save meets before the tenth round.
void pickdiveten(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    int top = 0;
    for (const KeeperMove& r : keepersaves)
        if (!r.noHands && r.contactHeight < 1000 && r.contactHeight > top)
            top = r.contactHeight;
    const PitchPoint p{40, top + 8 * 10 + 16, -pitchgeom.halfLength + 30};
    for (auto _ : state) {
        match_resetslices();
        benchmark::DoNotOptimize(plan_pickdive(k, &p, 60));
    }
}
BENCHMARK(pickdiveten);

void saveplanecached(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    PitchPoint p{};
    int32_t t = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plan_saveplane(k, &p, &t));
}
BENCHMARK(saveplanecached);

// A ball rolling into the box with an attacker after it: the block search
// every time.
void blocktestfresh(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    const FixedPoint from{100 << 16, 9 << 16, (-pitchgeom.halfLength + 1200) << 16}, v{0, 0, -(12 << 16)};
    ball_place(&from, 0, 1);
    ball_launchvel(nullptr, &v, 0, 0, 0);
    PlayerRecord* a = &matchplayers[TEAM_PLAYERS + 9];
    const PitchPoint at{300, 0, -pitchgeom.halfLength + 1400};
    loco_setpos(&a->steer, &at);
    matchteams[1].ballPlayer = a;
    int32_t ticks = 0, spare = 0, seq = 0;
    PitchPoint ball{}, approach{};
    for (auto _ : state) {
        keeperplans[0].block.lastEval = (uint32_t)matchclock.totalTicks - 20;
        keeperplans[0].blockFailed = 1;
        match_resetslices();
        benchmark::DoNotOptimize(plan_blocktest(k, &ticks, &ball, &spare, &approach, &seq));
    }
}
BENCHMARK(blocktestfresh);

// A ball rolling to a stop in the box, the attacker far off: the come-out
// search every time.
void comeouttestfresh(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    const FixedPoint from{50 << 16, 9 << 16, (-pitchgeom.halfLength + 900) << 16}, v{0, 0, -(4 << 16)};
    ball_place(&from, 0, 1);
    ball_launchvel(nullptr, &v, 0, 0, 0);
    PlayerRecord* a = &matchplayers[TEAM_PLAYERS + 9];
    const PitchPoint at{1500, 0, -pitchgeom.halfLength + 2500};
    loco_setpos(&a->steer, &at);
    matchteams[1].ballPlayer = a;
    PitchPoint point{};
    int32_t ticks = 0;
    if (!plan_comeouttest(k, &point, &ticks))
        abort();   // the search must find its meeting to be measured whole
    for (auto _ : state) {
        keeperplans[0].comeOut.lastEval = (uint32_t)matchclock.totalTicks - 20;
        keeperplans[0].comeOut.generation = matchball.pathGeneration - 1;
        match_resetslices();
        benchmark::DoNotOptimize(plan_comeouttest(k, &point, &ticks));
    }
}
BENCHMARK(comeouttestfresh);

// A dive waiting for its moment: the planned save checked again, the
// keeper steered to his point (budget 1 us).
void divewaiting(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    uint32_t s = 0;
    if (!plan_choosesave(k, &s)) {
        state.SkipWithError("no save chosen");
        return;
    }
    pst_set(k, s, 0, 0, 0, 0);
    keeper_dive(k);
    if (k->stateWord1 != 1) {
        state.SkipWithError("the dive did not wait");
        return;
    }
    for (auto _ : state) {
        match_resetslices();
        keeper_dive(k);
    }
}
BENCHMARK(divewaiting);

// The keeper's per-tick update with no state handler.
void tickkeeper(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    for (auto _ : state)
        plan_tickkeeper(k);
}
BENCHMARK(tickkeeper);

// One tick of the keeper's think state on the shot: every test answering
// from its cache, and every test asked afresh on a new path.
void keeperdecidecached(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    for (auto _ : state) {
        match_resetslices();
        keeper_decide(k);
    }
}
BENCHMARK(keeperdecidecached);

void keeperdecidefresh(benchmark::State& state)
{
    PlayerRecord* k = plansetup();
    for (auto _ : state) {
        matchball.pathGeneration++;
        match_resetslices();
        keeper_decide(k);
    }
}
BENCHMARK(keeperdecidefresh);

// The carrier of team 0 in the opponents' half, its challenger close:
// 10 team-mates and 11 opponents on the pitch.
PlayerRecord* carriersetup()
{
    statesetup();
    PlayerRecord* p = matchteams[0].players[9];
    PitchPoint at{300, 0, 1500};
    loco_setpos(&p->steer, &at);
    matchball.position = at;
    matchball.owner = p;
    PlayerRecord* ch = matchteams[1].players[6];
    PitchPoint near{420, 0, 1640};
    loco_setpos(&ch->steer, &near);
    ch->steer.ballDist = ch->steer.prevBallDist = 180;
    matchteams[1].chaser = ch;
    matchteams[1].keeperWithBall = matchteams[1].players[0];
    return p;
}

void passevaluateall(benchmark::State& state)
{
    PlayerRecord* p = carriersetup();
    PassCandidate cands[TEAM_PLAYERS];
    PassBest best;
    for (auto _ : state) {
        matchclock.totalTicks += 11;     // measured afresh, not from the pair cache
        benchmark::DoNotOptimize(pass_evaluateall(p, cands, &best, -1));
    }
}
BENCHMARK(passevaluateall);

void shotchoose(benchmark::State& state)
{
    PlayerRecord* p = carriersetup();
    ShotCandidate shots[SHOT_CANDIDATES];
    for (auto _ : state) {
        matchclock.totalTicks += 11;
        benchmark::DoNotOptimize(shot_choose(p, shots));
    }
}
BENCHMARK(shotchoose);

// Advanced and challenged: the shot choice and the pass evaluation both run.
void onballdecide(benchmark::State& state)
{
    PlayerRecord* p = carriersetup();
    for (auto _ : state) {
        matchclock.totalTicks += 11;
        p->state = 776;
        matchteams[0].restartTaker = nullptr;
        matchstate.ownerTicks = 200;
        benchmark::DoNotOptimize(pst_onballdecide(p));
    }
}
BENCHMARK(onballdecide);

// Ticks of the run with the ball, unchallenged, the ball `ahead` in front:
// the decision leaves a step upfield, then the touch or the run to the
// ball.  The ball and the carrier are put back between ticks, untimed.
struct DribbleScene {
    PlayerRecord* p;
    PitchPoint at;
    PitchPoint ballAt;
    int32_t ahead;
};

DribbleScene dribblesetup(int32_t ahead)
{
    PlayerRecord* p = carriersetup();
    matchteams[1].chaser = nullptr;
    const PitchPoint at = *loco_pos(&p->steer);
    return {p, at, {at.x, 0, at.z + ahead}, ahead};
}

// The scene as every tick starts it.
void dribblereset(const DribbleScene& d)
{
    PlayerRecord* p = d.p;
    matchclock.totalTicks += 11;
    loco_setpos(&p->steer, &d.at);
    ball_place(&d.ballAt, 0, 0);
    ball_setowner(p, 0);
    pst_set(p, 776, 0, 1, 1, 0);
    p->steer.ballDist = p->steer.prevBallDist = d.ahead;
    p->steer.speed = p->steer.velZ = 3 << 16;
    // The ball's path is predicted ahead as the ball's update leaves it.
    PitchPoint later;
    bpath_pos(BPATH_SLOTS - 1, 1, &later);
}

void dribbleticks(benchmark::State& state, int32_t ahead)
{
    const DribbleScene d = dribblesetup(ahead);
    for (auto _ : state) {
        state.PauseTiming();
        dribblereset(d);
        state.ResumeTiming();
        pst_dribble(d.p);
    }
}
// With a touch 30 from the ball (the push rebuilds the ball's predicted
// path), and without one 80 from it.
void dribbletick(benchmark::State& state) { dribbleticks(state, 30); }
void dribblenotouch(benchmark::State& state) { dribbleticks(state, 80); }
BENCHMARK(dribbletick);
BENCHMARK(dribblenotouch);

// The decision the touch tick takes before its touch, on its own: the
// tick less it and less the rebuild is the touch's own work.
void dribbledecide(benchmark::State& state)
{
    const DribbleScene d = dribblesetup(30);
    for (auto _ : state) {
        state.PauseTiming();
        dribblereset(d);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pst_onballdecide(d.p));
    }
}
BENCHMARK(dribbledecide);

// The rebuild of the touch tick on its own: the ball placed and pushed as
// the touch leaves it (carried, so the flight keeps its turn), the path
// then rebuilt with the touch's velocity and spin.  The touch tick less
// this is what the tick spends besides the path.  The path must come out
// sample for sample as the tick's.
void dribbletouchpath(benchmark::State& state)
{
    const DribbleScene d = dribblesetup(30);
    dribblereset(d);
    const RandomState before = rndmatch;
    rnd_cleardraws();
    pst_dribble(d.p);
    const uint32_t draws = rnd_matchdraws();
    const BallPath& path = matchball.path;
    const FixedPoint v = path.startVel;
    const int32_t spin = path.startSpin;
    std::vector<BallSample> want(path.samples, path.samples + BPATH_SLOTS);
    // The generator as the push found it: after the decision's draws.
    RandomState atpush = before;
    auto prepare = [&] {
        dribblereset(d);
        rndmatch = atpush;
        rnd_cleardraws();
        bphys_setfastspin(pst_sprinting(d.p) && matchball.position.y < 19);
        bphys_setcarried(1);
        const FixedPoint here = matchball.positionFx;
        ball_place(&here, 0, 1);
    };
    auto rebuild = [&] { bpath_rebuild(&matchball.path, v.x, v.y, v.z, spin, BPATH_SLOTS); };
    auto finish = [] {
        bphys_setcarried(0);
        bphys_setfastspin(0);
    };
    bool same = false;
    for (uint32_t k = 0; k <= draws && !same; k++) {
        rndmatch = before;
        for (uint32_t i = 0; i < k; i++)
            rnd_match();
        atpush = rndmatch;
        prepare();
        rebuild();
        finish();
        same = k + rnd_matchdraws() == draws &&
               memcmp(want.data(), matchball.path.samples, sizeof(BallSample) * BPATH_SLOTS) == 0;
    }
    if (!same) {
        state.SkipWithError("the rebuild differs from the touch tick's");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        finish();
        prepare();
        state.ResumeTiming();
        rebuild();
    }
}
BENCHMARK(dribbletouchpath);

// The timer's own share in the figures of the benchmarks above, which
// stop it for their set-up: a stop and restart around nothing.
void pausedtimer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
    }
}
BENCHMARK(pausedtimer);

// What a touch costs beyond the decision: the ball's path rebuilt, 180
// flight steps with their goal, net and line tests, for a ball pushed
// along the ground in the opponents' half.
void pathrebuild(benchmark::State& state)
{
    PlayerRecord* p = carriersetup();
    const PitchPoint at{300, 0, 1530};
    ball_place(&at, 0, 0);
    ball_setowner(p, 0);
    for (auto _ : state)
        bpath_rebuild(&matchball.path, 1 << 15, 0, 5 << 16, 0, BPATH_SLOTS);
}
BENCHMARK(pathrebuild);

// One tick of a restart handler at the step it spends most of its ticks in
// (waiting for the walk, the camera, the referee or the kick): 1 us each.
void restartwait(benchmark::State& state, uint32_t id, int32_t phase, uint32_t step)
{
    statesetup();
    matchstate.phase = matchstate.restartPhase = phase;
    matchstate.setPieceMode = 1;
    matchball.restartSpot = matchball.position = {-pitchgeom.halfWidth, 0, pitchgeom.halfLength};
    PlayerRecord* p = &matchplayers[7];
    const PitchPoint far{0, 0, -2000};
    loco_headto(&p->steer, &far);
    for (auto _ : state) {
        p->state = id;
        p->stateHandler = pst_handler(id);
        p->stateWord1 = step;
        p->stateTicks = 0;
        matchstate.setPieceAimWord = 1;     // the aim still open
        p->stateHandler(p);
    }
}
BENCHMARK_CAPTURE(restartwait, kickofftaker, 384, PHASE_KICKOFF, 1);
BENCHMARK_CAPTURE(restartwait, kickoffpartner, 385, PHASE_KICKOFF, 1);
BENCHMARK_CAPTURE(restartwait, throwin, 386, PHASE_THROWIN, 1);
BENCHMARK_CAPTURE(restartwait, corner, 387, PHASE_CORNER, 5);
BENCHMARK_CAPTURE(restartwait, penalty, 389, PHASE_PENALTY, 8);
BENCHMARK_CAPTURE(restartwait, goalkick, 392, PHASE_GOALKICK, 3);
BENCHMARK_CAPTURE(restartwait, wall, 396, PHASE_FREEKICK, 2);

} // namespace

// The motion writer's file output is not used here.
bool mkdata_write(const std::string&, const std::vector<uint8_t>&) { return false; }

BENCHMARK_MAIN();
