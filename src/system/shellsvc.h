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
};
extern ShellServices shellservices;
