// Playing a scene: the actors' tracks, the scene clock in chunks of 4 ticks,
// one frame a chunk, and the director, camera, actor and ball events.
#include <cstdlib>

#include "match/ball.h"
#include "match/evt.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/ref.h"
#include "match/seq.h"
#include "match/team.h"
#include "scene/cutscenes/scene.h"
#include "system/scenesvc.h"

namespace {

SceneState& S = scene;

bool playing() { return S.file.header != nullptr; }

PitchPoint mapped(const SceneEvent* e)
{
    // xs and zs flip the event's x and z before the anchor is added. With xs at -1, a at 100 and
    // anchor.x at 500 the result is x = 400.
    return {fx_wrapadd(e->a * S.xs, S.anchor.x), fx_wrapadd(e->b, S.anchor.y), fx_wrapadd(e->c * S.zs, S.anchor.z)};
}

const PitchPoint* refereeposition() { return loco_pos(&situationstate.refSteer); }

void fireend()
{
    if (!S.endFired) {
        S.endFired = 1;
        evt_fire(EVT_SCENEEND);
    }
}

// Plays the events of the current frame from `cursor` (an offset) up to
// `end`; each is handed to `play`.
template <class Play>
void playframe(uint32_t& cursor, uint32_t end, Play play)
{
    while (cursor < end) {
        const SceneEvent* e = scene_event(S.file, cursor);
        // Events have to be stored in frame order: the first one of another frame stops the loop,
        // and one whose frame has already gone by would block the cursor. With frames 3, 3, 5 and
        // S.frame at 3, two events are played and the cursor waits on the third.
        if (!e || e->frame != S.frame)
            return;
        cursor += sizeof(SceneEvent);
        play(e);
    }
}

uint32_t trackend(const SceneTrack* t)
{
    // A missing track ends at offset 0, which no cursor is below, so playframe plays nothing; a
    // negative count puts the end at the track's start.
    return t ? t->first + (uint32_t)sizeof(SceneEvent) * (uint32_t)(t->eventCount > 0 ? t->eventCount : 0) : 0;
}

void cue(int32_t value)
{
    const SceneServices& a = sceneservices;
    void (*entry)() = nullptr;
    switch (value) {
    case 1:
    case 17:
        entry = a.AEV_scenecue01;
        break;
    case 2:
        entry = a.AEV_scenecue02;
        break;
    case 3:
        entry = a.AEV_scenecue03;
        break;
    case 4:
        entry = a.AEV_scenecue04;
        break;
    case 5:
        entry = a.AEV_scenecue05;
        break;
    case 9:
        entry = a.AEV_scenecue09;
        break;
    case 10:
        entry = a.AEV_scenecue10;
        break;
    case 11:
        entry = a.AEV_scenecue11;
        break;
    case 12:
        entry = a.AEV_scenecue12;
        break;
    case 13:
        entry = a.AEV_scenecue13;
        break;
    case 14:
        entry = a.AEV_scenecue14;
        break;
    case 15:
        entry = a.AEV_scenecue15;
        break;
    case 16:
        entry = a.AEV_scenecue16;
        break;
    case 18:
        entry = a.AEV_scenecue18;
        break;
    case 19:
        entry = a.AEV_scenecue19;
        break;
    case 20:
        entry = a.AEV_scenecue20;
        break;
    case 21:
        entry = a.AEV_scenecue21;
        break;
    case 22:
        entry = a.AEV_scenecue22;
        break;
    case 26:
    case 27:
    case 28:
    case 29:
        entry = a.AEV_scenecue26;
        break;
    case 30:
        entry = a.AEV_foulcomment;
        break;
    default:
        break;
    }
    svc_call(entry);
}

// Camera event 27: the player of the team that plays block a - 1 whose
// track was written for player number b, else the referee.
const PitchPoint* targetplayer(int a, int b)
{
    if (a == 0)
        return refereeposition();
    // a is a block number plus one, 0 being kept for the referee. With a = 2, team 0 is meant if
    // it plays block 1, otherwise team 1.
    int team = S.teamBlock[0] == a - 1 ? 0 : 1;
    if (b >= (int32_t)matchteams[team].playerCount)
        return refereeposition();
    for (int i = 0; i < TEAM_PLAYERS; ++i) {
        // Players may have swapped tracks in SCENE_actorTrack, so the search goes by the number in
        // the track and not by the place in the team.
        const SceneActor& actor = S.actorTable[team * TEAM_PLAYERS + i];
        if (actor.player && actor.track && actor.track->playerNumber == b)
            return loco_pos(&actor.player->steer);
    }
    return refereeposition();
}

MotionControl* controlof(SceneActor* actor)
{
    // A null actor stands for the referee, here and in SCENE_endTrack and SCENE_actorEvent. A
    // non-null one must still have its player.
    return actor ? &actor->player->motion : &situationstate.refMotion;
}

void stand(MotionControl* control)
{
    seq_play(control, SCENE_STANDING, nullptr, (int16_t)control->startHeading);
    control->bodyScaleOn = 1;
}

}  // namespace

