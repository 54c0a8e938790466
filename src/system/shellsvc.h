// What the program shell calls in subsystems that may not be built.  The tables are filled in one place,
// SETUP_bindservices (system/bind); an entry left null means the subsystem
// is not there, and the svc_ wrapper below does what the comment says
// instead.  The network session's entry point, COMM_command, is the input
// layer's (inputsvc.h), shared by the shell.
#pragma once
#include <cstddef>
#include <cstdint>

struct SHAPEHDR;
struct FeObject;   // a front-end object (the front end's own record)
struct PopupManager;
struct GameFont;
struct SceneList;

struct ShellServices {
    // Match scene.
    void (*R3D_initConstants)();                   // the pipeline's constants, before start-up
    void (*DTEX_setPreferIndexed)(int32_t prefer); // 0: 16-bit 5-6-5 before indexed textures
    // Match engine: seeds the simulation's two random generators.
    void (*rnd_seed)(uint32_t seed);
    // Player AI and animation: each match runner frees the motion library's
    // state once the presentation objects are freed.
    void (*MO_free)();
    // Sound library's effect bus: the reverb the game's sound start-up sets.
    int (*SNDfxinitbus)(int bus, int level, int type, const void* header, int32_t extra);
    // Match audio: the game's sound for the whole run.
    int (*AUD_init)();
    void (*AUD_shutdown)();
    // Save file: the image read once and kept for the run.
    void (*LOADSAVE_freeImage)();
    uint8_t* (*LOADSAVE_readSaveFile)();
    // Network session: every controller slot unused and mapped to itself.
    void (*COMM_resetpadslots)();
    // Front end.
    void (*FE_resetState)();
    void (*FE_initFade)();
    void (*FE_clearFade)();
    int (*FE_enter)();
    int (*FE_getExitCode)();                        // 0 stay, 1 quit, else play a match
    SHAPEHDR* (*FE_locateshape)(const void* file, const char* name);
    FeObject* (*FEOBJ_findObject)(uint32_t id);
    void (*FEOBJ_setRedraw)(FeObject* object);      // the object's redraw flag := 1

    // Match scene: the popup messages (match set-up, restart, match end).
    void (*IGPOPUP_startMatch)(int32_t memoryClass, void (*foulHook)(int32_t controller));
    void (*IGPOPUP_reset)();
    void (*IGPOPUP_close)();
    void (*IGPOPUP_setFrequency)(int32_t percent, int32_t openPlayPercent);   // 85, 85 on; 0, 0 off
    // Match scene: the popups, one manager a match.
    PopupManager* (*POPUP_new)();
    void (*POPUP_delete)(PopupManager* m);
    bool (*POPUP_create)(PopupManager* m);
    void (*POPUP_destroy)(PopupManager* m);
    int (*POPUP_update)(PopupManager* m, int32_t step);
    int (*POPUP_draw)(PopupManager* m);
    bool (*POPUP_isBusy)(const PopupManager* m);
    void (*POPUP_advance)(PopupManager* m);
    GameFont* (*GFONT_create)();                   // the match's game font, first of its presentation
    void (*GFONT_destroy)(GameFont* font);         // ... freed first at the end

    // Match scene: the camera, loaded and hooked before the first period,
    // stepped after every game step, unhooked at the end.
    void (*CAM_loadScript)();                      // a missing script ends the program
    void (*CAM_unhookEvents)();
    void (*CAM_initPitch)(int32_t seconds);        // the opening tour; 16
    void (*CAM_setOpenPlay)(int32_t row, int32_t column);   // the front end's choice
    void (*CAM_update)();
    void (*CAM_selectRecord)(int32_t row, int32_t column);
    void (*CAM_restoreSaved)();                    // a manual replay starts
    void (*CAM_pickReplayCamera)(int32_t pass);    // each pass of an automatic replay
    // Match scene: the action replay.
    int (*REPLAY_create)(uint32_t size, uint32_t flags);   // 0x20000, 0
    void (*REPLAY_destroy)();
    void (*REPLAY_reset)();
    void (*REPLAY_hookEvents)();
    void (*REPLAY_unhookEvents)();
    void (*REPLAY_recordFrame)();                  // after every game step
    int32_t (*REPLAY_startPlayback)(const void* image, uint32_t size, int32_t id);   // null, 0, -1: the ring
    int32_t (*REPLAY_stopPlayback)(int32_t id);
    int32_t (*REPLAY_stepForward)(int32_t amount);  // 16.16 frames; 1 at the end
    int32_t (*REPLAY_stepBack)(int32_t amount);
    int32_t (*REPLAY_getLength)();                 // 16.16 frames
    void (*REPLAY_resetLength)();
    void (*REPLAY_getPlayTime)(int32_t* ticks, int32_t* fraction);
    // Match scene: the cut-scene table and scene files, at match set-up with
    // cut scenes on, after match_init (which empties both).
    int (*SCTABLE_set)(const void* image, size_t size);                   // entries installed
    const SceneList* (*SCENE_chooseFiles)(int32_t* code, int request);     // -3: the files to load
    int (*SCENE_register)(int32_t id, void* file, size_t size);          // 2: registered
    int (*SCENE_unregister)(int32_t id, void* file, size_t size);        // 1: removed
    // Match audio: the sound for the run (start-up's end; before the main
    // window closes), each match's sound (first period; its end, after
    // AEV_free), the per-step service, pause and resume, the options.
    void (*AUD_matchsetup)();
    void (*AUD_matchfree)();
    void (*AUD_update)();
    int (*AUD_requestpause)(int state);            // 0 pause, 1 resume
    void (*AUD_applypause)();
    void (*AUD_setoption)(int index, int value);   // command-file matches: (0, 80)
    int (*AUD_getoption)(int index);
    void (*AUD_setuivolume)(int percent);
    void (*AUD_playuisound)(int patch);
    // The menu music: fade-in ms, level, a track name (null: the next of
    // the shuffled order).
    void (*AUD_musicplay)(int fade, int level, const char* name);
    // The commentary's pre-match bytes, one a team in turn (the front
    // end's match preparation).
    void (*AEV_setbeforematchbyte)(int value);
    // The commentary engine's tables (match end) and its name test-bed.
    void (*AEV_free)();
    void (*AEV_setnametestbed)();
    int (*AEV_nametestbed)();
};
extern ShellServices shellservices;

// The wrappers, with what stands in while an entry is null.
void svc_initconstants();                           // nothing
void svc_preferindexed(int32_t prefer);             // nothing
void svc_rndseed(uint32_t seed);                    // nothing
void svc_mofree();                                  // nothing
// Until the match audio is built: the sound library started and stopped
// the least way the game's sound start-up does (not with sound-off bit
// 0x01), so the intro is heard.
int svc_audinit();
void svc_audshutdown();
void svc_freeimage();                               // nothing
uint8_t* svc_readsavefile();                        // null: no save image
void svc_resetpadslots();                           // nothing
void svc_feresetstate();                            // nothing
// Both set the image layer's fade levels to 255 (no fade).
void svc_feinitfade();
void svc_feclearfade();
// Says that the front end is not built yet; its exit code becomes 1 (quit).
int svc_feenter();
int svc_fegetexitcode();                            // 0 until svc_feenter ran, then 1
// The named shape of a loaded shape file; a null file or a missing shape
// shows a "BANG" box and stops the program.
SHAPEHDR* svc_locateshape(const void* file, const char* name);
FeObject* svc_findobject(uint32_t id);              // null: no front-end objects
void svc_setredraw(FeObject* object);               // nothing
