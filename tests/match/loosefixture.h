// A cleared match in open play for the loose-ball states: the motions
// bound, every player standing at the centre spot with a steering target,
// the pair cache refreshed on demand, the referee's calls logged.
#pragma once
#include <vector>

#include "match/bact.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "matchfixture.h"
#include "seqbind.h"
#include "match/scaffold/scaffold.h"

class LooseTest : public MatchTest {
protected:
    struct RefCall {
        int code, team;
        bool operator==(const RefCall&) const = default;
    };
    static inline std::vector<RefCall> refcalls;
    RefEntryFn savedRef = nullptr;

    void SetUp() override
    {
        MatchTest::SetUp();
        ASSERT_EQ(seqbind::bind(), 1);
        match_resetslices();
        rnd_seed(7);
        rnd_inject(nullptr, 0);
        const PitchPoint centre{0, 0, 0};
        for (PlayerRecord& p : matchplayers) {
            loco_init(&p.steer, &p.motion, &centre);
            p.motion.steer = &p.steer;
            p.steer.baseSpeed = p.steer.runSpeed = 6 << 16;
            p.steer.sprintSpeed = 8 << 16;
            bact_init(&p.action, &p);
            p.intent = -1;
        }
        // The others stand far out of the way.
        for (int i = 0; i < MATCH_PLAYERS; i++)
            putat(&matchplayers[i], -1500 + 100 * (i % 11), i < 11 ? -2400 : 2400);
        matchstate.phase = PHASE_OPENPLAY;
        matchclock.totalTicks = 1000;
        matchball.radius = BALL_RADIUS;
        refcalls.clear();
        savedRef = refentry;
        refentry = [](int code, int team) { refcalls.push_back({code, team}); };
    }
    void TearDown() override
    {
        refentry = savedRef;
        rnd_inject(nullptr, 0);
        seqbind::unbind();
    }

    static void putat(PlayerRecord* p, int32_t x, int32_t z)
    {
        PitchPoint at{x, 0, z};
        loco_setpos(&p->steer, &at);
        loco_headto(&p->steer, &at);
    }
    // The pair cache refreshed for the players' new places.
    static void refresh()
    {
        matchclock.totalTicks += 100;
        match_clearpaircache();
    }
    // The player's ball fields as the steering update would leave them.
    static void seeball(PlayerRecord* p, int32_t prevDist)
    {
        SteeringBlock& s = p->steer;
        const MatchBall& b = matchball;
        s.ballDx = b.position.x - s.x;
        s.ballDz = b.position.z - s.z;
        s.ballDist = fx_octdist(s.ballDx, s.ballDz);
        s.ballAngle = fx_atan2(s.ballDx, s.ballDz);
        s.prevBallDist = prevDist;
    }
    // The ball at `at` launched with the velocity (units a tick) by `kicker`.
    static void launch(PlayerRecord* kicker, PitchPoint at, int32_t vx, int32_t vy, int32_t vz)
    {
        ball_place(&at, 0, 0);
        const FixedPoint v{vx << 16, vy << 16, vz << 16};
        ball_launchvel(kicker, &v, 0, 0, 0);
    }
    static void enter(PlayerRecord* p, uint32_t state, uint32_t step)
    {
        pst_set(p, state, 0, 1, 0, 0);
        p->stateWord1 = step;
    }
};
