// The match's calls into the scene and the audio engine.
#include "match/msv.h"

// Lets the match call the scene player and the audio engine through one table of function
// pointers. Each wrapper tests its own entry and forwards its arguments unchanged, so the table
// may be filled in part and in any order. It starts all null, so the wrappers can be called before
// the services are bound. Wrappers that answer something have a fixed value for a null entry; the
// rest do nothing. The entry is read once for the test and again for the call, so it must not be
// cleared from another thread in between.
MatchServices matchservices = {};

void msv_SCENE_init()
{
    if (matchservices.SCENE_init)
        matchservices.SCENE_init();
}
void msv_SCENE_control()
{
    if (matchservices.SCENE_control)
        matchservices.SCENE_control();
}
// dt goes on as it came: no step is scaled, split or saved up here, so time that passes while the
// entry is null is lost to the scene.
void msv_SCENE_step(Fixed dt)
{
    if (matchservices.SCENE_step)
        matchservices.SCENE_step(dt);
}
void msv_SCENE_startCutScene(int code)
{
    if (matchservices.SCENE_startCutScene)
        matchservices.SCENE_startCutScene(code);
}
// The fallback has to differ from both live answers: 0 would report a restart that is starting, 1
// one that is done.
int msv_SCENE_restartReferee()
{
    return matchservices.SCENE_restartReferee ? matchservices.SCENE_restartReferee() : -1;
}
int msv_SCENE_checkDecided()
{
    return matchservices.SCENE_checkDecided ? matchservices.SCENE_checkDecided() : 0;
}
// Without a scene player no track ever applies (0 would mean one is still
// being chosen, and the scene states would wait for it for ever).
int msv_SCENE_actorTrack(PlayerRecord* player)
{
    return matchservices.SCENE_actorTrack ? matchservices.SCENE_actorTrack(player) : -1;
}
// The six state queries from here to msv_SCENE_skipwait have fallbacks that together describe one
// player at rest: playing 0, idle 1, started 0, pending 0, over 1, skipwait 0. Change one only
// with the others in view, or the match would read a contradiction such as neither playing nor
// idle.
int msv_SCENE_playing() { return matchservices.SCENE_playing ? matchservices.SCENE_playing() : 0; }
int msv_SCENE_idle() { return matchservices.SCENE_idle ? matchservices.SCENE_idle() : 1; }
int msv_SCENE_started() { return matchservices.SCENE_started ? matchservices.SCENE_started() : 0; }
int msv_SCENE_pending() { return matchservices.SCENE_pending ? matchservices.SCENE_pending() : 0; }
int msv_SCENE_over() { return matchservices.SCENE_over ? matchservices.SCENE_over() : 1; }
int msv_SCENE_skipwait() { return matchservices.SCENE_skipwait ? matchservices.SCENE_skipwait() : 0; }
void msv_AEV_matchstart()
{
    if (matchservices.AEV_matchstart)
        matchservices.AEV_matchstart();
}
void msv_AEV_periodstart()
{
    if (matchservices.AEV_periodstart)
        matchservices.AEV_periodstart();
}
void msv_AEV_tick()
{
    if (matchservices.AEV_tick)
        matchservices.AEV_tick();
}
void msv_AEV_periodend()
{
    if (matchservices.AEV_periodend)
        matchservices.AEV_periodend();
}
// Both pointers are written before the entry is tested, so they must be valid even when no audio
// engine is bound.
void msv_AEV_playerofmatch(int* team, int* index)
{
    *team = -1;
    *index = -1;
    // The -1 pair is already in place here, so it also survives a callee that returns without
    // writing its results.
    if (matchservices.AEV_playerofmatch)
        matchservices.AEV_playerofmatch(team, index);
}
void msv_AEV_markrating(PlayerRecord* player)
{
    if (matchservices.AEV_markrating)
        matchservices.AEV_markrating(player);
}
void msv_AEV_setlastturner(PlayerRecord* player)
{
    if (matchservices.AEV_setlastturner)
        matchservices.AEV_setlastturner(player);
}
void msv_AEV_notetouch(PlayerRecord* player, int kind)
{
    if (matchservices.AEV_notetouch)
        matchservices.AEV_notetouch(player, kind);
}
void msv_AEV_notenewtoucher(PlayerRecord* player)
{
    if (matchservices.AEV_notenewtoucher)
        matchservices.AEV_notenewtoucher(player);
}
// An entry of its own: it does not pass through msv_AEV_notetouch with a kind of 7, so binding
// AEV_notetouch alone leaves this call without effect. msv_AEV_notetouch8 works the same way.
void msv_AEV_notetouch7(PlayerRecord* player)
{
    if (matchservices.AEV_notetouch7)
        matchservices.AEV_notetouch7(player);
}
void msv_AEV_notetouch8(PlayerRecord* player)
{
    if (matchservices.AEV_notetouch8)
        matchservices.AEV_notetouch8(player);
}
void msv_AEV_cleartouches()
{
    if (matchservices.AEV_cleartouches)
        matchservices.AEV_cleartouches();
}
void msv_AEV_notekick(PlayerRecord* player)
{
    if (matchservices.AEV_notekick)
        matchservices.AEV_notekick(player);
}
void msv_AEV_kicksfx(PlayerRecord* player)
{
    if (matchservices.AEV_kicksfx)
        matchservices.AEV_kicksfx(player);
}
void msv_AEV_kickcomment(PlayerRecord* player, int kickClass)
{
    if (matchservices.AEV_kickcomment)
        matchservices.AEV_kickcomment(player, kickClass);
}
void msv_AEV_shotcomment()
{
    if (matchservices.AEV_shotcomment)
        matchservices.AEV_shotcomment();
}
void msv_AEV_deflectcomment(PlayerRecord* player)
{
    if (matchservices.AEV_deflectcomment)
        matchservices.AEV_deflectcomment(player);
}
void msv_AEV_ballhitcommenta(Fixed verticalSpeed)
{
    if (matchservices.AEV_ballhitcommenta)
        matchservices.AEV_ballhitcommenta(verticalSpeed);
}
void msv_AEV_ballhitcommentb(Fixed verticalSpeed)
{
    if (matchservices.AEV_ballhitcommentb)
        matchservices.AEV_ballhitcommentb(verticalSpeed);
}
void msv_AEV_passreceived(PlayerRecord* player)
{
    if (matchservices.AEV_passreceived)
        matchservices.AEV_passreceived(player);
}
void msv_AEV_receivecomment(PlayerRecord* player)
{
    if (matchservices.AEV_receivecomment)
        matchservices.AEV_receivecomment(player);
}
void msv_AEV_keepercomment(PlayerRecord* player, int code, int argument)
{
    if (matchservices.AEV_keepercomment)
        matchservices.AEV_keepercomment(player, code, argument);
}
void msv_AEV_phasecomment(PlayerRecord* taker)
{
    if (matchservices.AEV_phasecomment)
        matchservices.AEV_phasecomment(taker);
}
void msv_AEV_restartcomment(PlayerRecord* player)
{
    if (matchservices.AEV_restartcomment)
        matchservices.AEV_restartcomment(player);
}
void msv_AEV_restartline(PlayerRecord* player)
{
    if (matchservices.AEV_restartline)
        matchservices.AEV_restartline(player);
}
void msv_AEV_countteamrestart(PlayerRecord* player)
{
    if (matchservices.AEV_countteamrestart)
        matchservices.AEV_countteamrestart(player);
}
void msv_AEV_scenecue02()
{
    if (matchservices.AEV_scenecue02)
        matchservices.AEV_scenecue02();
}
// Both arguments have the same type, so a swapped call still compiles: the conceding player comes
// first, the scorer second.
void msv_AEV_goalcomment(PlayerRecord* conceding, PlayerRecord* scorer)
{
    if (matchservices.AEV_goalcomment)
        matchservices.AEV_goalcomment(conceding, scorer);
}
void msv_AEV_foulcommentdue()
{
    if (matchservices.AEV_foulcommentdue)
        matchservices.AEV_foulcommentdue();
}
void msv_AEV_refereefirstcall(int level)
{
    if (matchservices.AEV_refereefirstcall)
        matchservices.AEV_refereefirstcall(level);
}
void msv_AEV_refereecard(int card)
{
    if (matchservices.AEV_refereecard)
        matchservices.AEV_refereecard(card);
}
void msv_AEV_kickoffcomment()
{
    if (matchservices.AEV_kickoffcomment)
        matchservices.AEV_kickoffcomment();
}
// No record of the tackle is kept here. The begin, stage, mark, outcome and end calls each reach a
// separate entry, so their order, and ending what was begun, rest with the caller.
void msv_AEV_tacklebegin(PlayerRecord* first, PlayerRecord* second)
{
    if (matchservices.AEV_tacklebegin)
        matchservices.AEV_tacklebegin(first, second);
}
void msv_AEV_tacklestage(int stage)
{
    if (matchservices.AEV_tacklestage)
        matchservices.AEV_tacklestage(stage);
}
void msv_AEV_tacklemarka()
{
    if (matchservices.AEV_tacklemarka)
        matchservices.AEV_tacklemarka();
}
void msv_AEV_tacklemarkb()
{
    if (matchservices.AEV_tacklemarkb)
        matchservices.AEV_tacklemarkb();
}
void msv_AEV_tackleoutcome(int level)
{
    if (matchservices.AEV_tackleoutcome)
        matchservices.AEV_tackleoutcome(level);
}
void msv_AEV_tackleend()
{
    if (matchservices.AEV_tackleend)
        matchservices.AEV_tackleend();
}
void msv_AEV_playcrowdsample(int sample)
{
    if (matchservices.AEV_playcrowdsample)
        matchservices.AEV_playcrowdsample(sample);
}
// The delay is up to the bound function. Nothing is queued here, so a sample asked for while the
// entry is null is dropped, not played once it is bound.
void msv_AEV_playcrowdsamplelater(int sample)
{
    if (matchservices.AEV_playcrowdsamplelater)
        matchservices.AEV_playcrowdsamplelater(sample);
}
void msv_AEV_crowdreact(int type)
{
    if (matchservices.AEV_crowdreact)
        matchservices.AEV_crowdreact(type);
}
// The point is passed by address and not copied here, so it must stay valid at least until the
// call returns.
void msv_AEV_playsfxat(const PitchPoint* point, int sample)
{
    if (matchservices.AEV_playsfxat)
        matchservices.AEV_playsfxat(point, sample);
}
void msv_AEV_bouncesfx()
{
    if (matchservices.AEV_bouncesfx)
        matchservices.AEV_bouncesfx();
}
void msv_AEV_tacklesfx(const PitchPoint* point)
{
    if (matchservices.AEV_tacklesfx)
        matchservices.AEV_tacklesfx(point);
}
void msv_AEV_bumpsfx(const PitchPoint* point)
{
    if (matchservices.AEV_bumpsfx)
        matchservices.AEV_bumpsfx(point);
}
void msv_AEV_fallsfx(const PitchPoint* point)
{
    if (matchservices.AEV_fallsfx)
        matchservices.AEV_fallsfx(point);
}
