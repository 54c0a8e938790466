// The options menus: SC30 (its buttons lead to the option pages; from the
// main menu two of them lead to the match options and the friendly set-up)
// and SC35, a custom cup's.  Leaving them after a change asks whether to
// save.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC30(ScreenState* screen, int message, uint32_t parameter);
int FESC35(ScreenState* screen, int message, uint32_t parameter);
