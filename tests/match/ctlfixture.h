// Controllers on a cleared match: records reset, hooks that hand out what
// the test sets, open play, one tick a poll.
#pragma once
#include "match/cmd.h"
#include "match/ctl.h"
#include "matchfixture.h"

class CtlTest : public MatchTest {
protected:
    static inline uint32_t padword[CTL_RECORDS];
    static inline Fixed sticklength;
    static inline int32_t stickangle, cameraangle;

    static uint32_t readpad(int device) { return device >= 0 && device < CTL_RECORDS ? padword[device] : 0; }
    static void readstick(int, Fixed* length, int32_t* angle, int32_t* camera)
    {
        *length = sticklength;
        *angle = stickangle;
        *camera = cameraangle;
    }
    static uint32_t nothing(int) { return 0; }

    void SetUp() override
    {
        MatchTest::SetUp();
        for (uint32_t& w : padword)
            w = 0;
        sticklength = stickangle = cameraangle = 0;
        ctl_resetall();
        ctl_setdpadshots(-1);
        ctl_setbuttonhook(readpad);
        ctl_setanaloghook(readstick);
        matchstate.phase = PHASE_OPENPLAY;
        matchclock.stepTicks = 1;
        kickGauge[0] = kickGauge[1] = 0;
        kickCharging = 0;
    }
    void TearDown() override { ctl_setbuttonhook(nothing); }

    // Binds record `r` to the player as an assignment would.
    static ControllerRecord* bind(int r, PlayerRecord* p)
    {
        ControllerRecord* c = &controllers[r];
        c->player = p;
        p->controller = c;
        p->team->humanCount++;
        c->options = CTLO_AIMING | CTLO_SHOTATGOAL | CTLO_RECEIVER;
        return c;
    }
    // One poll of the record with the pad word.
    static void poll(ControllerRecord* c, uint32_t word, int32_t ticks = 1)
    {
        padword[c->index] = word;
        ctl_poll(c, ticks);
    }
};
