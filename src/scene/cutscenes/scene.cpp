// The scene player's lifecycle: situations to group codes, the per-tick
// state machine, starting a scene (file, sides, mirroring, highlighted
// actor, camera track) and the tie decisions of the closing scenes.
#include "scene/cutscenes/scene.h"

#include <cstdlib>
#include <cstring>

#include "database/matchside.h"
#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"
#include "system/scenesvc.h"

namespace {

constexpr uint32_t OPTION_CUTSCENES = 0x800;
constexpr int32_t PERIOD_SPEECH = PERF_TIMEUP | PERF_FULLTIME;   // speech may be committed
constexpr uint32_t OUTCOME_DECIDES = DECIDE_LASTLEAGUEMATCH;
// Foul scenes keep their anchor at least this far inside halfWidth and halfLength, in the units of
// the foul spot.
constexpr int32_t ANCHOR_MARGIN = 576;

bool shootout() { return matchclock.periodKind == PERIOD_SHOOTOUT; }
int favoured() { return matchstate.flags & MSF_SHOOTOUTFAVOURED ? 1 : 0; }
bool shootoutscored() { return (matchstate.flags & MSF_SHOOTOUTSCORED) != 0; }
bool humans(int team) { return (team == 0 || team == 1) && matchteams[team].humanCount > 0; }
// A side word of the match read as a team: anything but 1 plays as home.
int side(int64_t v) { return v == 1 ? 1 : 0; }
// Turns a pointer that team_playernumber gives no number for into null, so that callers can test
// the result and move on to their next candidate.
PlayerRecord* player(PlayerRecord* p) { return team_playernumber(p) >= 0 ? p : nullptr; }
// One of the 22 who is on the pitch: only those ask for a track.
PlayerRecord* onpitch(PlayerRecord* p)
{
    // The number is split into team (n / TEAM_PLAYERS) and index within the team (n %
    // TEAM_PLAYERS). If TEAM_PLAYERS is 11, number 13 is index 2 of team 1 and passes only while
    // that team's playerCount is above 2.
    int n = team_playernumber(p);
    return n >= 0 && (uint32_t)(n % TEAM_PLAYERS) < matchteams[n / TEAM_PLAYERS].playerCount ? p : nullptr;
}
uint32_t outcome(int team) { return matchteamsetup[team].decidingFlags; }

void speech()
{
    if (matchclock.periodFlags & PERIOD_SPEECH)
        svc_call(sceneservices.AEV_speechcommit);
}

// The group code of a situation; -1 none.  Sets the show flag, the period
// index seen and the tie-decision request as the situations ask.
int codefor(int situation)
{
    const MatchClock& c = matchclock;
    // The codes returned here are multiples of 16, because chooseslot and SCENE_start shift them
    // right by four to index scenegroups: 112 is group 7, 272 is group 17.
    switch (situation) {
    case 6:
        return shootoutscored() ? 112 : 128;
    case 10:
        switch (foulrecord.kind) {
        case 0:
            return 208;
        case 1:
            return 224;
        case 2:
            return 240;
        default:
            return -1;
        }
    case 12: {
        int code;
        if (c.periodIndex == 0) {
            code = shootout() ? 176 : 16;
        } else if (c.periodIndex == 1) {
            code = 96;
            // With show at 0 SCENE_startCutScene plays nothing, yet still hands code 96 back to
            // its caller.
            scene.show = c.periodKind == PERIOD_FIRST || c.periodKind == PERIOD_SECOND;
        } else if (c.periodIndex == 4 && shootout() && scene.periodSeen == 1) {
            code = 176;
        } else {
            code = 96;
            scene.show = 0;
        }
        scene.periodSeen = c.periodIndex;
        return code;
    }
    case 13:
        return 32;
    case 14: {
        if (c.periodIndex == 0 && c.periodKind == PERIOD_FIRST)
            return 80;
        // From period 1 on, the kind of the following period decides, so index 3 reads
        // periodschedule[4]. At index 0 or the last index the current kind stands, which keeps the
        // read inside the table.
        int32_t k = c.periodKind;
        if (c.periodIndex != 0 && c.periodIndex >= 0 && c.periodIndex + 1 < MATCH_PERIODS)
            k = periodschedule[c.periodIndex + 1].kind;
        return k == PERIOD_SHOOTOUT ? 176 : 272;
    }
    case 15:
        return 80;
    case 16:
    case 17:
        if (!shootout() && matchsettings.matchtype != MATCHTYPE_SHOOTOUT && matchstate.phase != PHASE_SHOOTOUT)
            return humans(matchstate.result) ? 48 : 64;
        return shootoutscored() ? 144 : 160;
    case 20:
        return 192;
    case 21:
        // Makes sidebyrule use decidedSide instead of the match result. SCENE_decidedSide in the
        // next step stores that side, so it has to run before SCENE_start assigns the team blocks.
        scene.tieRequest = 1;
        return SCENE_decidedSide() ? 256 : 288;
    default:
        return -1;
    }
}

// The team (0 home, 1 away) that plays team block 0 by the block's rule.
int sidebyrule(int rule)
{
    const MatchState& m = matchstate;
    int special = shootout() || matchsettings.matchtype == MATCHTYPE_SHOOTOUT || m.phase == PHASE_SHOOTOUT;
    int restart = side(m.restartTeam);
    int code = scene.code;
    bool periodend = code == 80 || code == 96;
    bool early = (matchsettings.matchtype == 0 || matchsettings.matchtype == 2 || matchsettings.matchtype == 6) &&
                 matchclock.periodIndex == 0;
    // Rules come in opposite pairs (1 and 2, 3 and 4, 5 and 6, 8 and 9, 10 and 11): in the same
    // situation one gives the team the other leaves out. An unknown rule gives home.
    switch (rule) {
    case 1:
        if (special)
            return favoured();
        if (!scene.tieRequest)
            return side(m.result);
        // Code 256 means SCENE_decidedSide returned 1, and block 0 goes to the decided side; with
        // 288 it goes to the opponent. With decidedSide 1 and code 288, rule 1 gives 0 and rule 2
        // gives 1.
        return code == 256 ? side(scene.decidedSide) : 1 - side(scene.decidedSide);
    case 2:
        if (special)
            return 1 - favoured();
        if (!scene.tieRequest)
            return 1 - side(m.result);
        return code != 256 ? side(scene.decidedSide) : 1 - side(scene.decidedSide);
    case 3:
        return !shootout() ? side(team_atend(matchball.position.z)) : favoured();
    case 4:
        return !shootout() ? (team_atend(matchball.position.z) == 0 ? 1 : 0) : 1 - favoured();
    case 5:
        // Rule 5 gives the team that is ahead, with home standing in at a level score: 1-2 gives
        // 1, 0-0 gives 0. Rule 6 uses >= to stay its exact opposite.
        if (periodend)
            return matchlog.score[0] < matchlog.score[1] ? 1 : 0;
        if (early)
            return restart;
        return shootout() || code == 176 ? 1 - restart : 0;
    case 6:
        if (periodend)
            return matchlog.score[0] >= matchlog.score[1] ? 1 : 0;
        if (early)
            return 1 - restart;
        return shootout() || code == 176 ? restart : 1;
    case 8:
    case 10:
        return 1 - restart;
    case 9:
    case 11:
        return restart;
    default:
        return 0;
    }
}

int32_t clampabs(int32_t v, int32_t limit)
{
    // A margin larger than the half pitch would make the limit negative; it then becomes 0 and the
    // result is 0. With limit 100, -250 becomes -100.
    if (limit < 0)
        limit = 0;
    return v > limit ? limit : v < -limit ? -limit : v;
}

// Works out the signs xs and zs and the anchor for the scene about to play. It reads scene.id, so
// SCENE_start must have copied the id from the header first; block0team matters only to groups
// without a case of their own.
void mirror(int block0team)
{
    SceneState& s = scene;
    s.xs = s.zs = 1;
    s.anchor = {0, 0, 0};
    int32_t ballz = matchball.position.z;
    s.ballSide = ballz >= 0;
    // The low four bits are masked off, so all ids of one group are mirrored alike.
    switch (s.id & 0xFF0) {
    case 32:
    case 112:
    case 128:
        if (ballz < 0)
            s.zs = -1;
        break;
    case 16:
    case 80:
    case 96: {
        const PitchPoint& r = pitchgeom.endPoint[0];
        // An end point further out in x than in z decides the x sign alone; otherwise both axes
        // are looked at. The widening to 64 bits keeps the absolute value of the smallest 32-bit
        // number from overflowing.
        if (std::llabs((int64_t)r.x) > std::llabs((int64_t)r.z)) {
            if (r.x > 0)
                s.xs = -1;
        } else {
            if (r.x > 0)
                s.xs = -1;
            if (r.z < 0)
                s.zs = -1;
        }
        break;
    }
    case 208:
    case 224:
    case 240: {
        const PitchPoint& spot = foulrecord.spot;
        if (spot.x < 0)
            s.xs = -1;
        // The x sign follows the foul spot but the z sign follows the end of the fouled player's
        // team. The victim goes through player() before its team is read, and without a valid
        // victim zs stays 1.
        const PlayerRecord* fouled = player(foulrecord.victim);
        if (fouled && fouled->team && fouled->team->end == 1)
            s.zs = -1;
        s.anchor = {clampabs(spot.x, pitchgeom.halfWidth - ANCHOR_MARGIN), spot.y,
                    clampabs(spot.z, pitchgeom.halfLength - ANCHOR_MARGIN)};
        break;
    }
    default:
        if (matchteams[block0team].end == 0)
            s.zs = -1;
        break;
    }
}

// Gives p only when it is a numbered player of a team other than the given one; highlightfor uses
// it to pass over players of the favoured side.
PlayerRecord* notonside(PlayerRecord* p, int team)
{
    return player(p) && team_indexof(p) != team ? p : nullptr;
}

PlayerRecord* highlightfor(uint32_t group)
{
    const MatchBall& b = matchball;
    PlayerRecord* p = nullptr;
    switch (group) {
    case 32:
    case 112:
    case 144:
        // An own goal leaves the scene without a highlighted player.
        p = matchstate.ownGoalPlayer ? nullptr : matchstate.scorer;
        break;
    case 128:
    case 160: {
        int f = favoured();
        // After a miss the highlight is sought on the side that is not favoured: its last kicker,
        // then the ball's owner, then the previous owner. Only when all three fail is the last
        // kicker taken whatever his team.
        p = player(b.lastKickerOfTeam[1 - f]);
        if (!p)
            p = notonside(b.owner, f);
        if (!p)
            p = notonside(b.prevOwner, f);
        if (!p)
            p = b.lastKicker;
        break;
    }
    case 176:
        p = matchstate.shootoutTaker;
        break;
    case 192:
        p = player(b.lastKicker) ? b.lastKicker : player(b.owner) ? b.owner : b.prevOwner;
        break;
    case 208:
    case 224:
    case 240:
        p = foulrecord.victim;
        break;
    default:
        break;
    }
    // The choice is filtered once more here, so a player whose index is beyond his team's
    // playerCount gives no highlight.
    return onpitch(p);
}

int countof(const SceneGroup& g)
{
    // Callers index slots with this count, so it is held within 0..SCENE_SLOTS whatever the group
    // says.
    return g.count < 0 ? 0 : g.count > SCENE_SLOTS ? SCENE_SLOTS : g.count;
}

bool has(const SceneGroup& g, int slot, uint32_t bits)
{
    return g.slots[slot].header && (g.slots[slot].header->flags & bits);
}

// Goal scenes: a file of the score category, turned so that the same file
// seldom plays twice in a row.
int goalslot(SceneGroup& g, int n)
{
    SceneState& s = scene;
    // Too few files to rotate: two give slot 1, one gives slot 0, and none gives -1, which
    // chooseslot reports as no scene.
    if (n < 3)
        return n - 1;
    uint32_t c = s.mask & SCENEF_CATEGORIES;
    uint32_t alt = c == 0x10000 ? 0x20000 : 0x10000;
    // The last two categories each remember their slot. Going from A to B and back to A brings A's
    // old index back, so its rotation goes on; a category that is neither of the two starts from
    // index 0.
    if (c != s.lastCategory) {
        uint32_t oldCategory = s.prevCategory;
        int32_t oldIndex = s.prevCategoryIndex;
        s.prevCategory = s.lastCategory;
        s.prevCategoryIndex = s.lastCategoryIndex;
        s.lastCategory = c;
        s.lastCategoryIndex = oldCategory == c ? oldIndex : 0;
    }
    int32_t r = rnd_match();
    // The search starts one or two slots after the last one used. With n = 5 and last slot 3, an
    // even r starts at 4, while an odd r gives 5 % 5 = 0, which is raised to 1.
    int start = s.lastCategoryIndex == 0 ? r % n : ((r & 1) + s.lastCategoryIndex + 1) % n;
    if (start <= 0)
        start = 1;
    int found = -1, fallback = -1;
    // The scan wraps from n - 1 to 1, so slot 0 is used only when neither category is found. The
    // nth step visits the start slot again, which makes it the fallback if it carries the other
    // category.
    for (int i = 0, k = start; i < n && found < 0; ++i) {
        if (has(g, k, c))
            found = k;
        else if (has(g, k, alt))
            fallback = k;
        if (++k >= n)
            k = 1;
    }
    int slot = found >= 0 ? found : fallback >= 0 ? fallback : 0;
    s.lastCategoryIndex = slot;
    return slot;
}

// Period ends: a file made for a level score or for one side ahead.
int periodendslot(SceneGroup& g, int n, int slot)
{
    // A shoot-out never counts as level, even when the match score is.
    bool level = !shootout() && matchlog.score[0] == matchlog.score[1];
    bool fits = g.slots[slot].header && ((g.slots[slot].header->flags & SCENEF_LEVEL) != 0) == level;
    if (fits || n <= 0)
        return slot;
    uint32_t want = level ? SCENEF_LEVEL : SCENEF_NOTLEVEL;
    // Tries the other slots in turn, slot 0 included, and records the replacement in g.last so
    // that the next draw moves on from it. If none fits, the original slot is kept rather than
    // dropping the scene.
    for (int k = 1; k < n; ++k) {
        int t = (slot + k) % n;
        if (has(g, t, want)) {
            g.last = t;
            return t;
        }
    }
    return slot;
}

int chooseslot()
{
    int code = scene.code;
    int group = code >> 4;
    if (group < 0 || group >= SCENE_GROUPS)
        return -1;
    SceneGroup& g = scenegroups[group];
    int n = countof(g);
    int slot;
    if (code & 0xF) {
        slot = 0;
    } else if (code == 32) {
        slot = goalslot(g, n);
    } else if (n <= 1) {
        slot = 0;
    } else {
        // Draws any slot but the last one. With n = 5 and last = 2 the sum runs over 3..6, giving
        // 3, 4, 0 or 1; 0 is then raised to 1, so slot 1 comes up twice as often. With n = 2 it is
        // slot 1 each time.
        slot = (int)(((int64_t)(rnd_match() % (n - 1)) + g.last + 1) % n);
        if (slot <= 0)
            slot = 1;
        g.last = slot;
    }
    if (slot < 0 || slot >= SCENE_SLOTS || !g.slots[slot].header)
        return -1;
    if (code == 80 || code == 96)
        slot = periodendslot(g, n, slot);
    return slot;
}

}  // namespace

