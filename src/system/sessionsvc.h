// What the match session calls in the match's presentation objects, the
// in-match front end, the network session and the audio beyond the shell's
// table, none of which may be built.  Filled in SETUP_bindservices by each
// subsystem's issue; a null entry means the subsystem is not there and the
// session goes on without it (no object, nothing drawn, nothing heard).
#pragma once
#include <cstdint>

struct GameFont;
struct MenuManager;
struct PlayerBars;
struct ScreenWiper;
struct MatchWorld;
struct MatchBanner;
struct SceneList;

struct SessionServices {
    // Menu manager: panels by number, -1 none open.  MENU_new allocates and
    // creates it with the game font; null when the allocation fails.
    MenuManager* (*MENU_new)(GameFont* font);
    void (*MENU_delete)(MenuManager* m);
    int (*MENU_current)(const MenuManager* m);
    void (*MENU_openPanel)(MenuManager* m, int panel);
    int (*MENU_update)(MenuManager* m);             // the choice; -1 none yet
    void (*MENU_switchPanel)(MenuManager* m);       // the panel below becomes current
    void (*MENU_animate)(MenuManager* m);
    void (*MENU_draw)(MenuManager* m);
    void (*MENU_setReplaySlider)(MenuManager* m, int32_t position, int32_t span);
    void (*MENU_updatePauseButtons)(MenuManager* m);
    // Player bars (PBAR_init, PBAR_create; PBAR_free(1) before delete).
    PlayerBars* (*PBAR_new)(GameFont* font);
    void (*PBAR_delete)(PlayerBars* p);
    void (*PBAR_draw)(PlayerBars* p);
    void (*PBAR_rebuild)(PlayerBars* p, GameFont* font);
    // Screen wiper.
    ScreenWiper* (*WIPER_new)();
    void (*WIPER_delete)(ScreenWiper* w);
    int (*WIPER_state)(const ScreenWiper* w);       // above 1: active
    void (*WIPER_update)(ScreenWiper* w);
    void (*WIPER_start)(ScreenWiper* w, int kind);
    void (*WIPER_draw)(ScreenWiper* w);
    // The match world.
    MatchWorld* (*WORLD_new)(GameFont* font);
    void (*WORLD_delete)(MatchWorld* w);
    void (*WORLD_draw)(MatchWorld* w);
    void (*WORLD_updateNets)(MatchWorld* w);
    void (*WORLD_setLive)(MatchWorld* w, int on);   // the live-play flag
    void (*WORLD_setFrameRate)(MatchWorld* w, float rate);
    void (*WORLD_setTeamNames)(int home, int away);   // before the world is created
    void (*WORLD_scorePair)(const MatchWorld* w, int32_t score[2]);   // the score display's counters
    uint32_t (*WORLD_bannerms)(MatchWorld* w);      // ms since the banner's last step; 0 no rate
    // End-of-match banner: BANNER_init(kind, the world's text area), BANNER_build.
    MatchBanner* (*BANNER_new)(int kind, MatchWorld* w);
    void (*BANNER_delete)(MatchBanner* b);
    int (*BANNER_step)(MatchBanner* b, int32_t rate);   // 1 at its last position
    void (*BANNER_draw)(MatchBanner* b);
    // Front end in a match.
    int (*FE_updateInMatch)();                      // non-zero: the screen is still open
    void (*FE_closeInMatch)(char name[5]);          // the screen's four-character name
    void (*FE_recordMatchResult)();
    int (*FE_trainingKind)();
    void (*FE_practiceCounts)(int* home, int* away);   // the practice's player counts
    void (*KIT_handleEvent)(int event);
    void (*GOALSTAR_reset)();
    // The match side records: bit 9 last league match, 0-2 title, 6-8 second.
    uint32_t (*sideDecidingFlags)(int side);
    int (*teamId)(int side);
    // Commentary and audio beyond the shell's table.
    void (*AEV_setreplayflag)(int on);
    void (*AEV_replaycomment)();
    int (*AEV_speechflag)();
    void (*AEV_clearspeechflag)();
    int (*AEV_leadingteam)();
    int (*AUD_speechidle)();
    void (*AUD_speechstop)();
    void (*AUD_speechservice)();
    void (*AUD_musicservice)();
    void (*AUD_musicfadeout)(int ms);
    // The commentary's name test: a player's name said alone (id negative:
    // nothing), one line of text full screen, and the n-th of a side's
    // eleven: the name id (-1 an empty place), the surname into 'name'.
    int (*AUD_saynamealone)(int player, int mode);
    void (*WORLD_showMessageScreen)(const char* text);
    int (*nametestplayer)(int side, int n, char* name, int size);
    // The front end's camera setting byte and its fade record.
    int (*FE_cameraSetting)();
    void (*FE_setFullFade)(int level);
    // Network session.
    int (*COMM_exchangestart)();
    int (*COMM_isaborted)();
    void (*COMM_endsession)();
    void (*COMM_clearabort)();
    uint32_t (*COMM_seed)();
    // The match engine's controls the session sets at each set-up.
    void (*ctl_setbuttonhook)(uint32_t (*hook)(int slot));
    void (*ctl_setanaloghook)(void* hook);
    // Cut scenes' load list: names of the files SCENE_chooseFiles gave.
    int (*SCENE_listcount)(const SceneList* list);
    const char* (*SCENE_listname)(const SceneList* list, int i);
    // Match engine: a team's computer level again, after the front end
    // changed the difficulty inside a match (null: the level stays).
    void (*team_setcpulevel)(int team);
    // Network session: the command file's link (link 0 network, 1 modem, 2
    // serial; host 1 or 0): 1 linked, the machines' names in 'names'; else 0
    // and the reason in 'why'.  Null: no network session.
    int (*COMM_openroad)(int link, int host, char* names, int namessize, char* why, int whysize);
    // The packet layers' counts of this process: input refused (dropped),
    // bytes of garbage, packets resent.  Null: not counted.
    void (*COMM_netcounts)(uint32_t* dropped, uint32_t* garbage, uint32_t* resent);
    // The input lag in frames: from an own input record sent to the game
    // taking the combined record that holds it; and its reset (null: none).
    void (*COMM_inputlag)(uint32_t* samples, double* average, double* p99);
    void (*COMM_inputlagreset)();
};
extern SessionServices sessionservices;
