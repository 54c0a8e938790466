// The in-match popup messages: a listener on the match event bus turns
// goals, cards, substitutions, injuries, offsides, restarts and full time
// into 80-byte messages kept first in, first out in a named arena block of
// 25 slots, which the popups (popup.h) show one at a time.  Two chance
// percentages decide how often the optional statistics messages appear;
// each chance roll draws from the simulation generator, so linked machines
// stay in step.
//
//     IGPOPUP_startMatch(0, nullptr);       // match set-up (IGPOPUP_reset on a restart)
//     IGPOPUP_setFrequency(85, 85);         // 0, 0 with popups off
//     ... events fire; the popups read IGPOPUP_current and IGPOPUP_pop ...
//     IGPOPUP_close();                      // match end
//
// Game thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// Message types; the popup kind that shows each is in popkind.cpp.
enum : int32_t {
    IGPOPUP_TYPE_LEAGUEDATA = 0,
    IGPOPUP_TYPE_MATCHDATA = 1,
    IGPOPUP_TYPE_NORMALGOAL = 2,
    IGPOPUP_TYPE_OWNGOAL = 3,
    IGPOPUP_TYPE_SCORCHER = 4,
    IGPOPUP_TYPE_GOLDENGOAL = 5,
    IGPOPUP_TYPE_EQUALIZER = 6,
    IGPOPUP_TYPE_MILESTONE = 7,
    IGPOPUP_TYPE_HATTRICKHERO = 8,
    IGPOPUP_TYPE_INJURY = 9,
    IGPOPUP_TYPE_CARDRED = 10,
    IGPOPUP_TYPE_CARDYELLOW = 11,
    IGPOPUP_TYPE_OFFSIDE = 12,
    IGPOPUP_TYPE_DELAYOFGAME = 13,
    IGPOPUP_TYPE_SUBOFF = 14,
    IGPOPUP_TYPE_SUBON = 15,
    IGPOPUP_TYPE_SCORESUMMARY = 16,
    IGPOPUP_TYPE_CORNERSWON = 17,
    IGPOPUP_TYPE_POSSESSION = 18,
    IGPOPUP_TYPE_SHOTSONTARGET = 19,
    IGPOPUP_TYPE_SHOOTOUTSCORE = 20,
    IGPOPUP_TYPE_MANOFTHEMATCH = 21,
    IGPOPUP_TYPE_CLEANSHEET = 22,
    IGPOPUP_TYPE_TOPSCORER = 23,
    IGPOPUP_TYPE_FORFEIT = 24,
    IGPOPUP_TYPE_FIRSTGOAL = 25,
    IGPOPUP_TYPE_SECONDGOAL = 26,
    IGPOPUP_TYPE_NUM = 27
};

constexpr int IGPOPUP_SLOTS = 25;
constexpr int IGPOPUP_NAMELEN = 15;     // characters of a player's name kept
constexpr int IGPOPUP_EXTRALEN = 31;    // characters of the extra text kept

// One queued announcement.  Fields a type does not set keep what the slot
// held before; nothing reads them.
struct IgPopupMessage {
    int32_t type;
    char name[20];          // the player's surname
    int32_t team;           // 0 or 1; forfeit: the side awarded; top scorer: a team id
    int32_t time;           // displayed match time in seconds (45 minutes a half)
    int32_t redCards;
    int32_t yellowCards;
    int32_t goalsInMatch;
    int32_t goalsTotal;     // season goals + goalsInMatch
    uint8_t extra[32];      // top scorer: the team name; offside: the player's offside count
};
static_assert(sizeof(IgPopupMessage) == 80);
static_assert(offsetof(IgPopupMessage, team) == 24 && offsetof(IgPopupMessage, extra) == 48);

// Flag bits of IgPopupQueue.
enum : uint32_t { IGPOPUP_CORNERTOGGLE = 0x1, IGPOPUP_FORFEITPENDING = 0x2, IGPOPUP_CARDPENDING = 0x4 };

// Called with a controller's device number (see IGPOPUP_onFoul).
using IgPopupFoulHook = void (*)(int32_t controller);

struct IgPopupQueue {
    IgPopupMessage* messages;   // "IGPOPUPS", IGPOPUP_SLOTS slots; null while closed
    int32_t count;              // slot 0 is the current message
    int32_t largestLead;        // team 0's largest lead since the score was last level
    int32_t shotsPopupGap;      // ticks between two shots-on-target messages
    int16_t recentShotWindow;   // ticks a shot whose roll failed stays recent
    uint8_t chancePercent;      // optional messages outside open play
    uint8_t openPlayChancePercent;
    uint32_t recentShotUntil;   // total ticks; 0 none
    uint32_t nextShotsPopupAt;
    uint32_t flags;
    IgPopupMessage pendingCard; // made at a booking, queued at the next restart
    IgPopupFoulHook foulHook;
};
extern IgPopupQueue igpopupqueue;

// Opens the queue (memory class for the block) and hooks match event 4.
void IGPOPUP_startMatch(int32_t memoryClass, IgPopupFoulHook foulHook);
// Reserves the block and hooks the 14 events, once; the percentages go to
// 50 and 0.  Nothing happens while a block is held or when none can be had.
void IGPOPUP_open(int32_t memoryClass);
void IGPOPUP_close();
// Empties the queue for a restarted match; the percentages stay.
void IGPOPUP_reset();
void IGPOPUP_setFrequency(int32_t percent, int32_t openPlayPercent);
IgPopupMessage* IGPOPUP_current();
IgPopupMessage* IGPOPUP_peekNext();
// Drops the current message; nothing on an empty queue.
void IGPOPUP_pop();
void IGPOPUP_onMatchEvent(int id);
void IGPOPUP_onFoul(int id);
// Both teams' shares of possession in whole percent (0 and 0 when nobody
// has had the ball); written only when both outputs are given.
void IGPOPUP_getPossession(int32_t* team0, int32_t* team1);

// The displayed time (seconds, 45 minutes a half) of a match-clock value.
int32_t IGPOPUP_displayTime(int32_t seconds);