// Clears what belongs to one scene. The file, baseSequence, show, periodSeen and the goal category
// memory are left alone; SCENE_init clears those for a new match.
void SCENE_reset()
{
    SceneState& s = scene;
    s.teamBlock[0] = s.teamBlock[1] = SCENE_NOBLOCK;
    s.id = 0;
    s.code = 0;
    s.directorSlot = 0;
    s.directorSet = 0;
    s.ended = 1;
    s.frame = s.lastFrame = 0;
    s.tracksToEnd = s.tracksEnded = s.actors = s.processed = 0;
    s.xs = s.zs = 1;
    s.anchor = {0, 0, 0};
    s.directorCursor = s.cameraCursor = s.refereeCursor = s.ballCursor = 0;
    s.chunkBoundary = s.accumulator = 0;
    s.mask = 0;
    s.tieRequest = 0;
    s.decidedSide = 0;
    s.chosen.count = 0;
    s.highlight = nullptr;
    s.camera = nullptr;
    memset(s.actorTable, 0, sizeof s.actorTable);
    s.started = s.endFired = s.refereeActive = 0;
    scenecamera = SceneCamera{};
}

void SCENE_init()
{
    memset(&scene, 0, sizeof scene);
    // After the memset this would be 0, which SCENE_control would take for a sequence list to
    // remove; -1 stands for none.
    scene.baseSequence = -1;
    scenestateword = SCENESTATE_IDLE;
    SCENE_reset();
    scene_cleargroups();
    // A table left by an earlier match must not draw in this one.
    SCTABLE_clear();
    scene.lastCategory = 0x20000;
    scene.prevCategory = 0x10000;
}

