// Choosing scenes: the match's context word, the selection mask of a group
// code and the table query it runs, and the file lists the match session
// loads.
#include <cstdlib>

#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "scene/cutscenes/scene.h"
#include "system/matchset.h"

namespace {

// All the bits below SCTABLE_COREQUERY, so the two masks share none.
constexpr uint32_t MASK_ALL = 0xFFFFF;
constexpr uint32_t MASK_GOAL = 0x2000;

// Score categories of goal scenes.
constexpr uint32_t CAT_BEHIND = 0x10000;
constexpr uint32_t CAT_CLOSE = 0x20000;
constexpr uint32_t CAT_AHEAD = 0x40000;
constexpr uint32_t CAT_RUNAWAY = 0x80000;

bool shootout() { return matchclock.periodKind == PERIOD_SHOOTOUT; }
bool level() { return matchlog.score[0] == matchlog.score[1]; }

// After a goal the match's highlighted player is the scorer.
uint32_t goalmask()
{
    const PlayerRecord* p = matchstate.scorer;
    if (team_playernumber(p) < 0)
        return MASK_GOAL | CAT_CLOSE;
    int t = team_indexof(p);
    // d is the lead of the scorer's team; an own goal turns it into the other team's. -2 to 3
    // counts as close, 4 or 5 as ahead; from 6 on one draw in four gives runaway, and a random
    // number is taken only then.
    int64_t d = (int64_t)matchlog.score[t] - matchlog.score[1 - t];
    if (matchstate.ownGoalPlayer)
        d = -d;
    if (d < -2)
        return MASK_GOAL | CAT_BEHIND | CAT_CLOSE;
    if (d <= 3)
        return MASK_GOAL | CAT_CLOSE;
    if (d <= 5)
        return MASK_GOAL | CAT_AHEAD;
    return (rnd_match() & 3) == 0 ? MASK_GOAL | CAT_RUNAWAY : MASK_GOAL | CAT_AHEAD;
}

uint32_t kindbase()
{
    const MatchSettings& s = matchsettings;
    switch (s.matchtype) {
    case 0:
    case 1:
    case 2:
    case 3:
        return 8;
    case 4:
        return 256;
    case 5:
        switch (s.compfamily) {
        case 0:
            return 64;
        case 1:
            return 32;
        case 2:
            return 128;
        case 3:
            // Cups 0 to 3 add one of the extra bits 0x400, 0x800 or 0x1000 to the family's 0x200,
            // and SCENE_selectGroup splits it off into f3: cup 1 gives 0x600.
            return s.cup == 0 ? 0x1200 : s.cup == 1 ? 0x600 : s.cup == 2 || s.cup == 3 ? 0xA00 : 512;
        default:
            return 0;
        }
    case 6:
        return 16;
    default:
        return 0;
    }
}

}  // namespace

// Built once and kept: changes to the settings or the pitch go unseen until contextBuilt is
// cleared. Exactly one stage bit and one orientation bit join the kind's bits.
uint32_t SCENE_matchContext()
{
    if (scene.contextBuilt)
        return scene.context;
    uint32_t c = kindbase();
    int32_t stage = matchsettings.stagevalue;
    c |= stage == 1 ? 0x4000 : stage == 8 ? 0x2000 : 0x8000;
    const PitchPoint& ref = pitchgeom.endPoint[0];
    c |= std::llabs((int64_t)ref.x) < std::llabs((int64_t)ref.z) ? 2 : 4;
    scene.context = c;
    scene.contextBuilt = 1;
    return c;
}

uint32_t SCENE_groupMask(int code)
{
    switch (code) {
    case SCENE_ALLFILES:
        return MASK_ALL;
    case SCENE_COREFILES:
        return SCTABLE_COREQUERY;
    case 16:
        return SCENE_matchContext() & 8 ? 1 : 2;
    case 32:
        // This can take a random draw, so asking twice for the mask may give two answers.
        return goalmask();
    case 48:
        return 0x60;
    case 64:
        return 0x120;
    case 80:
        // A level score outside a shootout picks detail bit 0x80 instead of 0x40; situation bit
        // 0x10 is in both.
        return !shootout() && level() ? 0x90 : 0x50;
    case 96:
        return !shootout() && level() ? 0x88 : 0x48;
    case 112:
        return 0x14000;
    case 128:
        return 0x18000;
    case 144:
        return 0x44000;
    case 160:
        return 0x48000;
    case 176:
        return 4;
    case 192:
        return 0x800;
    case 208:
        return 0x10400;
    case 224:
        return 0x20400;
    case 240:
        return 0x40400;
    case 256:
        return 0x1040;
    case 272:
        return 0x210;
    case 288:
        return 0x1100;
    default:
        return 0;
    }
}

// Queries the table for a code and, for a situation code, draws one entry into scene.chosen. An
// empty result leaves chosen empty and takes no draw; SCENE_ALLFILES and SCENE_COREFILES leave the
// earlier choice alone.
int SCENE_selectGroup(int code)
{
    uint32_t mask = SCENE_groupMask(code);
    scene.mask = mask;
    uint32_t context = SCENE_matchContext();
    SceneFilter f = {mask & ~SCTABLE_DETAILBITS, mask & SCTABLE_DETAILBITS, context & ~SCTABLE_EXTRABITS,
                     context & SCTABLE_EXTRABITS};
    int all = code == SCENE_ALLFILES;
    SCTABLE_query(&f, all, &scene.list);
    if (code != SCENE_ALLFILES && code != SCENE_COREFILES) {
        scene.rememberedCode = code;
        scene.chosen.count = 0;
        if (scene.list.count > 0) {
            int i = rnd_match() % scene.list.count;
            scene.chosen.count = 1;
            scene.chosen.entries[0] = scene.list.entries[i];
            scene.chosen.tags[0] = scene.list.tags[i];
        }
    }
    return all;
}

// The pointer returned leads into scene itself, so a later selection rewrites what it shows.
// SCENE_LASTLIST and SCENE_CHOSENFILE only read earlier results.
const SceneList* SCENE_chooseFiles(int32_t* code, int request)
{
    const SceneList* list = &scene.list;
    if (request == SCENE_CHOSENFILE)
        list = &scene.chosen;
    else if (request != SCENE_LASTLIST)
        SCENE_selectGroup(request);
    if (code)
        *code = request == SCENE_CHOSENFILE && scene.rememberedCode != 0 ? scene.rememberedCode : scene.code;
    return list;
}
