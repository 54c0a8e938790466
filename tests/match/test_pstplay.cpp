// General play: the message slot, carrying out an armed kick with the
// referee's calls after restart kicks, the volley's window and knocking
// the ball on or aside.
#include "loosefixture.h"

namespace {

using PlayTest = LooseTest;

// A new message takes the slot when its priority is at least the held one, so equals replace each
// other: 3 over 3 is stored, 1 over 2 is dropped. A dropped message must leave both the code word
// and the held priority as they were.
TEST_F(PlayTest, AMessageOfLowerPriorityNeverOverwritesOneOfHigher)
{
    const struct {
        uint32_t held, sent;
        bool stored;
    } cases[] = {{0, 1, true}, {1, 1, true}, {1, 3, true}, {3, 1, false}, {3, 3, true}, {2, 1, false}};
    PlayerRecord* p = player(0, 5);
    for (const auto& c : cases) {
        // 99 is a marker: if it is still here after the post, the message was not stored.
        p->playWordA = 99;
        p->playWordC = 1;
        // Priority and kind share one word, the priority from MSG_PRIORITYSHIFT up and the kind
        // below it.
        p->playFlags = c.held << MSG_PRIORITYSHIFT | MSG_DUEL;
        pst_post(p, DUEL_HEADER, MSG_KEEPERCLAIM, c.sent);
        EXPECT_EQ(p->playWordA, c.stored ? DUEL_HEADER : 99u) << c.held << " " << c.sent;
        EXPECT_EQ(p->playFlags >> MSG_PRIORITYSHIFT, c.stored ? c.sent : c.held) << c.held << " " << c.sent;
    }
    // Reading keeps only the kind; a state change clears what is pending.
    p->playFlags = 0;
    pst_post(p, DUEL_WAIT, MSG_DUEL, 1);
    uint32_t code = 0;
    EXPECT_EQ(pst_readmessage(p, &code), MSG_DUEL);
    EXPECT_EQ(code, DUEL_WAIT);
    // The read takes the priority bits away, so playFlags is the bare kind again. The next read
    // returns 0 although that kind is still there, which means a message is delivered once.
    EXPECT_EQ(p->playFlags, MSG_DUEL);
    EXPECT_EQ(pst_readmessage(p, &code), 0u);
    pst_post(p, DUEL_CHASE, MSG_DUEL, 3);
    pst_set(p, 777, 0, 0, 0, 0);
    EXPECT_EQ(p->playWordC, 0u);
    EXPECT_EQ(p->playFlags, MSG_DUEL);
}

// A single call carries the kick from step 0 to step 4, with the ball set down at the launch point
// on the way.
TEST_F(PlayTest, AnArmedKickWithLaunchValueZeroPutsTheBallAtTheLaunchPoint)
{
    const struct {
        const char* what;
        int32_t x, z;
        // The kick goes a quarter turn to the side and leaves the ball 40 from the player. From 10
        // inside the touch line that would be 30 beyond it, so the second row expects the line
        // itself.
        int32_t expectX;
    } cases[] = {
        {"in the field", 0, 0, 40},
        {"off the touch line, clamped", pitchgeom.halfWidth - 10, 0, pitchgeom.halfWidth},
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        putat(p, c.x, c.z);
        // The ball starts 20 from the player, so a ball that was never moved cannot pass for one
        // put down at 40.
        const PitchPoint at{c.x + 20, 0, c.z};
        ball_place(&at, 0, 0);
        seeball(p, 20);
        bact_cancel(&p->action);
        ASSERT_EQ(bact_arm(&p->action, 243, 0, 40, 0), 1);
        p->action.angleOffset = 256;
        p->action.kickClass = 1;
        enter(p, 768, 0);
        pst_kickball(p);
        EXPECT_EQ(matchball.position.x, c.expectX) << c.what;
        EXPECT_EQ(matchball.position.z, c.z) << c.what;
        EXPECT_EQ(p->stateWord1, 4u) << c.what;
    }
}

// The player stays in step 6 while there is nothing to report, and a call to the referee moves him
// on to step 7. A throw-in that goes out waits there for a bounce, while a free kick out, or a
// ball still in the pitch, gives REF_RESUME with no bounce.
TEST_F(PlayTest, ARestartKickOutOfThePitchCallsTheRefereeOnlyAfterABounce)
{
    const int32_t w = pitchgeom.halfWidth, l = pitchgeom.halfLength;
    // The farthest x recorded for a ball over the touch line. One at w + 80 is brought back to
    // this edge; one at w + 5 lies inside it and keeps its own x.
    const int32_t edge = w + BALL_RADIUS + 3;
    const struct {
        const char* what;
        int32_t phase;
        uint32_t prevState;
        PitchPoint ball;
        int32_t bounces;
        std::vector<RefCall> calls;
        int32_t exitX;              // checked when not 0
    } cases[] = {
        {"out, no bounce yet", PHASE_THROWIN, PST_THROWIN, {w + 50, 0, 0}, 0, {}, 0},
        {"out after a bounce", PHASE_THROWIN, PST_THROWIN, {w + 50, 0, 0}, 1, {{REF_THROWIN, 0}}, 0},
        {"corner over the goal line", PHASE_CORNER, PST_CORNER, {w - 100, 0, l + 40}, 1, {{REF_GOALKICK, 1}}, 0},
        {"corner over the touch line", PHASE_CORNER, PST_CORNER, {w + 80, 0, l - 100}, 1, {{REF_THROWIN, 1}}, edge},
        {"corner just over", PHASE_CORNER, PST_CORNER, {w + 5, 0, l - 100}, 1, {{REF_THROWIN, 1}}, w + 5},
        {"a free kick out resumes play", PHASE_FREEKICK, PST_FREEKICK, {w + 50, 0, 0}, 0, {{REF_RESUME, 0}}, 0},
        {"in the pitch", PHASE_THROWIN, PST_THROWIN, {0, 0, 0}, 0, {{REF_RESUME, 0}}, 0},
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        matchstate.phase = c.phase;
        matchball.position = c.ball;
        matchball.bounceTicks = c.bounces;
        matchball.flags = 0;
        matchball.owner = nullptr;
        refcalls.clear();
        enter(p, 768, 5);     // step 5 goes on into step 6 in the same tick
        // Written after enter, so that the row's restart state is what pst_kickball finds.
        p->prevState = c.prevState;
        pst_kickball(p);
        EXPECT_EQ(refcalls, c.calls) << c.what;
        EXPECT_EQ(p->stateWord1, c.calls.empty() ? 6u : 7u) << c.what;
        if (c.exitX) {
            EXPECT_EQ(matchball.exitPoint.x, c.exitX) << c.what;
        }
    }
}

// Both height limits are exclusive: 77 and 113 are struck, 76 and 114 are not. The distance rows
// use 78 and 82, either side of 80, at a height of 100 so that distance alone decides.
TEST_F(PlayTest, TheVolleyNeedsTheBallStrictlyBetween76And114AndWithin80)
{
    PlayerRecord* p = player(0, 5);
    const struct {
        int32_t height, off;
        bool volleys;
    } cases[] = {{76, 0, false}, {77, 0, true}, {113, 0, true}, {114, 0, false},
                 {100, 78, true}, {100, 82, false}};
    for (const auto& c : cases) {
        putat(p, 0, 0);
        seq_play(&p->motion, 243, nullptr, 0);
        bact_cancel(&p->action);
        ASSERT_EQ(bact_arm(&p->action, 243, 0, 30, 0), 1);
        enter(p, 769, 2);
        p->stateTicks = 5;
        PitchPoint foot{};
        // The distance counts from the foot's contact point in motion 243, not from the player's
        // position, so the ball is placed relative to that point.
        seq_contactpoint(&p->motion, &foot);
        const PitchPoint at{foot.x + c.off, c.height, foot.z};
        ball_clearowner(matchball.owner);
        launch(player(1, 5), at, 0, 0, -4);
        // Set once more after the launch, because a single unit of height changes the result.
        matchball.position = at;
        pst_volley(p);
        EXPECT_EQ(p->state, c.volleys ? 768u : 769u) << c.height << " " << c.off;
        // A volley starts the kick state at its step 0. A miss stays in 769 and goes from step 2
        // to step 3.
        EXPECT_EQ(p->stateWord1, c.volleys ? 0u : 3u) << c.height << " " << c.off;
    }
}

TEST_F(PlayTest, KnockOnAndKnockAsideKickTheBall320And160Units)
{
    const struct {
        uint32_t state;
        int32_t length;
        bool busy;
    } cases[] = {{780, 320, true}, {773, 160, false}};
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        putat(p, 0, 0);
        p->steer.facing = 0;
        const PitchPoint at{0, 0, 30};
        ball_place(&at, 0, 0);
        ball_setowner(p, 0);
        seeball(p, 30);
        // Cleared first, so that a value other than 0 afterwards shows that the move itself set
        // it. The knock-on does, the knock aside does not.
        matchclock.restartBusyUntil = 0;
        enter(p, c.state, 0);
        if (c.state == 780)
            pst_knockon(p);
        else
            pst_knockaside(p);
        EXPECT_EQ(p->state, 768u) << c.state;
        EXPECT_EQ(p->action.targetRec.dist, c.length) << c.state;
        const Angle dir = fx_atan2(p->action.targetRec.dx, p->action.targetRec.dz);
        // The knock-on goes straight along the facing and the knock aside a quarter turn from it.
        // The sign is dropped, so either side passes.
        EXPECT_EQ(fx_abs(dir), c.state == 780 ? 0 : 256) << c.state;
        EXPECT_EQ(matchclock.restartBusyUntil != 0, c.busy) << c.state;
    }
    // Not the owner: nothing to knock.
    PlayerRecord* q = player(0, 6);
    enter(q, 780, 0);
    pst_knockon(q);
    // Without the ball no kick is armed: the player falls back to state 0 instead of going on to
    // 768.
    EXPECT_EQ(q->state, 0u);
}

}  // namespace
