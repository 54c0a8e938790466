// fesheet DATADIR OUT.png: the front end's drawing on one 640 x 480 sheet
// for a person to look at: every glyph of the font, texts in the glow
// colours, buttons, the 29 team badges (medium) and two backdrop badges
// through their masks, a translucent shaded quad, a textured sparkle quad,
// an outlined triangle and a fan of smooth lines.  Prints the picture's
// checksum (tests/data/Frontend/fesheet.pinned holds the one a person
// looked at; make fe-golden writes it again).
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Frontend/fefont.h"
#include "Frontend/fegfx.h"
#include "Frontend/feobj.h"
#include "Frontend/fepoly.h"
#include "Frontend/ferast.h"
#include "Frontend/feshape.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/shape.h"
#include "platform/framedump.h"
#include "system/arena.h"

namespace {

uint32_t* pixel(int x, int y)
{
    return reinterpret_cast<uint32_t*>(FE_graphics.image->base + FE_graphics.image->rowtable[y]) + x;
}

void backdrop()
{
    for (int y = 0; y < FE_HEIGHT; ++y)
        for (int x = 0; x < FE_WIDTH; ++x) {
            const int t = y * 255 / (FE_HEIGHT - 1);
            const int stripe = (x / 32 + y / 32) % 2 ? 6 : 0;
            *pixel(x, y) = 0xFF000000u | (uint32_t)(18 + t / 10 + stripe) << 16 | (uint32_t)(34 + t / 7 + stripe) << 8 |
                           (uint32_t)(84 - t / 6 + stripe);
        }
}

SHAPEHDR* shapeOf(const char* bank, const char* name)
{
    return FE_locateshape(FE_loadShapeFile(FE_packCode(bank)), name);
}

void text(int x, int y, int width, uint32_t align, int r, int g, int b, const char* s)
{
    FE_text.boxX = x, FE_text.boxY = y, FE_text.boxWidth = width, FE_text.align = align;
    FE_text.offsetX = FE_text.offsetY = 0;
    FE_text.red = r, FE_text.green = g, FE_text.blue = b;
    FE_drawText("%s", s);
}

void button(const char* shape, int x, int y, const char* caption)
{
    IMG_blend(FE_graphics.image, shapeOf("butt", shape), x, y, 0);
    text(x, y + 8, 200, 2, 128, 128, 128, caption);
}

// Every glyph of the font, in code order, in rows.
void glyphs(int y)
{
    std::string row;
    int x = 0;
    for (int c = 16; c < 256; ++c) {
        const int w = FE_charWidth((uint8_t)c, 0);
        if (c < 32 ? c > 25 : w == 0)
            continue;
        const int advance = c < 32 ? 9 : w;
        if (x + advance > 620) {
            text(10, y, 620, 0, 128, 128, 128, row.c_str());
            row.clear(), x = 0, y += 22;
        }
        row += (char)c;
        x += advance;
    }
    text(10, y, 620, 0, 128, 128, 128, row.c_str());
}

void badges(int y)
{
    static const int TEAMS[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                16, 17, 18, 19, 20, 81, 82, 83, 84, 85, 86, 87, 88, 89};
    for (size_t i = 0; i < sizeof TEAMS / sizeof TEAMS[0]; ++i) {
        char bank[8];
        snprintf(bank, sizeof bank, "mb%02d", TEAMS[i]);
        IMG_blend(FE_graphics.image, shapeOf(bank, "BADG"), 6 + (int)(i % 15) * 42, y + (int)(i / 15) * 50, 0);
    }
    // The league's badge, its large picture scaled down, last.
    IMG_blendscaled(FE_graphics.image, shapeOf("bblg", "BADG"), 6 + 14 * 42, y + 50, 40, 48, 0);
}

void polygons()
{
    auto o = std::make_unique<FeObject>();
    // A translucent gold quad over the backdrop.
    FeVertex quad[4] = {{226, 372, 1, 0, 0}, {336, 366, 1, 0, 0}, {330, 462, 1, 0, 0}, {220, 456, 1, 0, 0}};
    FERAST_drawShadedQuad(quad, 240, 190, 40, 160);
    // The sparkle texture on a turned quad, added.
    SHAPEHDR* star = shapeOf("buan", "star");
    FEOBJ_makeTexturedQuad(o.get());
    FEOBJ_setTexture(o.get(), reinterpret_cast<const uint32_t*>(star + 1), star->width, star->height);
    FEOBJ_setQuad(o.get(), 352, 392, 392, 462, 422, 422, 382, 352);
    FE_drawTexturedPolygon(o.get());
    // A red pointer with a white outline.
    FEOBJ_makeShadedPolygon(o.get(), 220, 40, 40, 255);
    FEOBJ_setTriangle(o.get(), 240, 380, 232, 440, 300, 420);
    FEOBJ_setOutlineColour(o.get(), 255, 255, 255, 255);
    FE_drawShadedPolygon(o.get());
    // A fan of smooth lines.
    FE_buildLineRamp(120, 230, 255, 255);
    for (int i = 0; i <= 8; ++i)
        FE_drawSmoothLine(330, 470, 330 + (i - 4) * 24 + 96, 372 + (i % 3) * 3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: fesheet DATADIR OUT.png\n");
        return 2;
    }
    const std::string out = argv[2][0] == '/' ? argv[2] : std::string(getcwd(nullptr, 0)) + "/" + argv[2];
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "fesheet: no folder %s\n", argv[1]);
        return 1;
    }
    const size_t region = 16 << 20;
    initmemadr(aligned_alloc(64, region), region);
    initrow();
    if (!ARENA_reserve(ARENA_SIZE))
        return 1;
    FE_graphics.image = IMG_create(FE_WIDTH, FE_HEIGHT);
    FE_graphics.width = FE_WIDTH, FE_graphics.height = FE_HEIGHT;
    FE_initShapeCache();
    FERAST_open();
    FE_preloadShapeFiles();
    if (!FE_graphics.image || !FE_openFont())
        return 1;

    backdrop();
    // The two backdrop badges of the sample match's teams, half hidden.
    auto home = std::make_unique<FeObject>(), away = std::make_unique<FeObject>();
    home->f.id = FEOBJ_id("BBG1"), away->f.id = FEOBJ_id("BBG2");
    home->f.shape = away->f.shape = FEOBJ_id("BADG");
    home->f.x = 0, away->f.x = FE_WIDTH - 200, home->f.y = away->f.y = 330;
    FE_setTeamBadgeObjects(home.get(), away.get(), 9, 1);
    FE_drawFilteredShape(home.get());
    FE_drawFilteredShape(away.get());

    IMG_blend(FE_graphics.image, shapeOf("lg01", "LOGO"), 196, 4, 0);
    button("BZ00", 8, 8, "FRIENDLY");
    button("BZ01", 8, 42, "SEASON");
    button("BZ01", 432, 8, "OPTIONS");
    button("BZ02", 432, 42, "QUIT");
    glyphs(80);
    FE_text.style = 0;
    text(10, 174, 300, 0, 64, 64, 64, "DULL: Kalby United 3 - 1 Morford City");
    text(10, 194, 300, 0, 128, 128, 128, "WITE: Possession 55\xA3" " Shots 12");
    text(330, 174, 300, 0, 128, 0, 0, "CRDR: Sent off \xC9" "tienne M\xFC" "ller");
    text(330, 194, 300, 0, 128, 128, 0, "CRDY: Booked \xC5" "sa \xD6" "zil, \x8A" "imun \x99" "ana");
    FE_text.boxX = 10, FE_text.boxY = 214, FE_text.boxWidth = 620, FE_text.align = 2;
    FE_text.red = FE_text.green = FE_text.blue = 128;
    FE_drawText("Centred, %bbold%t and %P%d%P goals", 128, 104, 16, 1000000000, 128, 128, 128);
    badges(240);
    polygons();

    plat::Frame frame;
    if (!plat::frame_convert(FE_graphics.image->base + FE_graphics.image->rowtable[0],
                             (int)FE_graphics.image->rowbytes, FE_WIDTH, FE_HEIGHT, 32, 32, nullptr, frame) ||
        !plat::writefile_atomic(out, plat::png_encode(frame))) {
        fprintf(stderr, "fesheet: cannot write %s\n", out.c_str());
        return 1;
    }
    printf("checksum %016" PRIx64 "\n", plat::frame_checksum(frame));
    FE_closeFont();
    FE_releaseAllShapeFiles();
    return 0;
}
