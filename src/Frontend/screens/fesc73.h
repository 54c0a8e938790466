// SC73, the cable link: the port, the machine name, connecting over the
// serial cable, both machines' names, the chat, and on to the team choice.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC73(ScreenState* screen, int message, uint32_t parameter);

// The screen's state for the tests; null when it is not shown.
struct Sc73View {
    uint32_t state;             // 0 idle, 1 connecting, 2 showing a message
    uint32_t countdown;
    uint32_t connected;
};
const Sc73View* SC73_view();
