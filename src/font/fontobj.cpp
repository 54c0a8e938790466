/*
 * Lays out strings as textured quads and draws them through a renderer. FONTcreate checks a loaded
 * font, keeps pointers into it and has its glyph image uploaded with a colour ramp.
 * FONT_buildquads turns a string into vertices, which FONTdrawtext draws at once and FONTallocmesh
 * keeps for FONT_drawmesh; both ways of drawing end in drawvertices, which uploads the image again
 * after a colour change. The index list and the block state are shared between fonts, and a font's
 * file must stay in memory as long as the font does.
 */
#include "font/fontobj.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "font/fontsoft.h"
#include "win/abort.h"
#include "win/exitfunc.h"

const FONTRENDERER* fontrenderer = &softfontrenderer;
FONTOBJ* defaultfont = nullptr;
uint32_t* fontindices = nullptr;
int32_t fontindexcount = 0;

namespace {

// The renderer that reserved the index list frees it.
const FONTRENDERER* indexowner = nullptr;
int inblock = 0;
// Consulted only while inblock is set; outside a block the image is selected again for a draw.
void* lastimage = nullptr;

// A font or mesh stays with the renderer that allocated it, so changing fontrenderer later does
// not send its memory or image to another one.
const FONTRENDERER* rendererof(const FONTOBJ* f) { return f->renderer; }
const FONTRENDERER* rendererof(const FONTMESH* m) { return m->renderer; }

// Glyph image types these fonts take as 1 bit a pixel.
int imagebpp(int type)
{
    switch (type & 0x7F) {
    case 0x01: case 0x44: case 0x56: case 0x60: case 0x79: return 1;
    default: return 4;
    }
}

// Weighted average of the four bytes, alpha included, rounded down: 255 with weight 3 and 0 with
// weight 1 give 765 / 4 = 191. The weights must not both be 0.
uint32_t mix(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb)
{
    uint32_t c = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = ((a >> shift & 0xFF) * wa + (b >> shift & 0xFF) * wb) / (wa + wb);
        c |= std::min(v, 255u) << shift;
    }
    return c;
}

// Longest string laid out: its vertex bytes (128 a character) stay
// countable in 32 bits.
constexpr size_t MAXCHARS = (size_t)INT32_MAX / sizeof(FONTVERTEX[4]);
constexpr int32_t STARTINDICES = 400;

// The index list 0, 1, 2, ... long enough for 'chars' characters.
bool growindices(size_t chars)
{
    // This limit, 16777215 characters, also keeps the index counts and byte sizes below within 32
    // bits.
    if (chars > MAXCHARS)
        return false;
    const int32_t need = (int32_t)(4 * chars);
    if (need <= fontindexcount)
        return true;
    // Doubling spares repeated growth: with 400 indices, a need of 404 gives 800, while a need of
    // 1000 gives just 1000.
    const int32_t count = 2 * (int64_t)fontindexcount >= need ? 2 * fontindexcount : need;
    auto* list = static_cast<uint32_t*>(fontrenderer->allocate(count * 4));
    // The old list is still in place here, so a failed allocation leaves shorter strings drawable.
    if (!list)
        return false;
    for (int32_t i = 0; i < count; ++i)
        list[i] = (uint32_t)i;
    // The old list goes back to the renderer it came from, which may differ from the current one;
    // indexowner must not change before this.
    if (fontindices)
        indexowner->free(fontindices);
    fontindices = list;
    fontindexcount = count;
    indexowner = fontrenderer;
    return true;
}

// The 1-bit glyph image as 4-bit levels (set pixels 15).
std::vector<uint8_t> expandonebit(const FONTOBJ* f)
{
    // The same row length fontview computes for a 4-bit image, so upload gets one layout from both
    // kinds. Pixel 3 is read with mask 0x10 of byte 0 and lands in the low nibble of byte 1.
    const int32_t stride = (f->imagewidth + 1) / 2;
    std::vector<uint8_t> out((size_t)stride * f->imageheight);
    for (int32_t y = 0; y < f->imageheight; ++y) {
        const uint8_t* row = f->pixels + (int64_t)y * f->rowbytes;
        for (int32_t x = 0; x < f->imagewidth; ++x)
            if (row[x / 8] & 0x80 >> (x & 7))
                out[(size_t)y * stride + x / 2] |= x & 1 ? 0x0F : 0xF0;
    }
    return out;
}

