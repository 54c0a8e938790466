// The game font: text drawn over the 3D match picture (menu labels, HUD
// texts, boxed texts).  Its glyphs are the shapes of one sheet, named by
// their character code in four upper-case hexadecimal digits ("0041" for
// A), on one texture page; a string becomes one batch of screen-space
// triangles or quads sent to the 3D driver in one call.
//
//     GameFont* font = GFONT_create();        // ends the program without its file
//     font->drawText(20, 30, "KICK OFF", 1.0f, 1.0f);
//     font->drawTextInBox(100, 8, 200, 24, name, GFONT_CENTRE, 0xFFFFFFFF, 0.95f, 0.95f);
//     GFONT_destroy(font);
//
// Text bytes are character codes 1..255 ending with 0; a code below 32 or
// without a glyph has no size.  Game thread only.
#pragma once
#include <cstdint>

#include "scene/meshes/meshbuild.h"

struct TextureBank;

constexpr char GFONT_FILE[] = "artingame\\qrmFONT15.fsh";
constexpr int32_t GFONT_GLYPHS = 256;
constexpr int32_t GFONT_FIRST = 32;                            // the first code with a glyph
constexpr int32_t GFONT_MAXCHARS = MESHBUILD_VERTICES / 4;     // a longer string is cut

// drawTextInBox alignments.
enum : int32_t { GFONT_CENTRE = 0, GFONT_LEFT = 1, GFONT_RIGHT = 2 };

struct GameFontGlyph {
    float u[4];          // top-left, top-right, bottom-right, bottom-left
    float v[4];
    int32_t x, y;        // place on the page, pixels
    int32_t width, height;
};

struct GameFont {
    TextureBank* bank = nullptr;
    MeshBuilder builder{};
    GameFontGlyph glyphs[GFONT_GLYPHS] = {};

    // White triangles with the top-left corner at (x, y); each character
    // advances by its rounded scaled width plus 1.
    void drawText(int32_t x, int32_t y, const char* text, float scaleX, float scaleY);
    // Quads in the box, centred vertically, aligned as asked, coloured.
    void drawTextInBox(int32_t boxX, int32_t boxY, int32_t boxWidth, int32_t boxHeight, const char* text,
                       int32_t align, uint32_t colour, float scaleX, float scaleY);
};

// The font: its sheet loaded and built, the glyph table filled.  A sheet
// that cannot be loaded ends the program with status -1 and a message
// naming the file; null only when the arena is full.
GameFont* GFONT_create();
// Frees the bank, the builder and the font; null does nothing.
void GFONT_destroy(GameFont* font);
// The glyph table from the font's bank (its page built).
void GFONT_fillGlyphs(GameFont* font);
