/*
 * Keeps a ring of recent touches and turns a kick at ball contact into commentary, rating points
 * and crowd noise. AEV_notetouch and its wrappers write the ring, where a run of touches by one
 * player shares an entry. AEV_kickcomment records the kick in aevcomm.kick and picks at most one
 * check from where the kick starts and is aimed. Checks A, B, C, E and F share the single slot
 * k.check, while D goes on a timer. A check returns 0 to be run again and 1 when it is finished.
 */
#include "audio/aevtouch.h"

#include "audio/aevcomm.h"
#include "audio/aevrestart.h"
#include "audio/aevcrowd.h"
#include "audio/aevrating.h"
#include "audio/aevspeech.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"

namespace {

constexpr int32_t KICK_HEADER = 4;
constexpr int32_t WIDEMARGIN = BALL_RADIUS;

TouchEntry& newest()
{
    return aevcomm.touches.entries[aevcomm.touches.newest % AEV_TOUCHES];
}

// What a change of the player on the ball forgets.
void changeofplayer(const PlayerRecord* player)
{
    // A goalkeeper's touch leaves the pending shot and keeperRebound standing; an outfield
    // player's touch ends them. outfieldRebound goes either way.
    if (AEV_isoutfield(player)) {
        aev.shotPending = 0;
        AEV_crowdclearburst();
        aevcomm.keeperRebound = 0;
    }
    aevcomm.outfieldRebound = 0;
}

// Takes the next slot of the ring, overwriting what it held. The inner modulo brings an
// out-of-range index back before it is stepped on.
void advance(PlayerRecord* player)
{
    TouchHistory& h = aevcomm.touches;
    h.newest = uint8_t((h.newest % AEV_TOUCHES + 1) % AEV_TOUCHES);
    h.entries[h.newest] = TouchEntry{TOUCH_NEW, player};
}

// Fills the kick's one check slot. A stepTicks of 4 gives a delay of 8; zero or less counts as 1,
// so the delay is at least 2.
void defer(AevTimerFn check)
{
    LastKick& k = aevcomm.kick;
    k.check = check;
    k.checkStart = AEV_now();
    int32_t step = matchclock.stepTicks > 0 ? matchclock.stepTicks : 1;
    k.checkDelay = uint32_t(2 * step);
}

// Beyond the touchline by the ball margin and a little more.
bool widepoint(const PitchPoint& p)
{
    return AEV_abs(p.x) > int64_t(pitchgeom.halfWidth) + WIDEMARGIN + 3;
}

bool shortofbox(const PitchPoint& p)
{
    return AEV_abs(p.z) < pitchgeom.boxLine;
}

// The kick's line crosses the centre line.
bool crossescentre(const PitchPoint& from, const PitchPoint& to)
{
    // A point exactly on z = 0 belongs to neither side, so a kick from there does not count as
    // crossing.
    return (from.z < 0 && to.z > 0) || (from.z > 0 && to.z < 0);
}

// The distance the ball must cover before check F judges the kick. Power 200 gives 52 or 100 at
// random; a weak kick's negative result becomes 0, since the value is unsigned.
uint32_t reach(int32_t power)
{
    int64_t r = 48 * int64_t(rnd_show() & 1) + power / 2 - 48;
    return r > 0 ? uint32_t(r < INT32_MAX ? r : INT32_MAX) : 0;
}

PitchPoint aimedpoint(const PlayerRecord* p, const PitchPoint& from)
{
    return PitchPoint{fx_wrapadd(from.x, p->action.targetRec.dx), from.y, fx_wrapadd(from.z, p->action.targetRec.dz)};
}

// Checks A and E wait for the ball to be in the air long enough and on its
// way out over the touchline (or already wide).
bool waitingforout()
{
    // Either a predicted exit or a ball already wide is enough, but neither counts before 240
    // flight ticks.
    bool predicted = matchball.path.outTick != BPATH_NOTICK;
    bool wide = AEV_abs(matchball.position.x) > int64_t(pitchgeom.halfWidth) + WIDEMARGIN;
    return matchball.flightTicks < 240 || (!predicted && !wide);
}

bool loosebutkicked()
{
    return !matchball.owner && aevcomm.kick.kicker;
}

void clearance(int line, int kind)
{
    PlayerRecord* k = aevcomm.kick.kicker;
    AEV_addratingpoints(2, 1, k);
    AEV_commentcrowd(7);
    AEV_clearqueue();
    AEV_queuespeech(line, AEV_NOFOLLOWUP, k);
    AEV_sayqueued();
    AEV_notetouch(k, kind);
}

// The run-out-of-defence follow-up of checks E and F.
void runoutline(PlayerRecord* k)
{
    if (aev.lastEvent == 509 || aev.lastEvent == 507)
        return;
    if (AEV_indefence(k) && matchstate.ownerTicks < 90 && AEV_touchkind(2, k) == TOUCH_RUN)
        AEV_saynow(507, k);
}

} // namespace

