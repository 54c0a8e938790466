/*
 * Draws and measures text in the current font, and sets window clips and draws boxes. The text
 * calls share textstate: setfont fills it from a checked font image and resets the colours, so
 * textcolour has to come after it. fortext then decodes a string, looks up each printable code and
 * passes the glyph rectangle to the drawer stored in the state. That drawer follows from the
 * font's depth and the blend flag. textextentn measures by running fortext with a drawer that only
 * records rectangles.
 */
#include "font/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/memstd.h"
#include "win/abort.h"
#include "win/readpix.h"
#include "win/window.h"

TEXTSTATE textstate;

namespace {

constexpr int32_t TEXTMAX = 256;

uint32_t channel(uint32_t c, int shift) { return c >> shift & 0xFF; }

// The blend table takes a palette search for each of its 4096 entries:
// what it was last built from, so a colour set again (every string, every
// frame) does not build it again.  Valid only for the draw buffer named.
struct BuiltTable {
    const DRAWBUF* buf = nullptr;
    uint32_t ramp[16];
    uint32_t library[256];
};
BuiltTable g_built;

void drawblend4(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t w, int32_t h, int32_t rb)
{
    glyphblit4(x, y, image, u, v, w, h, rb, textstate.drawbuf);
}

void drawplain4(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t w, int32_t h, int32_t rb)
{
    glyphplain4(x, y, image, u, v, w, h, rb, textstate.values);
}

// Builds the blending palette from the text colour alone. Nothing is done while plain or 1-bit
// drawing is active, so turning blending back on has to pass through selectdrawer, which calls
// this again.
void rebuilddrawbuf()
{
    TEXTSTATE& t = textstate;
    if (!t.drawbuf || !t.blend || t.depth == 1)
        return;
    uint32_t f = getargb(t.fore);
    for (uint32_t i = 0; i < 16; ++i) {
        // Alpha rises in steps of 17 and each channel is scaled by the same level: for white,
        // level 8 gives 8 * 255 / 15 = 136 in all four bytes.
        uint32_t c = i * 255 / 15 << 24;
        for (int shift : {16, 8, 0})
            c |= channel(f, shift) * i / 15 << shift;
        t.drawbuf->palette[i] = c;
    }
    if (CURWIND.bpp > 8)
        return;
    const uint32_t* library = winlibrarypalette();
    if (g_built.buf == t.drawbuf && memcmp(g_built.ramp, t.drawbuf->palette, sizeof g_built.ramp) == 0 &&
        library && memcmp(g_built.library, library, sizeof g_built.library) == 0)
        return;
    buildblendtable(t.drawbuf->palette, t.drawbuf->table);
    // Without a library palette there is nothing to compare next time, so the record is marked
    // invalid and the next call builds the table again.
    g_built.buf = library ? t.drawbuf : nullptr;
    memcpy(g_built.ramp, t.drawbuf->palette, sizeof g_built.ramp);
    if (library)
        memcpy(g_built.library, library, sizeof g_built.library);
}

// Has to run after the depth or blend flag changes, since fortext calls the stored pointer without
// looking at them. If no draw buffer can be reserved, 4-bit fonts fall back to plain drawing.
void selectdrawer()
{
    TEXTSTATE& t = textstate;
    if (!t.drawbuf) {
        ABORTPOS();
        t.drawbuf = static_cast<DRAWBUF*>(reservememadr("fontdraw", sizeof(DRAWBUF), defaultmemclass));
        t.drawbufsize = t.drawbuf ? (int32_t)sizeof(DRAWBUF) : 0;
        g_built.buf = nullptr;
        // Until a palette window builds the table every level keeps the pixel.
        if (t.drawbuf) {
            memset(t.drawbuf->palette, 0, sizeof t.drawbuf->palette);
            for (auto& row : t.drawbuf->table)
                for (int d = 0; d < 256; ++d)
                    row[d] = (uint8_t)d;
        }
    }
    rebuilddrawbuf();
    if (t.depth == 1)
        t.drawer = glyphblit1;
    else
        t.drawer = t.blend && t.drawbuf ? drawblend4 : drawplain4;
}

// Null can mean no font or no glyph, so fortext and textnpixels also check textstate.table to know
// when to stop.
const GLYPH* findglyph(uint32_t code)
{
    if (textstate.version < 100 || !textstate.table) {
        ABORTPOS();
        fatalabort("fortext - font not set or font version incorrect\n");
        return nullptr;
    }
    return glyphlookup(textstate.table, textstate.count, code);
}

int glyphdrawable(const GLYPH* g)
{
    FONTVIEW v{};
    v.depth = textstate.depth;
    v.rowbytes = textstate.rowbytes;
    v.imagewidth = textstate.imagewidth;
    v.imageheight = textstate.imageheight;
    return glyphfits(&v, g);
}

// Pixel writers of the 1-bit drawer by depth.
void put8(uint8_t* p, uint32_t v) { *p = (uint8_t)v; }
void put16(uint8_t* p, uint32_t v) { pixst16(p, v); }
// Written byte by byte, low byte first, because a 4-byte store would spill into the next pixel.
void put24(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); }
void put32(uint8_t* p, uint32_t v) { pixst32(p, v); }

