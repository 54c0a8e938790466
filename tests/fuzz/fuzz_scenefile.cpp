// Scene files from arbitrary bytes: unregistered and registered; a file
// that registers is started in its group and played through all its frames
// over a fixture match (teams of eleven, the referee, the ball), with the
// players asking for their tracks as their scene states do, then released
// and unregistered.  The sequence calls are the scaffold's, which only
// record.  The input is copied to a block of exactly its size, so any read
// past the file is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"
#include "scaffold.h"
#include "scene/cutscenes/scene.h"
#include "system/matchset.h"

namespace {

void fixture(uint8_t knobs)
{
    static bool ready = [] {
        pitch_init(2);
        stat_init();
        for (int t = 0; t < 2; t++) {
            TeamRecord& team = matchteams[t];
            team.index = (uint32_t)t;
            team.opponent = &matchteams[1 - t];
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
                p.index = (uint32_t)i;
                p.slot = p.roleSlot = (uint32_t)i;
                p.team = &team;
                p.ratings = &matchlog.teams[t].ratings[i];
                p.motion.steer = &p.steer;
                team.players[i] = &p;
            }
        }
        situationstate.refMotion.steer = &situationstate.refSteer;
        return true;
    }();
    (void)ready;
    evt_reset();
    ball_reset();
    matchstate = MatchState{};
    matchsettings = MatchSettings{};
    matchsettings.optionbits = 0x800;
    for (int t = 0; t < 2; t++) {
        matchteams[t].end = (uint32_t)(t ^ (knobs & 1));
        matchteams[t].playerCount = knobs & 2 ? 6 + t : TEAM_PLAYERS;
        matchteams[t].humanCount = (knobs >> (2 + t)) & 1;
    }
    for (int i = 0; i < MATCH_PLAYERS; i++) {
        matchplayers[i].steer.x = 90 * (i % TEAM_PLAYERS) - 450;
        matchplayers[i].steer.z = i < TEAM_PLAYERS ? -200 : 200;
    }
    matchball.position = {knobs & 16 ? -300 : 300, 0, knobs & 32 ? -2500 : 2500};
    pitchgeom.endPoint[0] = knobs & 64 ? PitchPoint{2364, 0, 0} : PitchPoint{-2364, 0, -5000};
    foulrecord = FoulRecord{};
    foulrecord.spot = {knobs & 16 ? -5000 : 700, 0, knobs & 32 ? 900 : -5000};
    foulrecord.victim = &matchplayers[5];
    foulrecord.offender = &matchplayers[15];
    matchstate.scorer = &matchplayers[knobs & 128 ? 0 : 20];
    matchstate.restartTeam = knobs >> 7;
    matchclock.periodKind = knobs & 8 ? PERIOD_SHOOTOUT : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t* file = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!file)
        return 0;
    memcpy(file, data, size);
    uint8_t knobs = size > 8 ? data[8] : 0;
    fixture(knobs);
    scaffold_scenereset();
    SCENE_init();
    if (SCENE_unregister(-1, file, size) == 1)
        abort();
    if (SCENE_register(-1, file, size) == 2) {
        const SceneHeader* h = reinterpret_cast<const SceneHeader*>(file);
        // Start the group the file went into, as a situation would.
        SCENE_reset();
        scene.code = (uint16_t)(h->id & 0xFFF);
        scene.mask = 0xF0000;
        scene.started = 1;
        scenestateword = SCENESTATE_CHOOSING;
        bool asked[MATCH_PLAYERS] = {};
        for (int tick = 0; tick < 4000 && !SCENE_idle(); ++tick) {
            SCENE_control();
            if (SCENE_playing())
                SCENE_step((tick & 1) ? 64 << 16 : 0x18000);
            if (tick == 3000)
                matchstate.flags |= MSF_SKIPWAITREQUEST;
            for (int i = 0; i < MATCH_PLAYERS; i++)
                if (!asked[i] && i % TEAM_PLAYERS < (int)matchteams[i / TEAM_PLAYERS].playerCount)
                    asked[i] = SCENE_actorTrack(&matchplayers[i]) != 0;
            if (tick == 1)
                SCENE_restartReferee();
        }
        SCENE_control();
        if (!SCENE_idle() || scaffold_listsheld() != 0)
            abort();
        SCENE_startCutScene(13);
        SCENE_control();
        SCENE_abort();
        if (SCENE_unregister(-1, file, size) != 1)
            abort();
    }
    SCENE_init();
    free(file);
    return 0;
}
