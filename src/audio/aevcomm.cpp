/*
 * Keeps the state shared by the commentary parts and gives them their common tests on players,
 * positions and recent touches. A reset clears that state and then resets the rating, result, save
 * and restart parts; each tick runs the result part and then the one delayed check on the last
 * kick, if it is due. The position helpers work from the end a team defends, so callers need not
 * care about direction, and those that take a player accept null.
 */
#include "audio/aevcomm.h"

#include <cstdarg>
#include <cstdio>

#include "audio/aevplay.h"
#include "audio/aevrating.h"
#include "audio/aevrestart.h"
#include "audio/aevresult.h"
#include "audio/aevsave.h"
#include "audio/audparts.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/team.h"
#include "win/abort.h"

CommentState aevcomm;

namespace {

int loglevel = 1;

} // namespace

void AEV_commentreset()
{
    aevcomm = CommentState{};
    // Zeroed entries could pass for touches of kind 0, so each is marked empty explicitly.
    for (TouchEntry& e : aevcomm.touches.entries)
        e = TouchEntry{AEV_NOTOUCH, nullptr};
    AEV_ratingreset();
    AEV_resultreset();
    AEV_savereset();
    AEV_restartreset();
}

void AEV_commentperiod()
{
    // A check or foul still pending from the last period must not speak in the new one.
    aevcomm.kick.check = nullptr;
    aevcomm.tackle.foulDue = 0;
    AEV_resultperiod();
}

void AEV_runningcomments()
{
    AEV_resulttick();
    LastKick& k = aevcomm.kick;
    if (!k.check || AEV_elapsed(k.checkStart) < k.checkDelay)
        return;
    AevTimerFn check = k.check;
    if (check() != 0) {
        // The check may itself have installed a different one, which must survive; only the one
        // that just ran is removed.
        if (k.check == check)
            k.check = nullptr;
    } else {
        // Zero means not finished, so the same check runs again after another full delay.
        k.checkStart = AEV_now();
    }
}

void AEV_markdribbler(PlayerRecord* player)
{
    if (player)
        aevcomm.dribbleMark = player;
}

void AEV_setloglevel(int level)
{
    loglevel = level;
}

int AEV_loglevel()
{
    return loglevel;
}

void AEV_logcall(const char* format, ...)
{
    if (loglevel < 2)
        return;
    // Longer text is cut to 159 characters, and nothing is formatted at all below level 2.
    char text[160];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logprintf(&loglevel, 2, "t=%u %s\n", (unsigned)AEV_now(), text);
}

bool AEV_isoutfield(const PlayerRecord* p)
{
    return p && p->slot != 0;
}

bool AEV_sameteam(const PlayerRecord* a, const PlayerRecord* b)
{
    return a && b && a->team && a->team == b->team;
}

int AEV_ownend(const PlayerRecord* p)
{
    return p && p->team ? int(p->team->end & 1) : 0;
}

PitchPoint AEV_where(const PlayerRecord* p)
{
    return p ? PitchPoint{p->steer.x, p->steer.y, p->steer.z} : PitchPoint{};
}

// A side with end 0 attacks towards positive z. The strip between the two middle lines counts as
// neither attack nor defence.
bool AEV_inattackat(const PlayerRecord* p, const PitchPoint& at)
{
    if (!p)
        return false;
    return AEV_ownend(p) == 0 ? at.z > pitchgeom.middleLine[1] : at.z < pitchgeom.middleLine[0];
}

bool AEV_indefenceat(const PlayerRecord* p, const PitchPoint& at)
{
    if (!p)
        return false;
    return AEV_ownend(p) == 0 ? at.z < pitchgeom.middleLine[0] : at.z > pitchgeom.middleLine[1];
}

bool AEV_inattack(const PlayerRecord* p)
{
    return AEV_inattackat(p, AEV_where(p));
}

bool AEV_indefence(const PlayerRecord* p)
{
    return AEV_indefenceat(p, AEV_where(p));
}

bool AEV_inownhalfat(const PlayerRecord* p, const PitchPoint& at)
{
    if (!p)
        return false;
    // Unlike the attack and defence tests this has no middle strip, and z = 0 belongs to the own
    // half of both sides.
    return AEV_ownend(p) == 0 ? at.z <= 0 : at.z >= 0;
}

bool AEV_inownhalf(const PlayerRecord* p)
{
    return AEV_inownhalfat(p, AEV_where(p));
}

bool AEV_forward(const PlayerRecord* p, int32_t dz)
{
    return p && (AEV_ownend(p) == 0 ? dz > 0 : dz < 0);
}

bool AEV_inbox(const PitchPoint& at)
{
    return pitch_inanybox(&at) != 0;
}

bool AEV_ingoalarea(const PitchPoint& at)
{
    return pitch_inanygoalarea(&at) != 0;
}

bool AEV_openplay()
{
    return matchstate.phase == PHASE_OPENPLAY;
}

bool AEV_opponentnear(const PlayerRecord* p, const PitchPoint& at, int32_t reach)
{
    if (!p || !p->team || !p->team->opponent)
        return false;
    const TeamRecord* other = p->team->opponent;
    uint32_t n = other->playerCount < TEAM_PLAYERS ? other->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        const PlayerRecord* o = other->players[i];
        // The reach is a square, not a circle: with reach 100 an opponent 90 away on both axes
        // counts. The differences are widened so that they cannot overflow.
        if (o && AEV_abs(int64_t(o->steer.x) - at.x) <= reach && AEV_abs(int64_t(o->steer.z) - at.z) <= reach)
            return true;
    }
    return false;
}

PlayerRecord* AEV_lastowner(const PlayerRecord* now)
{
    // With the ball still at the given player, or at nobody, the answer is the previous owner,
    // which can be null.
    if (matchball.owner && matchball.owner != now)
        return matchball.owner;
    return matchball.prevOwner;
}

int32_t AEV_octdistance(const PitchPoint& a, const PitchPoint& b)
{
    PointDelta d;
    fx_octdiff(&a, &b, &d);
    return d.dist;
}

uint32_t AEV_elapsed(uint32_t since)
{
    return AEV_now() - since;
}

const TouchEntry* AEV_touch(int n)
{
    if (n < 1 || n > AEV_TOUCHES)
        return nullptr;
    // Counts back from the newest entry, n = 1 being the newest itself. With newest 0 and n = 2
    // the index would be -1, and adding AEV_TOUCHES turns it into the last slot.
    int at = (aevcomm.touches.newest % AEV_TOUCHES - (n - 1) + AEV_TOUCHES) % AEV_TOUCHES;
    return &aevcomm.touches.entries[at];
}

// Answers -1 when the nth touch is missing, empty or by another player, so a caller needs only one
// comparison.
int AEV_touchkind(int n, const PlayerRecord* p)
{
    const TouchEntry* e = AEV_touch(n);
    if (!e || !p || e->player != p || e->kind == AEV_NOTOUCH)
        return -1;
    return e->kind;
}

int AEV_latesttouch(const PlayerRecord* p)
{
    return AEV_touchkind(1, p);
}

void AEV_commentcrowd(int type)
{
    if (audparts.crowdreact)
        audparts.crowdreact(type);
}
