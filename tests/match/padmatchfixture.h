// A match engine whose controller record 0 reads the pad word the test
// sets; the test assigns the record to a side and the tear-down takes it
// off again.
#pragma once
#include "enginefixture.h"
#include "match/cmd.h"
#include "match/ctl.h"

class PadMatchTest : public EngineTest {
protected:
    static inline uint32_t padword;
    static uint32_t readpad(int device) { return device == 0 ? padword : 0; }

    void SetUp() override
    {
        EngineTest::SetUp();
        padword = 0;
        ctl_setbuttonhook(readpad);
    }
    void TearDown() override
    {
        padword = 0;
        ctl_assignteam(0, 2, 0, 0, 0, 1, 1, 0, 1, 0);
        EngineTest::TearDown();
    }
};