bool outside(const FONTOBJ* f, const FONTVERTEX& p)
{
    // A corner exactly on an edge counts as inside, at the maximum edges too.
    return p.x < f->clipminx || p.x > f->clipmaxx || p.y < f->clipminy || p.y > f->clipmaxy;
}

// Moves an outside corner onto the clip rectangle along the quad's edges
// (horizontal partner i ^ 1, vertical partner 3 - i), texels in proportion.
void clipcorner(const FONTOBJ* f, const FONTVERTEX* in, int i, FONTVERTEX* out)
{
    // Corners run top left, top right, bottom right, bottom left. With minimum x 0, a corner at x
    // -4 and u 0 whose partner is at x 4 and u 8 has t = 4 / 8, so it moves to x 0 and u 4.
    const FONTVERTEX& p = in[i];
    if (p.x < f->clipminx || p.x > f->clipmaxx) {
        const FONTVERTEX& q = in[i ^ 1];
        float edge = p.x < f->clipminx ? f->clipminx : f->clipmaxx;
        // The clamp covers a partner that lies outside on the same side, and the test avoids
        // dividing by zero on an edge without width.
        float t = q.x != p.x ? std::clamp((edge - p.x) / (q.x - p.x), 0.0f, 1.0f) : 0.0f;
        out[i].x = edge;
        out[i].u = p.u + fontround(t * (float)(q.u - p.u));
    }
    if (p.y < f->clipminy || p.y > f->clipmaxy) {
        const FONTVERTEX& q = in[3 - i];
        float edge = p.y < f->clipminy ? f->clipminy : f->clipmaxy;
        float t = q.y != p.y ? std::clamp((edge - p.y) / (q.y - p.y), 0.0f, 1.0f) : 0.0f;
        out[i].y = edge;
        out[i].v = p.v + fontround(t * (float)(q.v - p.v));
    }
}

struct QUAD {
    float px, py, z, w, h, ox, oy;
    int32_t u, v, tw, th;
};

// One glyph quad: the top edge leans right of the baseline, the bottom
// edge left of it.  Returns the vertices written (0 or 4).
int32_t glyphquad(const FONTOBJ* f, const QUAD& q, FONTVERTEX* out)
{
    // b is how far the top edge lies above the baseline. With ascent 10, scale 1, oy 2, height 10
    // and slant 0.5, b is 8: the top edge moves right by 4 and the bottom edge left by 0.5 * 2 =
    // 1.
    const float b = (float)f->ascent * f->scaley - q.oy;
    const float top = f->slant * b + q.ox;
    const float bottom = -f->slant * (q.h - b) + q.ox;
    const float xs[4] = {q.px + top, q.px + q.w + top, q.px + q.w + bottom, q.px + bottom};
    const float ys[4] = {q.py + q.oy, q.py + q.oy, q.py + q.oy + q.h, q.py + q.oy + q.h};
    const int32_t us[4] = {q.u, q.u + q.tw, q.u + q.tw, q.u};
    const int32_t vs[4] = {q.v, q.v, q.v + q.th, q.v + q.th};
    for (int i = 0; i < 4; ++i)
        out[i] = {xs[i], ys[i], q.z, FONT_W, f->corner[i], 0, us[i], vs[i]};
    if (!(f->options & FONT_CLIP))
        return 4;
    int gone = 0;
    for (int i = 0; i < 4; ++i)
        gone += outside(f, out[i]);
    if (gone == 4)
        return 0;
    FONTVERTEX in[4];
    // Clipping reads this copy, so a corner already moved does not change the proportions for its
    // partner.
    memcpy(in, out, sizeof in);
    for (int i = 0; i < 4; ++i)
        if (outside(f, in[i]))
            clipcorner(f, in, i, out);
    return 4;
}

int32_t kernadjust(const FONTOBJ* f, uint32_t prev, uint32_t code)
{
    // The first matching pair wins. The adjustment is unscaled; FONT_buildquads multiplies it by
    // scalex.
    for (int32_t i = 0; i < f->kerncount; ++i)
        if (f->kerning[i].left == prev && f->kerning[i].right == code)
            return f->kerning[i].adjust;
    return 0;
}

