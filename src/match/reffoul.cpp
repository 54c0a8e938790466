// The referee's fouls: recording an offence, grading it into a kind with a
// card tendency, deciding whether to blow and which card to show, and the
// foul stoppage that books or sends off the offender.
#include <cstring>

#include "match/ball.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/refsteps.h"
#include "match/rnd.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

constexpr int SAMPLE_WHISTLE = 34;
constexpr uint32_t ALL_STATES = 0xFFFFFFFFu;
constexpr uint32_t OPT_BOOKINGS = 0x1, OPT_INJURIES = 0x4, OPT_FOULS = 0x8;
constexpr uint32_t MSF_FOULSHOWN = 0x10;
constexpr int CUTSCENE_FOUL = 10;
// A team left with exactly seven players plays on; with six, sendoff forfeits the match.
constexpr uint32_t MIN_PLAYERS = 7;


bool training() { return matchsettings.matchtype == MATCHTYPE_TRAINING; }
bool iskeeper(const PlayerRecord* p) { return p && p->slot == 0; }
bool holdsball(const PlayerRecord* p) { return p && matchball.owner == p && (matchball.flags & BALL_CONTROLLED); }
// The referee blows for ordinary fouls only when strict at all and with
// fouls switched on.
bool foulsplayed() { return matchsettings.refstrictness != 0 && (matchsettings.optionbits & OPT_FOULS); }

// Chance c in 2048 that a carded offence is let off with a plain foul:
// short halves give the referee fewer chances to be lenient.
uint32_t downgradechance()
{
    // The two branches meet without a jump: 31 * 45 + 205 is 1600. A length of 10 gives 515 in
    // 2048, about one offence in four let off, and 45 or more gives about 78 in 100.
    int32_t h = matchsettings.halflength;
    return h < 45 ? (uint32_t)(31 * h + 205) : 1600u;
}

void rollseverity(PlayerRecord* victim)
{
    FoulRecord& f = foulrecord;
    // The draw is taken before the settings are looked at, so training and the injury option do
    // not change how many numbers the simulation uses. 0..39 is severity 1, 40..69 is 2 and 70..99
    // is 3.
    uint32_t r = rnd_match() % 100;
    msv_AEV_tackleoutcome(2);
    if (r < 40 || training() || !(matchsettings.optionbits & OPT_INJURIES)) {
        f.severity = 1;
    } else if (r < 70) {
        f.severity = 2;
    } else {
        f.severity = 3;
        f.injured = victim;
        // A player already limping is not counted again, so the team's two injury counters go up
        // once for him.
        if (victim && victim->ratings && !(victim->ratings->status & RATE_LIMPING)) {
            pst_setlimping(victim);
            TeamRecord& t = matchteams[team_sideof(victim)];
            t.injuredCount++;
            t.injuredPending++;
        }
    }
    msv_AEV_tackleoutcome(f.severity == 3 ? 3 : 2);
}

void book(PlayerRecord* offender)
{
    FoulRecord& f = foulrecord;
    int t = team_sideof(offender);
    // The ratings may be null: the card then goes to stat_card with squad index -1 and no second
    // yellow can be recognised.
    PlayerRatings* r = offender->ratings;
    // A yellow on a booked player is his second: stat_card sends him off.
    int card = (int)f.card;
    // Only the record is raised to 2. The card given to stat_card stays the yellow that was shown,
    // while the booking log below sees a sending-off.
    if (f.card == 1 && r && (r->status & RATE_BOOKED))
        f.card = 2;
    stat_card(t, r ? r->squadIndex : -1, card);
    stat_logbooking(t, offender, f.card == 2, ref_logseconds());
    matchstate.flags |= MSF_BOOKINGSHOWN;
}

// A sent-off player leaves; the team re-forms or, left with too few
// players, forfeits.
void sendoff(PlayerRecord* offender)
{
    int t = team_sideof(offender);
    TeamRecord& team = matchteams[t];
    // Read before the removal, because the decision to hand control to another player is taken at
    // the very end.
    bool hadController = offender->controller != nullptr;
    squad_removeplayer(t, (int)offender->index);
    msv_AEV_cleartouches();
    // The count is tested after squad_removeplayer has run. The formation is chosen first, then
    // the slots are fitted to it, then the links are built from the result.
    if (training() || team.playerCount >= MIN_PLAYERS) {
        form_choose(t);
        squad_fitslots(t, 0);
        team_buildlinks(&team);
        evt_fire(EVT_SENTOFFLEFT);
    } else {
        matchstate.flags &= ~MSF_SKIPWAITALLOWED;
        match_cancelskip(SKIP_PLAIN | SKIP_WAIT);
        stat_forfeit(t);
        evt_fire(EVT_FORFEIT);
        ref_decideend();
        // This starts a new referee's situation from inside the foul's own, which is why
        // ref_sitfoul moves on its step before calling here.
        refentry(REF_TIMEUP, 0);
    }
    if (hadController)
        pst_autoswitch(offender, 1);
}

}  // namespace