int SCENE_startCutScene(int situation)
{
    SceneState& s = scene;
    s.file = {};
    s.baseSequence = -1;
    SCENE_reset();
    s.ended = 1;
    // Has to be set before codefor, which may clear it for situation 12.
    s.show = 1;
    // Situations 10, 13 and 21 play even with the cut scene option off. Both teams need at least
    // six players in every case.
    bool allowed = ((matchsettings.optionbits & OPTION_CUTSCENES) || situation == 10 || situation == 13 ||
                    situation == 21) &&
                   matchteams[0].playerCount > 5 && matchteams[1].playerCount > 5 && situation >= 6 &&
                   situation <= 21;
    int code = allowed ? codefor(situation) : -1;
    if (code > 0 && s.show) {
        SCENE_selectGroup(code);
        s.code = (uint16_t)code;
        s.started = 1;
        scenestateword = SCENESTATE_CHOOSING;
        evt_fire(EVT_SCENECHOSEN);
        return code;
    }
    // Nothing will play, but start and end are still fired as a pair, and the ENDING state lets
    // SCENE_control run its usual closing step on the next call.
    evt_fire(EVT_SCENESTART);
    evt_fire(EVT_SCENEEND);
    s.endFired = 1;
    s.ended = 1;
    scenestateword = SCENESTATE_ENDING;
    return situation == 12 && code > 0 ? code : -1;
}

