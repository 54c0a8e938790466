// One frame of the match scene: the view from the match camera, the sky,
// the stadium with ground and markings, flares, corner flags and goal
// frames in the order the eye's side asks for, the batched groups, the
// score board; and the two stadium drawing routines.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "7limra/glimrastate.h"
#include "7limra/inithal.h"
#include "match/pitch.h"
#include "scene/camera/camera.h"
#include "scene/effects/goalnet.h"
#include "scene/effects/goalstar.h"
#include "scene/effects/weather.h"
#include "scene/meshes/object3d.h"
#include "scene/meshes/stadium.h"
#include "scene/pipeline/r3dview.h"
#include "scene/replay/replay.h"
#include "scene/textures/batch.h"
#include "scene/textures/texbank.h"
#include "scene/world/pitchlines.h"
#include "scene/world/world.h"
#include "system/matchset.h"
#include "system/scenesvc.h"
#include "system/settings.h"

namespace {

// The frame's positions, as the replay gives them.
PitchPoint homePos[11], awayPos[11], refereePos, ballPos;
float ballOrientation[4];
float ballNow[3], ballBefore[3];
float eyeNow[3];

void state(int id, intptr_t value)
{
    GLIMRA_TABLE.setstate(id, value);
}

bool night(const MatchWorld* w)
{
    return w->dayNight == WORLD_NIGHT;
}

// Visibility of the stands by side from the view mask; upper tiers need
// the high bit when 'high' is set.
void sideVisibility(MatchWorld* w, uint32_t* out, bool high)
{
    const uint32_t mask = R3D_viewState.viewMask;
    for (int side = 0; side < 4; ++side) {
        const uint32_t bit = 1u << side;
        for (int tier = 0; tier < 2; ++tier) {
            StadiumMesh* s = w->sections[1 + side + 4 * tier];
            out[side + 4 * tier] =
                (mask & bit) && s ? (uint32_t)R3D_boxVisible(&s->points[0][0], &w->camera) : 0u;
        }
    }
    if (high && !(mask & VIEW_HIGH))
        for (int i = 4; i < 8; ++i)
            out[i] = 0;
}

void goalFront(MatchWorld* w, int goal)
{
    state(10, 2);
    state(106, 0);
    if (GoalNet* n = WORLD_net(goal))
        n->draw(&w->camera);
    state(106, 1);
    state(10, 0);
    if (w->netFrames[goal])
        w->netFrames[goal]->render(&w->camera);
}

void goalBehind(MatchWorld* w, int goal)
{
    state(10, 0);
    if (w->netFrames[goal])
        w->netFrames[goal]->render(&w->camera);
    state(10, 2);
    state(106, 0);
    if (GoalNet* n = WORLD_net(goal))
        n->draw(&w->camera);
    state(106, 1);
}

// The frame's positions into the players' table and drawing state.
void placePeople(MatchWorld* w)
{
    MatchPlayers& p = w->players;
    auto put = [&](int slot, const PitchPoint& at) {
        p.positions[slot][0] = at.x, p.positions[slot][1] = at.y, p.positions[slot][2] = at.z;
    };
    for (int i = 0; i < 11; ++i) {
        put(i, homePos[i]);
        put(11 + i, awayPos[i]);
    }
    put(MP_REFEREE, refereePos);
    memcpy(p.ballRotation, ballOrientation, sizeof p.ballRotation);
    memcpy(MATCHPLAYERS_shared.ballPosition, ballNow, sizeof ballNow);
    memcpy(PLRDRAW_state.cameraPosition, eyeNow, sizeof eyeNow);
}

} // namespace

