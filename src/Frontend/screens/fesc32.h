// The rules: the seven rule switches, referee strictness and half length
// (the lists outside a match only).  In a season or a custom cup the
// options of controller slot 4 are hidden and skipped.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC32(ScreenState* screen, int message, uint32_t parameter);