// The same player's next touch only rewrites the kind, so the ring records changes of player
// rather than single touches.
void AEV_notetouch(PlayerRecord* player, int kind)
{
    if (!player)
        return;
    aevcomm.frameHit = 0;
    TouchEntry& e = newest();
    if (e.player != player) {
        changeofplayer(player);
        advance(player);
        newest().kind = uint16_t(kind);
        return;
    }
    // TOUCH_RECEIVED stays until another player touches the ball or the history is emptied. Check
    // C relies on this: it must still find it after AEV_kickcomment has noted TOUCH_KICK.
    if (e.kind != TOUCH_RECEIVED)
        e.kind = uint16_t(kind);
    if (kind == TOUCH_NEW) {
        aev.shotPending = 0;
        aevcomm.keeperRebound = aevcomm.outfieldRebound = 0;
    }
}

// Unlike AEV_notetouch, this forgets the shot and rebound marks even when the player is unchanged,
// and then leaves that player's kind alone.
void AEV_notenewtoucher(PlayerRecord* player)
{
    if (!player)
        return;
    aevcomm.frameHit = 0;
    changeofplayer(player);
    if (newest().player != player)
        advance(player);
}

void AEV_notetouch5(PlayerRecord* player)
{
    AEV_notetouch(player, TOUCH_CORNER);
}

void AEV_notetouch6(PlayerRecord* player)
{
    AEV_notetouch(player, TOUCH_FREEKICK);
}

void AEV_notetouch7(PlayerRecord* player)
{
    AEV_penaltytaker(player);
    AEV_notetouch(player, TOUCH_PENALTY);
}

void AEV_notetouch8(PlayerRecord* player)
{
    AEV_offsideline(player);
    AEV_notetouch(player, TOUCH_OFFSIDE);
}

void AEV_cleartouches()
{
    for (TouchEntry& e : aevcomm.touches.entries)
        e = TouchEntry{AEV_NOTOUCH, nullptr};
    // Slot 0 has no player now, so the next player to touch the ball starts a new entry.
    aevcomm.touches.newest = 0;
}

void AEV_notekick(PlayerRecord* player)
{
    if (player)
        aev.shotPending = 1;
}

void AEV_kickcomment(PlayerRecord* player, int kind)
{
    if (!player)
        return;
    LastKick& k = aevcomm.kick;
    aevcomm.shotDone = aevcomm.keeperDone = aevcomm.shootoutDone = 0;
    // A new kick cancels the check still waiting on the last one, because the checks read kicker
    // and aim from this same record.
    k.check = nullptr;
    k.previous = k.kicker;
    k.kicker = player;
    k.kind = uint8_t(kind);
    k.from = AEV_where(player);
    int32_t power = player->action.power;
    int32_t dx = player->action.targetRec.dx, dz = player->action.targetRec.dz;

    if (kind == KICK_HEADER) {
        k.aimed = aimedpoint(player, k.from);
        k.reach = reach(power);
        if (AEV_inownhalf(player) && AEV_inbox(k.from)) {
            if (widepoint(k.aimed) && shortofbox(k.aimed))
                defer(AEV_checka);
            else if (AEV_abs(k.aimed.z) > 33 || crossescentre(k.from, k.aimed))
                defer(AEV_checkb);
            AEV_notetouch(player, TOUCH_KICK);
            return;
        }
        // A header that does not follow a team-mate's kick ends here, without a note in the
        // history.
        if (!AEV_sameteam(k.previous, player))
            return;
        // Check C wants a header that goes further along the pitch than across it. With enough
        // power and a forward direction, dz 300 with dx 120 passes, dz 300 with dx 320 does not.
        if (AEV_forward(player, dz) && AEV_abs(dz) > AEV_abs(dx) && AEV_abs(dz) >= 241 && power >= 96 && !AEV_inbox(k.from))
            defer(AEV_checkc);
        AEV_notetouch(player, TOUCH_KICK);
        return;
    }

    // Check D is not kept in k.check, so the next kick does not clear it there. k.aimed and
    // k.reach keep older values on this path; D does not read them.
    if (AEV_latesttouch(player) == TOUCH_GOALKICK) {
        AEV_addtimer(AEV_checkd, 60);
        return;
    }
    if (kind == 6)
        return;
    k.aimed = aimedpoint(player, k.from);
    k.reach = reach(power);
    // No touch is noted on this path; checks E and F do that themselves once they have judged the
    // kick.
    if (!AEV_indefence(player))
        return;
    if (widepoint(k.aimed) && shortofbox(k.aimed))
        defer(AEV_checke);
    else if (AEV_abs(k.aimed.z) < 32 || crossescentre(k.from, k.aimed))
        defer(AEV_checkf);
}

