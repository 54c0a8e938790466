// The speech event table: one row per commentary line the engine can ask
// for (ids 0..1096), built into the program from speechevents.txt.  A row
// says how often the line may repeat, how likely it is to be said when
// asked for, and how the speech player queues it.
#pragma once
#include <cstdint>

constexpr int AEV_EVENTS = 1097;
constexpr int AEV_NEVERAGAIN = 14;     // repeat category: said once a match

struct SpeechEventRow {
    uint8_t category;                  // 0..13 a minimum gap (AEV_repeatgaps), 14 once a match
    uint8_t chancemode;                // chance in tenths (high nibble, 10 and up: always), queue mode (low)
};
static_assert(sizeof(SpeechEventRow) == 2);

extern const SpeechEventRow AEV_speechevents[AEV_EVENTS];

// Minimum gaps in match ticks between two sayings of one event, by repeat
// category 0..13.
extern const uint32_t AEV_repeatgaps[AEV_NEVERAGAIN];

inline int AEV_eventchance(const SpeechEventRow& row)
{
    return row.chancemode >> 4;
}
// 0 only when quiet, 1 append, 2 flush then play.
inline int AEV_eventmode(const SpeechEventRow& row)
{
    return row.chancemode & 0xF;
}
