// The controller records.
#include "match/ctl.h"

ControllerRecord controllers[CTL_RECORDS];
