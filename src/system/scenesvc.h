// What the match scene reads of the match session and the match engine,
// which may not be built.  Their issues fill the entries (SETUP_bindservices);
// an entry left null reads as "no match": not live play, no phase, no pitch,
// no commentary.
#pragma once
#include <cstdint>

struct SceneServices {
    // Match session: its loop state word (0 while the match is played live).
    int32_t (*SessionLoopState)();
    // Match engine: MatchState's phase (9 open play).
    int32_t (*matchphase)();
    // Match engine: PitchGeometry's width and length.
    void (*pitchsize)(int32_t* width, int32_t* length);
    // Commentary: non-zero when the goal just commented is a special one.
    int32_t (*GoalCommentFlag)();
};
extern SceneServices sceneservices;

// The entries with their "no match" answers: loop state 1 (not live),
// phase -1, false for the pitch (outputs untouched) and 0 for the goal flag.
int32_t svc_loopstate();
int32_t svc_matchphase();
bool svc_pitchsize(int32_t* width, int32_t* length);
int32_t svc_goalcommentflag();