// Gives a player his track for the scene. 0 means the scene is still being chosen, -1 that there
// is no track for him, 1 that he is now an actor.
int SCENE_actorTrack(PlayerRecord* player)
{
    if (scenestateword == SCENESTATE_CHOOSING)
        return 0;
    int n = team_playernumber(player);
    if (scenestateword != SCENESTATE_PLAYING || !playing() || n < 0)
        return -1;
    int side = n / TEAM_PLAYERS, index = n % TEAM_PLAYERS;
    if (S.teamBlock[side] == SCENE_NOBLOCK)
        return -1;
    const SceneTeamBlock* block = scene_teamblock(S.file, S.teamBlock[side]);
    // The highlighted actor takes track 1 of its block, swapping with the
    // player at place 1; in a foul scene the offender does the same in his.
    PlayerRecord* first = S.highlight && team_indexof(S.highlight) == side ? S.highlight : nullptr;
    PlayerRecord* offender = foulrecord.offender;
    int o = team_playernumber(offender);
    // The offender is used only if the highlighted player is not on this side. His place must lie
    // within the side's player count, because the swap hands it to the player at place 1 as a
    // track number.
    if (!first && (S.id == 208 || S.id == 224 || S.id == 240) && o >= 0 && o / TEAM_PLAYERS == side &&
        (uint32_t)(o % TEAM_PLAYERS) < matchteams[side].playerCount)
        first = offender;
    int t = index;
    if (first) {
        // With the chosen player at place 7, he gets track 1, the player at place 1 gets track 7,
        // and the others keep the track of their own place.
        int placed = team_playernumber(first) % TEAM_PLAYERS;
        if (player == first)
            t = 1;
        else if (index == 1)
            t = placed;
    }
    SceneActor& actor = S.actorTable[n];
    SceneTrack* track = scene_actortrack(S.file, block, t);
    if (!track) {
        actor.track = nullptr;
        return -1;
    }
    actor = {0, player, track};
    track->cursor = track->first;
    seq_playonactor(&player->motion, SCENE_STANDING, (int16_t)player->motion.startHeading, 0, 0, 0);
    player->motion.turnPerStep = 0;
    player->motion.pendingSpeed = FX_ONE;
    // The first player to get a track becomes the director: his turn in SCENE_runActor also plays
    // the cue, camera, referee and ball events, which therefore run once a frame.
    if (!S.directorSet) {
        S.directorSlot = (uint16_t)n;
        S.directorSet = 1;
    }
    return 1;
}

int SCENE_restartReferee()
{
    if (scenestateword == SCENESTATE_CHOOSING)
        return 0;
    const SceneTrack* referee = playing() ? scene_refereetrack(S.file) : nullptr;
    if (!referee || referee->eventCount <= 0 || scenestateword != SCENESTATE_PLAYING)
        return -1;
    S.refereeCursor = referee->first;
    MotionControl& m = situationstate.refMotion;
    seq_playonactor(&m, SCENE_STANDING, (int16_t)m.startHeading, 0, 0, 0);
    m.turnPerStep = 0;
    m.pendingSpeed = FX_ONE;
    return 1;
}

// Runs one frame at each chunk boundary that dt reaches and gives the remainder to the sequence
// clock alone. In ticks, with the accumulator at 10, the boundary at 12 and dt at 7: the clock
// moves 2 and a frame runs, then 4 and another frame, then 1. A negative dt counts as 0.
void SCENE_step(Fixed dt)
{
    int64_t t = S.accumulator + (dt > 0 ? dt : 0);
    while (t >= S.chunkBoundary) {
        seq_advanceclock((Fixed)(S.chunkBoundary - S.accumulator));
        S.accumulator = S.chunkBoundary;
        matchstate.tickPlayer = nullptr;
        seq_advanceactor(&situationstate.refMotion, &situationstate.refSteer);
        team_resetsteering(&matchteams[0]);
        team_resetsteering(&matchteams[1]);
        // The player is tested slot by slot because an earlier actor's turn can abort the scene
        // and empty the rest of the table.
        for (SceneActor& actor : S.actorTable)
            if (actor.player)
                SCENE_runActor(actor.player);
        S.chunkBoundary += SCENE_CHUNK;
    }
    if (t > S.accumulator)
        seq_advanceclock((Fixed)(t - S.accumulator));
    S.accumulator = t;
}

