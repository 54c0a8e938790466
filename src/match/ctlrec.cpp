// The controller records themselves, on their own so programs that only
// read them (the match hash) need no polling.
#include "match/ctl.h"

#include <cstring>

ControllerRecord controllers[CTL_RECORDS];
int32_t DpadShots = -1;

// What the shell and the command file do with the records (the joystick
// types, the d-pad shots switch): plain record work, linked without the
// polling and its AI calls.
void ctl_setdpadshots(int32_t value) { DpadShots = value; }

void ctl_settype(int record, int type)
{
    if (record >= 0 && record < CTL_RECORDS)
        controllers[record].type = type;
}

void ctl_clearall()
{
    memset(controllers, 0, sizeof controllers);
    for (int i = 0; i < CTL_RECORDS; i++)
        controllers[i].index = i;
}

int ctl_gettype(int record) { return record >= 0 && record < CTL_RECORDS ? controllers[record].type : 0; }

void ctl_clearlink(int record)
{
    if (record >= 0 && record < CTL_RECORDS)
        controllers[record].player = nullptr;
}