// The rectangle lies inside the glyph image.
bool glyphinimage(const FONTOBJ* f, const GLYPH* g)
{
    // Counted in exact pixels, unlike glyphfits: the quads sample an uploaded image and do not
    // read whole bytes.
    return g->u + g->width <= f->imagewidth && g->v + g->height <= f->imageheight;
}

// Selects the image unless a block has it selected already, then draws.
int32_t drawvertices(FONTOBJ* f, const FONTVERTEX* vertices, int32_t count)
{
    if (count <= 0)
        return 0;
    // Colour changes only mark the image, so several of them before a draw cost one upload. An
    // image that could not be created earlier is tried again here.
    if (f->outofdate || !f->imagehandle)
        FONT_makeimage(f);
    // The index list may be shorter than a mesh needs, for instance after FONT_restoredefault has
    // freed it; then nothing is drawn.
    if (!f->imagehandle || count > fontindexcount)
        return 0;
    const FONTRENDERER* r = rendererof(f);
    if (!(inblock && lastimage == f->imagehandle)) {
        r->selectimage(f->imagehandle);
        lastimage = f->imagehandle;
    }
    return r->drawquads(count / 4, vertices, fontindices);
}

bool emptystring(const char* s, const char* message)
{
    // Null and empty strings are both reported through fatalabort. The true result lets the caller
    // leave if that call returns.
    if (s && *s)
        return false;
    ABORTPOS();
    fatalabort("%s", message);
    return true;
}

bool nullmesh(const FONTMESH* m, const char* message)
{
    if (m)
        return false;
    ABORTPOS();
    fatalabort("%s", message);
    return true;
}

// Bytes of the string; past MAXCHARS the string is too long to lay out.
size_t stringlength(const char* s)
{
    // A result of MAXCHARS + 1 means too long, which growindices refuses; the scan stops there
    // however long the string is.
    return strnlen(s, MAXCHARS + 1);
}

} // namespace

void FONTcolourramp(const uint32_t colour[4], uint32_t flags, uint32_t ramp[16])
{
    const uint32_t c1 = colour[0], c2 = colour[1], c3 = colour[2], c4 = colour[3];
    // A second colour with alpha 0 counts as absent, whatever its other channels hold.
    const bool c2on = (c2 >> 24) != 0;
    const uint32_t c2p = c2on ? c2 : 0;
    // Level 0 is the second colour and level 1 the third. Levels 2 to 4 pass from the third to the
    // second in quarters, 5 to 9 on to the first in fifths, and 10 to 13 from there back towards
    // the third. This flag wins over flag 4.
    if (flags & 2) {
        ramp[0] = c2p;
        ramp[1] = c3;
        for (uint32_t i = 0; i < 3; ++i)
            ramp[2 + i] = mix(c3, 3 - i, c2p, 1 + i);
        for (uint32_t i = 0; i < 4; ++i)
            ramp[5 + i] = mix(c2p, 4 - i, c1, 1 + i);
        ramp[9] = c1;
        for (uint32_t i = 0; i < 4; ++i)
            ramp[10 + i] = mix(c1, 4 - i, c3, 1 + i);
        ramp[14] = ramp[15] = 0;
    } else if (flags & 4) {
        // Levels 0 to 7 climb in eighths towards the fourth colour, level 8 is that colour, and 9
        // to 15 go on to the first in sevenths.
        const uint32_t b = c2on ? c2 : c4 & 0x00FFFFFF;
        for (uint32_t i = 0; i < 8; ++i)
            ramp[i] = mix(b, 8 - i, c4, i);
        for (uint32_t j = 0; j < 8; ++j)
            ramp[8 + j] = mix(c4, 7 - j, c1, j);
    } else {
        // Without a second colour the ramp fades to the first colour at alpha 0, so only alpha
        // changes: white gives 0x55FFFFFF at level 5, from 255 * 5 / 15 = 85.
        const uint32_t b = c2on ? c2 : c1 & 0x00FFFFFF;
        for (uint32_t i = 0; i < 16; ++i)
            ramp[i] = mix(c1, i, b, 15 - i);
    }
}

