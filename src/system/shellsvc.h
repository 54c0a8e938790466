// What the program shell calls in subsystems that may not be built.  The
// tables are filled in one place, SETUP_bindservices (system/bind); an entry
// left null means the subsystem is not there, and the caller says so or
// does without.
#pragma once
#include <cstdint>

struct PopupManager;
struct GameFont;

struct ShellServices {
    // Match scene.
    void (*R3D_initConstants)();                   // the pipeline's constants, before start-up
    void (*DTEX_setPreferIndexed)(int32_t prefer); // 0: 16-bit 5-6-5 before indexed textures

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
};
extern ShellServices shellservices;
