// The engine's records, the end-of-match summary and the state hash.
#include "match/match.h"
#include "match/pst.h"
#include "match/pstreceive.h"
#include "match/pstrestart.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "database/matchside.h"
#include "match/ball.h"
#include "match/cmd.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/kick.h"
#include "match/mo.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/keeper.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/ref.h"
#include "match/squad.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/setp.h"
#include "match/stat.h"
#include "match/team.h"

// Holds the match-wide records, turns the logged result into award points and folds the running
// match into one 64-bit number. match_statehash starts a MatchHash and hands it through the
// helpers in a fixed order; they extend the same running value, so the order of calls and fields
// is part of the result. Plain records go in as raw bytes, while records with pointers go in field
// by field, a pointer being replaced by an index, a code or a set flag. Two runs in the same state
// can thus agree although their addresses differ. match_summarise stands apart and works from the
// logged scores and ratings, but the summary it writes is hashed too.
MatchState matchstate;
MatchClock matchclock;
PeriodEntry periodschedule[MATCH_PERIODS];
TimeSliceQueue slicequeue;
OnBallDecision onballdecision;
int32_t pstchallenges[2][TEAM_PLAYERS];
int32_t pstrestartflag;
PassMeeting pstmeeting[2];

namespace {

// The standard 64-bit FNV-1a offset basis and prime. Hashes made with other values cannot be
// compared with these.
constexpr uint64_t FNV_OFFSET = 0xCBF29CE484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001B3ull;
// Both codes lie far above the real indices, so a null pointer, a pointer to no known element and
// a valid index stay distinct in the hash.
constexpr uint32_t HASH_NONE = 0xFFFFFFFFu;
constexpr uint32_t HASH_UNKNOWN = 0xFFFFFFFEu;

// A record without padding or pointers, hashed as its bytes.
template <class T>
void hashrecord(MatchHash* hash, const T& v)
{
    // The trait rejects padding and floats, where equal values can have unequal bytes. It accepts
    // pointers, so the caller has to keep those out: an address would make the result change from
    // run to run.
    static_assert(std::has_unique_object_representations_v<T>, "padding or floats would hash unstably");
    match_hashbytes(hash, &v, sizeof v);
}

// Copies the plain words into local arrays, which have no gaps, and takes the player pointers
// between them as numbers. The whole MatchState cannot go through hashrecord, because its
// addresses would then enter the hash.
void hashstate(MatchHash* h)
{
    const MatchState& s = matchstate;
    const int32_t words[] = {s.phase,           s.restartPhase,   s.endPhase,     s.prevPhase,     s.teamTurn,
                             s.periodicTeam,    s.avoidToggle,    s.restartEnd,   s.restartTeam,   s.possessionTeam,
                             s.restartStyle,    s.restartStep,    s.ownerTicks,   s.ownerSlowTicks, s.controlTurnCount,
                             s.whistles,        s.result,         (int32_t)s.flags, s.skipSlices};
    hashrecord(h, words);
    for (const PlayerRecord* p : {s.ownGoalPlayer, s.scorer, s.restartKicker, s.subPlayer, s.shownPlayer, s.aimPlayer,
                                  s.aimTarget, s.restartHelper, s.tickPlayer, s.shootoutTaker, s.throwInTaker,
                                  s.takerInFocus})
        match_hashplayer(h, p);
    // Hashed by which known point it refers to, not by coordinates, so a change of target shows
    // even when two points coincide.
    match_hashpointref(h, s.cameraTarget);
    const int32_t setpiece[] = {s.setPieceMode, s.setPieceState, s.setPieceCommand};
    hashrecord(h, setpiece);
    hashrecord(h, s.setPieceSpot);
    for (const PlayerRecord* p : {s.setPieceReceiver, s.setPieceTakerA, s.setPieceTakerB})
        match_hashplayer(h, p);
    const int32_t tail[] = {s.halfSwap, s.setPieceAimWord};
    hashrecord(h, tail);
    hashrecord(h, s.restartFlags);
    match_hashcontroller(h, s.setPieceController);
}

// A negative value wraps to its two's complement, so -1 goes in as 0xFFFFFFFF. The braces at the
// calls refuse narrowing, which is why unsigned 32-bit fields are cast there.
void hashwords(MatchHash* h, std::initializer_list<int32_t> words)
{
    for (int32_t w : words)
        match_hashword(h, (uint32_t)w);
}

void hashteamref(MatchHash* h, const TeamRecord* team)
{
    // Null stays 0xFFFFFFFF and a pointer outside matchteams 0xFFFFFFFE; a match below replaces
    // the code with 0 or 1.
    uint32_t v = team ? 0xFFFFFFFEu : 0xFFFFFFFFu;
    for (uint32_t t = 0; t < 2; t++)
        if (team == &matchteams[t])
            v = t;
    match_hashword(h, v);
}

// Code addresses differ from build to build: only whether one is set.
void hashset(MatchHash* h, const void* p) { match_hashword(h, p ? 1 : 0); }

// Finds the view by address among both squads and hashes team * 32 + entry, so entry 5 of team 1
// is 37. The numbers stay distinct while SQUAD_MAX is at most 32. The null test inside the loop
// keeps a null view from matching a null squad entry.
void hashview(MatchHash* h, const PlayerView* view)
{
    uint32_t v = view ? 0xFFFFFFFEu : 0xFFFFFFFFu;
    for (uint32_t t = 0; t < 2; t++)
        for (uint32_t i = 0; i < SQUAD_MAX; i++)
            if (view && view == matchteamsetup[t].squad[i])
                v = t * 32 + i;
    match_hashword(h, v);
}

// Same numbering as hashview, over the ratings in matchlog. No null test is needed in the loop,
// since the address of an array element is never null.
void hashratings(MatchHash* h, const PlayerRatings* r)
{
    uint32_t v = r ? 0xFFFFFFFEu : 0xFFFFFFFFu;
    for (uint32_t t = 0; t < 2; t++)
        for (uint32_t i = 0; i < STAT_SQUAD; i++)
            if (r == &matchlog.teams[t].ratings[i])
                v = t * 32 + i;
    match_hashword(h, v);
}

// A control's channels, head first: the motion (its descriptor's index),
// time and flags of each, then how many there are.
void hashchannels(MatchHash* h, const MotionChannel* ch)
{
    // The limit of 64 ends the walk even if the links form a ring. The count goes in last and
    // marks where the list stopped.
    uint32_t n = 0;
    for (; ch && n < 64; ch = ch->older, ++n)
        hashwords(h, {ch->desc ? (int32_t)ch->desc->index : -1, ch->time, (int32_t)ch->flags});
    match_hashword(h, n);
}

// Callbacks count only as set or unset, and the channel list is followed and hashed by content
// instead of by its head pointer.
void hashmotion(MatchHash* h, const MotionControl& m)
{
    match_hashword(h, m.seq ? m.seq->id : 0xFFFFFFFFu);   // the entry's own id
    hashset(h, (const void*)m.onEnd);
    hashset(h, (const void*)m.onTimer);
    hashchannels(h, m.channel);
    hashwords(h, {(int32_t)m.locoFlags, m.pendingSpeed, m.turnPerStep, m.rootLift, m.leanRest, m.lean, m.leanWant,
                  m.lookWant, m.look, m.timer, m.turnCheckAt, m.switchAt, m.startHeading, m.style, m.seqFlags,
                  m.slideX, m.slideZ, m.slideTicks, m.bodyScale, (int32_t)m.bodyScaleOn});
}

void hashsteer(MatchHash* h, const SteeringBlock& s)
{
    hashwords(h, {s.fx, s.fy, s.fz, s.motionFacing, s.motionDir, s.turnRate, s.x, s.y, s.z, (int32_t)s.xFrac,
                  (int32_t)s.yFrac, (int32_t)s.zFrac});
    hashrecord(h, s.headPoint);
    hashrecord(h, s.stopPoint);
    // The target may lie inside another record, so only its identity goes in here; the coordinates
    // of the known points are hashed with the records that hold them.
    match_hashpointref(h, s.target);
    hashwords(h, {(int32_t)s.steerFlags, s.targetDist, s.targetDx, s.targetDz, s.targetAngle, s.ballDist, s.ballDx,
                  s.ballDz, s.ballAngle, s.prevBallDist, s.facing, s.moveDir, s.turnApplied, s.wantFacing,
                  (int32_t)s.octant, s.turnGap, (int32_t)s.speedClass, s.speed, s.velX, s.velZ, s.velAngle,
                  s.runSpeed, s.sprintSpeed, s.baseSpeed, s.ballPenalty, s.decel, s.accel, s.sprintAccel,
                  s.accelRecip, s.sprintAccelRecip, s.decelRecip, (int32_t)s.options, (int32_t)s.events});
    hashset(h, (const void*)s.posHook);
}

void hashaction(MatchHash* h, const BallAction& a)
{
    match_hashplayer(h, a.player);
    match_hashplayer(h, a.receiver);
    hashwords(h, {a.targetRec.dist, a.targetRec.dx, a.targetRec.dz, a.targetRec.angle, a.launchKind, a.targetMode});
    hashrecord(h, a.target);
    hashwords(h, {a.power, a.loft, a.extra, a.deferredKind, a.storedAim, a.motion, a.restriction, a.measure,
                  a.angleOffset, a.motionFacing, a.contactFrame, a.kickClass, a.sector, (int32_t)a.flags});
}

// The set-piece aim and the kick module's own state.
void hashsetpiece(MatchHash* h)
{
    const SetPieceAim& a = setpieceaim;
    match_hashplayer(h, a.controlPlayer);
    hashwords(h, {a.direction, a.curl, a.elevation, a.power});
    hashset(h, a.powerSource);
    // A pointer into cornerranges becomes its element index by subtraction. This holds only while
    // the pointer is null or lies within that array.
    match_hashword(h, a.cornerRange ? (uint32_t)(a.cornerRange - cornerranges) : 0xFFFFFFFFu);
    match_hashword(h, (uint32_t)setplastlaunchkind);
    const KickState& k = kickstate;
    hashwords(h, {k.kind, k.globalClass, k.noReceiver, k.prepareOnly});
    hashrecord(h, k.kickPoint);
}

// Links to the team, view, ratings, controller and other players are hashed as numbers and not
// followed, so records that refer to each other cannot cause endless recursion.
void hashplayerrecord(MatchHash* h, const PlayerRecord& p)
{
    hashwords(h, {(int32_t)p.index, (int32_t)p.sheetSlot, (int32_t)p.slot, (int32_t)p.roleSlot, (int32_t)p.baseSlot,
                  (int32_t)p.supportRole, (int32_t)p.lineB, (int32_t)p.line});
    hashteamref(h, p.team);
    hashview(h, p.view);
    hashratings(h, p.ratings);
    hashset(h, (const void*)p.stateHandler);
    hashset(h, (const void*)p.roleFunc);
    match_hashcontroller(h, p.controller);
    hashwords(h, {(int32_t)p.ctlWordA, (int32_t)p.ctlWordB, (int32_t)p.prevState, (int32_t)p.state,
                  (int32_t)p.stateWord0, (int32_t)p.stateWord1, (int32_t)p.stateTicks, (int32_t)p.stateArgA,
                  (int32_t)p.stateArgB, p.thinkDelay});
    hashmotion(h, p.motion);
    hashsteer(h, p.steer);
    hashaction(h, p.action);
    hashwords(h, {p.intent, p.intentArg, (int32_t)p.intentValue, p.lastTurnDir, p.lastTurnKind});
    // A pointer, so only whether it is set may enter the hash.
    hashset(h, p.decisionA);
    hashwords(h, {(int32_t)p.decisionTicks, (int32_t)p.decisionB});
    hashrecord(h, p.spacePoint);
    match_hashpointref(h, p.supportPoint);
    hashwords(h, {(int32_t)p.playWordA, (int32_t)p.playWordB, (int32_t)p.playWordC, (int32_t)p.playFlags, p.depth,
                  (int32_t)p.flags, p.offsideMark, (int32_t)p.moveResult});
    for (const PlayerRecord* q : {p.markTarget, p.markRecord, p.markLink})
        match_hashplayer(h, q);
    hashwords(h, {(int32_t)p.markTimer, (int32_t)p.heldStill, p.dispossessedUntil});
    hashwords(h, {pst_scriptnumber(p.script), (int32_t)p.scriptCounters, (int32_t)p.scriptPosition});
}

// Player links are hashed slot by slot, so the same players held in other slots give another
// value. The opponent goes in as a team number, which keeps the two teams from leading into each
// other.
void hashteamrecord(MatchHash* h, const TeamRecord& t)
{
    hashwords(h, {(int32_t)t.index, (int32_t)t.end});
    hashteamref(h, t.opponent);
    hashrecord(h, t.sheet);
    for (const PlayerRecord* p : t.players)
        match_hashplayer(h, p);
    for (const PlayerRecord* p : {t.ballPlayer, t.breakPlayer, t.restartTaker, t.deepestPlayer, t.frontPlayer,
                                  t.nearestToBall, t.nearestUpright, t.chaser, t.challenger, t.callPlayer, t.support,
                                  t.keeperWithBall, t.fixedMarker, t.fixedMarked, t.swapPartner})
        match_hashplayer(h, p);
    for (const PlayerRecord* p : t.humanPlayers)
        match_hashplayer(h, p);
    hashrecord(h, t.aiLevel);
    hashwords(h, {(int32_t)t.commandWord, (int32_t)t.handlingBarred, (int32_t)t.style, t.cpuFormation,
                  (int32_t)t.attackMode, t.lineDepthA, t.lineDepthB});
    for (const PlayerRecord* p : t.orderedPlayers)
        match_hashplayer(h, p);
    // These arrays pass as raw bytes, so their element types have to stay free of pointers,
    // padding and floats.
    hashrecord(h, t.supportSpots);
    hashrecord(h, t.links);
    hashrecord(h, t.spots);
    hashwords(h, {(int32_t)t.callTimer, (int32_t)t.callKind, (int32_t)t.playerCount, (int32_t)t.humanCount,
                  (int32_t)t.markCount, (int32_t)t.defenceCount, (int32_t)t.midfieldCount, (int32_t)t.goalSideCount,
                  (int32_t)t.upfieldCount, (int32_t)t.freeDefenders, (int32_t)t.injuredCount,
                  (int32_t)t.injuredPending, (int32_t)t.switchCount, t.tacticMode, t.tacticTicks,
                  (int32_t)t.tacticWordA, (int32_t)t.tacticWordB, (int32_t)t.tacticWordC, (int32_t)t.tacticWordD,
                  (int32_t)t.tacticWordE});
    match_hashplayer(h, t.tacticPlayerA);
    match_hashplayer(h, t.tacticPlayerB);
    hashwords(h, {(int32_t)t.tacticCount, (int32_t)t.tacticFlags, (int32_t)t.tacticRequest, (int32_t)t.commandTimer,
                  (int32_t)t.flags, t.ctlRotation});
    match_hashplayer(h, t.sprintPlayer);
    match_hashword(h, t.thinkParity);
}

void hashpoint(MatchHash* h, const PitchPoint& p) { hashwords(h, {p.x, p.y, p.z}); }

// MatchBall mixes player pointers with numbers, so it is taken apart field by field; only path,
// which passes the check in hashrecord, goes in whole.
void hashball(MatchHash* h)
{
    const MatchBall& b = matchball;
    hashwords(h, {b.spin, b.landingOffset[0], b.landingOffset[1], b.landingOffset[2]});
    hashpoint(h, b.velocity);
    hashwords(h, {b.horizSpeed, b.velocityHoldTicks});
    match_hashplayer(h, b.lastKicker);
    hashwords(h, {b.bounceHeight, b.flightTicks, b.ticksSinceLaunch, b.highCrossTick, b.headCrossTick});
    hashpoint(h, b.lastUpdatePosFx);
    match_hashword(h, b.pathGeneration);
    hashrecord(h, b.path);
    // All six recent positions follow whatever this count is, so leftover ones affect the hash
    // too.
    match_hashword(h, (uint32_t)b.recentCount);
    for (const PitchPoint* p : {&b.recentPositions[0], &b.recentPositions[1], &b.recentPositions[2],
                                &b.recentPositions[3], &b.recentPositions[4], &b.recentPositions[5], &b.position,
                                &b.prevPosition, &b.placePoint, &b.landingPoint, &b.exitPoint, &b.highCrossPoint,
                                &b.headCrossPoint, &b.restartSpot, &b.lastPosition})
        hashpoint(h, *p);
    for (const PlayerRecord* p : {b.lastKickerOfTeam[0], b.lastKickerOfTeam[1], b.prevKickerOfTeam[0],
                                  b.prevKickerOfTeam[1]})
        match_hashplayer(h, p);
    hashwords(h, {b.zone, b.zoneOther, b.restartZone[0], b.restartZone[1], b.timedZone, b.ticksInZone, b.radius,
                  b.orientation[0], b.orientation[1], b.orientation[2], b.orientation[3], b.bounceTicks,
                  (int32_t)b.sampleFlags, (int32_t)b.possessionTick, b.goalContact, b.goalPart});
    for (const FixedPoint* p : {&b.positionFx, &b.prevPositionFx, &b.savedVelocity})
        hashpoint(h, *p);
    match_hashplayer(h, b.dribbler);
    hashpoint(h, b.carryPoint);
    hashwords(h, {b.launchFlag, b.kickKind, (int32_t)b.flags});
    for (const PlayerRecord* p : {b.owner, b.prevOwner, b.prevPrevOwner})
        match_hashplayer(h, p);
}

void hashevents(MatchHash* h)
{
    // Inactive events contribute as well, so a different tick left in an unused slot still tells
    // two states apart.
    for (const EventRecord& e : events) {
        match_hashword(h, (uint32_t)e.fireTick);
        hashrecord(h, e.pollerBusy);
        match_hashword(h, (uint32_t)e.active);
    }
}

// Covers the situation, the last foul record and the shootout. The referee's motion and steering
// are the same record types as a player's and go through the same helpers.
void hashreferee(MatchHash* h)
{
    const SituationState& s = situationstate;
    hashrecord(h, situationqueue);
    hashwords(h, {(int32_t)s.refereeMode, (int32_t)s.situation, (int32_t)s.step, (int32_t)s.refUpdateLook,
                  (int32_t)s.refUpdateSpeed, (int32_t)s.waitEvent, (int32_t)s.ticks, (int32_t)s.flags});
    hashset(h, (const void*)s.handler);
    hashmotion(h, s.refMotion);
    hashsteer(h, s.refSteer);
    const FoulRecord& f = foulrecord;
    hashwords(h, {(int32_t)f.kind, (int32_t)f.card, f.spot.x, f.spot.y, f.spot.z, (int32_t)f.inBox,
                  (int32_t)f.severity, (int32_t)f.cardRange});
    for (const PlayerRecord* p : {f.offender, f.victim, f.injured})
        match_hashplayer(h, p);
    match_hashcontroller(h, f.offenderController);
    match_hashcontroller(h, f.victimController);
    const ShootoutRecord& r = shootoutrecord;
    hashrecord(h, r.marks);
    for (const auto& names : r.takerName)
        for (const char* name : names) {
            // The text is hashed, not its address. The leading 1 or 0 separates an empty name from
            // a null one, and at most 18 characters are read, one word each: "Bo" gives 1, 66,
            // 111.
            match_hashword(h, name ? 1 : 0);
            for (int i = 0; name && i < 18 && name[i]; i++)
                match_hashword(h, (uint8_t)name[i]);
        }
    hashwords(h, {(int32_t)r.scored[0], (int32_t)r.scored[1], r.kicksLeft[0], r.kicksLeft[1],
                  (int32_t)r.takerIndex[0], (int32_t)r.takerIndex[1], (int32_t)r.kickNumber, (int32_t)r.firstTeam,
                  (int32_t)r.flags});
    hashrecord(h, shootoutorder);
}

void hashsquads(MatchHash* h)
{
    // The current, committed and requested records go in separately, so states that differ only in
    // a request can be told apart.
    for (const SquadRecord& s : squads) {
        hashrecord(h, s.current);
        hashrecord(h, s.committed);
        hashrecord(h, s.requested);
        hashwords(h, {s.pending, s.subsLeft, s.requests, (int32_t)s.tacticalDone});
    }
}

void hashformations(MatchHash* h)
{
    hashrecord(h, formtables.shape);
    hashrecord(h, formtables.lineAdjust);
    for (int t = 0; t < 2; t++)
        for (int c = 0; c < 2; c++) {
            // A cache is hashed whatever its dirty flag says, so two runs have to match in their
            // cached values as well as in the inputs.
            const RoleCache& rc = rolecaches[t][c];
            hashwords(h, {(int32_t)rc.dirty, (int32_t)rc.inputA, (int32_t)rc.inputB, (int32_t)rc.attacking,
                          rc.queueRead, rc.queueWrite});
            hashrecord(h, rc.queue);
            // Entries hold a function and a player pointer and so cannot pass as raw bytes; the
            // function counts only as set or unset.
            for (const RoleCacheEntry& e : rolecacheentries[t][c]) {
                hashwords(h, {e.state, e.followBall, e.level, e.zone});
                hashset(h, (const void*)e.func);
                match_hashplayer(h, e.player);
                hashwords(h, {e.pos.x, e.pos.y, e.pos.z});
            }
        }
}

// The controller records: the context as its number, never its address.
void hashcontrollers(MatchHash* h)
{
    for (const ControllerRecord& c : controllers) {
        hashwords(h, {c.index, c.dirCode, c.padDirCode, c.type, c.dirX, c.dirZ, c.padDirX, c.padDirZ, c.stickX,
                      c.stickZ, c.stickLength, c.stickAngle, c.stickRawAngle, c.analogue, c.holdTicks,
                      (int32_t)c.command, (int32_t)c.pad, (int32_t)c.pressed, (int32_t)c.released});
        const RecogniserBlock& r = c.recogniser;
        match_hashword(h, r.result);
        for (const GestureSlot& s : r.slots)
            hashwords(h, {s.state, s.timer, s.taps, s.last.gesture, s.last.eventTimer, s.last.taps});
        hashset(h, r.layout);
        match_hashword(h, r.context ? r.context->context : 0xFFFFFFFFu);
        // The whole queue is read regardless of queueCount, so commands left in unused slots count
        // too.
        for (const QueuedCommand& q : c.queue)
            hashwords(h, {q.command, q.gesture.gesture, q.gesture.eventTimer, q.gesture.taps});
        hashwords(h, {c.queueCount, c.queuedWhileBusy});
        match_hashplayer(h, c.player);
        hashwords(h, {c.switchLock, c.lockSpare, (int32_t)c.options, c.aimSide});
    }
}

}  // namespace


