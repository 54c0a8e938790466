// What the referee's files (ref.cpp, refclock.cpp, refshoot.cpp) share: a
// situation's steps, placing the referee, the wait for a cut scene, the
// skips, the keepers' drop and the restart of play.
#pragma once
#include <cstdint>

#include "match/fx.h"

// Ticks a cut scene may hold the referee before he goes on without it.
constexpr uint32_t REF_SCENEWAITMAX = 24000;
// The crowd's sample of the referee's whistle.
constexpr int REF_SAMPLEWHISTLE = 34;

// The situation's next step: its tick count starts again.
void ref_nextstep(uint32_t step);
// Steps first to first + 2 of a situation that waits for its cut scene:
// until the scene lets the referee go, then a step that allows the
// waiting skip, then until the wait is done (ref_scenewaitdone).  True on
// the tick it is done; the situation goes on at first + 3.
bool ref_scenewait(uint32_t first);
// The referee put at (x, z).
void ref_placeat(int32_t x, int32_t z);
// The stance beside a penalty spot.
PitchPoint ref_penaltystance(const PitchPoint& spot);
// No skip running or allowed any more.
void ref_endskips();
// Goalkeepers holding the ball let it go before a stoppage.
void ref_keepersdrop();
// Play resumes in open play, `team` restarting it.
void ref_resumeplay(int team);