int SCENE_start()
{
    SceneState& s = scene;
    int slot = chooseslot();
    if (slot < 0)
        return -1;
    const SceneGroup& g = scenegroups[s.code >> 4];
    s.file = g.slots[slot];
    SceneHeader* h = s.file.header;
    s.ended = 0;
    evt_fire(EVT_SCENESTART);
    s.baseSequence = -1;
    // A file without motion names goes on with baseSequence at -1. If names are listed but cannot
    // be reached or added, the start fails.
    if (h->nameCount > 0) {
        auto* names = static_cast<SceneMotionName*>(scene_at(s.file, h->names, sizeof(SceneMotionName), h->nameCount));
        s.baseSequence = names ? seq_addlist(names, h->nameCount) : -1;
        if (s.baseSequence == -1)
            return -1;
    }
    s.id = h->id;
    s.tracksToEnd = (uint16_t)h->actorTracks;
    s.tracksEnded = 0;
    s.processed = 0;
    s.frame = 0;
    s.lastFrame = h->lastFrame;
    s.endFired = 0;
    const SceneTrack* referee = scene_refereetrack(s.file);
    s.refereeActive = referee && referee->eventCount > 0;
    s.actors = 0;
    if (s.refereeActive) {
        s.tracksToEnd++;
        s.actors = 1;
        s.refereeCursor = referee->first;
    }
    const SceneTrack* ball = scene_balltrack(s.file);
    s.ballCursor = ball && ball->eventCount > 0 ? ball->first : 0;
    s.directorCursor = h->events;

    // The teams' blocks.  Only as many tracks as a team has players can be
    // given out, so that is what a frame waits for.
    const SceneTeamBlock* block0 = scene_teamblock(s.file, 0);
    // Block 0's rule fixes both teams, since block 1 takes the other one. Without a block 0 the
    // rule is 0 and home plays it; a team given no block keeps SCENE_NOBLOCK from the reset.
    int t0 = sidebyrule(block0 ? block0->sideRule : 0);
    for (int b = 0; b < h->teamBlocks; ++b) {
        int team = b == 0 ? t0 : 1 - t0;
        const SceneTeamBlock* block = scene_teamblock(s.file, b);
        s.teamBlock[team] = (uint16_t)b;
        uint32_t players = matchteams[team].playerCount;
        // Adds the smaller of players and tracks: a team of 9 with an 11-track block counts 9.
        // Counting 11 would have the frame wait for two actors that never come.
        s.actors = (uint16_t)(s.actors + (block ? (players < block->trackCount ? players : block->trackCount) : 0));
    }
    mirror(t0);
    s.highlight = highlightfor(s.id & 0xFF0);
    s.camera = scene_cameratrack(s.file, rnd_match() % h->cameraTracks);
    s.cameraCursor = s.camera ? s.camera->first : 0;
    if (s.camera)
        s.camera->cursor = s.camera->first;
    return 3;
}

