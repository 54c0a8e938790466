// Receiving the ball and supporting the team-mate on it.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// How far a trapped ball is pushed on, by the touch rating 0..19.
extern const int32_t TouchPushTable[20];

// Each team's planned meeting with a pass: the flight tick, the point and
// the ticks from the start of the kick motion to its first mark.
struct PassMeeting {
    int32_t tick;
    PitchPoint point;
    int32_t toMarkA;
};
extern PassMeeting pstmeeting[2];

void pst_support(PlayerRecord* player);      // 779
void pst_meetpass(PlayerRecord* player);     // 770
void pst_headball(PlayerRecord* player);     // 771
void pst_controlhigh(PlayerRecord* player);  // 772
void pst_firsttouch(PlayerRecord* player);   // 775
// The meeting tick and point of a pass receiver (the first step of 770):
// postponed two ticks at a time until the receiver can reach the point,
// never beyond the predicted path; 0 when it cannot and has gone after the
// ball instead (777).
int pst_planmeeting(PlayerRecord* player, PassMeeting& meeting);
// The control motion (416..424) for the wanted direction against the
// ball's travel.
int pst_controlmotion(PlayerRecord* player);
