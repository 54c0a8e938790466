// Stand-in until the goalkeeper's states land: the fall direction as those
// states will give it.
#include "match/keeper.h"

#include "match/plr.h"
#include "match/team.h"

Angle keeper_fallangle(const PlayerRecord* keeper, const PlayerRecord* other, int32_t height)
{
    const SteeringBlock& k = keeper->steer;
    const SteeringBlock& o = other->steer;
    if (height < 58 || (k.x == o.x && k.z == o.z))
        return o.moveDir;
    return plr_angleto(keeper, other);
}