FONTOBJ* FONTcreate(const void* file)
{
    const FONTRENDERER* r = fontrenderer;
    auto* f = static_cast<FONTOBJ*>(r->allocate(sizeof(FONTOBJ)));
    if (!f)
        return nullptr;
    memset(f, 0, sizeof *f);
    f->renderer = r;
    // Only the bytes the loaded image holds may be read, the signature too.
    const uint32_t rest = shapeimagerest(file);
    // The size test comes first, because the signature may be read only when four bytes are there.
    // The message below prints no more than the bytes present, too.
    if (rest < 4 || !fontsignatureok(file)) {
        ABORTPOS();
        fatalabort("setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND %.*s. SIGNATURE SHOULD BE FNTx\n",
                   int(rest < 4 ? rest : 4), rest ? static_cast<const char*>(file) : "");
        r->free(f);
        return nullptr;
    }
    FONTVIEW v{};
    const char* bad = fontview(file, rest, &v, imagebpp);
    // A damaged font is logged and refused with null, without the fatalabort that a wrong
    // signature brings.
    if (bad) {
        logprintf(nullptr, 0, "FONTcreate - DAMAGED FONT FILE: %s.\n", bad);
        r->free(f);
        return nullptr;
    }
    const FONTHDR* h = v.header;
    f->penx = h->penx;
    f->peny = h->peny;
    f->bpp = v.depth;
    f->ascent = h->ascent;
    f->descent = h->descent;
    f->fileheight = h->ascent + h->descent;
    f->linespacing = f->fileheight;
    f->count = v.count;
    f->rowbytes = v.rowbytes;
    // Has to be set before the FONTdraw call below, which refuses versions under 100.
    f->version = 100;
    f->file = h;
    f->table = v.table;
    f->image = v.image;
    f->reader = v.reader;
    f->imagewidth = v.imagewidth;
    f->imageheight = v.imageheight;
    f->pixels = v.pixels;
    // The cleared object has scale 0; this makes both scales 1 and the slant 0.
    FONTset(f, 0, 0);
    for (int32_t a = 5; a <= 7; ++a)
        FONTset(f, a, 0);
    FONTset(f, 12, (int32_t)0xFFFFFFFF);
    f->colour[0] = 0xFFFFFFFF;
    f->colour[1] = 0x00FFFFFF;
    f->colour[2] = f->colour[3] = 0xFF000000;
    FONT_makeimage(f);
    // Measures ascent and descent on code 65 instead of the header. Their sum is then the header's
    // ascent: the built-in 3D font has ascent 10 and glyphs 8 high, giving 8 and 2, so a new line
    // moves down by 10. Without that glyph the header's values stay.
    if (const GLYPH* a = FONTdraw(f, 65)) {
        f->ascent = a->yoff + a->height;
        f->descent = h->ascent - a->height - a->yoff;
    }
    return f;
}

void FONTfree(FONTOBJ* font)
{
    if (!font)
        return;
    // The image goes first, since freeing it needs the handle and the renderer kept in the font.
    // Meshes built from the font keep a pointer to it and must not be drawn afterwards.
    FONT_freeimage(font);
    rendererof(font)->free(font);
}

int32_t FONT_makeimage(FONTOBJ* font)
{
    const FONTRENDERER* r = rendererof(font);
    // A new upload reuses the existing image; it is created once, until FONT_freeimage drops it.
    if (!font->imagehandle) {
        font->imagehandle = r->createimage(font->imagewidth, font->imageheight);
        if (!font->imagehandle)
            return 0;
    }
    FONTcolourramp(font->colour, font->file->flags, font->ramp);
    // Declared out here because pixels may point into it until upload returns.
    std::vector<uint8_t> levels;
    const uint8_t* pixels = font->pixels;
    if (font->bpp == 1) {
        levels = expandonebit(font);
        pixels = levels.data();
    }
    const int32_t result = r->upload(font->imagehandle, pixels, font->ramp);
    font->outofdate = 0;
    return result;
}