int AEV_checka()
{
    if (!loosebutkicked())
        return 1;
    if (waitingforout())
        return 0;
    clearance(501, TOUCH_GOODA);
    return 1;
}

int AEV_checkb()
{
    LastKick& k = aevcomm.kick;
    if (!loosebutkicked() || !AEV_openplay())
        return 1;
    // Keeps the praise from repeating: less than 421 since the last success, the clearance is
    // passed over. 0 means there was none yet.
    if (k.lastCheckB != 0 && AEV_elapsed(k.lastCheckB) < 421)
        return 1;
    if (AEV_opponentnear(k.kicker, k.aimed, 96))
        return 1;
    clearance(501, TOUCH_GOODB);
    k.lastCheckB = AEV_now();
    return 1;
}

int AEV_checkc()
{
    LastKick& k = aevcomm.kick;
    if (!loosebutkicked() || !AEV_openplay())
        return 1;
    if (AEV_latesttouch(k.kicker) == TOUCH_RECEIVED) {
        AEV_saynow(664, k.kicker);
        return 1;
    }
    if (AEV_opponentnear(k.kicker, k.aimed, 96))
        return 1;
    AEV_addratingpoints(1, 0, k.kicker);
    // The rating point is given anywhere on the pitch, the spoken line only outside the attack.
    if (!AEV_inattack(k.kicker))
        AEV_saynow(668, k.kicker);
    return 1;
}

int AEV_checkd()
{
    // The ball may have left the goalkeeper by now, so its previous owner is used when nobody has
    // it.
    PlayerRecord* last = matchball.owner ? matchball.owner : matchball.prevOwner;
    if (!last || AEV_isoutfield(last))
        return 1;
    int32_t power = last->action.power;
    int32_t dz = last->action.targetRec.dz;
    int32_t z = last->steer.z;
    // The kick must head towards the other half: from z = -500 a dz of 900 qualifies, a dz of -100
    // does not.
    bool across = (z > 0 && dz < 0) || (z < 0 && dz > 0);
    if (power < 961 || !across)
        return 1;
    AEV_clearqueue();
    if (AEV_abs(dz) > int64_t(pitchgeom.halfLength) + 96)
        AEV_queuespeech(631, AEV_NOFOLLOWUP, last);
    if (aev.lastEvent != 629)
        AEV_queuespeech(630, AEV_NOFOLLOWUP, last);
    AEV_sayqueued();
    return 1;
}

int AEV_checke()
{
    PlayerRecord* k = aevcomm.kick.kicker;
    if (matchball.owner || !AEV_isoutfield(k))
        return 1;
    if (waitingforout())
        return 0;
    AEV_addratingpoints(2, 1, k);
    AEV_commentcrowd(7);
    AEV_clearqueue();
    AEV_queuespeech(506, AEV_NOFOLLOWUP, k);
    AEV_sayqueued();
    // runoutline reads the touch history, so it runs before the note below changes it.
    runoutline(k);
    AEV_notetouch(k, TOUCH_CLEARE);
    return 1;
}

int AEV_checkf()
{
    LastKick& k = aevcomm.kick;
    if (!loosebutkicked() || !AEV_openplay())
        return 1;
    int32_t high = matchball.position.y > matchball.bounceHeight ? matchball.position.y : matchball.bounceHeight;
    if (high < 162)
        return 1;
    // Not far enough yet, so look again later. With a reach of 52 the kick is judged from a
    // distance of 53.
    if (uint32_t(AEV_octdistance(k.from, matchball.position)) <= k.reach)
        return 0;
    PlayerRecord* p = k.kicker;
    if (!AEV_isoutfield(p)) {
        int t = AEV_latesttouch(p);
        if (t != TOUCH_GOALKICK && t != TOUCH_KEEPERDIST) {
            AEV_commentcrowd(7);
            AEV_saynow(756, p);
        }
    } else if (!AEV_opponentnear(p, k.aimed, 96)) {
        AEV_addratingpoints(2, 1, p);
        AEV_commentcrowd(7);
        AEV_clearqueue();
        AEV_queuespeech(505, AEV_NOFOLLOWUP, p);
        AEV_sayqueued();
        runoutline(p);
    }
    // Noted even when the praise was withheld, for instance with an opponent near the aimed point.
    AEV_notetouch(p, TOUCH_CLEARF);
    return 1;
}
