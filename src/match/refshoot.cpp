// The penalty shoot-out: the kicking order, each kick's tally and the
// decision, the referee's entry and his situations between the kicks.
#include "match/ref.h"

#include <cstring>

#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pst.h"
#include "match/refsteps.h"
#include "match/stat.h"
#include "match/teamof.h"
#include "match/train.h"
#include "system/matchset.h"

namespace {

PlayerRecord* shoottaker(int t)
{
    TeamRecord* tr = team_ofside(t);
    // Null comes back for an empty team or an index outside the player array, so callers must be
    // ready for no taker.
    uint32_t i = shootoutrecord.takerIndex[t];
    return team_onpitch(tr) && i < TEAM_PLAYERS ? tr->players[i] : nullptr;
}

void shootoutdecision(int w)
{
    // ref_shootoutkick has already added the winner's goal to the match score when this runs. A
    // final result of 0 or 1 is taken as it is; otherwise the shoot-out's winner w decides.
    matchstate.restartPhase = PHASE_WHISTLES;
    int r = ref_finalresult();
    if (r == 0 || r == 1)
        ref_setend(2, PHASE_DECIDED, r);
    else
        ref_setend(0, PHASE_WON, w);
    ref_queue(SIT_PERIODOVER);
}

}  // namespace

// ---- The penalty shoot-out ----

void ref_shootoutorder(int t)
{
    TeamRecord* tr = team_ofside(t);
    uint8_t* order = shootoutorder.order[t & 1];
    // Unfilled places stay 0. ref_shootoutkick picks by kick number modulo the players on the
    // pitch, which keeps a short team to the front of the list.
    memset(order, 0, TEAM_PLAYERS);
    bool used[TEAM_PLAYERS] = {};
    int n = 0;
    // The five named takers come first in their given order, then the others by player number, and
    // the keeper last unless he was named. Names 9, 10, 9, 7, 8 give 9, 10, 7, 8 and then the
    // rest.
    for (int k = 0; k < 5; k++) {
        PlayerRecord* p = team_playerbyid(tr, tr->sheet.roles[ROLE_SHOOTOUT + k]);
        // A taker named twice kicks once in the order.
        if (!p || p->index >= TEAM_PLAYERS || used[p->index])
            continue;
        order[n++] = (uint8_t)p->index;
        used[p->index] = true;
    }
    int keeper = -1;
    for (uint32_t i = 0; i < team_onpitch(tr) && n < TEAM_PLAYERS; i++) {
        const PlayerRecord* p = tr->players[i];
        if (used[p->index])
            continue;
        if (p->slot == 0) {
            keeper = (int)p->index;
            continue;
        }
        order[n++] = (uint8_t)p->index;
        used[p->index] = true;
    }
    // The loop leaves n at the first free place, so the keeper closes the list.
    if (keeper >= 0 && n < TEAM_PLAYERS)
        order[n] = (uint8_t)keeper;
}