// Box of the glyph rectangles laid out by textextentn.
int32_t boxx0, boxy0, boxx1, boxy1;

// Takes a drawer's parameters so that fortext can call it as one. textextentn starts the box as
// the point (0, 0), so the result includes the origin even when the glyphs lie away from it.
void recordbox(int32_t x, int32_t y, const uint8_t*, int32_t, int32_t, int32_t w, int32_t h, int32_t)
{
    boxx0 = std::min(boxx0, x);
    boxy0 = std::min(boxy0, y);
    boxx1 = std::max(boxx1, x + w);
    boxy1 = std::max(boxy1, y + h);
}

int32_t clampi(int32_t v, int32_t hi) { return std::clamp(v, 0, hi); }

} // namespace

void inittext()
{
    memset(&textstate, 0, sizeof textstate);
}

void exittext()
{
    g_built.buf = nullptr;
    if (textstate.drawbuf)
        purgememadr(textstate.drawbuf);
    memset(&textstate, 0, sizeof textstate);
}

// The checks come before the first write to textstate, so a refused font leaves the previous one
// in place. selectdrawer comes last because it reads the depth, blend flag and colour set here.
void setfont(const void* font)
{
    // Only the bytes the loaded image holds may be read, the signature too.
    uint32_t rest = shapeimagerest(font);
    if (rest < 4 || !fontsignatureok(font)) {
        ABORTPOS();
        fatalabort("setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND %.*s. SIGNATURE SHOULD BE FNTx\n",
                   int(rest < 4 ? rest : 4), static_cast<const char*>(font));
        return;
    }
    FONTVIEW v{};
    const char* bad = fontview(font, rest, &v);
    if (bad) {
        ABORTPOS();
        fatalabort("setfont - DAMAGED FONT FILE: %s.\n", bad);
        return;
    }
    TEXTSTATE& t = textstate;
    t.version = 100;
    t.penx = v.header->penx;
    t.peny = v.header->peny;
    t.ascent = v.header->ascent;
    t.descent = v.header->descent;
    t.lineheight[0] = t.lineheight[1] = t.ascent + t.descent;
    t.count = v.count;
    t.font = v.header;
    t.table = v.table;
    t.image = v.pixels;
    t.depth = v.depth;
    t.rowbytes = v.rowbytes;
    t.imagewidth = v.imagewidth;
    t.imageheight = v.imageheight;
    t.reader = v.reader;
    t.blend = 1;
    t.fore = t.back = 0;
    memset(t.values, 0, sizeof t.values);
    selectdrawer();
}

