// Camera scripts from arbitrary text: whatever the entries say (any target
// kind, offset mode, number or word), reading stops inside the text, and
// the events, steps, views, the tour and the manual replay view that
// follow never read or write outside the camera's table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/team.h"
#include "match/train.h"
#include "scene/camera/camera.h"
#include "scene/cutscenes/scenecam.h"
#include "scene/replay/replay.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/scenesvc.h"

namespace {

int32_t loopstate = 0;
PitchPoint scenetarget = {120, 30, -400};

void put(SteeringBlock& s, int32_t x, int32_t z)
{
    s.fx = x * 65536;
    s.fz = z * 65536;
    s.x = x;
    s.z = z;
}

// A match of 11 against 10, the ball with a player, a foul shown, a scene
// camera filled, and one frame recorded for the scene to draw.
void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!ARENA_reserve(1 << 22))
        abort();
    pitch_init(2);
    evt_reset();
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = matchteams[t];
        team.index = uint32_t(t);
        team.end = uint32_t(t);
        team.playerCount = t ? 10 : 11;
        for (int i = 0; i < 11; ++i) {
            PlayerRecord& p = matchplayers[t * 11 + i];
            p.index = uint32_t(i);
            p.team = &team;
            team.players[i] = &p;
            put(p.steer, 300 * i - 1500, (t ? 1 : -1) * 200 * i);
            p.steer.facing = 90 * i - 500;
        }
    }
    put(situationstate.refSteer, 40, -40);
    matchball.position = {200, 50, 1500};
    matchball.owner = &matchplayers[7];
    matchball.prevOwner = &matchplayers[15];
    matchstate.shownPlayer = &matchplayers[18];
    matchstate.setPieceTakerA = &matchplayers[3];
    matchstate.cameraTarget = &matchball.position;
    scenecamera.target = &scenetarget;
    scenecamera.eye = {500, -1, 2000};
    scenecamera.offset = {0, 40, 0};
    scenecamera.fov = 0x2000;
    scenecamera.flags = SCENECAM_ACTIVE;
    sceneservices.SessionLoopState = [] { return loopstate; };
    if (!REPLAY_create(0x20000, 0))
        abort();
    REPLAY_recordFrame();
}

void views(int n)
{
    float eye[3], look[3], fov;
    for (int i = 0; i < n; ++i) {
        CAM_getView(eye, look, &fov);
        CAM_update();
        CAM_viewSide();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    memset(camrecords, 0, sizeof camrecords);
    camstate = CameraState{};
    rnd_seed(uint32_t(size));
    loopstate = 0;
    scenestateword = size & 1 ? SCENESTATE_PLAYING : SCENESTATE_IDLE;
    matchstate.flags = 0;
    CAM_loadScriptText(reinterpret_cast<const char*>(data), uint32_t(size));
    CAM_initPitch(1);
    views(31);
    // Every event in every phase, a few frames each.
    for (int phase : {0, 1, 2, 3, 4, 5, 6, 9, 21}) {
        matchstate.phase = phase;
        matchstate.restartPhase = phase;
        matchball.flags = phase & 1 ? BALL_CONTROLLED : 0;
        for (int id = 0; id < EVT_COUNT; ++id) {
            evt_fire(id);
            views(2);
        }
    }
    // Every record as the current one, live and in an automatic replay.
    for (int k = 0; k < CAM_RECORDS; ++k) {
        camstate.current = &camrecords[k];
        loopstate = k & 1 ? 3 : 0;
        views(2);
        CAM_pickReplayCamera(k % 4);
        views(1);
    }
    // The manual replay view.
    loopstate = 1;
    CAM_restoreSaved();
    const float amounts[] = {0.05f, 1.0f, -3.0f, 400.0f, 1e30f};
    for (float a : amounts)
        for (int command : {0, 1, 2, 3, 4, 5, 666, 7}) {
            CAM_replayControl(command, a);
            views(1);
        }
    CAM_selectRecord(size & 3, size >> 2 & 3);
    loopstate = 0;
    CAM_setOpenPlay(int32_t(size) - 5, 3);
    CAM_onEvent(1);
    views(2);
    matchstate.flags = MSF_SKIPBUTTON;
    views(1);
    CAM_unhookEvents();
    return 0;
}
