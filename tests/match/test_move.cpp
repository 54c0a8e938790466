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

}  // namespace
