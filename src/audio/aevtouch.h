// Touches and kicks: the touch history the match and the player AI keep
// up to date, and the comment on a kick at ball contact with its deferred
// check.  A deferred check runs two tick steps after the kick and again
// every two tick steps until it decides; it praises a clearance that goes
// out or reaches no opponent (checks A, B, E, F), a long ball forward (C),
// or a goal kick out of the goalkeeper's hands (D).
#pragma once
#include <cstdint>

struct PlayerRecord;

// Touch kinds.
enum : uint16_t {
    TOUCH_NEW = 0,
    TOUCH_GOODB = 1,                   // a kick from the own box judged good (check B)
    TOUCH_GOODA = 2,                   // ... that went out (check A)
    TOUCH_VOLLEY = 3,
    TOUCH_KICK = 4,
    TOUCH_CORNER = 5,
    TOUCH_FREEKICK = 6,
    TOUCH_PENALTY = 7,
    TOUCH_OFFSIDE = 8,
    TOUCH_THROWIN = 9,
    TOUCH_RUN = 10,
    TOUCH_CLEARF = 11,
    TOUCH_CLEARE = 12,
    TOUCH_GOALKICK = 13,
    TOUCH_KEEPERDIST = 14,
    TOUCH_RECEIVED = 15,               // a pass received in attack; kept for that player
};

void AEV_notetouch(PlayerRecord* player, int kind);
void AEV_notenewtoucher(PlayerRecord* player);
void AEV_notetouch5(PlayerRecord* player);
void AEV_notetouch6(PlayerRecord* player);
// The penalty taker (the shoot-out kick line, or the penalty's line) and
// the player given offside (the offside line), then the touch.
void AEV_notetouch7(PlayerRecord* player);
void AEV_notetouch8(PlayerRecord* player);
// Empties the history (a player sent off, the kick-off kick).
void AEV_cleartouches();
// A kick launched, an aimed restart kick taken or the net hit.
void AEV_notekick(PlayerRecord* player);

// At ball contact, with the ball action's kick kind.
void AEV_kickcomment(PlayerRecord* player, int kind);

// The deferred checks (tests call them by name).
int AEV_checka();
int AEV_checkb();
int AEV_checkc();
int AEV_checkd();
int AEV_checke();
int AEV_checkf();