// match_statehash covers paircache, so runs that are to be compared have to clear it at the same
// moments.
void match_clearpaircache() { memset(paircache, 0, sizeof paircache); }

// Fills matchsummary for both teams from matchlog. It is wiped first, so fields not set below,
// such as the player of the match when none is found, stay zero. With a score of 2-1, team 0 gets
// 50 result points and 20 goal points, team 1 gets 0 and 10.
void match_summarise(int result)
{
    (void)result;
    MatchSummary& m = matchsummary;
    memset(&m, 0, sizeof m);
    int32_t s0 = matchlog.score[0], s1 = matchlog.score[1];
    for (int t = 0; t < 2; t++) {
        SummaryHalf& half = m.teams[t];
        int32_t own = t == 0 ? s0 : s1, other = t == 0 ? s1 : s0;
        half.teamId = matchteams[t].sheet.teamId;
        half.resultPoints = own > other ? 50 : own == other ? 25 : 0;
        // Goals are held within 0 to 10, which keeps the points at 100 or less and inside the
        // byte: 12 goals still give 100.
        int32_t goals = own < 0 ? 0 : own > 10 ? 10 : own;
        half.goalPoints = (uint8_t)(goals * 10);
        const TeamLog& log = matchlog.teams[t];
        // The mask limits the factor to 7, so the product is at most 175 and fits the byte.
        half.chancePoints = (uint8_t)((log.stats.goodChances & 7) * 25);
        // Counts one per foul, three for a booking and six for a sending-off; a player with both
        // flags adds nine. Three fouls and one booking make 6 and still earn the team its 25
        // points, while a fourth foul makes 7 and loses them.
        int discipline = 0;
        for (const PlayerRatings& r : log.ratings)
            discipline += r.fouls + (r.status & RATE_BOOKED ? 3 : 0) + (r.status & RATE_SENTOFF ? 6 : 0);
        half.fairPlayPoints = discipline <= 6 ? 25 : 0;
    }
    int team, index;
    msv_AEV_playerofmatch(&team, &index);
    // team is checked before it selects a squad and index before it reads an entry, so the order
    // of these tests matters. If one fails, potmId and potmPoints keep the zero from the memset.
    if ((team == 0 || team == 1) && index >= 0 && index < MATCHSIDE_squadsize(team) &&
        matchteamsetup[team].squad[index]) {
        m.teams[team].potmId = matchteamsetup[team].squad[index]->id;
        m.teams[team].potmPoints = 50;
    }
}

