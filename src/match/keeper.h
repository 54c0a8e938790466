// Goalkeeper save moves: the saves measured from the motions at the start
// of a game.  The moves land with the goalkeeper module.
#pragma once
#include <cstdint>

#include "match/fx.h"

// Measures the goalkeeper saves.
void keeper_initsaves();

struct PlayerRecord;
// The direction a player brought down by the keeper (or by a tackle) falls:
// along his own motion for a contact below 58 or on the keeper's own spot,
// else away from the keeper.
Angle keeper_fallangle(const PlayerRecord* keeper, const PlayerRecord* other, int32_t height);
