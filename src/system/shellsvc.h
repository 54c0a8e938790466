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

    // Match audio: the sound for the run (start-up's end; before the main
    // window closes), each match's sound (first period; its end, after
    // AEV_free), the per-step service, pause and resume, the options.
    int (*AUD_init)();                             // 1 when the sound is up
    void (*AUD_shutdown)();
    void (*AUD_matchsetup)();
    void (*AUD_matchfree)();
    void (*AUD_update)();
    int (*AUD_requestpause)(int state);            // 0 pause, 1 resume
    void (*AUD_applypause)();
    void (*AUD_setoption)(int index, int value);   // command-file matches: (0, 80)
    int (*AUD_getoption)(int index);
    void (*AUD_setuivolume)(int percent);
    void (*AUD_playuisound)(int patch);
    // The commentary engine's tables (match end) and its name test-bed.
    void (*AEV_free)();
    void (*AEV_setnametestbed)();
    int (*AEV_nametestbed)();
};
extern ShellServices shellservices;
