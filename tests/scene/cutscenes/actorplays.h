// The plays on scene actors, as the scene asked for them.
#pragma once
#include <vector>

#include "match/seq.h"

struct ActorPlay {
    const MotionControl* control;
    int id, heading, startTick, blendTicks, mirror;
};
// Every play on a scene actor since the last actorplays_clear, in order.
const std::vector<ActorPlay>& actorplays();
void actorplays_clear();
