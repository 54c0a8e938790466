// Offside at the pass and at the reception, the choice of a pass receiver
// and the automatic controller switch.
#include <utility>
#include <vector>

#include "match/pstoffside.h"
#include "matchfixture.h"

namespace {

std::vector<std::pair<int, int>> refcalls;
void recordentry(int code, int team) { refcalls.emplace_back(code, team); }

// Team 0 attacks +z, team 1 attacks -z.  Everyone starts in its own half.
class OffsideTest : public MatchTest {
protected:
    TeamRecord* t0 = &matchteams[0];
    TeamRecord* t1 = &matchteams[1];
    void SetUp() override
    {
        MatchTest::SetUp();
        refcalls.clear();
        refentry = recordentry;
        matchstate.phase = PHASE_OPENPLAY;
        matchsettings.optionbits = 0x2;
        for (int i = 0; i < TEAM_PLAYERS; i++) {
            place(player(0, i), -300 + 40 * i, -200 - 50 * i);
            place(player(1, i), -300 + 40 * i, 200 + 50 * i);
        }
        matchball.position = {0, 0, 0};
    }
    void TearDown() override { refentry = nullptr; }

    // A pass from the passer at (0, 100) with the front player at (x, z)
    // and the last defender at (dx, 1500); the front player is the support
    // when asked.
    PlayerRecord* passer = nullptr;
    PlayerRecord* front = nullptr;
    void attack(int32_t x, int32_t z, int32_t dx, bool support)
    {
        passer = player(0, 6);
        front = player(0, 10);
        place(passer, 0, 100);
        place(front, x, z);
        t0->frontPlayer = front;
        t0->support = support ? front : nullptr;
        t1->deepestPlayer = player(1, 3);
        place(player(1, 3), dx, 1500);
    }
};

TEST_F(OffsideTest, DistanceBeyondTheLastDefenderOrTheBall)
{
    PlayerRecord* a = player(0, 9);
    PlayerRecord* d = player(1, 2);
    place(d, 0, 1000);
    EXPECT_EQ(pst_offsidedistance(nullptr, d), PST_NOTOFFSIDE);
    place(a, 0, -10);                               // own half
    EXPECT_EQ(pst_offsidedistance(a, d), PST_NOTOFFSIDE);
    place(a, 0, 1100);
    EXPECT_EQ(pst_offsidedistance(a, d), 100);
    place(a, 0, 900);
    EXPECT_EQ(pst_offsidedistance(a, d), -100);
    matchball.position.z = 1050;                    // the ball is the line
    place(a, 0, 1100);
    EXPECT_EQ(pst_offsidedistance(a, d), 50);
    // The other end: team 1 attacks toward -z.
    PlayerRecord* b = player(1, 9);
    place(b, 0, -1200);
    place(player(0, 2), 0, -1000);
    matchball.position.z = 0;
    EXPECT_EQ(pst_offsidedistance(b, player(0, 2)), 200);
}

TEST_F(OffsideTest, AReceiverLevelWithTheLastDefenderIsCalledAtThePass)
{
    attack(200, 1500, -200, true);
    const PitchPoint target{200, 0, 1500};
    pst_markoffside(passer, &target);
    ASSERT_EQ(refcalls.size(), 1u);
    EXPECT_EQ(refcalls[0], std::make_pair(8, 1));
    EXPECT_EQ(foulrecord.offender, front);
    EXPECT_EQ(foulrecord.kind, 3u);

    // 48 behind the line is onside; 47 is still level.
    const struct {
        int32_t z;
        size_t calls;
    } cases[] = {{1500 - 48, 0}, {1500 - 47, 1}};
    for (const auto& c : cases) {
        refcalls.clear();
        place(front, 200, c.z);
        pst_markoffside(passer, &target);
        EXPECT_EQ(refcalls.size(), c.calls) << c.z;
    }
}

TEST_F(OffsideTest, NothingIsJudgedWhereOffsideDoesNotApply)
{
    attack(200, 1600, 0, true);
    const PitchPoint ahead{200, 0, 1600}, back{0, 0, -400};
    struct Case {
        const char* what;
        void (*set)();
        const PitchPoint* target;
    };
    const Case cases[] = {
        {"training", [] { matchsettings.matchtype = MATCHTYPE_TRAINING; }, &ahead},
        {"countdown", [] { matchclock.countdown = 5; }, &ahead},
        {"option off", [] { matchsettings.optionbits = 0; }, &ahead},
        {"back pass", [] {}, &back},
        {"shot", [] { matchball.flags |= BALL_SHOTONGOAL; }, &ahead},
        {"receiver busy", [] { matchteams[0].players[10]->motion.seqFlags = 0x4; }, &ahead},
        {"throw-in taker", [] { matchteams[0].players[10]->state = 386; }, &ahead},
    };
    for (const Case& c : cases) {
        matchsettings.matchtype = 0;
        matchsettings.optionbits = 0x2;
        matchclock.countdown = 0;
        matchball.flags = 0;
        front->motion.seqFlags = 0;
        front->state = 0;
        c.set();
        refcalls.clear();
        pst_markoffside(passer, c.target);
        EXPECT_TRUE(refcalls.empty()) << c.what;
        EXPECT_EQ(t0->flags & TEAMF_OFFSIDEMARKS, 0u) << c.what;
    }
}

TEST_F(OffsideTest, APassWithoutAReceiverMarksAndTheReceptionCalls)
{
    attack(300, 1600, 0, false);
    PlayerRecord* onside = player(0, 9);
    place(onside, -300, 1400);
    // Across the pitch, away from the front player: nobody to receive.
    const PitchPoint far{-1500, 0, 1500};
    pst_markoffside(passer, &far);
    EXPECT_TRUE(refcalls.empty());
    EXPECT_TRUE(t0->flags & TEAMF_OFFSIDEMARKS);
    EXPECT_EQ(front->offsideMark, 100);
    EXPECT_EQ(onside->offsideMark, 0);

    // Still offside when he takes the ball: called, then every mark goes.
    pst_checkoffside(front);
    ASSERT_EQ(refcalls.size(), 1u);
    EXPECT_EQ(refcalls[0], std::make_pair(8, 1));
    EXPECT_EQ(foulrecord.offender, front);
    EXPECT_EQ(front->offsideMark, 0);
    EXPECT_FALSE(t0->flags & TEAMF_OFFSIDEMARKS);

    // Marked, but back onside by the time he receives: play on.
    refcalls.clear();
    pst_markoffside(passer, &far);
    place(front, 300, 1400);
    pst_checkoffside(front);
    EXPECT_TRUE(refcalls.empty());
    EXPECT_FALSE(t0->flags & TEAMF_OFFSIDEMARKS);

    // An opponent winning the ball clears the marks.
    place(front, 300, 1600);
    pst_markoffside(passer, &far);
    pst_checkoffside(player(1, 5));
    EXPECT_TRUE(refcalls.empty());
    EXPECT_EQ(front->offsideMark, 0);
    EXPECT_FALSE(t0->flags & TEAMF_OFFSIDEMARKS);
}

TEST_F(OffsideTest, ReceiverSearchByModeDistanceAndAngle)
{
    passer = player(0, 5);
    const PitchPoint from{0, 0, 0};
    place(passer, 0, 0);
    for (int i = 0; i < TEAM_PLAYERS; i++)
        if (i != 5)
            place(player(0, i), 5000, 5000);        // far from everything
    PlayerRecord* keeper = player(0, 0);
    place(keeper, 0, -500);
    // Mode 0 may find the goalkeeper; no other mode ever does.
    EXPECT_EQ(pst_findreceiver(&from, passer, -512, t0, 0, 0), keeper);
    for (int mode : {1, 2, 3, 4, 5, 7})
        EXPECT_EQ(pst_findreceiver(&from, passer, -512, t0, mode, 0), nullptr) << mode;
    // A mode past the table finds nobody.
    place(player(0, 7), 0, 2880);
    for (int mode : {-1, 6, 8, 100})
        EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, mode, 0), nullptr) << mode;

    // Nearest to the preferred distance wins; outside the limits or the
    // angle nobody does.
    place(player(0, 8), 0, 2000);
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 1, 0), player(0, 7));
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 3, 0), nullptr);    // 480..1440
    place(player(0, 9), 0, 1000);
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 3, 0), player(0, 9));
    EXPECT_EQ(pst_findreceiver(&from, passer, 86, t0, 3, 0), nullptr);   // 85 at most
    EXPECT_EQ(pst_findreceiver(&from, passer, 85, t0, 3, 0), player(0, 9));
    // Mode 7 prefers four times the distance within mode 1's limits.
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 7, 500), player(0, 8));
    // A player sharing the passer's role slot, or lying down, is skipped.
    player(0, 8)->roleSlot = passer->roleSlot;
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 7, 500), player(0, 7));
    player(0, 8)->roleSlot = 8;
    player(0, 8)->flags |= PLF_ONGROUND;
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 7, 500), player(0, 7));
}

