// The match camera: for every drawn frame the eye, the point it looks at
// and the field of view.  What it follows is data: the camera script
// "dataingame\CAMERA.SCR" holds 27 records, one a situation (open play in a
// 3 x 3 choice of heights and distances, each restart, ten replay views,
// the manual replay, out of play and half time); match events pick the
// record, the eye follows its rest position as a damped spring once a game
// step, and look-at point and rest position are worked out once a frame.
//
// One module with its state in globals.  Positions are pitch units as
// floats: x across, y up, z along the pitch, the centre spot at the origin.
// Fields of view are half angles in turns.
//
// Of the match state it follows: the highlighted player is MatchState's
// shownPlayer, the current player at a penalty its takerInFocus, the
// set-piece taker setPieceTakerA, and the camera target cameraTarget.
#pragma once
#include <cstdint>

struct PlayerRecord;

// Record indices: the script's keys in order.
enum : int32_t {
    CAM_INPLAY1 = 0,                // .. CAM_INPLAY1 + 8: row 3r + column c
    CAM_THROWIN = 9,
    CAM_CORNER = 10,
    CAM_FREEKICK = 11,
    CAM_GOALKICK = 12,
    CAM_PENALTY = 13,
    CAM_REPLAY1 = 14,               // .. CAM_REPLAY1 + 9
    CAM_MANUALREPLAY = 24,
    CAM_OUTOFPLAY = 25,
    CAM_HALFTIME = 26,
    CAM_RECORDS = 27
};

// Target kinds: 0 the ball, 1..22 a player slot, 23 the referee, 24 the
// restart taker, 25 the highlighted player, 26 the goal he attacks, 27 the
// other team's goalkeeper, 28 a cut scene's camera, 29 behind a goal.
enum : int32_t { CAM_BALL = 0, CAM_REFEREE = 23, CAM_TAKER = 24, CAM_HIGHLIGHT = 25, CAM_ATTACKEDGOAL = 26,
                 CAM_KEEPER = 27, CAM_SCENE = 28, CAM_BEHINDGOAL = 29 };

// Offset modes: eye rest = look-at + offset, + offset turned by the tracked
// player's facing, or the offset itself.
enum : int32_t { CAM_OFFSET = 0, CAM_TURNED = 1, CAM_FIXED = 2 };
enum : int32_t { CAM_SWEEP = 0, CAM_SNAP = 1 };
enum : int32_t { CAM_BEHIND = 1, CAM_FRONT = 2 };

struct CameraRecord {
    int32_t target;                 // kind 0..29
    float offset[3];
    int32_t offsetMode;
    int32_t lookHeight;             // added to the look-at height by the world
    int32_t move;                   // CAM_SWEEP or CAM_SNAP
    int32_t snapPending;            // a SNAP record was selected: jump
    float damping;                  // kept share of the eye's velocity a step
    int32_t view;                   // replay records: CAM_BEHIND, CAM_FRONT or 0
};

struct CameraState {
    float eye[3];
    float rest[3];
    float look[3];
    float velocity[3];
    float stiffness;                // 0.02 in play, 0.0005 on the opening tour
    float fov;
    float fovTarget;
    float fovRate;
    CameraRecord* current;
    CameraRecord* saved;            // the open-play record during a manual replay
    uint8_t snap;                   // the next tracking step jumps
    int32_t row, column;            // the open-play choice
    int32_t tourTimer;              // camera steps
    int32_t tourIndex;
    float tour[4][3];
    CameraRecord manual;            // the manual replay's working copy
};

// The table survives between matches; all zero before the first load.
extern CameraRecord camrecords[CAM_RECORDS];
extern CameraState camstate;

constexpr float CAM_FOVWIDE = 1.0f / 12.0f;
constexpr float CAM_FOVPLAY = 1.0f / 18.0f;
constexpr const char* CAM_SCRIPTFILE = "dataingame\\CAMERA.SCR";
constexpr const char* CAM_BADTOKEN = "WARNING: Bad token received in script file - continuing\n";

// Start values, the script (a missing file ends the program with "File
// Error"), the 16 event listeners, then open play row 1 column 1.
void CAM_loadScript();
// The same with the script's text in hand.
void CAM_loadScriptText(const char* text, uint32_t length);
// Reads entries into the table until the text ends or a key is bad (then
// the warning goes to the debugger output).  The number of entries read.
int32_t CAM_parseScript(const char* text, uint32_t length);
void CAM_unhookEvents();
// The opening tour, `seconds` long (the sessions pass 16).
void CAM_initPitch(int32_t seconds);
// The front end's open-play choice (row = value >> 2, column = value & 3).
void CAM_setOpenPlay(int32_t row, int32_t column);

// The match event listener; returns the record it selected.
CameraRecord* CAM_onEvent(int event);
// One camera step after each game step, live or in a replay.
void CAM_update();
// Once a drawn frame.
void CAM_getView(float* eye, float* look, float* fov);
// Back to the saved record (end of a manual replay), else in open play the
// record of that row and column.
void CAM_selectRecord(int32_t row, int32_t column);
// Start of a manual replay: the MANUALREPLAY record becomes the working
// copy, current, and the current record is saved.
void CAM_restoreSaved();
// The manual replay view: commands 0 zoom in, 1 zoom out, 2 and 3 turn, 4
// tilt up, 5 tilt down, 666 place the eye.
void CAM_replayControl(int32_t command, float amount);
// A replay camera for pass 0, 1 or 2 of an automatic replay.
void CAM_pickReplayCamera(int32_t pass);
// 3 when the camera looks toward +x, else 1.
int CAM_viewSide();

// Inside CAM_getView.
void CAM_track();
void CAM_turnHalftime();
// The record of open play for the stored row and column.
CameraRecord* CAM_inplay();