// Has to come before the other match_hash calls on the same MatchHash, since those only extend the
// value already there.
void match_hashbegin(MatchHash* hash) { hash->h = FNV_OFFSET; }

// FNV-1a: each byte is xored in first, then the value is multiplied, wrapping modulo 2 to the
// 64th. Only the byte sequence counts, not how it is split into calls, so a list of varying length
// needs its own count or marker. With n of 0 the value stays as it is.
void match_hashbytes(MatchHash* hash, const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; i++)
        hash->h = (hash->h ^ p[i]) * FNV_PRIME;
}

void match_hashword(MatchHash* hash, uint32_t v)
{
    // Low byte first on any machine: 0x01020304 goes in as 04, 03, 02, 01. On a little-endian
    // machine this equals hashing the integer's own bytes.
    const unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                                (unsigned char)(v >> 24)};
    match_hashbytes(hash, b, sizeof b);
}

void match_hashplayer(MatchHash* hash, const PlayerRecord* player)
{
    int n = team_playernumber(player);
    // A negative number for a non-null player becomes HASH_UNKNOWN; cast directly, -1 would equal
    // HASH_NONE and pass for null.
    match_hashword(hash, player ? (n < 0 ? HASH_UNKNOWN : (uint32_t)n) : HASH_NONE);
}

