// The goalkeeper plans and move records as the match keeps them, and
// their part of the match state hash.
#include <initializer_list>

#include "match/match.h"
#include "match/plan.h"
#include "match/team.h"
#include "match/teamof.h"

// Keeps the two goalkeeper plans, in the same order as matchteams, beside the move records that
// save planning reads. Lookups lead from a team pointer or a player to the plan of that side, and
// callers then read or change the plan in place. plan_hash feeds both plans into the match state
// hash field by field; the move records are not part of it.
KeeperPlan keeperplans[2];
KeeperMove keepersaves[PLAN_SAVES];
KeeperShortMove keeperhighballs[3];
KeeperShortMove keepergather;
KeeperMove keepersmother;

namespace {

// The match is by address, so a copy of a team record gives -1 and plan_of then answers null.
int teamslot(const TeamRecord* team)
{
    for (int t = 0; t < 2; t++)
        if (team == &matchteams[t])
            return t;
    return -1;
}

}  // namespace

KeeperPlan* plan_of(const TeamRecord* team)
{
    int t = teamslot(team);
    return t < 0 ? nullptr : &keeperplans[t];
}

// There is no null answer here, unlike plan_of: team_sideof must give 0 or 1, as its result
// indexes the array directly.
KeeperPlan* plan_forplayer(const PlayerRecord* player) { return &keeperplans[team_sideof(player)]; }

int plan_guardmark(const TeamRecord* team)
{
    const KeeperPlan* p = plan_of(team);
    return p && p->guardMark;
}

// Hands out the address of the field, so the caller can replace the controller as well as read it.
ControllerRecord** plan_manualcontrol(TeamRecord* team)
{
    KeeperPlan* p = plan_of(team);
    return p ? &p->manualControl : nullptr;
}

// A field added to KeeperPlan that affects play must be added here too, or two matches could
// differ in it without the hash showing it.
void plan_hash(MatchHash* h)
{
    auto point = [h](const PitchPoint& p) {
        match_hashword(h, (uint32_t)p.x);
        match_hashword(h, (uint32_t)p.y);
        match_hashword(h, (uint32_t)p.z);
    };
    for (const KeeperPlan& p : keeperplans) {
        match_hashcontroller(h, p.manualControl);
        // The cast gives the list a single element type, which it needs to compile; a presetSide
        // of -1 goes in as 0xFFFFFFFF.
        for (uint32_t w : {p.saveSequence, p.smotherSequence, p.lastSaveCell, (uint32_t)p.presetSide, p.saveState,
                           p.sideDelay, p.metGeneration, p.metOnTime})
            match_hashword(h, w);
        match_hashword(h, p.comeOut.generation);
        match_hashword(h, p.comeOut.meetTick);
        point(p.comeOut.point);
        match_hashplayer(h, p.comeOut.attacker);
        match_hashword(h, p.comeOut.lastEval);
        match_hashword(h, p.block.generation);
        match_hashword(h, p.block.meetTick);
        point(p.block.point);
        match_hashplayer(h, p.block.attacker);
        match_hashword(h, p.block.sequence);
        point(p.block.approach);
        match_hashword(h, p.block.startTick);
        match_hashword(h, p.block.lastEval);
        for (const auto& c : {p.gather, p.plane}) {
            match_hashword(h, c.generation);
            match_hashword(h, c.meetTick);
            point(c.point);
            match_hashword(h, c.found);
        }
        for (const auto& c : p.highBall) {
            point(c.approach);
            match_hashword(h, c.generation);
            match_hashword(h, c.startTick);
            point(c.point);
            match_hashword(h, c.stale);
            match_hashword(h, c.found);
            match_hashplayer(h, c.attacker);
        }
        for (uint32_t w : {p.gatherRetry, p.highBallRetry, p.diveRetry, p.blockFailed, p.guardMark, p.diveWaiting,
                           p.mirrorSide, p.handlingSpent})
            match_hashword(h, w);
    }
}