// In an 8-bit window fore is a palette index, refused above 255 before anything changes. The 16
// values for plain drawing mix both colours, while blending uses fore alone.
void textcolour(uint32_t fore, uint32_t back)
{
    if (CURWIND.bpp == 8 && fore >= 256) {
        ABORTPOS();
        fatalabort("textcolour - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP %d. REQUESTED TEXTCOLOUR(0x%x,0x%x).\n", 8,
                   fore, back);
        return;
    }
    TEXTSTATE& t = textstate;
    t.fore = fore;
    t.back = back;
    uint32_t f = getargb(fore), b = getargb(back);
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t c = i * 16 << 24;
        for (int shift : {16, 8, 0})
            c |= (channel(f, shift) * i + channel(b, shift) * (15 - i)) / 16 << shift;
        t.values[i] = rgbcolour(c);
    }
    rebuilddrawbuf();
}

void textblend(int32_t flag)
{
    textstate.blend = flag;
    selectdrawer();
}

int32_t gettextblend()
{
    return textstate.blend;
}

void textpos(int32_t x, int32_t y)
{
    textstate.x = x;
    textstate.y = y;
}

// The font's pen offset is added on entry and taken off at the end, so the next call continues
// where this one stopped. From x = 10 with penx = 2, glyphs start at 12, and a newline returns to
// 12.
void fortext(const char* s)
{
    if (!s) {
        ABORTPOS();
        fatalabort("fortext - STRING IS NULL\n");
        return;
    }
    TEXTSTATE& t = textstate;
    int32_t px = t.x + t.penx, py = t.y + t.peny;
    const int32_t linestart = px;
    const GLYPH* sp = findglyph(32);
    if (!t.table)
        return;
    const int32_t space = sp ? sp->advance : 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
    for (uint32_t code; (code = t.reader(&p)) != 0;) {
        if (code == 10) {
            px = linestart;
            py += t.ascent + t.descent;
        } else if (code <= 32) {
            px += space;
        } else if (const GLYPH* g = findglyph(code)) {
            // A glyph that does not fit the image is not drawn but still advances, so the rest of
            // the line keeps its place.
            if (glyphdrawable(g))
                t.drawer(px + g->xoff, py + g->yoff, t.image, pixld16(&g->u), pixld16(&g->v), g->width, g->height,
                         t.rowbytes);
            px += g->advance;
        }
    }
    t.x = px - t.penx;
    t.y = py - t.peny;
}

void fortextat(const char* s, int32_t x, int32_t y)
{
    textpos(x, y);
    fortext(s);
}

// Here n counts decoded codes, not bytes. Newlines do not restart the sum, so the widths of
// several lines run together.
int32_t textnpixels(const char* s, int32_t n)
{
    if (!s) {
        ABORTPOS();
        fatalabort("textnpixels - STRING IS NULL\n");
        return 0;
    }
    int32_t w = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t code = textstate.reader ? textstate.reader(&p) : *p++;
        if (code == 0)
            break;
        if (const GLYPH* g = findglyph(code))
            w += g->advance;
        else if (!textstate.table)
            break;
    }
    return w;
}

int32_t textpixels(const char* s)
{
    return textnpixels(s, TEXTMAX);
}

// Here n counts bytes, cut to 256. Position and drawer are replaced for a run from (0, 0) and put
// back afterwards. The width is at least the final x, so trailing spaces count. A null string is
// passed on for fortext to report.
void textextentn(const char* s, int32_t n, int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    char buf[TEXTMAX + 1];
    int32_t len = 0;
    if (s)
        for (int32_t m = std::clamp(n, 0, TEXTMAX); len < m && s[len]; ++len)
            buf[len] = s[len];
    buf[len] = 0;
    TEXTSTATE& t = textstate;
    const int32_t sx = t.x, sy = t.y;
    const GLYPHDRAWER drawer = t.drawer;
    boxx0 = boxy0 = boxx1 = boxy1 = 0;
    t.drawer = recordbox;
    t.x = t.y = 0;
    fortext(s ? buf : nullptr);
    *x = boxx0;
    *y = boxy0;
    *width = std::max(t.x, boxx1 - boxx0);
    *height = boxy1 - boxy0;
    t.drawer = drawer;
    t.x = sx;
    t.y = sy;
}

void textextent(const char* s, int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    textextentn(s, TEXTMAX, x, y, width, height);
}

