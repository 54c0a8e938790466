// The hub of a friendly and of a custom cup: it starts a newly set-up
// custom cup, shows the coming match's badges and, for a custom cup, the
// fixture texts, and asks whether to save after a set-up and before the
// main menu.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC07(ScreenState* screen, int message, uint32_t parameter);
// Starts the custom cup the set-up screens chose (their lists and the
// format choice); 1, or 0 when it could not be started.
int SC07_startCustomCup();