void ref_callfoul(uint32_t kind, PlayerRecord* offender, PlayerRecord* victim, const PitchPoint* spot, int tackleRoll)
{
    // One offence at a time: while a foul or offside is being dealt with, a further call returns
    // before touching the record that the stoppage still reads.
    MatchState& m = matchstate;
    if (m.phase == PHASE_FOUL || m.phase == PHASE_OFFSIDE || ref_isfoulstate())
        return;
    FoulRecord& f = foulrecord;
    f.kind = kind;
    f.offender = offender;
    f.victim = victim;
    // The controllers are kept beside the players, as they were at the moment of the offence.
    f.offenderController = offender ? offender->controller : nullptr;
    f.victimController = victim ? victim->controller : nullptr;
    f.injured = nullptr;
    f.severity = 0;
    if (tackleRoll)
        rollseverity(victim);

    // The spot given wins, then the victim's place, then the offender's; with none of them it is
    // the pitch's origin. The height is dropped and the point clamped to the pitch before the box
    // test.
    PitchPoint at{};
    if (spot)
        at = *spot;
    else if (victim)
        at = {victim->steer.x, 0, victim->steer.z};
    else if (offender)
        at = {offender->steer.x, 0, offender->steer.z};
    at.y = 0;
    pitch_clamp(&at);
    f.spot = at;

    bool inbox = pitch_inanybox(&f.spot) != 0;
    if (training()) {
        // Training never gives a penalty: a box foul is simply dropped.
        f.inBox = 0;
        if (f.kind == FOUL_NONE)
            return;
        if (inbox) {
            f.kind = FOUL_NONE;
            return;
        }
    } else {
        if (f.kind == FOUL_NONE) {
            f.inBox = 0;
            return;
        }
        // The half of the pitch is told by the sign of z. A box foul counts as inBox only when the
        // offender's team has that same end, so an attacker's foul in the box he attacks leaves it
        // 0.
        uint32_t end = f.spot.z >= 0 ? 1u : 0u;
        f.inBox = inbox && offender && matchteams[team_sideof(offender)].end == end ? 1 : 0;
    }
    if (f.kind == FOUL_NONE || f.kind == FOUL_OFFSIDE)
        return;

    // A foul on a keeper without the ball is a booking three times in four and otherwise a
    // sending-off. With the ball in his hands it is a sending-off, except in open play with fouls
    // off, where it goes on as a plain foul. The returns skip the leniency draw below.
    if (!training() && iskeeper(victim)) {
        f.cardRange = 100;
        if (!holdsball(victim)) {
            f.kind = (rnd_match() & 3) ? FOUL_BOOKING : FOUL_SENDINGOFF;
            msv_AEV_refereefirstcall(2);
            return;
        }
        if (m.phase != PHASE_OPENPLAY || foulsplayed()) {
            f.kind = FOUL_SENDINGOFF;
            msv_AEV_refereefirstcall(3);
            return;
        }
        f.kind = FOUL_NOCARD;
    }
    // The range is the divisor of the card draw in ref_judgefoul, so halving it doubles the
    // chance: at strictness 30 it is 30 in 50 after an injury instead of 30 in 100.
    if (victim && f.severity == 3) {
        f.cardRange = 50;
        msv_AEV_refereefirstcall(3);
    } else {
        f.cardRange = 100;
    }
    // A plain foul short-circuits the test and uses no random number. For the others the draw is
    // 0..2047, set against the chance in 2048.
    if (f.kind != FOUL_NOCARD && (rnd_match() & 0x7FF) < downgradechance()) {
        f.kind = FOUL_NOCARD;
        msv_AEV_refereefirstcall(2);
    }
}

