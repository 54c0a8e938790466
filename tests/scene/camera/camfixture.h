// The camera on a small match: the replay fixture's teams, ball and clock,
// a camera table cleared as at the start of the program, and no session
// (played live) unless a test sets the loop state.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "match/rnd.h"
#include "scene/camera/camera.h"
#include "scene/cutscenes/scenecam.h"
#include "scene/replay/replayfixture.h"
#include "system/scenesvc.h"

namespace camtest {

inline int32_t loopstate = 0;

inline void set3(float* v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

class CameraTest : public rtest::ReplayTest {
protected:
    void SetUp() override
    {
        rtest::ReplayTest::SetUp();
        memset(camrecords, 0, sizeof camrecords);
        camstate = CameraState{};
        scenecamera = SceneCamera{};
        scenestateword = SCENESTATE_IDLE;
        loopstate = 0;
        sceneservices.SessionLoopState = [] { return loopstate; };
        rnd_seed(5);
    }
    void TearDown() override
    {
        CAM_unhookEvents();
        sceneservices.SessionLoopState = nullptr;
        rtest::ReplayTest::TearDown();
    }
    static void load(const std::string& text) { CAM_loadScriptText(text.data(), uint32_t(text.size())); }
    // The match as it is now, as the scene draws it.
    static void capture()
    {
        matchclock.totalTicks += 2;
        REPLAY_recordFrame();
    }
    static int index(const CameraRecord* r) { return int(r - camrecords); }
    struct View {
        float eye[3], look[3], fov;
    };
    static View view()
    {
        View v;
        CAM_getView(v.eye, v.look, &v.fov);
        return v;
    }
    static float length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
};

} // namespace camtest
