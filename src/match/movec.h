// The frame decoders' vector paths: AVX-512 (F, BW, VL) on x86-64, chosen
// at run time.  They give exactly the values of the plain loops in
// moframe.cpp, which every other machine runs.
#pragma once
#include <cstdint>

#include "match/mo.h"

// Whether the vector paths run; a test can turn them off (and back on
// where the machine has them).  Answers whether they now run.
extern bool movec_on;
inline bool MOVEC_enabled()
{
    return movec_on;
}
bool MOVEC_enable(bool on);

// Makes the plan of a motion's delta frames; false (and no plan) when its
// widths are outside the format.
bool MOVEC_plan(MotionDeltaPlan* plan, const uint8_t* header);

// Joint values 10..valueCount of one frame against the previous one, as
// MO_deltaframe and MO_adpcmframe; only while MOVEC_enabled().  'out' and
// 'adpcmIndex' hold MO_FRAMEWORDS words, and so does 'prev' when 'prevwhole'
// (a decoded buffer rather than frame 0 in the archive): whole groups are
// read and written past the last value, so each store forwards to the next
// frame's load of it.
void MOVEC_deltaframe(const MotionDeltaPlan* plan, int32_t valueCount, const uint8_t* raw, const uint8_t* prev,
                      bool prevwhole, int16_t* out);
void MOVEC_adpcmframe(int32_t valueCount, const uint8_t* raw, const uint8_t* prev, bool prevwhole, int16_t* out,
                      int16_t* adpcmIndex);