int ref_shootoutkick(int scored)
{
    // Returns 0 or 1 for the winner and 2 when another kick follows. Once the shoot-out is
    // decided, further calls change nothing and return the stored result.
    ShootoutRecord& r = shootoutrecord;
    if (r.flags & SHOOT_DECIDED)
        return matchstate.result;
    int s = (int)(r.flags & SHOOT_NEXTTEAM), o = 1 - s;
    r.kicksLeft[s]--;
    PlayerRecord* taker = shoottaker(s);
    stat_loggoal(s, taker, !scored, 1, (int)r.kickNumber);
    uint32_t slot = r.kickNumber % 5;
    if (scored) {
        r.scored[s]++;
        r.marks[s][slot] = SHOT_SCORED;
    } else {
        r.marks[s][slot] = SHOT_MISSED;
    }
    r.takerName[s][slot] = taker && taker->view ? taker->view->surname : nullptr;

    // A side has won when its goals exceed what the other can still reach. At 3-0 with the other
    // side having two kicks left, 3 > 0 + 2 ends it early.
    int winner = -1;
    if (r.scored[s] > r.scored[o] + (uint32_t)r.kicksLeft[o])
        winner = s;
    else if (r.scored[o] > r.scored[s] + (uint32_t)r.kicksLeft[s])
        winner = o;
    if (winner >= 0) {
        r.flags = (r.flags | SHOOT_DECIDED) & ~(SHOOT_WINSIFSCORES | SHOOT_LOSESIFMISSES);
        matchlog.score[winner]++;
        // The turn bit has not been flipped here, so the taker stored is still the one who just
        // kicked.
        matchstate.shootoutTaker = shoottaker((int)(r.flags & SHOOT_NEXTTEAM));
        return winner;
    }
    // Level after all kicks, both sides get one more, and this repeats until a pair differs. From
    // 4-4 a goal makes it 5 against a possible 5, so the second side still kicks; its miss then
    // decides.
    if (r.kicksLeft[0] == 0 && r.kicksLeft[1] == 0)
        r.kicksLeft[0] = r.kicksLeft[1] = 1;
    r.flags = (r.flags & ~SHOOT_NEXTTEAM) | (uint32_t)o;
    // The kick number counts pairs, going up when the turn returns to the side that began. The
    // marks hold five pairs and are wiped when a new five starts.
    if ((uint32_t)o == r.firstTeam) {
        r.kickNumber++;
        if (r.kickNumber % 5 == 0)
            memset(r.marks, 0, sizeof r.marks);
    }
    // A team with nobody on the pitch takes no kick.
    uint32_t count = team_onpitch(team_ofside(o));
    // The order wraps round: with eleven players, kick number 11 returns to the first taker. The
    // zero count is tested first because it would be the divisor.
    r.takerIndex[o] = count ? shootoutorder.order[o][r.kickNumber % count] : 0;
    r.marks[o][r.kickNumber % 5] = SHOT_TOCOME;
    uint32_t ss = r.scored[s], so = r.scored[o];
    uint32_t ls = (uint32_t)r.kicksLeft[s], lo = (uint32_t)r.kicksLeft[o];
    r.flags &= ~(SHOOT_WINSIFSCORES | SHOOT_LOSESIFMISSES);
    // These flags describe the coming kick. At 4-4 with the first side out of kicks and the other
    // having one, 4 + 0 < 4 + 1 marks a kick that wins. At 4-3 instead, 3 + 1 - 1 < 4 marks one
    // that loses if missed.
    if (ss + ls < so + 1)
        r.flags |= SHOOT_WINSIFSCORES;
    if (so + lo - 1 < ss)
        r.flags |= SHOOT_LOSESIFMISSES;
    matchstate.shootoutTaker = shoottaker(o);
    return 2;
}

