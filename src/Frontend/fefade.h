// The front end's fades: the two levels of the fade record (IMG_fade, the
// record the image blits read) lowered before a screen change and raised
// after the next screen's entry, a frame drawn at each step.
//
//     FE_initFade();                // each front-end open: both levels 255
//     FE_setFadeKind(2);            // the change about to happen
//     FE_fadeOut();                 // ... the change ...
//     FE_fadeIn();
#pragma once

constexpr int FE_FADESTEP = 48;
constexpr unsigned FE_FADERATE = 13107;   // 0.2 in 16.16

// Clears the record; initialised, both levels 255, both steps 48, kind 1.
void FE_initFade();
// Clears the record: both levels 0 (front-end close).
void FE_clearFade();
// 0 none, 1 the whole screen, 2 the objects.
void FE_setFadeKind(int kind);
// 1 when it faded, 0 for kind 0.
int FE_fadeOut();
void FE_fadeIn();
// A dialog shown over a dark screen brings the screen up first.
void FE_dialogFadeIn();
// Both levels (the match's closing movie shows at 255).
void FE_setFullFade(int level);
