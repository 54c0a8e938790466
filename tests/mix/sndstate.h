// The sound system's lists outlive a test run in the same process: the
// 100 Hz and server clients and the tick count.  Fixtures clear them, so a
// test binary passes run whole as well as one test at a time.
#pragma once
#include <gtest/gtest.h>

#include "mix/sndsys.h"

inline void sndclearclients()
{
    sndsys.hz100count = 0;
    sndsys.servercount = 0;
    sndsys.ticks = 0;
}

struct SndClientsClear : testing::Test {
    void SetUp() override { sndclearclients(); }
    void TearDown() override { sndclearclients(); }
};