void FONT_freeimage(FONTOBJ* font)
{
    if (font->imagehandle) {
        rendererof(font)->freeimage(font->imagehandle);
        // A later image could get the same handle and would then be taken for the one already
        // selected.
        if (lastimage == font->imagehandle)
            lastimage = nullptr;
    }
    font->imagehandle = nullptr;
    font->outofdate = 1;
}

// Attributes 1 to 4 take 16.16 fixed-point values, so 0x8000 means 0.5. Attributes 5 to 7 are
// option bits, 8 to 11 the ramp colours and 12 to 16 the corner colours. Unknown attributes are
// ignored.
void FONTset(FONTOBJ* font, int32_t attribute, int32_t value)
{
    if (!font)
        return;
    const float fixed = (float)value / 65536.0f;
    switch (attribute) {
    case 0:
        font->slant = 0.0f;
        font->scalex = font->scaley = 1.0f;
        break;
    case 1: font->slant = fixed; break;
    case 2: font->scalex = fixed; break;
    case 3: font->scaley = fixed; break;
    // Stored without the vertical scale, which FONTget multiplies back in: 20.0 at scale 2 is kept
    // as 10. The scale must therefore be set first.
    case 4: font->linespacing = fontround(fixed / font->scaley); break;
    case 5:
    case 6:
    case 7: {
        const uint32_t bit = 1u << (attribute - 5);
        // Exactly 1 sets the bit; other values clear it.
        font->options = value == 1 ? font->options | bit : font->options & ~bit;
        break;
    }
    case 8:
    case 9:
    case 10:
    case 11:
        // An unchanged colour does not cost a new upload. The corner colours below travel in the
        // vertices, so they need none, but meshes already built keep their old ones.
        if (font->colour[attribute - 8] != (uint32_t)value) {
            font->colour[attribute - 8] = (uint32_t)value;
            font->outofdate = 1;
        }
        break;
    case 12:
        for (uint32_t& c : font->corner)
            c = (uint32_t)value;
        break;
    case 13:
    case 14:
    case 15:
    case 16: font->corner[attribute - 13] = (uint32_t)value; break;
    default: break;
    }
}

int32_t FONTget(const FONTOBJ* font, int32_t attribute)
{
    if (!font)
        return 0;
    switch (attribute) {
    case 1: return fontround(font->slant * 65536.0f);
    case 2: return fontround(font->scalex * 65536.0f);
    case 3: return fontround(font->scaley * 65536.0f);
    case 4: return fontround(font->scaley * (float)font->linespacing * 65536.0f);
    case 5:
    case 6:
    case 7: return (int32_t)(font->options >> (attribute - 5) & 1);
    case 8:
    case 9:
    case 10:
    case 11: return (int32_t)font->colour[attribute - 8];
    case 12: return (int32_t)font->corner[0];
    case 13:
    case 14:
    case 15:
    case 16: return (int32_t)font->corner[attribute - 13];
    default: return 0;
    }
}

void FONTsettabs(FONTOBJ* font, int32_t count, const int32_t* table)
{
    // The table is used in place and must outlive its use by the font. A null table or a negative
    // count means no tabs.
    font->tabcount = table ? std::max(count, 0) : 0;
    font->tabs = table;
}

void FONTgettabs(const FONTOBJ* font, int32_t* count, const int32_t** table)
{
    *count = font->tabcount;
    *table = font->tabs;
}

void FONTsetkerning(FONTOBJ* font, const FONTKERN* table, int32_t count)
{
    font->kerning = table;
    font->kerncount = table ? std::max(count, 0) : 0;
    FONTset(font, 7, 1);
}

// Stores the limits only; glyphquad applies them when FONT_CLIP is set. A mesh is clipped while it
// is built, not again when it is moved or drawn.
void FONT_setclip(FONTOBJ* font, float minx, float maxx, float miny, float maxy)
{
    font->clipminx = minx;
    font->clipmaxx = maxx;
    font->clipminy = miny;
    font->clipmaxy = maxy;
}

// Looks up the record of a code and draws nothing; null when the font lacks it.
const GLYPH* FONTdraw(const FONTOBJ* font, uint32_t code)
{
    if (font->version < 100) {
        ABORTPOS();
        fatalabort("FONTdraw - font version incorrect\n");
        return nullptr;
    }
    return glyphlookup(font->table, font->count, code);
}

