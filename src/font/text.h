// The 2D text functions: one current font, colours and text position in a
// single text state, drawing straight into the current window.
#pragma once
#include <cstdint>

#include "cmn/createw.h"
#include "font/blend.h"
#include "font/font.h"

using GLYPHDRAWER = void (*)(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t width,
                             int32_t height, int32_t rowbytes);

struct TEXTSTATE {
    int32_t x, y;             // where the next string starts
    int32_t penx, peny;       // from the font file
    int32_t depth;            // glyph image depth (1 or 4)
    int32_t blend;
    int32_t ascent, descent;
    int32_t lineheight[2];    // ascent + descent
    uint32_t fore, back;      // pixel values of the window's depth
    uint32_t values[16];      // level i: the mix of the two colours
    int32_t count;            // glyphs
    int32_t rowbytes;         // of the glyph image
    int32_t version;          // 100 once a font is set
    const FONTHDR* font;
    const GLYPH* table;
    const uint8_t* image;     // the glyph image's first row
    DRAWBUF* drawbuf;         // "fontdraw", reserved on first use
    int32_t drawbufsize;
    GLYPHDRAWER drawer;
    CODEREADER reader;
    int32_t imagewidth, imageheight;  // bounds every glyph is checked against
};

extern TEXTSTATE textstate;

void inittext();
// Frees the draw buffer and clears the state (the library's exit path).
void exittext();
void setfont(const void* font);
void textcolour(uint32_t fore, uint32_t back);
void textblend(int32_t flag);
int32_t gettextblend();
void textpos(int32_t x, int32_t y);
void fortext(const char* s);
void fortextat(const char* s, int32_t x, int32_t y);
int32_t textnpixels(const char* s, int32_t n);
int32_t textpixels(const char* s);
void textextentn(const char* s, int32_t n, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void textextent(const char* s, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void textcen(const char* s, int32_t y);
void textcenf(int32_t y, const char* format, ...) __attribute__((format(printf, 2, 3)));
void savetext(TEXTSTATE* buffer);
void restoretext(const TEXTSTATE* buffer);

void setclip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void setwindowclip(WIND* w, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void resetwindowclip(WIND* w);
void drawbox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

// The 1-bit glyph drawer (foreground colour, clipped).
void glyphblit1(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t width, int32_t height,
                int32_t rowbytes);