int ref_judgefoul()
{
    FoulRecord& f = foulrecord;
    f.card = 0;
    // Both players must be known and the ball in open play. A foul on a keeper holding the ball is
    // blown even with fouls switched off, though not in training; the rest need foulsplayed.
    bool onpitch = f.offender && f.victim && matchstate.phase == PHASE_OPENPLAY;
    bool whistle = holdsball(f.victim) && iskeeper(f.victim) ? onpitch && !training()
                                                              : onpitch && foulsplayed() && f.kind != FOUL_NONE;
    if (!whistle) {
        if (!foulsplayed() && f.kind != FOUL_NONE)
            msv_AEV_refereefirstcall(1);
        msv_AEV_refereecard(0);
        return 0;
    }
    // With any of these the whistle still goes but f.card stays 0, and the foul is not counted.
    bool nocard = f.kind == FOUL_OFFSIDE || !(matchsettings.optionbits & OPT_BOOKINGS) || iskeeper(f.offender) ||
                  !foulsplayed();
    if (nocard) {
        if (f.kind != FOUL_NOCARD && f.kind != FOUL_OFFSIDE)
            msv_AEV_refereefirstcall(2);
    } else if (f.kind == FOUL_NOCARD) {
        stat_countfoul();
    } else {
        // A range of 0 means a certain yes and also keeps the remainder from dividing by zero. The
        // draw is made for bookings and sendings-off too, although their card does not depend on
        // it.
        bool chance = f.cardRange == 0 || (int32_t)(rnd_match() % f.cardRange) < matchsettings.refstrictness;
        switch (f.kind) {
        case FOUL_YELLOWCHANCE:
            f.card = chance ? 1 : 0;
            msv_AEV_refereefirstcall(1);
            break;
        case FOUL_BAD:
            f.card = chance ? 2 : 1;
            msv_AEV_refereefirstcall(2);
            break;
        case FOUL_SENDINGOFF:
            f.card = 2;
            msv_AEV_refereefirstcall(3);
            break;
        case FOUL_BOOKING:
            f.card = 1;
            break;
        default:
            break;
        }
        stat_countfoul();
    }
    // The commentary hears 1 for no card, 2 for a yellow and 3 for a red; the 0 sent above means
    // no whistle.
    msv_AEV_refereecard((int)f.card + 1);
    return 1;
}

void ref_sitfoul()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    FoulRecord& f = foulrecord;
    s.refSteer.options |= LOCO_FACEMOVE;
    s.refMotion.locoFlags = s.refSteer.options >> 16;
    if (ref_skipcheck())
        msv_AEV_foulcommentdue();
    switch (s.step) {
    case 0:
        m.flags |= MSF_DEADBALL;
        match_setphase(PHASE_FOUL, m.restartTeam);
        ref_nextstep(1);
        return;
    case 1:
        if (s.ticks > 14) {
            msv_AEV_playcrowdsample(SAMPLE_WHISTLE);
            ref_nextstep(2);
        }
        return;
    case 2:
        // The booking waits for tick 60 of this step and comes before the cut scene, so the scene
        // starts with the card recorded and a second yellow already raised to 2.
        if (s.ticks < 60)
            return;
        if (f.card != 0 && f.offender)
            book(f.offender);
        msv_SCENE_startCutScene(CUTSCENE_FOUL);
        team_setallstates(&matchteams[0], PST_FOULREACT, ALL_STATES, TEAMQ_NOSLOT);
        team_setallstates(&matchteams[1], PST_FOULREACT, ALL_STATES, TEAMQ_NOSLOT);
        m.shownPlayer = f.victim;
        evt_fire(EVT_FOULWHISTLE);
        ref_nextstep(3);
        return;
    case 3:
        // The step holds until the whistle event is no longer pending, then falls into step 4 on
        // the same tick.
        if (evt_poll(EVT_FOULWHISTLE))
            return;
        m.flags &= ~(MSF_BOOKINGSHOWN | MSF_DEADBALL | MSF_FOULSHOWN);
        ref_nextstep(4);
        [[fallthrough]];
    case 4:
        if (msv_SCENE_restartReferee() != 0)
            ref_nextstep(5);
        return;
    case 5:
        m.flags |= MSF_SKIPWAITALLOWED;
        // The event is remembered because step 7 polls the same one before going on.
        s.waitEvent = f.card ? EVT_FOULCARD : EVT_FOULNOCARD;
        evt_fire((int)s.waitEvent);
        ref_nextstep(6);
        return;
    case 6:
        if (!ref_scenewaitdone())
            return;
        msv_AEV_foulcommentdue();
        ref_nextstep(7);
        return;
    case 7: {
        if (evt_poll((int)s.waitEvent))
            return;
        const PitchPoint at = f.spot;
        loco_place(&s.refSteer, &at, nullptr);
        PlayerRecord* offender = f.offender;
        // The step is set before sendoff, since a forfeit there enters another situation; setting
        // it afterwards would overwrite that situation's step.
        ref_nextstep(8);
        // The offender leaves only if barred and still within the team's player count.
        if (offender && offender->ratings && (offender->ratings->status & RATE_BARRED) &&
            offender->index < matchteams[team_sideof(offender)].playerCount) {
            sendoff(offender);
            // A forfeit has laid out the end of the match.
            if (s.situation != SIT_FOUL)
                return;
        }
        return;
    }
    case 8:
        ref_nextstep(9);
        return;
    default:
        ref_advance(1);
    }
}