// Steps the scene state: CHOOSING leads to PLAYING, or to ENDING if the start fails, and ENDING
// leads to IDLE. PLAYING is left untouched here.
void SCENE_control()
{
    SceneState& s = scene;
    if (scenestateword == SCENESTATE_CHOOSING) {
        // Holds the start back for as long as the chosen event is still reported by the poll.
        if (evt_poll(EVT_SCENECHOSEN))
            return;
        speech();
        if (SCENE_start() != 3) {
            // Nothing runs: the scene is over as well as ending.
            s.ended = 1;
            scenestateword = SCENESTATE_ENDING;
            s.endFired = 1;
            evt_fire(EVT_SCENEEND);
            return;
        }
        if (matchball.owner)
            ball_clearowner(matchball.owner);
        scenestateword = SCENESTATE_PLAYING;
        s.chunkBoundary = SCENE_CHUNK;
        s.accumulator = 0;
    } else if (scenestateword == SCENESTATE_ENDING) {
        // A situation turned away by the option goes straight to ENDING without passing through
        // CHOOSING, so its speech is committed here instead.
        if (!(matchsettings.optionbits & OPTION_CUTSCENES))
            speech();
        if (s.file.header && s.file.header->nameCount > 0 && s.baseSequence != -1)
            seq_removelist(s.baseSequence);
        s.baseSequence = -1;
        scenestateword = SCENESTATE_IDLE;
        evt_fire(EVT_SCENEIDLE);
        s.tieRequest = 0;
    }
}

