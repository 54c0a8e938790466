// What the match asks of the match scene (cut scenes) and of the audio
// event engine (commentary, crowd, effects).  The scene's goal-mouth test
// decides goals, so the ball links it directly (scene/pipeline/r3dgoal.h).
// The scene and the audio fill their entries where the shell binds its
// services; a null entry means that subsystem is not there: no cut scene
// starts and the player stays idle, and nothing is said or heard.  The
// match calls only through the msv_ functions, which give those answers
// for null entries.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

struct MatchServices {
    // The cut-scene player.
    void (*SCENE_init)();
    void (*SCENE_control)();
    void (*SCENE_step)(Fixed dt);
    void (*SCENE_startCutScene)(int code);
    int (*SCENE_restartReferee)();          // 0 starting, 1 done, -1 nothing to do
    int (*SCENE_checkDecided)();
    int (*SCENE_actorTrack)(PlayerRecord* player);
    // The cut-scene player's state as the match reads it.
    int (*SCENE_playing)();                 // a scene is playing
    int (*SCENE_idle)();                    // the player is idle
    int (*SCENE_started)();                 // a scene was started for the current situation
    int (*SCENE_pending)();
    int (*SCENE_over)();
    int (*SCENE_skipwait)();                // the skip-wait request

    // The audio event engine.
    void (*AEV_matchstart)();
    void (*AEV_periodstart)();
    void (*AEV_tick)();
    void (*AEV_periodend)();
    void (*AEV_playerofmatch)(int* team, int* index);
    void (*AEV_markrating)(PlayerRecord* player);
    void (*AEV_setlastturner)(PlayerRecord* player);
    void (*AEV_notetouch)(PlayerRecord* player, int kind);
    void (*AEV_notenewtoucher)(PlayerRecord* player);
    void (*AEV_notetouch7)(PlayerRecord* player);
    void (*AEV_notetouch8)(PlayerRecord* player);
    void (*AEV_cleartouches)();
    void (*AEV_notekick)(PlayerRecord* player);
    void (*AEV_kicksfx)(PlayerRecord* player);
    void (*AEV_kickcomment)(PlayerRecord* player, int kickClass);
    void (*AEV_shotcomment)();
    void (*AEV_deflectcomment)(PlayerRecord* player);
    void (*AEV_ballhitcommenta)(Fixed verticalSpeed);
    void (*AEV_ballhitcommentb)(Fixed verticalSpeed);
    void (*AEV_passreceived)(PlayerRecord* player);
    void (*AEV_receivecomment)(PlayerRecord* player);
    void (*AEV_keepercomment)(PlayerRecord* player, int code, int argument);
    void (*AEV_phasecomment)(PlayerRecord* taker);
    void (*AEV_restartcomment)(PlayerRecord* player);
    void (*AEV_restartline)(PlayerRecord* player);
    void (*AEV_countteamrestart)(PlayerRecord* player);
    void (*AEV_scenecue02)();
    void (*AEV_goalcomment)(PlayerRecord* conceding, PlayerRecord* scorer);
    void (*AEV_foulcommentdue)();
    void (*AEV_refereefirstcall)(int level);
    void (*AEV_refereecard)(int card);
    void (*AEV_kickoffcomment)();
    void (*AEV_tacklebegin)(PlayerRecord* first, PlayerRecord* second);
    void (*AEV_tacklestage)(int stage);
    void (*AEV_tacklemarka)();
    void (*AEV_tacklemarkb)();
    void (*AEV_tackleoutcome)(int level);
    void (*AEV_tackleend)();
    void (*AEV_playcrowdsample)(int sample);
    void (*AEV_playcrowdsamplelater)(int sample);
    void (*AEV_crowdreact)(int type);
    void (*AEV_playsfxat)(const PitchPoint* point, int sample);
    void (*AEV_bouncesfx)();
    void (*AEV_tacklesfx)(const PitchPoint* point);
    void (*AEV_bumpsfx)(const PitchPoint* point);
    void (*AEV_fallsfx)(const PitchPoint* point);
};
extern MatchServices matchservices;

void msv_SCENE_init();
void msv_SCENE_control();
void msv_SCENE_step(Fixed dt);
void msv_SCENE_startCutScene(int code);
int msv_SCENE_restartReferee();                 // null: -1
int msv_SCENE_checkDecided();                   // null: 0
int msv_SCENE_actorTrack(PlayerRecord* player); // null: -1 (no track)
int msv_SCENE_playing();                        // null: 0
int msv_SCENE_idle();                           // null: 1
int msv_SCENE_started();                        // null: 0
int msv_SCENE_pending();                        // null: 0
int msv_SCENE_over();                           // null: 1
int msv_SCENE_skipwait();                       // null: 0

void msv_AEV_matchstart();
void msv_AEV_periodstart();
void msv_AEV_tick();
void msv_AEV_periodend();
void msv_AEV_playerofmatch(int* team, int* index);   // null: -1, -1
void msv_AEV_markrating(PlayerRecord* player);
void msv_AEV_setlastturner(PlayerRecord* player);
void msv_AEV_notetouch(PlayerRecord* player, int kind);
void msv_AEV_notenewtoucher(PlayerRecord* player);
void msv_AEV_notetouch7(PlayerRecord* player);
void msv_AEV_notetouch8(PlayerRecord* player);
void msv_AEV_cleartouches();
void msv_AEV_notekick(PlayerRecord* player);
void msv_AEV_kicksfx(PlayerRecord* player);
void msv_AEV_kickcomment(PlayerRecord* player, int kickClass);
void msv_AEV_shotcomment();
void msv_AEV_deflectcomment(PlayerRecord* player);
void msv_AEV_ballhitcommenta(Fixed verticalSpeed);
void msv_AEV_ballhitcommentb(Fixed verticalSpeed);
void msv_AEV_passreceived(PlayerRecord* player);
void msv_AEV_receivecomment(PlayerRecord* player);
void msv_AEV_keepercomment(PlayerRecord* player, int code, int argument);
void msv_AEV_phasecomment(PlayerRecord* taker);
void msv_AEV_restartcomment(PlayerRecord* player);
void msv_AEV_restartline(PlayerRecord* player);
void msv_AEV_countteamrestart(PlayerRecord* player);
void msv_AEV_scenecue02();
void msv_AEV_goalcomment(PlayerRecord* conceding, PlayerRecord* scorer);
void msv_AEV_foulcommentdue();
void msv_AEV_refereefirstcall(int level);
void msv_AEV_refereecard(int card);
void msv_AEV_kickoffcomment();
void msv_AEV_tacklebegin(PlayerRecord* first, PlayerRecord* second);
void msv_AEV_tacklestage(int stage);
void msv_AEV_tacklemarka();
void msv_AEV_tacklemarkb();
void msv_AEV_tackleoutcome(int level);
void msv_AEV_tackleend();
void msv_AEV_playcrowdsample(int sample);
void msv_AEV_playcrowdsamplelater(int sample);
void msv_AEV_crowdreact(int type);
void msv_AEV_playsfxat(const PitchPoint* point, int sample);
void msv_AEV_bouncesfx();
void msv_AEV_tacklesfx(const PitchPoint* point);
void msv_AEV_bumpsfx(const PitchPoint* point);
void msv_AEV_fallsfx(const PitchPoint* point);
