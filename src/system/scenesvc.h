// What the match scene reads of the match session and the match engine, and
// the match audio calls it makes; any of them may not be built.  Their
// issues fill the entries (SETUP_bindservices); an entry left null reads as
// "no match": not live play, no phase, no pitch, no commentary, no sound.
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
    // Match audio: the cut scenes' crowd and commentary cues, fire and
    // forget; a null entry is silent.
    void (*AEV_scenecue01)();
    void (*AEV_scenecue02)();
    void (*AEV_scenecue03)();
    void (*AEV_scenecue04)();
    void (*AEV_scenecue05)();
    void (*AEV_scenecue09)();
    void (*AEV_scenecue10)();
    void (*AEV_scenecue11)();
    void (*AEV_scenecue12)();
    void (*AEV_scenecue13)();
    void (*AEV_scenecue14)();
    void (*AEV_scenecue15)();
    void (*AEV_scenecue16)();
    void (*AEV_scenecue18)();
    void (*AEV_scenecue19)();
    void (*AEV_scenecue20)();
    void (*AEV_scenecue21)();
    void (*AEV_scenecue22)();
    void (*AEV_scenecue26)();
    void (*AEV_foulcomment)();
    // Speaks the lines chosen for the current tick.
    void (*AEV_speechcommit)();
    // Front end: opens its screen (four characters) inside the match over
    // the picture (a 16-byte shape header, then 640 x 480 words 0x00RRGGBB);
    // 0 when one is already open.  Null: the screen is not there.
    int32_t (*FE_openInMatch)(const char* screen, const uint8_t* picture);
    // Front end: a team id's badge number (null: the id as it is).
    int32_t (*FE_mapTeamId)(int32_t id);
};
extern SceneServices sceneservices;

// The entries with their "no match" answers: loop state 1 (not live),
// phase -1, false for the pitch (outputs untouched) and 0 for the goal flag.
int32_t svc_loopstate();
int32_t svc_matchphase();
bool svc_pitchsize(int32_t* width, int32_t* length);
int32_t svc_goalcommentflag();
// The cut scenes' audio calls; nothing happens for a null entry.
void svc_call(void (*entry)());

// The front end's presentation options the scene reads (its option bytes),
// holding the front end's first-run defaults until the front end fills
// them: clock and score shown, both marker options on, camera row 1
// column 1, interface volume 70.
struct SceneOptions {
    uint8_t clock;          // 1: the match clock is shown
    uint8_t score;          // 1: the names and scores are shown
    uint8_t markers;        // 1: the player markers and arrows
    uint8_t markers2;       // the second marker option
    uint8_t cameraRow;      // the open-play camera
    uint8_t cameraColumn;
    uint8_t volume;         // interface volume, 0..100
};
extern SceneOptions sceneoptions;