void WORLD_drawStadiumHardware(MatchWorld* w)
{
    sideVisibility(w, w->sectionVisible, true);
    if (StadiumMesh* s = w->sections[0]) {
        s->project();
        s->render();
    }
    const bool sky = STADIUM_skyFlag();
    for (int i = 1; i < WORLD_SECTIONS; ++i) {
        StadiumMesh* s = w->sections[i];
        if (!s || !(w->sectionVisible[i - 1] & 1))
            continue;
        s->project();
        if (sky)
            s->renderHigh();
        s->render();
    }
    state(4, 1);
    state(10, 0);
    BatchRegistry::flushOpaque();
    state(10, 2);
    BatchRegistry::flushTranslucent();
    state(4, 0);
    state(10, 0);
    w->ground.draw(w->pitchBank);
    if (w->pitchLines)
        w->pitchLines->draw();
    if (gamesettings.lightmaps == 1) {
        state(4, 1);
        state(10, 2);
        state(104, 3);
        state(106, 0);
        if (w->sections[0])
            w->sections[0]->renderLightMaps(w->lightMapTint);
        for (int i = 1; i < WORLD_SECTIONS; ++i)
            if (w->sections[i] && (w->sectionVisible[i - 1] & 1))
                w->sections[i]->renderLightMaps(w->lightMapTint);
        BatchRegistry::flushLightMaps();
    }
}

void WORLD_drawStadiumSoftware(MatchWorld* w)
{
    uint32_t visible[8];
    sideVisibility(w, visible, false);
    if (w->sections[0])
        w->sections[0]->render();
    static const float NEAR = 6000.0f, FAR = 400000000.0f;
    state(0xDACA, (intptr_t)&NEAR);
    auto draw = [&](int i) {
        if (w->sections[i] && (visible[i - 1] & 1))
            w->sections[i]->render();
    };
    if (R3D_viewState.viewMask & VIEW_HIGH)
        for (int i : {7, 8, 5, 6})
            draw(i);
    for (int i : {3, 4, 1, 2})
        draw(i);
    state(0xDACA, (intptr_t)&FAR);
    // The ground and its markings lie in one plane: tested against each
    // other's depths they fought pixel by pixel, and the lines lost in
    // patches (the hardware path draws them with the test off too).
    state(4, 0);
    w->ground.draw(w->pitchBank);
    if (w->pitchLines)
        w->pitchLines->draw();
}

