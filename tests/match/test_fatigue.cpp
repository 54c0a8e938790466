// The fatigue word of the match settings, both ways: with 1 the players tire
// once a displayed minute, a human's sprint heats him up until he is spent
// and the sprint bars read it; with 0 the energy is unlimited.
#include <gtest/gtest.h>

#include "bindings.h"
#include "enginefixture.h"
#include "match/ctl.h"

namespace {

class FatigueWord : public EngineTest {};

TEST_F(FatigueWord, DecidesTheMinuteJobTheHumanSprintAndTheBars)
{
    const struct {
        int32_t word;
        bool tired;      // the per-minute job ran on the outfield players
        bool spent;      // a human's long sprint ends exhausted
    } cases[] = {{0, false, false}, {1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        matchsettings.sprintenergy = c.word;
        ASSERT_TRUE(firstopenplay(5));

        // A displayed minute is due at the next tick.
        PlayerRecord* p = matchteams[0].players[5];
        for (int t = 0; t < 2; t++)
            for (PlayerRecord* q : matchteams[t].players)
                if (q && q->ratings)
                    q->ratings->fresh = 1;
        matchclock.minuteCount = matchclock.minuteTicks;
        match_step(TWO, TWO);
        EXPECT_EQ(p->ratings->fresh == 0, c.tired);
        EXPECT_EQ(matchteams[1].players[5]->ratings->fresh == 0, c.tired);
        EXPECT_EQ(matchclock.minuteCount, c.tired ? 0 : matchclock.minuteTicks) << "unlimited energy counts no minutes";

        // A human holds the sprint button for a long run.
        ControllerRecord& pad = controllers[0];
        pad.player = p;
        pad.command = 0x100;
        p->controller = &pad;
        PlayerRatings& r = *p->ratings;
        r.sprintCapacity = 3;
        r.sprintLeft = 2000;
        r.sprintHeat = 0;
        r.status &= (uint8_t)~RATE_EXHAUSTED;
        matchclock.stepTicks = 2;
        int ticks = 0;
        while (plr_updatesprint(p, 0) == 1 && ticks < 5000)
            ticks += 2;
        EXPECT_EQ((r.status & RATE_EXHAUSTED) != 0, c.spent);
        EXPECT_EQ(r.sprintHeat, c.spent ? 360 : 0);
        EXPECT_EQ(ticks, c.spent ? 360 : 2000) << "spent at the limit, or the sprint runs its whole length";
        p->controller = nullptr;
        pad = ControllerRecord{};

        // The program's bars read the same word: off, every sprint bar is full.
        const ProgramBindings bound;
        ASSERT_NE(pbarqueries.energyOn, nullptr);
        EXPECT_EQ(pbarqueries.energyOn(), c.word);
    }
}

}  // namespace
