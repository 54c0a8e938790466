// Stand-in until the goalkeeper save moves land (that module replaces this
// file): nothing to measure, and the fall direction as the keeper's states
// will give it.
#include "match/keeper.h"

#include "match/plr.h"
#include "match/team.h"

void keeper_initsaves() {}

Angle keeper_fallangle(const PlayerRecord* keeper, const PlayerRecord* other, int32_t height)
{
    const SteeringBlock& k = keeper->steer;
    const SteeringBlock& o = other->steer;
    if (height < 58 || (k.x == o.x && k.z == o.z))
        return o.moveDir;
    return plr_angleto(keeper, other);
}
