// The main menu (SC01): the game mode the next screen works in, the quit
// question, the way into the custom-team editor, the network button, and
// the saved-competition chooser drawn over the menu (controller slot 3):
// four rows (a new season or cup, the two save slots, delete), an
// on-screen keyboard for the new one's name (slot 4) and the delete
// question (slot 5).
#pragma once
#include <cstdint>

struct ScreenState;

int FESC01(ScreenState* screen, int message, uint32_t parameter);

// The chooser as the tests see it.
struct Sc01Chooser {
    int32_t step;               // 0 closed, 1 choosing a row, 2 naming, 3 the delete question
    int32_t selected;           // row 0..3
    int32_t kind;               // 1 seasons, 2 custom cups
    int32_t submode;            // 0 choose, 1 choose the slot to delete, 2 delete answered
    int32_t column, row;        // the keyboard's key
    const char* name;           // the name typed so far
    const char* slotText[2];    // what the two slot rows show
};
// The chooser's state (all zero while the screen's block is gone).
Sc01Chooser SC01_chooser();
// 1 when the row can be chosen now.
int SC01_rowAvailable(int row);

// A new competition's random seed from the clock and the game's
// generator; the season's two progress words cleared.
void FE_seedNewCompetition();
