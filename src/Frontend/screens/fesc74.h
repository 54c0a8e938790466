// SC74, the modem link: answering or dialling an entry of the address book
// "save\addr.bk" (sixteen named numbers, four rows shown), the machine
// name, both machines' names, the chat, and on to the team choice.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC74(ScreenState* screen, int message, uint32_t parameter);

// The screen's state for the tests; null when it is not shown.
struct Sc74View {
    uint32_t state;             // 0 idle, 1 answering, 2 dialling, 3 showing a message
    uint32_t countdown;
    uint32_t entry;             // the book entry being dialled
    uint32_t connected;
    uint32_t noModem;
    char message[128];
};
const Sc74View* SC74_view();
