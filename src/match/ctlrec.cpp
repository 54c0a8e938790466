// The controller records themselves, on their own so programs that only
// read them (the match hash) need no polling.
#include "match/ctl.h"

ControllerRecord controllers[CTL_RECORDS];
int32_t DpadShots = -1;
