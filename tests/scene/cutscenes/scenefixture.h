// The cut-scene tests' fixtures: a cleared match (teams of eleven on the
// standard pitch, the referee at the centre) with the scene player fresh,
// the generated motions and sequence table bound, the scaffold's scene-list
// stand-ins recording, the scene events 45 to 48 heard with the state word
// at each, and helpers that build scene files with the sample data
// generator's writer and play them as the match tick and the players' scene
// states would.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../../tools/mkdata/mkscene.h"
#include "match/matchfixture.h"
#include "actorplays.h"
#include "match/seqbind.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "scaffold.h"
#include "scene/cutscenes/scene.h"
#include "system/scenesvc.h"
#include "testutil.h"

namespace scenetest {

// A file image in 4-aligned memory, as the game's loader hands it over.
struct Image {
    std::vector<uint32_t> words;
    size_t size = 0;
    explicit Image(const std::vector<uint8_t>& bytes) : words((bytes.size() + 3) / 4 + 1), size(bytes.size())
    {
        memcpy(words.data(), bytes.data(), bytes.size());
    }
    void* data() { return words.data(); }
    SceneHeader* header() { return reinterpret_cast<SceneHeader*>(words.data()); }
};

// What the match heard of the scene player.
struct Heard {
    int id;
    uint16_t state;
};
inline std::vector<Heard> heard;
inline std::vector<std::string> cues;

inline void hear(int id) { heard.push_back({id, scenestateword}); }

// Motion numbers of the scene list that the tests' scenes use.
enum { M_STAND = 0, M_RUN = 1, M_CLAP = 2 };

// A small scene: one camera track, one team block of two actor tracks
// (player places 0 and 1), a referee track and a ball track.  Frame 0: the
// camera's eye, fixed point, field of view, target (player 1 of block 0)
// and offset; each actor plays a motion facing 90 degrees; the referee
// heads to (100, 0, 200); the ball is placed at (300, 0, 400) at frame 2.
inline MkScene smallscene(uint32_t id = 32, int lastFrame = 8)
{
    MkScene s;
    s.id = id;
    s.flags = 0x20000;
    s.lastFrame = int16_t(lastFrame);
    s.motions = {"STAND1", "RUN1", "CLAP"};
    s.director = {mkscene_value(19, 0, 1), mkscene_value(19, 1, 30)};
    MkSceneTrack cam;
    cam.events = {mkscene_point(4, 0, 10, 200, 30), mkscene_point(9, 0, 40, 0, 50), mkscene_value(12, 0, 45),
                  mkscene_point(27, 0, 1, 1, 0), mkscene_point(30, 0, 5, 60, 7)};
    s.cameras = {cam};
    MkSceneBlock block{3, {}};
    block.tracks.push_back({0, {mkscene_motion(0, M_CLAP, 90, 3, 5)}});
    block.tracks.push_back({1, {mkscene_motion(0, M_RUN, 90), mkscene_point(6, 1, 500, 0, 600)}});
    s.blocks = {block};
    s.referee.events = {mkscene_motion(0, M_STAND, 0), mkscene_point(4, 0, 100, 0, 200, 6)};
    s.ball.events = {mkscene_point(4, 2, 300, 0, 400)};
    return s;
}

class SceneTest : public MatchTest {
protected:
    SceneServices savedServices{};
    std::vector<std::unique_ptr<Image>> images;

    void SetUp() override
    {
        MatchTest::SetUp();
        savedServices = sceneservices;
        sceneservices = SceneServices{};
        scaffold_scenereset();
        actorplays_clear();
        situationstate = SituationState{};
        situationstate.refMotion.steer = &situationstate.refSteer;
        for (PlayerRecord& p : matchplayers)
            p.motion.steer = &p.steer;
        heard.clear();
        cues.clear();
        for (int id = EVT_SCENESTART; id <= EVT_SCENEEND; ++id)
            evt_addlistener(id, hear);
        ball_reset();
        rnd_seed(5);
        SCENE_init();
        // The sequences the scene plays on its actors start real motions.
        ASSERT_EQ(seqbind::bind(), 1);
    }
    void TearDown() override
    {
        SCENE_init();
        sceneservices = savedServices;
        scaffold_scenereset();
        actorplays_clear();
        situationstate.refMotion.channel = nullptr;
        seqbind::unbind();
    }

    // Registers a built scene (`id` -1: its own); returns the answer.
    int add(const MkScene& s, int32_t id = -1)
    {
        images.push_back(std::make_unique<Image>(mkscene_file(s)));
        return SCENE_register(id, images.back()->data(), images.back()->size);
    }
    SceneHeader* last() { return images.back()->header(); }

    // One match tick as the engine runs it, then the players in their scene
    // states asking for their tracks.
    static void tick()
    {
        SCENE_control();
        if (SCENE_playing())
            SCENE_step(FX_ONE);
        asktracks();
    }
    static void asktracks()
    {
        for (PlayerRecord& p : matchplayers)
            if (team_playernumber(&p) % TEAM_PLAYERS < (int)p.team->playerCount)
                SCENE_actorTrack(&p);
    }
    // Ticks until the player is idle again (at most `limit` ticks); the
    // ticks taken.
    static int playout(int limit = 2000)
    {
        int n = 0;
        asked.assign(MATCH_PLAYERS, false);
        while (n < limit) {
            SCENE_control();
            if (SCENE_playing())
                SCENE_step(FX_ONE);
            for (int i = 0; i < MATCH_PLAYERS; ++i)
                if (!asked[i] && i % TEAM_PLAYERS < (int)matchplayers[i].team->playerCount)
                    asked[i] = SCENE_actorTrack(&matchplayers[i]) != 0;
            ++n;
            if (SCENE_idle())
                break;
        }
        return n;
    }
    static inline std::vector<bool> asked;

    static std::vector<int> ids()
    {
        std::vector<int> v;
        for (const Heard& h : heard)
            v.push_back(h.id);
        return v;
    }
    // Plays on the actor's motion control since the last scaffold reset.
    static std::vector<ActorPlay> playson(const MotionControl* control)
    {
        std::vector<ActorPlay> v;
        for (const ActorPlay& p : actorplays())
            if (p.control == control)
                v.push_back(p);
        return v;
    }
};

}  // namespace scenetest
