// The game font: creation from its sheet, the glyph table, and the two
// string drawers.
#include "scene/overlay/gamefont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "7limra/inithal.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"

namespace {

// Both drawers look up every character here. A code whose entry GFONT_fillGlyphs left zeroed gives
// a quad without area, yet the text still moves on by one pixel.
const GameFontGlyph& glyphOf(const GameFont& f, char c)
{
    // Plain char may be signed: byte 0xE9 would then index -23 instead of 233.
    return f.glyphs[(uint8_t)c];
}

// The characters drawn of a string: all of it up to the builder's room.
int32_t drawnLength(const char* text)
{
    // Null text counts as empty, and the limit leaves room for four vertices a character.
    int32_t n = 0;
    while (text && text[n] && n < GFONT_MAXCHARS)
        ++n;
    return n;
}

// The glyph's quad at (x, y) scaled; its four vertex numbers, or false.
bool addGlyph(MeshBuilder& b, const GameFontGlyph& g, float x, float y, float w, float h, uint32_t colour,
              int32_t* out)
{
    out[0] = b.addVertex(x, y, g.u[0], g.v[0], colour);
    out[1] = b.addVertex(x + w, y, g.u[1], g.v[1], colour);
    out[2] = b.addVertex(x + w, y + h, g.u[2], g.v[2], colour);
    out[3] = b.addVertex(x, y + h, g.u[3], g.v[3], colour);
    // One negative vertex number makes the whole glyph unusable, and the callers then stop the
    // string there.
    return out[0] >= 0 && out[1] >= 0 && out[2] >= 0 && out[3] >= 0;
}

void selectPage(const GameFont& f)
{
    DTEX_select(f.bank ? f.bank->current : nullptr);
}

} // namespace

void GFONT_fillGlyphs(GameFont* font)
{
    // Old entries are wiped first, so codes without a shape in this bank end up with no size.
    for (GameFontGlyph& g : font->glyphs)
        g = GameFontGlyph{};
    if (!font->bank || font->bank->pageWidth <= 0)
        return;
    // One texel and half a texel in texture units. The half-texel inset keeps filtering off
    // neighbouring glyphs: on a 256 page, x 10 and width 8 give u from 10.5/256 to 17.5/256.
    const float s = 1.0f / (float)font->bank->pageWidth, h = s / 2.0f;
    for (int32_t c = GFONT_FIRST; c < GFONT_GLYPHS; ++c) {
        char name[8];
        snprintf(name, sizeof name, "%04X", (unsigned)c);
        int32_t w, ht, x, y;
        if (!font->bank->getRect(R3D_nameToCode(name), &w, &ht, &x, &y))
            continue;
        GameFontGlyph& g = font->glyphs[c];
        g.u[0] = g.u[3] = (float)x * s + h;
        g.u[1] = g.u[2] = (float)(x + w) * s - h;
        g.v[0] = g.v[1] = (float)y * s + h;
        g.v[2] = g.v[3] = (float)(y + ht) * s - h;
        g.x = x;
        g.y = y;
        g.width = w;
        g.height = ht;
    }
}

GameFont* GFONT_create()
{
    GameFont* font = new (ARENA_NEW) GameFont;
    if (!font)
        return nullptr;
    font->builder.create(MESHBUILD_VERTICES, MESHBUILD_INDICES);
    font->bank = new (ARENA_NEW) TextureBank(GFONT_FILE);
    if (!font->bank || !font->bank->loaded) {
        printf("[GAMEFONT] cannot load the game font %s\n", GFONT_FILE);
        fflush(stdout);
        exit(-1);
    }
    // The page must be built before the glyph table is filled, because the table reads each
    // shape's place on it.
    font->bank->build();
    GFONT_fillGlyphs(font);
    return font;
}

void GFONT_destroy(GameFont* font)
{
    if (!font)
        return;
    // The bank and the builder go before the font, since they are reached through it.
    ARENA_delete(font->bank);
    font->bank = nullptr;
    font->builder.destroy();
    ARENA_delete(font);
}

void GameFont::drawText(int32_t x, int32_t y, const char* text, float scaleX, float scaleY)
{
    const int32_t n = drawnLength(text);
    for (int32_t i = 0; i < n; ++i) {
        const GameFontGlyph& g = glyphOf(*this, text[i]);
        const float w = (float)g.width * scaleX, ht = (float)g.height * scaleY;
        int32_t v[4];
        // The glyphs added before the failure are still drawn below.
        if (!addGlyph(builder, g, (float)x, (float)y, w, ht, 0xFFFFFFFFu, v))
            break;
        builder.addTriangle(v[0], v[1], v[2]);
        builder.addTriangle(v[0], v[2], v[3]);
        // The pen stays on whole pixels: width 12 at scale 0.8 is 9.6, rounded to 10, so x moves
        // by 11.
        x += (int32_t)lrintf(w) + 1;
    }
    selectPage(*this);
    GLIMRA_TABLE.drawtrimesh(builder.primitiveCount, builder.vertices, builder.indices);
    // Without this the next string would be added to this one's batch.
    builder.clearCounts();
}

void GameFont::drawTextInBox(int32_t boxX, int32_t boxY, int32_t boxWidth, int32_t boxHeight, const char* text,
                             int32_t align, uint32_t colour, float scaleX, float scaleY)
{
    const int32_t n = drawnLength(text);
    float total = 0, tallest = 0;
    for (int32_t i = 0; i < n; ++i) {
        const GameFontGlyph& g = glyphOf(*this, text[i]);
        total += (float)g.width * scaleX + 1.0f;
        tallest = std::max(tallest, (float)g.height * scaleY);
    }
    const float bw = (float)boxWidth;
    // A box at y 8, 24 high, with a tallest glyph of 18 gives 3 + 8 - 1 = 10.
    float y = ((float)boxHeight - tallest) * 0.5f + (float)boxY - 1.0f;
    // Text as wide as the box or wider keeps this left edge in every alignment. For a box at 100,
    // 200 wide, and a total of 120, centring gives 141 and right alignment 178.
    float x = (float)boxX;
    if (align == GFONT_CENTRE && total < bw)
        x = (bw - total) * 0.5f + (float)boxX + 1.0f;
    else if (align == GFONT_LEFT && bw > total)
        x = (float)boxX + 2.0f;
    else if (align == GFONT_RIGHT && total < bw)
        x = bw + (float)boxX - total - 2.0f;
    for (int32_t i = 0; i < n; ++i) {
        const GameFontGlyph& g = glyphOf(*this, text[i]);
        const float w = (float)g.width * scaleX, ht = (float)g.height * scaleY;
        int32_t v[4];
        if (!addGlyph(builder, g, x, y, w, ht, colour, v))
            break;
        builder.addQuad(v[0], v[1], v[2], v[3]);
        // Unlike drawText, the pen keeps its fraction, which matches the unrounded total measured
        // above.
        x += w + 1.0f;
    }
    selectPage(*this);
    GLIMRA_TABLE.drawquadmesh(builder.primitiveCount, builder.vertices, builder.indices);
    builder.clearCounts();
}
