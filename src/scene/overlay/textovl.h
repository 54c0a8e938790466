// The text overlay: the big white letters of the match's 3D captions.  Its
// glyphs are the shapes of one sheet cut into banks of 256 x 256, each
// named by its character ("A"); the big goal letters ("Gbig" ...) share the
// sheet but are left out of the glyph table (the goal celebration looks
// them up itself).  The match world loads it at creation and frees it with
// itself.
//
//     TextOverlay o;
//     OVERLAY_init(&o);
//     OVERLAY_load(&o);        // a missing sheet leaves every glyph empty
//     const OverlayGlyph& a = o.glyphs['A'];
//     OVERLAY_free(&o);
//
// Game thread only.
#pragma once
#include <cstdint>

#include "scene/overlay/gamefont.h"

struct TextureBankList;

constexpr char OVERLAY_FILE[] = "artingame\\Text_Overlay\\IngameENGLISH.fsh";
constexpr int32_t OVERLAY_GLYPHS = 256;

// A glyph: texture corners top-left, top-right, bottom-right, bottom-left,
// place on its page and size, as the game font's.
using OverlayGlyph = GameFontGlyph;

struct TextOverlay {
    TextureBankList* banks;
    OverlayGlyph glyphs[OVERLAY_GLYPHS];
    uint16_t bankOf[OVERLAY_GLYPHS];   // which bank of the list holds the glyph
};

void OVERLAY_init(TextOverlay* o);
// The sheet loaded, its textures made and the glyph table filled; false
// when the sheet cannot be loaded (the glyphs stay empty).
bool OVERLAY_load(TextOverlay* o, const char* path = OVERLAY_FILE);
void OVERLAY_free(TextOverlay* o);
// True for the names the glyph table leaves out: "BIG" (any case) as the
// second to fourth characters.
bool OVERLAY_isBigName(const char* name);
// Latin-1 letters to capitals in place (null does nothing); the match
// world's clock display and the player bars use it.
void WORLD_upperCase(char* text);
