// The match event bus: 49 event ids, each with up to five listeners called
// in registration order when it fires, and up to five pollers that keep a
// fired id active until each has answered 0.  Presentation and commentary
// hold the match at a restart through their pollers.
#pragma once
#include <cstdint>

constexpr int EVT_COUNT = 49;
constexpr int EVT_SLOTS = 5;

// Event ids.
enum : int {
    EVT_PLAYRESUMED = 0,
    EVT_PERIODSTART = 1,
    EVT_GOAL = 2,
    EVT_FOULWHISTLE = 4,
    EVT_FOULNOCARD = 5,
    EVT_FOULCARD = 6,
    EVT_SENTOFFLEFT = 7,
    EVT_OFFSIDE = 8,
    EVT_PERIODEND = 9,
    EVT_FORFEIT = 10,
    EVT_ADDEDTIME = 11,
    EVT_SUBPENDING = 12,
    EVT_SUBSTART = 13,
    EVT_SUBCHANGED = 14,
    EVT_SUBNEXT = 15,
    EVT_SUBEND = 16,
    EVT_WOODWORK = 17,
    EVT_KEEPERSAVE = 18,
    EVT_WIDE = 19,
    EVT_REFTORESTART = 20,
    EVT_SHOOTOUTPRACTICE = 21,
    EVT_AIMSTART = 22,
    EVT_AIMBACK = 23,
    EVT_SECONDTAKER = 24,
    EVT_RESTARTTAKEN = 25,
    EVT_PLAYERDOWN = 27,
    EVT_TAKERREADY = 29,
    EVT_TICK = 31,
    EVT_CAMERATOTAKER = 32,
    EVT_SKIPSTART = 33,
    EVT_SKIPEND = 34,
    EVT_SKIPWAIT = 36,
    EVT_SKIPWAITED = 37,
    EVT_PERIODOVER = 38,
    EVT_FREEKICKSPOT = 39,
    EVT_SKIPSLICE = 40,
    EVT_NEXTSHOOTOUTKICK = 41,
    EVT_SCENEOVER = 42,
    EVT_SCENESTART = 45,
    EVT_SCENEIDLE = 46,
    EVT_SCENECHOSEN = 47,
    EVT_SCENEEND = 48
};

// A listener gets the id; a poller gets the id and the ticks since the fire
// and answers non-zero while it is still busy.
using EvtListener = void (*)(int id);
using EvtPoller = int32_t (*)(int id, int32_t elapsed);

struct EventRecord {
    int32_t fireTick;               // event time at the last fire
    EvtPoller pollers[EVT_SLOTS];
    int32_t pollerBusy[EVT_SLOTS];  // 1: still to be asked
    int32_t active;
};

extern EventRecord events[EVT_COUNT];
extern EvtListener evtlisteners[EVT_COUNT][EVT_SLOTS];

// Every fire and poll in the match goes through these two words (evt_fire
// and evt_poll).
extern void (*evt_firehook)(int id);
extern int (*evt_pollhook)(int id);
// Told of every fire before its listeners (a program's trace); null: none.
extern void (*evt_tracehook)(int id);

void evt_reset();
int evt_addlistener(int id, EvtListener callback);
int evt_removelistener(int id, EvtListener callback);
int evt_haslistener(int id, EvtListener callback);
int evt_addpoller(int id, EvtPoller callback);
// Removing and finding a poller, for modules that unhook at the end of a
// match.
int evt_removepoller(int id, EvtPoller callback);
int evt_haspoller(int id, EvtPoller callback);
void evt_fire(int id);
int evt_poll(int id);
