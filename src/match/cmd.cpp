// The kick-power gauge.
#include "match/cmd.h"

int32_t kickGauge[2];
int32_t kickCharging;
