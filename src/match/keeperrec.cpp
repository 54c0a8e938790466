// The holding keeper's module state: cleared at every match start and
// folded into the match state hash.
#include <initializer_list>

#include "match/keeper.h"
#include "match/match.h"

KeeperHold keeperhold;

void keeper_resethold() { keeperhold = KeeperHold{}; }

void keeper_hash(MatchHash* hash)
{
    for (uint32_t w : {(uint32_t)keeperhold.walked, (uint32_t)keeperhold.last.x, (uint32_t)keeperhold.last.y,
                       (uint32_t)keeperhold.last.z, keeperhold.releaseTime})
        match_hashword(hash, w);
}