// On a 320-pixel display a 100-pixel text starts at (320 - 100) / 2 = 110. The text position is
// put back, so centring does not move later output.
void textcen(const char* s, int32_t y)
{
    // The display's width: the first video page, else the current window.
    const int32_t display = pagewindows[0].width ? pagewindows[0].width : CURWIND.width;
    const int32_t sx = textstate.x, sy = textstate.y;
    fortextat(s, (display - textpixels(s)) / 2, y);
    textstate.x = sx;
    textstate.y = sy;
}

void textcenf(int32_t y, const char* format, ...)
{
    if (textstate.reader == readcode2) {
        ABORTPOS();
        fatalabort("text function - THIS FUNCTION DOES NOT SUPPORT JIS STRINGS.\n");
        return;
    }
    char buf[TEXTMAX];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);  // an over-long text is cut
    va_end(ap);
    textcen(buf, y);
}

void savetext(TEXTSTATE* buffer)
{
    *buffer = textstate;
}

void restoretext(const TEXTSTATE* buffer)
{
    // The draw buffer is ours: a saved copy never hands in another.
    DRAWBUF* own = textstate.drawbuf;
    int32_t ownsize = textstate.drawbufsize;
    textstate = *buffer;
    textstate.drawbuf = own;
    textstate.drawbufsize = ownsize;
    // The saved copy holds only a pointer to the draw buffer, not its contents, so the palette and
    // drawer are rebuilt from the restored colour, depth and blend flag.
    if (textstate.version == 100)
        selectdrawer();
}

void setwindowclip(WIND* w, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    w->minx = clampi(x0, w->width);
    w->miny = clampi(y0, w->height);
    w->maxx = clampi(x1, w->width);
    w->maxy = clampi(y1, w->height);
}

void setclip(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    setwindowclip(&CURWIND, x0, y0, x1, y1);
}

void resetwindowclip(WIND* w)
{
    setwindowclip(w, 0, 0, w->width, w->height);
}

// Both corners belong to the box and may come in any order. The sides leave out the top and bottom
// rows: (0, 0) and (3, 2) give two rows of 4 pixels and two sides 1 pixel high.
void drawbox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    fillrect(x0, y0, x1 - x0 + 1, 1, colour);
    fillrect(x1, y0 + 1, 1, y1 - y0 - 1, colour);
    fillrect(x0, y0 + 1, 1, y1 - y0 - 1, colour);
    fillrect(x0, y1, x1 - x0 + 1, 1, colour);
}

// Set bits write textstate.fore as it stands, without conversion to the window's format; clear
// bits leave the window untouched.
void glyphblit1(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t width, int32_t height,
                int32_t rowbytes)
{
    void (*put)(uint8_t*, uint32_t);
    switch (CURWIND.bpp) {
    case 8: put = put8; break;
    case 15:
    case 16: put = put16; break;
    case 24: put = put24; break;
    case 32: put = put32; break;
    default:
        ABORTPOS();
        fatalabort("fortext1 - BLIT TO %d BPP NOT IMPLEMENTED.\n", CURWIND.bpp);
        return;
    }
    // Hidden columns on the left and rows on top are skipped; the rest is
    // cut at the clip maxima.
    const int32_t l = std::max(0, CURWIND.minx - x), top = std::max(0, CURWIND.miny - y);
    // With minx = 5 and x = 3, drawing begins at column 2. For a glyph wholly outside the clip the
    // start reaches or passes the end, and nothing is drawn.
    const int32_t w = std::min(width, CURWIND.maxx - x), h = std::min(height, CURWIND.maxy - y);
    for (int32_t r = top; r < h; ++r) {
        const uint8_t* row = image + (int64_t)(v + r) * rowbytes;
        for (int32_t c = l; c < w; ++c) {
            const int32_t bit = u + c;
            // The leftmost pixel is a byte's top bit: bit 10 is in byte 1 under mask 0x80 >> 2 =
            // 0x20.
            if (row[bit >> 3] & (0x80 >> (bit & 7)))
                put(pixeladdress(x + c, y + r), textstate.fore);
        }
    }
}