// The caller provides room for four vertices per byte of s. That is enough, because a pass through
// the loop takes at least one byte and writes at most one quad. Returns the number of vertices
// written.
int32_t FONT_buildquads(const FONTOBJ* f, float x, float y, float z, const char* s, FONTVERTEX* out)
{
    const float sx = f->scalex, sy = f->scaley;
    const float linestart = (float)fontround(x);
    float px = x + (float)f->penx * sx, py = y + (float)f->peny * sy;
    const GLYPH* spaceglyph = FONTdraw(f, 32);
    const float space = spaceglyph ? (float)spaceglyph->advance : 0.0f;
    const int32_t half = f->linespacing / 2;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
    int32_t n = 0;
    for (uint32_t prev = 0, code; (code = f->reader(&p)) != 0; prev = code) {
        if (code == 10) {
            px = linestart;
            py += (float)(f->ascent + f->descent) * sy;
        } else if (code == 9 && f->tabs && f->tabcount > 0) {
            // Tab stops are x positions on the same scale as px, not distances. The first entry
            // beyond px is taken, so the table should ascend; with none beyond, the pen stays.
            for (int32_t i = 0; i < f->tabcount; ++i)
                if ((float)f->tabs[i] > px) {
                    px = (float)f->tabs[i];
                    break;
                }
        } else if (code <= 32) {
            px += space * sx;
        } else if (const GLYPH* g = FONTdraw(f, code)) {
            if ((f->options & FONT_KERN) && f->kerncount > 0)
                px += (float)kernadjust(f, prev, code) * sx;
            // A glyph reaching outside the image gets no quad but still advances, so the text
            // after it keeps its place.
            if (glyphinimage(f, g)) {
                QUAD q{px, py, z, g->width * sx, g->height * sy, g->xoff * sx, g->yoff * sy,
                       (int32_t)pixld16(&g->u), (int32_t)pixld16(&g->v), g->width, g->height};
                n += glyphquad(f, q, out + n);
            }
            px += (float)g->advance * sx;
        } else if (f->options & FONT_MISSINGBOX) {
            // The box shows the glyph image itself, shrunk to half / 2 by half: a line spacing of
            // 10 gives 2 by 5. Without the option a missing glyph takes no room.
            QUAD q{px, py, z, (float)(half / 2), (float)half, 0, 0, 0, 0, f->imagewidth - 1, f->imageheight - 1};
            n += glyphquad(f, q, out + n);
            px += (float)(half / 2) * sx;
        }
    }
    return n;
}

int32_t FONTdrawtext(FONTOBJ* font, float x, float y, float z, const char* s)
{
    if (emptystring(s, "FONTdrawtext - Empty string\n") || !font)
        return 0;
    const size_t len = stringlength(s);
    // Must come before drawvertices, which draws nothing when the list is shorter than the vertex
    // count.
    if (!growindices(len))
        return 0;
    std::vector<FONTVERTEX> buf(4 * len);
    return drawvertices(font, buf.data(), FONT_buildquads(font, x, y, z, s, buf.data()));
}

int32_t FONT_drawtextf(FONTOBJ* font, float x, float y, float z, const char* format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(buf, sizeof buf, format, ap);  // cut at 511, never overrun
    va_end(ap);
    // vsnprintf returns the length the full text would have had, so this detects the cut. Should
    // fatalabort return, the first 511 characters are drawn.
    if (n > 511) {
        ABORTPOS();
        fatalabort("FONT_drawtextf - string too long, max 511 characters\n");
    }
    return FONTdrawtext(font, x, y, z, n < 0 ? "" : buf);
}

FONTMESH* FONTallocmesh(FONTOBJ* font, float x, float y, float z, const char* s)
{
    if (emptystring(s, "FONTallocmesh - Empty string\n") || !font)
        return nullptr;
    const size_t len = stringlength(s);
    if (!growindices(len))
        return nullptr;
    const FONTRENDERER* r = rendererof(font);
    auto* m = static_cast<FONTMESH*>(r->allocate(sizeof(FONTMESH)));
    // growindices has refused lengths above MAXCHARS, so 128 * len fits in 32 bits.
    auto* vertices = static_cast<FONTVERTEX*>(r->allocate((int32_t)(128 * len)));
    // Both allocations are tried before the test, so whichever succeeded is given back.
    if (!m || !vertices) {
        if (m)
            r->free(m);
        if (vertices)
            r->free(vertices);
        return nullptr;
    }
    m->renderer = r;
    m->font = font;
    m->vertices = vertices;
    m->count = FONT_buildquads(font, x, y, z, s, vertices);
    m->x = x;
    m->y = y;
    m->z = z;
    return m;
}

