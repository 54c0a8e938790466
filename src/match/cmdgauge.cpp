// The kick-power gauge, on its own so the kicks and the ball can use it in
// programs that have no controllers.
#include "match/cmd.h"

int32_t kickGauge[2];
int32_t kickCharging;
