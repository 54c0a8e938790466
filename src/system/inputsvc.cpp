// Services of the neighbouring subsystems, with stand-ins while they are absent.
#include "system/inputsvc.h"

// All entries start null, so the wrappers below can be called before any subsystem has filled its
// own.
InputServices inputservices = {};

void svc_ctlclearall()
{
    // The entry is tested at each call, so a service takes effect as soon as it is filled in;
    // until then the call does nothing.
    if (inputservices.ctl_clearall)
        inputservices.ctl_clearall();
}
void svc_ctlsettype(int record, int type)
{
    if (inputservices.ctl_settype)
        inputservices.ctl_settype(record, type);
}
int svc_ctlgettype(int record) { return inputservices.ctl_gettype ? inputservices.ctl_gettype(record) : 0; }
int svc_inmatch() { return inputservices.inmatch ? inputservices.inmatch() : 0; }
int svc_viewside() { return inputservices.CAM_viewSide ? inputservices.CAM_viewSide() : 1; }
int svc_command(int command, void* pointer, int value)
{
    return inputservices.COMM_command ? inputservices.COMM_command(command, pointer, value) : 0;
}
int svc_isnetgame() { return inputservices.COMM_isnetgame ? inputservices.COMM_isnetgame() : 0; }
int svc_machinecount() { return inputservices.COMM_machinecount ? inputservices.COMM_machinecount() : 1; }
int svc_machine() { return inputservices.COMM_machine ? inputservices.COMM_machine() : 0; }
int svc_joystickcount() { return inputservices.FE_getJoystickCount ? inputservices.FE_getJoystickCount() : 0; }
uint32_t svc_matchoptions() { return inputservices.matchoptions ? inputservices.matchoptions() : 0; }