void FONT_movemesh(FONTMESH* mesh, float x, float y, float z)
{
    if (nullmesh(mesh, "FONT_movemesh - NULL mesh\n"))
        return;
    // Vertices shift by the difference from the recorded origin, which is updated last for that
    // reason.
    const float dx = x - mesh->x, dy = y - mesh->y, dz = z - mesh->z;
    for (int32_t i = 0; i < mesh->count; ++i) {
        mesh->vertices[i].x += dx;
        mesh->vertices[i].y += dy;
        mesh->vertices[i].z += dz;
    }
    mesh->x = x;
    mesh->y = y;
    mesh->z = z;
}

int32_t FONT_drawmesh(FONTMESH* mesh)
{
    if (nullmesh(mesh, "FONT_drawmesh - NULL mesh\n"))
        return 0;
    // The renderer may work on what it is handed: the mesh stays as built.
    std::vector<FONTVERTEX> buf(mesh->vertices, mesh->vertices + mesh->count);
    return drawvertices(mesh->font, buf.data(), mesh->count);
}

void FONT_freemesh(FONTMESH* mesh)
{
    if (nullmesh(mesh, "FONT_freemesh - NULL mesh\n"))
        return;
    const FONTRENDERER* r = rendererof(mesh);
    // The vertices go first, because their pointer is in the mesh. The font is not touched, so it
    // may already be gone.
    r->free(mesh->vertices);
    r->free(mesh);
}

void FONT_beginblock()
{
    if (inblock) {
        ABORTPOS();
        fatalabort("FONT_beginblock: Already in a block\n");
        return;
    }
    inblock = 1;
    // Forgets earlier selections, so the first draw of the block selects its image.
    lastimage = nullptr;
}

void FONT_endblock()
{
    if (!inblock) {
        ABORTPOS();
        fatalabort("FONT_endblock: No block was begun\n");
        return;
    }
    inblock = 0;
}

void FONTtextextent(FONTOBJ* font, const char* s, float* x, float* y, float* width, float* height)
{
    // The box starts as the point (0, 0) and so contains the pen's origin: a glyph from x 2 to 10
    // gives width 10. Trailing spaces write no vertices and add nothing.
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    if (font && s && *s && stringlength(s) <= MAXCHARS) {
        std::vector<FONTVERTEX> buf(4 * stringlength(s));
        const int32_t n = FONT_buildquads(font, 0, 0, 0, s, buf.data());
        for (int32_t i = 0; i < n; ++i) {
            minx = std::min(minx, buf[i].x);
            maxx = std::max(maxx, buf[i].x);
            miny = std::min(miny, buf[i].y);
            maxy = std::max(maxy, buf[i].y);
        }
    }
    *x = minx;
    *y = miny;
    *width = maxx - minx;
    *height = maxy - miny;
}

void FONT_initdefault()
{
    static bool atexitdone = false;
    if (defaultfont || fontindices)
        return;
    // Room for 100 characters, 400 indices, from the start.
    growindices(STARTINDICES / 4);
    defaultfont = FONTcreate(builtinfont3d());
    // The exit function is added once, even when the default font is dropped and made again.
    if (!atexitdone) {
        atexitdone = true;
        addexitfunc(FONT_restoredefault);
    }
}

// Returns the shared state to its starting values, so FONT_initdefault can run again. Fonts other
// than the default one are left to their owners.
void FONT_restoredefault()
{
    FONTfree(defaultfont);
    defaultfont = nullptr;
    if (fontindices)
        indexowner->free(fontindices);
    fontindices = nullptr;
    fontindexcount = 0;
    indexowner = nullptr;
    inblock = 0;
    lastimage = nullptr;
}
