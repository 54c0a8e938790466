// Records every play on a scene actor, then plays it: the test program
// links with the scene's calls of seq_playonactor wrapped (under the
// function's linker name), so they pass through here.
#include "actorplays.h"

extern "C" {
int __real__Z15seq_playonactorP13MotionControliiiii(MotionControl* control, int id, int heading, int startTick,
                                                     int blendTicks, int mirror);
int __wrap__Z15seq_playonactorP13MotionControliiiii(MotionControl* control, int id, int heading, int startTick,
                                                     int blendTicks, int mirror);
}

namespace {
std::vector<ActorPlay> plays;
}

int __wrap__Z15seq_playonactorP13MotionControliiiii(MotionControl* control, int id, int heading, int startTick,
                                                     int blendTicks, int mirror)
{
    plays.push_back({control, id, heading, startTick, blendTicks, mirror});
    return __real__Z15seq_playonactorP13MotionControliiiii(control, id, heading, startTick, blendTicks, mirror);
}

const std::vector<ActorPlay>& actorplays() { return plays; }
void actorplays_clear() { plays.clear(); }
