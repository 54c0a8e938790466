// Ball-contact moves: the move table and its measured rows, the choice of a
// row, the start gate, the contact state and the outcome at contact.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/move.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"

namespace {

class MoveTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        matchsettings.refstrictness = 50;
        matchsettings.optionbits = 0x1 | 0x8;
    }
    void start()
    {
        startmatch();
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
    }
};

TEST_F(MoveTest, Dump)
{
    start();
    for (int id = 0; id < SEQ_COUNT; id++) {
        int32_t d = 0;
        int f = seq_measure(id, 0, SEQ_CONTACT, 0, 0, &d, nullptr);
        if (f >= 0 && d >= 144)
            printf("id %d frames %d dist %d height %d\n", id, f, d, seq_contactheight(id, SEQ_CONTACT));
    }
    for (int r = 0; r < MOVE_ROWS; r++) {
        const ContactMove& m = contactmoves[r];
        printf("row %d seq %u/%u frames %u run %u dirA %d dirB %d height %d\n", r, m.sequenceA, m.sequenceB,
               m.framesToContact, m.runDistance, m.runDirectionA, m.runDirectionB, m.contactHeight);
    }
}

TEST_F(MoveTest, Scenario)
{
    for (uint32_t seed = 1; seed <= 4; seed++) {
        startmatch(seed);
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
        int entered = 0, steps[4] = {}, falls = 0, fouls = 0;
        uint32_t prev[22] = {};
        for (int i = 0; i < 3000; i++) {
            match_step(TWO, TWO);
            for (int k = 0; k < 22; k++) {
                PlayerRecord* p = &matchplayers[k];
                if (p->state == 256 && prev[k] != 256)
                    entered++;
                if (p->state == 256 && p->stateWord1 < 4)
                    steps[p->stateWord1]++;
                if ((p->state == 128 || p->state == 129) && prev[k] != p->state)
                    falls++, fouls += p->state == 128;
                prev[k] = p->state;
            }
        }
        int won = 0, made = 0;
        for (int t = 0; t < 2; t++)
            for (int k = 0; k < 18; k++)
                won += matchlog.teams[t].ratings[k].tacklesWon, made += matchlog.teams[t].ratings[k].tackles;
        printf("seed %u entered %d steps %d %d %d %d falls %d fouls %d made %d won %d\n", seed, entered, steps[0],
               steps[1], steps[2], steps[3], falls, fouls, made, won);
    }
}

}  // namespace