void SCENE_runActor(PlayerRecord* player)
{
    int n = team_playernumber(player);
    if (n < 0)
        return;
    SceneActor* actor = &S.actorTable[n];
    if (!actor->track || actor->player != player)
        return;
    if (!playing()) {
        SCENE_abort();
        return;
    }
    bool director = S.directorSet && S.directorSlot == n;
    if (matchstate.flags & MSF_SKIPWAITREQUEST) {
        SCENE_endTrack(actor);
        if (director) {
            if (S.frame < S.lastFrame)
                fireend();
            if (S.refereeActive) {
                S.refereeActive = 0;
                SCENE_endTrack(nullptr);
            }
        }
        return;
    }
    if (director) {
        const SceneHeader* h = S.file.header;
        // The end event goes out two frames early: with lastFrame at 100 it fires at frame 98.
        if (S.frame == S.lastFrame - 2)
            fireend();
        playframe(S.directorCursor, h->events + (uint32_t)sizeof(SceneEvent) * (uint32_t)h->directorEvents,
                  [](const SceneEvent* e) {
                      if (e->kind == 19)
                          cue(scene_value(e));
                  });
        playframe(S.cameraCursor, trackend(S.camera), SCENE_cameraEvent);
        if (S.refereeActive) {
            playframe(S.refereeCursor, trackend(scene_refereetrack(S.file)),
                      [](const SceneEvent* e) { SCENE_actorEvent(nullptr, e); });
            if (S.frame == S.lastFrame) {
                S.refereeActive = 0;
                SCENE_endTrack(nullptr);
            } else {
                // The referee counts as one more track of the frame. No check follows here, since
                // the director's own count and SCENE_nextFrame come later in the same turn.
                S.processed++;
            }
        }
        playframe(S.ballCursor, trackend(scene_balltrack(S.file)), SCENE_ballEvent);
    }
    if (S.ended || actor->player != player)
        return;
    playframe(actor->track->cursor, trackend(actor->track), [actor](const SceneEvent* e) {
        actor->played++;
        SCENE_actorEvent(actor, e);
    });
    // Events of the last frame are played before the track ends. The frame number does not advance
    // from here, so a frame beyond the last is outside the normal course and aborts the scene.
    if (S.frame == S.lastFrame) {
        SCENE_endTrack(actor);
    } else if (S.frame > S.lastFrame) {
        SCENE_abort();
    } else {
        S.processed++;
        SCENE_nextFrame();
    }
}

// processed restarts at tracksEnded because finished tracks get no more turns but still count
// toward the total. With 5 tracks and 2 ended it starts at 2, and the third running track brings
// it to 5 and moves the frame on.
void SCENE_nextFrame()
{
    if (S.processed == S.tracksToEnd || S.processed == S.actors) {
        S.processed = S.tracksEnded;
        S.frame++;
    }
}

void SCENE_endTrack(SceneActor* actor)
{
    if (!playing() || S.ended) {
        S.ended = 1;
        scenestateword = SCENESTATE_ENDING;
        return;
    }
    // Must come before the slot is emptied, since the motion control is found through the slot's
    // player.
    stand(controlof(actor));
    if (actor)
        *actor = {};
    S.tracksEnded++;
    if (S.tracksEnded == S.tracksToEnd || S.tracksEnded == S.actors) {
        S.ended = 1;
        scenestateword = SCENESTATE_ENDING;
    }
}

void SCENE_releaseActors()
{
    for (SceneActor& actor : S.actorTable) {
        if (actor.player)
            stand(&actor.player->motion);
        actor = {};
    }
    const SceneTrack* referee = playing() ? scene_refereetrack(S.file) : nullptr;
    if (referee && referee->eventCount > 0)
        stand(&situationstate.refMotion);
}

void SCENE_abort()
{
    SCENE_releaseActors();
    S.ended = 1;
    scenestateword = SCENESTATE_ENDING;
}