void WORLD_draw(MatchWorld* w)
{
    // 1, 2. The back page, cleared when the sky can show through.
    GLIMRA_TABLE.window(2);
    if (!gamesettings.software) {
        state(0xDAC9, gamesettings.skydome ? 0 : 1);
        GLIMRA_TABLE.clearwindow();
    } else if (!gamesettings.skydome && STADIUM_skyFlag()) {
        GLIMRA_TABLE.clearwindow();
    } else {
        // The page is kept where the stadium covers it, but the rasteriser
        // tests depth: last frame's depths would hide this frame's people.
        state(GLS_CLEARCOLOURON, 0);
        GLIMRA_TABLE.clearwindow();
        state(GLS_CLEARCOLOURON, 1);
    }
    // 3. Positions of this frame.
    REPLAY_getScene(homePos, awayPos, &refereePos, &ballPos, ballOrientation, nullptr, nullptr);
    for (int k = 0; k < 3; ++k)
        ballBefore[k] = ballNow[k];
    ballNow[0] = (float)ballPos.x, ballNow[1] = (float)ballPos.y, ballNow[2] = (float)ballPos.z;
    // 4. The nets feel the ball's path.
    for (int goal = 0; goal < 2; ++goal)
        if (GoalNet* n = WORLD_net(goal))
            n->touch(ballBefore, ballNow);
    // 5. Camera.
    float target[3], fov = 0;
    CAM_getView(eyeNow, target, &fov);
    R3D_setFieldOfView(fov);
    if (camstate.current)
        target[1] += (float)camstate.current->lookHeight;
    R3D_lookAt(&w->camera, eyeNow, target);
    // In live play the view looks for the +x side and the ends only (the
    // open-play cameras stand on the -x side): a view turned toward -x, a
    // camera sweeping round to its place, gets no stand it faces, and with
    // the sky off the kept page showed an old picture above the pitch.
    if (gamesettings.software && !STADIUM_skyFlag() && w->camera.m[2] < 0.0f)
        GLIMRA_TABLE.clearwindow();
    // 6. Pitch detail by eye height.
    if (w->pitchBank) {
        const int level = eyeNow[1] < 600 ? 0 : eyeNow[1] < 1000 ? 1 : 2;
        if (level < w->pitchBank->levelCount && w->pitchBank->levels[level])
            w->pitchBank->current = w->pitchBank->levels[level];
    }
    // 7, 8. Sky.
    state(2, 1);
    if (gamesettings.skydome && STADIUM_skyFlag() && w->skyDome) {
        state(4, 0);
        state(10, 0);
        w->skyDome->render(&w->camera);
        if (BatchRegistry::skyBank())
            BatchRegistry::flushSky();
    }
    // 9, 10. Stadium.
    R3D_setCamera(w->camera.m, w->camera.t);
    if (!gamesettings.software)
        WORLD_drawStadiumHardware(w);
    else
        WORLD_drawStadiumSoftware(w);
    // 11. Night flares.
    if (night(w)) {
        R3D_setCamera(w->camera.m, w->camera.t);
        state(404, 0);
        state(405, 0);
        WEATHER_drawFlares(w->flareCount, w->flares);
        state(104, 0);
        BatchRegistry::flushTranslucent();
    }
    // 12. Corner flags.
    for (Object3D* f : w->cornerFlags)
        if (f)
            f->render(&w->camera);
    // 13, 14. Goals in front of the players; an eye on a goal line is in front.
    const float halfL = (float)pitchgeom.length / 2;
    const bool behindNear = eyeNow[2] < -halfL, behindFar = eyeNow[2] > halfL;
    state(4, 1);
    state(10, 2);
    if (!behindNear)
        goalFront(w, 0);
    if (!behindFar)
        goalFront(w, 1);
    // 15, 16. The player markers.
    const float dt = w->frameRate > 0 ? 1.0f / w->frameRate : 0.0f;
    state(10, 2);
    state(104, 0);
    if (w->goalStar)
        GOALSTAR_drawMarkers(w->goalStar, &w->camera, dt);
    BatchRegistry::flushKind6();
    // 17 to 21. The players, referee, ball and shadows.
    state(106, 1);
    state(706, 0);
    state(0xDAC8, 1);
    placePeople(w);
    MATCHPLAYERS_draw(&w->players, &w->camera, w->lightCount, reinterpret_cast<const float*>(w->lights));
    BatchRegistry::flushKind4();
    BatchRegistry::flushKind6();
    if (TextureBank* work = BatchRegistry::workBank()) {
        if (work->batchA)
            work->batchA->flush();
        if (work->batchB)
            work->batchB->flush();
    }
    state(0xDAC8, 0);
    BatchRegistry::flushKind6();
    state(706, 1);
    state(4, 1);
    // 22. Goals between the camera and the pitch.
    if (behindNear)
        goalBehind(w, 0);
    if (behindFar)
        goalBehind(w, 1);
    // 23. The pass receiver's arrow.  24. The goal celebration.
    if (w->goalStar && sceneoptions.markers2)
        GOALSTAR_drawArrow(w->goalStar, &w->camera, dt);
    if (w->goalStar) {
        GOALSTAR_update(w->goalStar, &w->camera, dt);
        R3D_setFieldOfView(fov);   // the celebration draws in its own view
    }
    // 25.
    BatchRegistry::flushKind6();
    BatchRegistry::flushTranslucent();
    // 26. Score board.
    state(4, 0);
    if (w->showScoreboard)
        WORLD_drawScoreboard(w);
    state(4, 1);
    // 27, 28. Weather.
    R3D_setOutputStride(32);
    R3D_setCamera(w->camera.m, w->camera.t);
    const uint8_t kind = matchsettings.weather;
    if (kind == 2) {
        state(104, 0);
        WEATHER_updateRain(eyeNow);
        WEATHER_drawRain();
        state(104, 0);
    } else if (kind == 3 || kind == 4) {
        state(104, 0);
        WEATHER_updateSnow(eyeNow);
        WEATHER_drawSnow();
        state(104, 0);
    }
}
