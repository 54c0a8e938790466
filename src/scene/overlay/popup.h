// The in-match popups: the queue's messages (igpopup.h) shown one at a time
// as panels in the lower left corner of the screen.  A message's picture is
// composed once into a 256 x 256 32-bit window and copied into the texture
// "PopupTexture"; every frame it is drawn as three horizontal strips (six
// for the shoot-out) whose corners roll open, stay and roll shut.  The
// first popup of a run shows an intro banner before its content.
//
//     PopupManager* m = POPUP_new();       // match set-up, after the menus
//     POPUP_create(m);
//     POPUP_update(m, step);               // every game step
//     POPUP_draw(m);                       // every frame, after the player bars
//     POPUP_advance(m);                    // before an in-match page opens
//     POPUP_destroy(m); POPUP_delete(m);   // match end
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"

class Popup;
struct DTexture;
struct FONTOBJ;
struct IgPopupMessage;
struct TextureBank;
struct WIND;

constexpr int POPUP_BANKS = 5;
constexpr int POPUP_VERTICES = 24;
constexpr int32_t POPUP_WINDOWSIZE = 256;
constexpr uint16_t POPUP_STEPS = 10;        // steps of an opening or closing
constexpr int32_t POPUP_INTROSTEPS = 50;    // steps the intro stays open
constexpr int32_t POPUP_CONTENTSTEPS = 75;  // steps the content stays open

// States of the picture.
enum : int32_t {
    POPUP_IDLE = 0,
    POPUP_INTROOPENING = 1,
    POPUP_INTROSHOWING = 2,
    POPUP_INTROCLOSING = 3,
    POPUP_OPENING = 4,
    POPUP_SHOWING = 5,
    POPUP_CLOSING = 6
};

// The popup font and the file block it was made from.
struct PopupFont {
    FONTOBJ* font;
    void* file;
};

struct PopupImage {
    int32_t state;
    int32_t style;              // of the popup shown; -1 before the first
    uint16_t stepCount;
    TextureBank* introBank;     // popshp1: the intro strips
    WIND* window;               // 256 x 256, 32 bits a pixel
    DTexture* texture;          // "PopupTexture"
    int32_t vertexCount;        // 12, 24 for the shoot-out; 0 when idle
    R3DVertex vertices[POPUP_VERTICES];   // per strip: top left, top right, bottom right, bottom left
    int32_t shownSince;         // step counter when the intro or the content opened fully
};

struct PopupManager {
    int32_t shownKind;          // kind of the popup on screen, -1 none
    PopupFont* font;
    TextureBank** banks;        // popshp1..popshp5
    Popup** popups;             // one a kind
    PopupImage* image;
};

// Non-zero would stop the awards screen formatting its player-of-the-match
// line; the match presentation never sets it.
extern int32_t PresentationLineFlag;

// A manager on the game arena with nothing shown and nothing held; null
// when the arena is full.
PopupManager* POPUP_new();
// Destroys what the manager holds and frees it.
void POPUP_delete(PopupManager* m);
// Loads the font and the banks and builds the popups and the picture; with
// popups off it does nothing.  False (everything freed) when something
// cannot be had.
bool POPUP_create(PopupManager* m);
void POPUP_destroy(PopupManager* m);
// One game step; 'step' is the session's step counter.  Returns 1.
int POPUP_update(PopupManager* m, int32_t step);
int POPUP_draw(PopupManager* m);
// While a message waits or a popup is on screen.
bool POPUP_isBusy(const PopupManager* m);
// Takes the popup on screen away, and every message right after it that
// has a popup.
void POPUP_advance(PopupManager* m);

// The popup that shows a message type (null when none, or none built).
Popup* POPUP_find(const PopupManager* m, int32_t type);
// The strips' corners for the picture's state and style.
void POPUP_setGeometry(PopupImage* image);
// One step of an opening (states 1, 4) or closing (3, 6).
void POPUP_animate(PopupImage* image);
