// Stand-in until the controller module's polling lands (it replaces this
// file): records keep their index, nothing is read.
#include <cstring>

#include "cmn/fixmath.h"
#include "match/ctl.h"
#include "match/plangeom.h"
#include "match/team.h"

void ctl_resetall()
{
    memset(controllers, 0, sizeof controllers);
    for (int i = 0; i < CTL_RECORDS; i++) {
        controllers[i].index = i;
        controllers[i].switchLock = controllers[i].lockSpare = -1;
    }
}

void ctl_pollall() {}

void ctl_switchto(PlayerRecord* player, uint32_t n)
{
    (void)player;
    (void)n;
}

void ctl_switchnearest(TeamRecord* team) { (void)team; }

void ctl_stickvector(const ControllerRecord* controller, int32_t scale, int32_t* x, int32_t* z)
{
    *x = *z = 0;
    if (!controller || controller->stickLength <= 0)
        return;
    Fixed s = controller->stickLength * scale;
    *x = (int32_t)(((int64_t)s * fixsin(controller->stickRawAngle)) >> 32);
    *z = (int32_t)(((int64_t)s * fixcos(controller->stickRawAngle)) >> 32);
}

// Nothing listens to pad events.
int ctl_padevent(const ControllerRecord* record, int a, int angle, int b)
{
    (void)record;
    (void)a;
    (void)angle;
    (void)b;
    return 0;
}
