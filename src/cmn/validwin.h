// Descriptor checks, reported through the fatal routine while abortonerror
// is on.
#pragma once
#include <cstdint>

#include "cmn/createw.h"

// 1 when every field is in range (each bad field is reported).
int checkwindow(const WIND* w);
int checkwindowfield(const WIND* w, int32_t value, const char* field, int32_t low, int32_t high, int hex);