// Searches controllers for the address and hashes the position found. A non-null pointer outside
// the array keeps HASH_UNKNOWN.
void match_hashcontroller(MatchHash* hash, const ControllerRecord* controller)
{
    uint32_t v = controller ? HASH_UNKNOWN : HASH_NONE;
    for (int i = 0; i < CTL_RECORDS; i++)
        if (controller == &controllers[i])
            v = (uint32_t)i;
    match_hashword(hash, v);
}

// Turns a point's address into a code for what it belongs to: the upper half tells the kind of
// owner, the lower half the element. A new kind of target needs a range of its own here, or its
// pointers collapse into HASH_UNKNOWN and differences between them vanish.
void match_hashpointref(MatchHash* hash, const PitchPoint* point)
{
    uint32_t v = point ? HASH_UNKNOWN : HASH_NONE;
    // Compared as an untyped address, because a player's position begins at the plain number
    // steer.x and not at a PitchPoint.
    const void* p = point;
    if (p == &matchball.position)
        v = 0x10000;
    for (int i = 0; i < MATCH_PLAYERS; i++)
        if (p == &matchplayers[i].steer.x)
            v = 0x20000 + (uint32_t)i;
    for (int e = 0; e < 2; e++)
        if (p == &pitchgeom.penaltySpot[e])
            v = 0x30000 + (uint32_t)e;
    if (p == &pitchgeom.centreSpot)
        v = 0x30002;
    if (p == &matchstate.setPieceSpot)
        v = 0x40000;
    // A stride of 16 leaves room for the 11 spots, so the teams cannot overlap: spot 3 of team 1
    // is 0x50000 + 19, or 0x50013.
    for (int t = 0; t < 2; t++)
        for (int i = 0; i < 11; i++)
            if (p == &matchteams[t].supportSpots[i])
                v = 0x50000 + (uint32_t)(t * 16 + i);
    // Each player takes two neighbouring codes, even for headPoint and odd for stopPoint: player 3
    // has 0x60006 and 0x60007.
    for (int i = 0; i < MATCH_PLAYERS; i++) {
        if (p == &matchplayers[i].steer.headPoint)
            v = 0x60000 + (uint32_t)(2 * i);
        if (p == &matchplayers[i].steer.stopPoint)
            v = 0x60001 + (uint32_t)(2 * i);
    }
    match_hashword(hash, v);
}

