// The scene player: runs cut scenes inside the match simulation.  A
// situation of the match gives a group code, the code a selection mask and
// a table query; once the pollers of event 47 are done a file of the group
// is started, its team blocks go to the two teams, its actor tracks to the
// players that ask for them (SCENE_actorTrack, from their scene states),
// and the file's events play in chunks of 4 ticks: motions, turns, moves and
// ball ownership for the actors and the referee, ball placements and kicks,
// the scene camera (scenecam.h) and audio cues.  Random choices come from
// the simulation generator, so linked machines play the same scene.
// Game thread only.
#pragma once
#include <cstdint>

#include "match/fx.h"
#include "scene/cutscenes/scenecam.h"
#include "scene/cutscenes/scenefile.h"
#include "scene/cutscenes/sctable.h"

struct PlayerRecord;

constexpr int SCENE_ACTORS = 22;                // one per player place: home 0..10, away 11..21
constexpr uint16_t SCENE_NOBLOCK = 0xFFFF;
constexpr Fixed SCENE_CHUNK = 4 << 16;          // ticks of one scene frame
constexpr int SCENE_STANDING = 358;             // the standing sequence

// Requests of SCENE_chooseFiles besides group codes.
enum : int { SCENE_ALLFILES = -3, SCENE_CHOSENFILE = -2, SCENE_LASTLIST = -4, SCENE_COREFILES = 15 };

struct SceneActor {
    int32_t played;                             // events of its track played
    PlayerRecord* player;                       // null: the entry is free
    SceneTrack* track;
};

struct SceneState {
    uint16_t ended;                             // 1: no scene running
    SceneFile file;                             // the current scene; header null for none
    uint32_t id;
    uint16_t code;                              // the group code in use
    uint32_t mask;                              // its selection mask
    int32_t rememberedCode;                     // the last group code queried, 0 none
    uint16_t teamBlock[2];                      // by team; SCENE_NOBLOCK none
    uint16_t directorSlot;                      // the actor whose run also plays the scene's own tracks
    uint8_t directorSet;
    int16_t xs, zs;                             // mirror signs
    PitchPoint anchor;                          // added to every position of the file
    int32_t baseSequence;                       // first sequence id of the scene's motions, -1 none
    int32_t frame, lastFrame;
    uint16_t tracksToEnd, tracksEnded;
    uint16_t actors;                            // actor tracks that can be given out, plus the referee's
    uint16_t processed;                         // tracks run in this frame
    // Offsets of the next event of the director, camera, referee and ball
    // tracks; actor tracks keep theirs in their headers.
    uint32_t directorCursor, cameraCursor, refereeCursor, ballCursor;
    SceneTrack* camera;                         // the camera track in use
    int64_t chunkBoundary, accumulator;         // 16.16 ticks
    uint32_t lastCategory, prevCategory;        // goal scenes: score categories and their last slots
    int32_t lastCategoryIndex, prevCategoryIndex;
    uint8_t tieRequest;
    int32_t decidedSide;
    int32_t periodSeen;                         // the period index at the last period-start request
    uint8_t show;                               // whether the situation's code is played
    uint8_t started;                            // a scene was chosen for the current situation
    uint8_t endFired;                           // event 48 fired for this scene
    uint8_t refereeActive;                      // the referee track still plays
    uint8_t ballSide;                           // the ball's z was 0 or more at the start
    PlayerRecord* highlight;                    // takes track 1 of its team's block
    SceneActor actorTable[SCENE_ACTORS];
    uint32_t context;                           // the match's context word, once built
    uint8_t contextBuilt;
    SceneList list;                             // the last query's list
    SceneList chosen;                           // the entry chosen at the last selection
};

extern SceneState scene;

// Lifecycle and the match's calls.
void SCENE_init();
void SCENE_reset();
int SCENE_startCutScene(int situation);
void SCENE_control();
void SCENE_step(Fixed dt);
int SCENE_actorTrack(PlayerRecord* player);
int SCENE_restartReferee();
int SCENE_checkDecided();
int SCENE_decidedSide();
void SCENE_abort();
void SCENE_releaseActors();

// The state the match reads.
int SCENE_playing();
int SCENE_idle();
int SCENE_started();
int SCENE_pending();
int SCENE_over();
int SCENE_skipwait();

// Selection (sceneselect.cpp).
uint32_t SCENE_matchContext();
int SCENE_selectGroup(int code);
const SceneList* SCENE_chooseFiles(int32_t* code, int request);
// The selection mask of a group code; code 32 may draw rnd_match.
uint32_t SCENE_groupMask(int code);

// Internal steps, open for the tests.
int SCENE_start();
void SCENE_runActor(PlayerRecord* player);
void SCENE_actorEvent(SceneActor* actor, const SceneEvent* event);
void SCENE_ballEvent(const SceneEvent* event);
void SCENE_cameraEvent(const SceneEvent* event);
void SCENE_endTrack(SceneActor* actor);
void SCENE_nextFrame();