int SCENE_checkDecided()
{
    const MatchSettings& m = matchsettings;
    bool h0 = humans(0), h1 = humans(1);
    if (!h0 && !h1)
        return 0;
    int32_t k = m.compfamily;
    if (m.matchtype == 5) {
        if ((k == 0 || k == 2) && ((h0 && (outcome(0) & OUTCOME_DECIDES)) || (h1 && (outcome(1) & OUTCOME_DECIDES))))
            return 1;
        // Families 1 and 3 go on to the same tests as match type 4; families 0 and 2 can only
        // count through the last league match above.
        if (k != 1 && k != 3)
            return 0;
    } else if (m.matchtype != 4) {
        return 0;
    }
    if (m.drawrule == 0)
        return 0;
    int32_t w = matchstate.result;
    // At stage 8 a human side that won the match or the final result counts at once. Stages 6 and
    // 7 skip that and reach the last test, and lower stages never count.
    if (m.stagevalue == 8) {
        int f = ref_finalresult();
        if ((h0 && (w == 0 || f == 0)) || (h1 && (w == 1 || f == 1)))
            return 1;
    } else if (m.stagevalue < 6) {
        return 0;
    }
    if (h0 == h1)
        return 0;
    // Exactly one side is human here, and it counts unless it won: with only away human, result 0
    // gives 1 and result 1 gives 0. A draw also gives 1.
    return w != (h0 ? 0 : 1) ? 1 : 0;
}

// Returns 1 when the decided side got what it needed and 0 when it did not, and leaves that side
// in scene.decidedSide for sidebyrule. Home is tested first, so it is preferred when both sides
// qualify.
int SCENE_decidedSide()
{
    const MatchSettings& m = matchsettings;
    bool h0 = humans(0), h1 = humans(1);
    int32_t w = matchstate.result;
    int result;
    int decided;
    if (m.decideoverride) {
        decided = 0;
        result = m.decidevalue != 0;
    } else if (m.matchtype == 5 && m.compfamily == 2) {
        uint32_t g0 = outcome(0), g1 = outcome(1);
        bool level = !shootout() && matchlog.score[0] == matchlog.score[1];
        if (h0 && (g0 & OUTCOME_DECIDES) &&
            ((w == 0 && (g0 & DECIDE_TITLEWIN)) || (w == 1 && (g0 & DECIDE_TITLELOSS)) ||
             (level && (g0 & DECIDE_TITLEDRAW)))) {
            decided = 0;
            result = 1;
        } else if (h1 && (g1 & OUTCOME_DECIDES)) {
            if ((w == 1 && (g1 & DECIDE_TITLEWIN)) || (w == 0 && (g1 & DECIDE_TITLELOSS)) ||
                (level && (g1 & DECIDE_TITLEDRAW))) {
                decided = 1;
                result = 1;
            } else {
                // Neither human side took the title. Home is named if it is human and its match
                // was deciding, otherwise away.
                decided = !h0 ? 1 : (g0 & OUTCOME_DECIDES) ? 0 : 1;
                result = 0;
            }
        } else if (h0 && (g0 & OUTCOME_DECIDES)) {
            decided = 0;
            result = 0;
        } else {
            decided = 1;
            result = 0;
        }
    } else {
        int32_t d = m.stagevalue != 8 ? w : ref_finalresult();
        if (h0 && d == 0) {
            decided = 0;
            result = 1;
        } else if (h1 && d == 1) {
            decided = 1;
            result = 1;
        } else {
            // No human side won, so the human one is named as the loser; with two human sides that
            // is home.
            decided = h0 ? 0 : 1;
            result = 0;
        }
    }
    scene.decidedSide = decided;
    return result;
}

int SCENE_skipwait() { return matchstate.flags & MSF_SKIPWAITREQUEST ? 1 : 0; }