TEST_F(OffsideTest, AForwardRunnerIsFavouredInsideHalfTheAngle)
{
    passer = player(0, 5);
    const PitchPoint from{0, 0, 0};
    for (int i = 0; i < TEAM_PLAYERS; i++)
        if (i != 5)
            place(player(0, i), 5000, 5000);
    place(player(0, 7), 0, 2800);                   // 80 short of the preferred distance
    PlayerRecord* runner = player(0, 9);
    runner->flags |= 0x200000;
    place(runner, 900, 3000);                       // about 47 off the direction
    t0->tacticMode = 2;
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 1, 0), player(0, 7));
    place(runner, 400, 3000);                       // within half the angle
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 1, 0), runner);
    t0->tacticMode = 0;
    EXPECT_EQ(pst_findreceiver(&from, passer, 0, t0, 1, 0), player(0, 7));
}

TEST_F(OffsideTest, AutoSwitchHandsTheControllerToTheBestPlaced)
{
    PlayerRecord* p = player(0, 4);
    ControllerRecord& c = controllers[0];
    c.player = p;
    p->controller = &c;
    t0->humanCount = 1;
    matchball.owner = p;
    EXPECT_EQ(pst_autoswitch(p, 1), 0);

    // A set piece: the next outfield team-mate after him in the list.
    matchball.owner = nullptr;
    matchstate.phase = PHASE_CORNER;
    matchstate.setPieceTakerA = player(0, 5);
    matchstate.setPieceTakerB = p;
    EXPECT_EQ(pst_autoswitch(p, 0), 1);
    EXPECT_EQ(p->controller, &c);
    EXPECT_EQ(pst_autoswitch(p, 1), 1);
    EXPECT_EQ(player(0, 6)->controller, &c);
    EXPECT_EQ(p->controller, nullptr);
    EXPECT_EQ(matchstate.setPieceTakerB, player(0, 6));

    // Open play: the team-mate nearest the support player.
    matchstate.setPieceTakerA = nullptr;
    matchstate.phase = PHASE_OPENPLAY;
    PlayerRecord* q = player(0, 6);
    t0->support = q;
    t0->callPlayer = q;
    EXPECT_EQ(pst_autoswitch(q, 1), 2);             // he is the one nearest the support
    EXPECT_EQ(q->controller, &c);
    t0->support = player(0, 9);
    EXPECT_EQ(pst_autoswitch(q, 1), 1);
    EXPECT_EQ(player(0, 9)->controller, &c);
    EXPECT_EQ(t0->callPlayer, nullptr);
}

}  // namespace