void SCENE_cameraEvent(const SceneEvent* e)
{
    SceneCamera& k = scenecamera;
    switch (e->kind) {
    case 4:
    case 5:
    case 11:
        k.eye = mapped(e);
        k.flags |= SCENECAM_ACTIVE;
        break;
    case 9:
    case 10:
        k.flags |= SCENECAM_ACTIVE;
        if (e->duration == 0) {
            k.fixedPoint = mapped(e);
            k.offset = {0, 0, 0};
        }
        break;
    case 12:
    case 13:
        k.flags |= SCENECAM_ACTIVE;
        // Degrees become units of 65536 a turn, with 180 added to round: 45 gives 8192. The
        // product is 64 bits wide because 32 would overflow from 32768 degrees on.
        if (e->duration == 0)
            k.fov = (Fixed)(((int64_t)scene_value(e) * 65536 + 180) / 360);
        break;
    case 27:
        k.target = targetplayer(e->a, e->b);
        break;
    case 28:
        k.fixedPoint = mapped(e);
        k.target = &k.fixedPoint;
        break;
    case 30:
        // An offset is a difference, so it is flipped like a position but gets no anchor.
        k.offset = {e->a * S.xs, e->b, e->c * S.zs};
        if (!k.target)
            k.target = &k.fixedPoint;
        break;
    default:
        break;
    }
}

void SCENE_actorEvent(SceneActor* actor, const SceneEvent* e)
{
    if (actor && !actor->player)
        return;
    PlayerRecord* p = actor ? actor->player : nullptr;
    MotionControl* m = controlof(actor);
    SteeringBlock* steer = p ? &p->steer : &situationstate.refSteer;
    switch (e->kind) {
    case 1: {
        int sequence = (uint16_t)e->b + (S.baseSequence != -1 ? S.baseSequence : 0);
        int32_t degrees = (uint16_t)e->a;
        // A flip in x turns d into 360 - d, one in z into 180 - d, with 540 instead of 180 from
        // 181 on so that the result is not negative. Both together make a half turn: 90 becomes
        // 270, then 540 - 270 = 270, which is heading 768 of 1024.
        if (S.xs < 0)
            degrees = 360 - degrees;
        if (S.zs < 0)
            degrees = (degrees < 181 ? 180 : 540) - degrees;
        int heading = (degrees * 1024 + 180) / 360;
        // One flipped axis reverses left and right and needs the mirrored sequence; two flips are
        // only a rotation.
        int mirrored = (S.xs < 0) != (S.zs < 0);
        // c packs two bytes: 0x0A08 gives a blend of 16, twice the low byte, and parameter 10.
        int blend = (uint8_t)(e->c & 0xFF) * 2;
        int parameter = (uint8_t)((uint16_t)e->c >> 8);
        seq_playonactor(m, sequence, heading, blend, parameter, mirrored);
        break;
    }
    case 2: {
        int64_t v = (int64_t)scene_value(e) * S.zs;
        uint32_t group = S.id & 0xFF0;
        if (group == 16 || group == 96 || group == 176)
            v *= S.xs;
        // Rounding the magnitude and restoring the sign afterwards gives both directions the same
        // rate: 90 gives 256 and -90 gives -256, where rounding -90 directly would give -255.
        int64_t r = (std::llabs(v) * 1024 + 180) / 360;
        m->turnPerStep = (int16_t)(v < 0 ? -r : r);
        break;
    }
    case 3:
        m->pendingSpeed = scene_value(e);
        break;
    case 4:
    case 5: {
        PitchPoint to = mapped(e);
        // With a duration the actor heads for the point; without one, and for kind 6 in either
        // case, he is put there at once.
        if (e->duration != 0)
            loco_headto(steer, &to);
        else
            loco_setpos(steer, &to);
        break;
    }
    case 6: {
        PitchPoint to = mapped(e);
        loco_setpos(steer, &to);
        break;
    }
    case 22:
        m->rootLift = e->a;
        break;
    case 23:
        if (p) {
            ball_setowner(p, e->a);
            // He becomes the dribbler only if the ball really took him as its owner.
            if (matchball.owner == p)
                matchball.dribbler = p;
        }
        break;
    case 24:
        if (p) {
            if (matchball.dribbler == p)
                matchball.dribbler = nullptr;
            ball_clearowner(p);
        }
        break;
    case 29:
        m->seqFlags = (uint8_t)((m->seqFlags & ~1u) | (scene_value(e) & 1));
        break;
    default:
        break;
    }
}

void SCENE_ballEvent(const SceneEvent* e)
{
    PitchPoint to = mapped(e);
    switch (e->kind) {
    case 4:
        ball_place(&to, 0, 0);
        break;
    case 31:
        // A frame is a chunk of 4 ticks, so a duration of 10 is passed on as 40.
        ball_launcharc(nullptr, &to, e->duration * 4, 0, 0);
        break;
    case 32:
        ball_launchat(nullptr, &to, e->duration * 4, 0);
        break;
    default:
        break;
    }
}
