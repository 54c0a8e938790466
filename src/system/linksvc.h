// What the front end's link screens (cable, modem, lobby) and the custom
// team exchange call in the network session, beyond the input layer's
// COMM_command.  Filled in SETUP_bindservices; a null entry means the
// network session is not there: the screens say so and stay idle.
#pragma once
#include <cstdint>

struct CommGameEntry;
struct CommNameEntry;

struct LinkServices {
    // Preparing and connecting a link (kinds and results: netgame/commops.h).
    int (*COMM_startlink)(int kind);
    void (*COMM_setport)(int port);
    void (*COMM_setdialstring)(const char* number);
    int (*COMM_connecthost)();
    int (*COMM_connectdial)();
    int (*COMM_connectanswer)();
    void (*COMM_endsession)();
    // Names of this machine and its game.
    void (*COMM_setplayername)(const char* name);
    void (*COMM_setgamename)(const char* name);
    // Text and data blocks between the linked machines.
    void (*COMM_sendtext)(const char* text);
    int (*COMM_waitmessage)(char* buffer, int size);
    void (*COMM_sendblock)(const void* data, int length);
    int (*COMM_receiveblock)(void* buffer, int size);
    int (*COMM_syncpoint)();
    // The network lobby.
    int (*COMM_listgames)(CommGameEntry* table);
    int (*COMM_gametable)(CommGameEntry* table);
    int (*COMM_hostlobbygame)();
    int (*COMM_joinlobbygame)(int n);
    int (*COMM_closegame)();
    int (*COMM_exchangenames)(CommNameEntry* table, int* count);
    int (*COMM_sendjoinnow)();
    int (*COMM_playerjoined)();
    int (*COMM_playerwaiting)();
    void (*COMM_clearplayerjoined)();
    void (*COMM_reopenlink)();
    void (*COMM_markplayerlist)();
    void (*COMM_setfirsthosting)(int on);
    void (*COMM_setmachinecount)(int count);
    void (*COMM_sethost)(int host);
    int (*COMMNETW_hostgame)();
    int (*COMMNETW_opengame)();
    // The leave hook the session calls with a lost machine's number.
    void (*COMM_setleavehook)(int (*hook)(int machine));
    int (*COMM_leavehook)(int machine);
};
extern LinkServices linkservices;
