// The in-screen yes/no prompt: a question ("TK01") and two buttons
// ("YE01", "NO01", with the choice bar "SB03"), all of controller slot 5,
// run inside the current screen by its own messages; the Start-change
// hold; the list-slot marker; the player development screen's two tick
// stamps.
//
//     case FEMSG_USER_MESSAGE_1: case FEMSG_USER_MESSAGE_3: case FEMSG_USER_MESSAGE_4:
//     case FEMSG_TICK_SCREEN: FE_askYesNo(m, p); ...
//     FE_callHandler(s, FEMSG_USER_MESSAGE_3, 302);   // the question
//     FE_callHandler(s, FEMSG_USER_MESSAGE_1, 1);     // open, "no" chosen
//     case FEMSG_USER_MESSAGE_2: p == 0 ? yes : no
#pragma once
#include <cstdint>

constexpr uint16_t FE_PROMPTOPEN = 0x1234;
constexpr int FE_PROMPTSLOT = 5;

struct FePrompt {
    uint16_t marker;            // FE_PROMPTOPEN while open
    uint16_t answer;            // 0 yes, 1 no
    uint32_t hold;              // the Start-change hold
    uint32_t pad[3];            // this tick's edges, their complement, a copy
};
const FePrompt* FE_prompt();

// The prompt's message handler: USER_MESSAGE_1 opens with the parameter as
// the chosen answer, USER_MESSAGE_3 sets the question string,
// USER_MESSAGE_4 closes without answering, TICK_SCREEN runs it.  The
// answer reaches the screen as FEMSG_USER_MESSAGE_2 (0 yes, 1 no).  0.
int FE_askYesNo(int message, uint32_t parameter);
int FE_promptOpen();

// The hold keeps the base handler's icon pop-up from changing screen once.
void FE_holdStartChange();
void FE_releaseStartChange();
// 1 when the hold was set (it is cleared), else 0.
int FE_takeStartChangeHold();

// The object prefix + two digits of the number ("SL", 7: "SL07") shows
// the animated "SW00" when on, the still "SA00" when off.
void FE_markListSlot(int number, const char* prefix, int on);

// stamps[0] := the library tick's low 16 bits.
void FE_stampListTicks(uint16_t stamps[2]);
// stamps[0] - stamps[1] is over 60 ticks, across the 16-bit wrap.
int FE_ticksElapsed(const uint16_t stamps[2]);

// Program start (and the tests).
void FE_resetPrompt();
