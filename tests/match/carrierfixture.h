// A cleared match for the computer ball carrier's choices: every player
// off the pitch until a test places him, the attacking side given by the
// test, and points written as seen by a side attacking +z (a side
// attacking -z gets them turned half a turn).
#pragma once
#include "match/bact.h"
#include "match/bpath.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/scaffold/scaffold.h"
#include "matchfixture.h"

class CarrierTest : public MatchTest {
protected:
    int side = 0;   // the attacking team; its end is its index

    void SetUp() override
    {
        MatchTest::SetUp();
        rnd_seed(7);
        rnd_cleardraws();
        for (int i = 0; i < 2 * TEAM_PLAYERS; i++) {
            PlayerRecord& p = matchplayers[i];
            p.intent = -1;
            bact_init(&p.action, &p);
            p.steer.x = 0;
            p.steer.z = 40000;   // off the pitch
            p.steer.baseSpeed = p.steer.runSpeed = 5 << 16;
            p.steer.facing = p.steer.moveDir = 0;
            p.steer.ballDist = p.steer.prevBallDist = 2000;
        }
        for (auto& t : matchteams)
            t.aiLevel[0] = 2;
        onballdecision = OnBallDecision{};
        matchball.position = {0, 0, 0};
    }
    void TearDown() override
    {
        rnd_inject(nullptr, 0);
    }

    TeamRecord* us() { return &matchteams[side]; }
    TeamRecord* them() { return &matchteams[1 - side]; }
    PlayerRecord* mate(int i) { return player(side, i); }
    PlayerRecord* opp(int i) { return player(1 - side, i); }
    // (x, z) as the attacking side sees it.
    int32_t sx(int32_t x) const { return side == 0 ? x : -x; }
    int32_t sz(int32_t z) const { return side == 0 ? z : -z; }
    Angle sa(Angle a) const { return side == 0 ? fx_anglewrap(a) : fx_anglewrap(a + 512); }
    void put(PlayerRecord* p, int32_t x, int32_t z, Angle facing = 0)
    {
        p->steer.x = sx(x);
        p->steer.z = sz(z);
        p->steer.facing = p->steer.moveDir = sa(facing);
        forgetpairs();
    }
    // The pair cache holds a pair for ten ticks: moved players are measured
    // afresh.
    static void forgetpairs()
    {
        for (PairEntry& e : paircache)
            e.distanceTick = e.angleTick = matchclock.totalTicks - 1000;
    }
    void ballat(int32_t x, int32_t y, int32_t z) { matchball.position = {sx(x), y, sz(z)}; }
};