// Two results can be compared only if both were made from the same fields in the same order, so a
// field added, dropped or moved here or in a helper makes stored values useless.
uint64_t match_statehash()
{
    MatchHash h;
    match_hashbegin(&h);
    hashstate(&h);
    // Records handed to hashrecord are checked at compile time, so giving one of them a float or
    // padding stops the build.
    hashrecord(&h, matchclock);
    hashrecord(&h, periodschedule);
    hashrecord(&h, slicequeue);
    hashrecord(&h, rndmatch);
    hashevents(&h);
    hashrecord(&h, matchlog);
    hashrecord(&h, chancerecord);
    hashrecord(&h, onballdecision);
    hashrecord(&h, pstchallenges);
    match_hashword(&h, (uint32_t)pstrestartflag);
    hashrecord(&h, pstmeeting);
    hashrecord(&h, restartpoints);
    hashrecord(&h, matchsummary);
    hashrecord(&h, pitchgeom);
    hashrecord(&h, paircache);
    hashrecord(&h, SideStats);
    hashrecord(&h, kickGauge);
    match_hashword(&h, (uint32_t)kickCharging);
    hashrecord(&h, kickpower);
    hashsetpiece(&h);
    hashrecord(&h, formscales);
    hashrecord(&h, formzonecell);
    hashball(&h);
    for (const TeamRecord& t : matchteams)
        hashteamrecord(&h, t);
    for (const PlayerRecord& p : matchplayers)
        hashplayerrecord(&h, p);
    hashreferee(&h);
    hashsquads(&h);
    hashformations(&h);
    hashcontrollers(&h);
    // These two receive the same running hash, so what they add depends on everything before it
    // and their order matters as well.
    plan_hash(&h);
    keeper_hash(&h);
    return h.h;
}
