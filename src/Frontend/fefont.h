// The front end's own text: one proportional font whose glyphs are shapes
// of a bank, blended and tinted into the front-end image, and a small
// formatting language of "%" codes:
//     %d  a number            %s  a text (drawn from the box's start)
//     %@  pen x, pen y        %c  pen x, pen y, then centre what follows
//     %P  colour r, g, b      %g  letter spacing     %b  bold
//     %p  skips itself and one character             %t  nothing
// Any other character after "%" draws the "%" itself.  Numbers and texts
// come from the arguments in order; a text drawn through "%s" has none, so
// its argument codes draw as plain characters.
//
//     FE_openFont();
//     FE_text.boxX = 100, FE_text.boxY = 40, FE_text.boxWidth = 200, FE_text.align = 2;
//     FE_drawText("Goals %d", 3);     // centred in the box
#pragma once
#include <cstdint>

struct SHAPEHDR;

constexpr const char* FE_FONTFILE = "artingame\\fescreens\\font\\QRM12.ffn";
constexpr const char* FE_GLYPHFILE = "artingame\\fescreens\\font\\QRM12.fsh";
constexpr int32_t FE_LINEHEIGHT = 32;    // a newline moves the pen this far down

// The text state drawing and measuring share; the object drawing fills it
// before each object's text.
struct FeTextState {
    int32_t penX, penY;
    int32_t offsetX, offsetY;       // added to the box position
    int32_t boxX, boxY, boxWidth;
    uint32_t align;                 // 2: every line centred in the box; else left
    int32_t spacing;                // extra pixels after every glyph
    uint32_t style;                 // spacing style 0..4 (4, 2, 4, 3, 1; above: 4)
    uint32_t bold;                  // 1: one more pixel an advance
    int32_t red, green, blue;       // 128 is full; drawn doubled
    uint32_t upper, lower;          // map every character through the case tables
};
extern FeTextState FE_text;

// "Font Memory": the glyph bank and each character's glyph shape.
struct FeFontMemory {
    void* bank;
    SHAPEHDR* glyph[256];
};

// One argument of a fixed list: a "%d", "%@", "%c", "%P" or "%g" code takes
// the number, a "%s" code the text (null draws nothing).  Codes past the
// end of the list take 0 and null.
struct FeArg {
    int32_t number;
    const char* text;
};

// 1 when open.  A missing or damaged font file stops the program with a
// message naming it (0 when FE_banghook cancelled the stop).
int FE_openFont();
// The same on a metrics file and a glyph bank loaded into game arena
// blocks, which the font owns from here on (closing it frees them).
int FE_openFontImages(void* metrics, uint32_t metricsSize, void* bank, uint32_t bankSize);
void FE_closeFont();
int FE_fontOpen();

void FE_drawText(const char* format, ...);
void FE_drawTextList(const char* format, const FeArg* args, int count);

// The pen x advance of the text (the widest of its lines); the pen stays.
int32_t FE_measureText(const char* text, ...);
int32_t FE_measureTextList(const char* text, const FeArg* args, int count);
int32_t FE_measureTextStyle(const char* text, uint32_t style);
// Up to the first newline.
int32_t FE_measureLine(const char* text, ...);
// The pen y advance plus one line: 32 a line.
int32_t FE_measureHeight(const char* text, ...);
// Advance of one character with that spacing style; 0 below 32.
int32_t FE_charWidth(uint8_t c, uint32_t style);
// Letter spacing of a spacing style.
int32_t FE_styleSpacing(uint32_t style);

uint8_t FE_mapUpper(uint8_t c);
uint8_t FE_mapLower(uint8_t c);
