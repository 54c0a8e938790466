// The goalkeepers on their lines in a cleared open-play match with the
// generated motions: the keeper records measured, a shooter of each side
// who had the ball before he struck it, and a tick that moves the ball and
// both keepers as the match does.
#pragma once
#include <cmath>

#include "loosefixture.h"
#include "match/evt.h"
#include "match/keeper.h"
#include "match/plan.h"
#include "match/plangeom.h"
#include "match/stat.h"

class KeeperSaveTest : public LooseTest {
protected:
    PlayerRecord* keeper[2] = {};
    static inline int saves = 0;

    void SetUp() override
    {
        LooseTest::SetUp();
        ball_reset();       // the goal frames and nets: a shot can go in
        plan_initreach();
        keeper_initsaves();
        saves = 0;
        evt_addlistener(EVT_KEEPERSAVE, [](int) { saves++; });
        for (int t = 0; t < 2; t++) {
            PlayerRecord* k = keeper[t] = player(t, 0);
            for (uint8_t& s : k->ratings->skills)
                s = 12;
            k->ratings->shootingRange = 12;
            k->ratings->speedRating = 12;
            pst_setspeeds(k);
            matchteams[t].ballPlayer = player(t, 5);
            online(k, 0);
            pst_set(k, PST_KEEPERIDLE, 0, 1, 0, 0);
        }
    }

    // z of the goal line the team of `k` defends, and one `in` units in
    // front of it toward the pitch.
    static int32_t goalline(const PlayerRecord* k, int32_t in = 0)
    {
        return k->team->end == 0 ? -pitchgeom.halfLength + in : pitchgeom.halfLength - in;
    }
    // Stands the keeper 24 in front of his line at x, facing the pitch.
    static void online(PlayerRecord* k, int32_t x)
    {
        putat(k, x, goalline(k, 24));
        k->steer.facing = k->steer.wantFacing = k->team->end == 0 ? 0 : 512;
        seq_resetplayer(&k->motion, 1);
        seeball(k, k->steer.ballDist);
    }
    // The shooter of the side attacking the goal `end` defends: he had the
    // ball, so a keeper meets it with his full reach.
    static PlayerRecord* shooter(uint32_t end) { return player(end == 0 ? 1 : 0, 9); }

    // A shot from `distance` in front of the goal `end` defends at `speed`
    // units a tick, aimed to cross the line at (x, y).
    static void shoot(uint32_t end, int32_t distance, int32_t x, int32_t y, double speed)
    {
        const int32_t line = end == 0 ? -pitchgeom.halfLength : pitchgeom.halfLength;
        const int32_t sz = line + (end == 0 ? distance : -distance);
        PlayerRecord* s = shooter(end);
        putat(s, 0, sz + (end == 0 ? 30 : -30));
        const double dx = x, dz = line - sz, len = std::sqrt(dx * dx + dz * dz);
        const double vx = speed * dx / len, vz = speed * dz / len;
        double lo = -3, hi = 14;
        for (int i = 0; i < 24; i++) {
            const double vy = (lo + hi) / 2;
            strike(s, sz, vx, vy, vz);
            (crossheight(line) < y ? lo : hi) = vy;
        }
        strike(s, sz, vx, (lo + hi) / 2, vz);
        // He turns away: no attacker races the keeper for the ball.
        putat(s, end == 0 ? 1800 : -1800, 0);
    }
    static void strike(PlayerRecord* s, int32_t z, double vx, double vy, double vz)
    {
        const FixedPoint at{0, BALL_RADIUS << 16, z << 16};
        ball_place(&at, 0, 1);
        ball_setowner(s, 0);
        ball_clearowner(s);
        const FixedPoint v{(Fixed)(vx * 65536), (Fixed)(vy * 65536), (Fixed)(vz * 65536)};
        ball_launchvel(s, &v, 0, 0, 0);
    }
    // The height at which the current path first reaches the z of a line.
    static int32_t crossheight(int32_t line)
    {
        const BallPath& p = matchball.path;
        for (int t = 0; t < BPATH_SLOTS - 1; t++) {
            const BallSample& s = p.samples[(matchball.ticksSinceLaunch + t) % BPATH_SLOTS];
            if ((line < 0 && (s.z >> 16) <= line) || (line > 0 && (s.z >> 16) >= line))
                return s.y >> 16;
        }
        return -1000;
    }

    // One match tick of the ball and both keepers.
    void step()
    {
        matchclock.stepTicks = 1;
        matchclock.totalTicks += 1;
        seq_advanceclock(FX_ONE);
        ball_update();
        for (PlayerRecord* k : keeper)
            plan_tickkeeper(k);
    }
};
