// What the input layer needs from the match engine, the match scene, the
// network session, the front end and the match session.  Each of those
// fills its entries when it starts; an entry left null behaves as the
// comment says (no match engine, no match running, no linked game).
#pragma once
#include <cstdint>

struct InputServices {
    // Match engine: the 20 controller records.
    void (*ctl_clearall)();                        // clear every record
    void (*ctl_settype)(int record, int type);
    int (*ctl_gettype)(int record);                // null: 0
    void (*ctl_assignteam)(int record, int side, int zero, int kind, int b4, int one1, int one2, int b6,
                           int one3, int b5);
    void (*ctl_clearlink)(int record);             // the record's controlled-player link
    void (*team_clearcontrolled)();                // both teams' lists and each listed player's link
    void (*team_listcontrolled)();                 // players with a controller, in squad order
    // Match scene.
    int (*inmatch)();                              // null: 0
    int (*CAM_viewSide)();                         // null: 1
    // Network session.
    int (*COMM_command)(int command, void* pointer, int value);   // null: 0
    int (*COMM_isnetgame)();                       // null: 0
    int (*COMM_machinecount)();                    // null: 1
    int (*COMM_machine)();                         // this machine's number; null: 0
    // Front end.
    int (*FE_getJoystickCount)();                  // null: 0
    // Match session: the match option bits.
    uint32_t (*matchoptions)();                    // null: 0
};
extern InputServices inputservices;

// The services with their stand-ins.
void svc_ctlclearall();
void svc_ctlsettype(int record, int type);
int svc_ctlgettype(int record);
int svc_inmatch();
int svc_viewside();
int svc_command(int command, void* pointer, int value);
int svc_isnetgame();
int svc_machinecount();
int svc_machine();
int svc_joystickcount();
uint32_t svc_matchoptions();
