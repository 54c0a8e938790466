// What the program shell calls in subsystems that may not be built.  The
// tables are filled in one place, SETUP_bindservices (system/bind); an entry
// left null means the subsystem is not there, and the caller says so or
// does without.
#pragma once
#include <cstdint>

struct GameFont;

struct ShellServices {
    // Match scene.
    void (*R3D_initConstants)();                   // the pipeline's constants, before start-up
    void (*DTEX_setPreferIndexed)(int32_t prefer); // 0: 16-bit 5-6-5 before indexed textures
    GameFont* (*GFONT_create)();                   // the match's game font, first of its presentation
    void (*GFONT_destroy)(GameFont* font);         // ... freed first at the end
};
extern ShellServices shellservices;
