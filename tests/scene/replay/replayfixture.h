// A small match for the replay tests: two full teams bound to their
// records, the referee, the ball and the clock, moved by hand step by step
// and recorded into a fresh replay on its own arena.  Every captured frame
// is kept, so playback can be compared byte for byte.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/team.h"
#include "match/train.h"
#include "scene/replay/replay.h"
#include "system/arena.h"
#include "system/matchset.h"

namespace rtest {

inline void put(SteeringBlock& s, int32_t x, int32_t y, int32_t z)
{
    s.fx = int32_t(uint32_t(x) << 16);
    s.fy = int32_t(uint32_t(y) << 16);
    s.fz = int32_t(uint32_t(z) << 16);
    s.x = x;
    s.y = y;
    s.z = z;
}

// The match records cleared, the standard pitch, 11 players a side.
inline void clearmatch()
{
    matchstate = MatchState{};
    matchclock = MatchClock{};
    matchball = MatchBall{};
    situationstate = SituationState{};
    matchsettings = MatchSettings{};
    trainingstate = TrainingState{};
    pitchgeom = PitchGeometry{};
    pitch_init(2);
    evt_reset();
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = matchteams[t];
        team = TeamRecord{};
        team.index = uint32_t(t);
        team.end = uint32_t(t);
        team.opponent = &matchteams[1 - t];
        team.playerCount = TEAM_PLAYERS;
        for (int i = 0; i < TEAM_PLAYERS; ++i) {
            PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
            p = PlayerRecord{};
            p.index = uint32_t(i);
            p.team = &team;
            p.steer.motion = &p.motion;
            team.players[i] = &p;
        }
    }
}

// A small generator, the same on every run.
struct Lcg {
    uint32_t s;
    uint32_t next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int32_t range(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint32_t(hi - lo + 1)); }
};

class ReplayTest : public ::testing::Test {
protected:
    std::vector<ReplayFrame> frames;   // every frame captured since the last reset
    bool ownarena = false;             // else the arena is a motion library's

    void SetUp() override
    {
        ownarena = ARENA_state().base == nullptr;
        if (ownarena) {
            ASSERT_EQ(ARENA_reserve(1 << 22), 1);
        }
        clearmatch();
        ASSERT_EQ(REPLAY_create(0x20000, 0), 1);
    }
    void TearDown() override
    {
        REPLAY_unhookEvents();
        REPLAY_destroy();
        if (ownarena)
            ARENA_reserve(0);
    }

    static PlayerRecord* player(int team, int index) { return &matchplayers[team * TEAM_PLAYERS + index]; }

    // Players run small circles, the ball rolls: a few words change a step.
    static void gentle(int step)
    {
        for (int k = 0; k < 2 * TEAM_PLAYERS; ++k)
            put(matchplayers[k].steer, -1500 + 140 * k + step * (k % 3), 0, -2000 + 180 * k + 2 * step);
        put(situationstate.refSteer, step, 0, -step);
        matchball.position = {3 * step, 20 + step % 7, -2 * step};
    }

    // Everything jumps: records near their largest.
    static void wild(Lcg& g)
    {
        for (int k = 0; k < 2 * TEAM_PLAYERS; ++k) {
            put(matchplayers[k].steer, g.range(-30000, 30000), g.range(-3000, 3000), g.range(-30000, 30000));
            matchplayers[k].steer.facing = g.range(-512, 511);
        }
        put(situationstate.refSteer, g.range(-30000, 30000), 0, g.range(-30000, 30000));
        matchball.position = {g.range(-30000, 30000), g.range(-100, 3000), g.range(-30000, 30000)};
        for (Fixed& o : matchball.orientation)
            o = int32_t(g.next() << 8);
    }

    // One game step: the clock moves on two ticks and the frame is recorded.
    void record()
    {
        matchclock.totalTicks += 2;
        REPLAY_recordFrame();
        frames.push_back(*replay.current);
    }
    void recordgentle(int n)
    {
        for (int i = 0; i < n; ++i) {
            gentle(int(frames.size()));
            record();
        }
    }

    static bool same(const ReplayFrame& a, const ReplayFrame& b) { return memcmp(&a, &b, sizeof a) == 0; }
};

} // namespace rtest
