// Controller commands.  The kick-power gauge is kept here: commands charge
// it, kicks, the loss of the ball and controller hand-overs empty it.  The
// command table lands with the command module.
#pragma once
#include <cstdint>

// Per team index, 0..100.
extern int32_t kickGauge[2];
// 1 once a power command has raised a gauge; every kick launch clears it.
extern int32_t kickCharging;