void ref_shootout(int code, int teamArg)
{
    // Fouls are ignored before the queue is reset, so a late call cannot wipe the situations
    // already waiting.
    if (code == REF_FOUL)
        return;
    MatchState& m = matchstate;
    ShootoutRecord& r = shootoutrecord;
    ref_queuereset();
    m.restartTeam = teamArg;
    int t = teamArg & 1;
    switch (code) {
    case REF_PERIODSTART: {
        // The record is cleared and both orders are built before the first taker is read from
        // them. The starting side goes into firstTeam and into the flags, where it is the turn.
        r = ShootoutRecord{};
        ref_shootoutorder(0);
        ref_shootoutorder(1);
        r.kicksLeft[0] = r.kicksLeft[1] = 5;
        r.firstTeam = (uint32_t)t;
        r.flags = (uint32_t)t;
        r.takerIndex[t] = shootoutorder.order[t][0];
        m.shootoutTaker = shoottaker(t);
        r.marks[t][0] = SHOT_TOCOME;
        m.flags &= ~MSF_SHOOTOUTSCORED;
        m.restartPhase = PHASE_SHOOTOUT;
        m.restartEnd = (int32_t)matchteams[t].end;
        ref_restartspot(PHASE_SHOOTOUT);
        ball_place(&matchball.restartSpot, 0, 0);
        m.cameraTarget = &matchball.position;
        if (PlayerRecord* keeper = team_goalkeeper(team_ofside(1 - t)))
            pst_placeplayer(keeper, nullptr, PHASE_SHOOTOUT);
        msv_SCENE_startCutScene(12);
        evt_fire(EVT_PERIODSTART);
        match_setphase(PHASE_OPENING, t);
        ref_queue(SIT_PREKICKOFF);
        ref_queue(SIT_RESTART);
        break;
    }
    // However the ball ended up, these outcomes count as a miss.
    case REF_THROWIN:
    case REF_CORNER:
    case REF_GOALKICK:
    case REF_KEEPERBALL:
    case 12:
    case REF_NEARMISS: {
        // Read before ref_shootoutkick, which passes the turn to the other side. The favoured flag
        // is set when a kick goes team 1's way: a miss by team 0 here, a goal by team 1 below.
        int kicking = (int)(r.flags & SHOOT_NEXTTEAM);
        m.flags = kicking == 0 ? m.flags | MSF_SHOOTOUTFAVOURED : m.flags & ~MSF_SHOOTOUTFAVOURED;
        int w = ref_shootoutkick(0);
        m.restartTeam = (int)(r.flags & SHOOT_NEXTTEAM);
        m.flags &= ~MSF_SHOOTOUTSCORED;
        evt_fire(EVT_NEXTSHOOTOUTKICK);
        if (w == 2) {
            m.restartPhase = PHASE_SHOOTOUT;
            ref_restartspot(PHASE_SHOOTOUT);
            ref_queue(SIT_SHOOTOUTMISS);
            ref_queue(SIT_RESTART);
        } else {
            shootoutdecision(w);
        }
        break;
    }
    case REF_GOAL: {
        m.flags = t == 1 ? m.flags | MSF_SHOOTOUTFAVOURED : m.flags & ~MSF_SHOOTOUTFAVOURED;
        int w = ref_shootoutkick(1);
        m.restartTeam = (int)(r.flags & SHOOT_NEXTTEAM);
        m.flags |= MSF_SHOOTOUTSCORED;
        if (w != 2) {
            evt_fire(EVT_GOAL);
            shootoutdecision(w);
            break;
        }
        if (matchsettings.matchtype != MATCHTYPE_TRAINING)
            msv_AEV_goalcomment(team_goalkeeper(team_ofside(1 - t)), m.scorer);
        m.restartPhase = PHASE_SHOOTOUT;
        ref_restartspot(PHASE_SHOOTOUT);
        ref_queue(SIT_GOAL);
        ref_queue(SIT_RESTART);
        break;
    }
    case REF_RESUME:
        ref_resumeplay(teamArg);
        // ref_sitpenaltyflight measures the kick with this tick count, so it starts from the
        // moment play resumes.
        situationstate.ticks = 0;
        evt_fire(EVT_PLAYRESUMED);
        ref_queue(SIT_PENALTYFLIGHT);
        break;
    default:
        break;
    }
    ref_advance(0);
}

void ref_sitpenaltyflight()
{
    SituationState& s = situationstate;
    if (s.step != 0)
        return;
    // The kick is over when the ball lies still with no owner, or at tick 240 at the latest, so a
    // ball that keeps rolling cannot hold up the shoot-out.
    if (!((matchball.horizSpeed == 0 && !matchball.owner) || s.ticks > 239))
        return;
    if (matchsettings.matchtype == MATCHTYPE_SHOOTOUT || trainingstate.drillType == 3) {
        trainingstate.result = 5;
        refentry(REF_DRILLOVER, matchstate.restartTeam);
    } else {
        // Any of the miss codes would do: ref_shootout takes the kicker from its own flags, not
        // from the team given here.
        refentry(REF_THROWIN, 0);
    }
}

void ref_sitshootoutmiss()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        m.flags |= MSF_DEADBALL;
        ref_moveto(PHASE_SHOOTOUT);
        match_setphase(PHASE_SHOOTOUTMISS, m.restartTeam);
        ref_nextstep(1);
        return;
    case 1:
        if (s.ticks <= 30)
            return;
        m.flags &= ~MSF_DEADBALL;
        msv_SCENE_startCutScene(6);
        ref_nextstep(2);
        return;
    // The three steps belong to ref_scenewait, which moves through them itself and returns true
    // once, when the scene is done.
    case 2:
    case 3:
    case 4:
        if (!ref_scenewait(2))
            return;
        evt_fire(EVT_SCENEOVER);
        ref_nextstep(5);
        return;
    case 5:
        ref_nextstep(6);
        return;
    case 6: {
        // The referee and the ball are put back for the next kick after the scene, one tick before
        // the situation ends.
        PitchPoint at = ref_penaltystance(matchball.restartSpot);
        ref_placeat(at.x, at.z);
        ball_place(&matchball.restartSpot, 0, 0);
        ref_nextstep(7);
        return;
    }
    default:
        m.flags &= ~MSF_SKIPWAITALLOWED;
        ref_advance(1);
    }
}
