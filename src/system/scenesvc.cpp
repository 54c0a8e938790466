/*
 * Routes the match scene's queries and cues through the sceneservices table, testing the entry at
 * every call, so entries may be filled at any time.
 */
#include "system/scenesvc.h"

SceneServices sceneservices = {};
SceneOptions sceneoptions = {1, 1, 1, 1, 1, 1, 70};

int32_t svc_loopstate()
{
    return sceneservices.SessionLoopState ? sceneservices.SessionLoopState() : 1;
}

int32_t svc_matchphase()
{
    return sceneservices.matchphase ? sceneservices.matchphase() : -1;
}

bool svc_pitchsize(int32_t* width, int32_t* length)
{
    // Callers must check the result, since width and length stay unset here.
    if (!sceneservices.pitchsize)
        return false;
    sceneservices.pitchsize(width, length);
    return true;
}

int32_t svc_goalcommentflag()
{
    return sceneservices.GoalCommentFlag ? sceneservices.GoalCommentFlag() : 0;
}

void svc_call(void (*entry)())
{
    if (entry)
        entry();
}
