// The time-stretch filter: plays a sample faster or slower without a
// change of pitch, period by period, lengthening a period by repeating part
// of it or shortening two into less than two at splice points made with
// the sound, joined by linear cross-fades.
#pragma once
#include <cstdint>

#include "mix/mixer.h"

// Time-stretch data: u8 version (0), u8 half period h (period 2h frames),
// u32 source frames covered, then one u8 splice offset a period.
constexpr int TS_HEADER = 6;

// The bytes the data must hold, from its header; the loader checks its
// data against this before it plays it.
int32_t FILTERI_tsdatasize(const uint8_t* tsdata);

// A filter object for a voice; the ratio starts at 1.0.
MIXOBJ* FILTERI_timestretchinit(int voice, const void* tsdata);
// For a stream voice: the frames its codec still holds (the rest of its
// packet and its packet player's), asked before each pull so a step is
// never built from a starved source.
void FILTERI_timestretchsource(MIXOBJ* obj, int64_t (*heldby)(MIXOBJ* codec), MIXOBJ* codec);
// 4096 = unchanged, limited to 2048..8192 (0.5..2.0).
void FILTERI_timestretchratio(MIXOBJ* obj, int32_t ratio);
